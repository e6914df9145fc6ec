// The main function of a test program that must not touch the user's folders: every test in it
// runs with HOME and the XDG_* folders inside one temporary folder. A test that needs folders of
// its own makes another TemporaryUserFolders inside.
//
// Qt Multimedia picks its back end once, when the process makes its first media object: the
// program sets FFmpeg (decoding without a sound device) before any test, as the host's start
// does, so that which test makes the first player does not decide the back end of the rest.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/testing/temporary_user_folders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);
    engine::testing::TemporaryUserFolders folders;
    return RUN_ALL_TESTS();
}
