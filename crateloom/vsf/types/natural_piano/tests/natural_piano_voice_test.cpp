#include <gtest/gtest.h>
TEST(PLACEHOLDER, Nothing) {}
