// End-to-end tests run against the real program on the X server of with_xvfb.sh; the test
// process itself is a Qt program too, so it can put windows beneath the handheld.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/private_home.h"

int main(int argc, char** argv) {
    bw::test::IsolateFromCallersSession();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
