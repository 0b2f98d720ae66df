/*
 * Proves the test program links, starts and reaches Win32.
 */
#include <windows.h>
#include <gtest/gtest.h>
// No ordinary process has id 0.
TEST(Smoke, Runs) { EXPECT_NE(GetCurrentProcessId(), 0u); }
