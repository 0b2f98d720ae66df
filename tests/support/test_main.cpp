// The main of the test programs that need no GUI application.
#include <gtest/gtest.h>

#include "support/private_home.h"

int main(int argc, char** argv) {
    bw::test::IsolateFromCallersSession();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
