// The main function of a test program that must not touch the user's folders: every test in it
// runs with HOME and the XDG_* folders inside one temporary folder. A test that needs folders of
// its own makes another TemporaryUserFolders inside.

#include <gtest/gtest.h>

#include "engine/testing/temporary_user_folders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::testing::TemporaryUserFolders folders;
    return RUN_ALL_TESTS();
}
