// Rendering SVG text needs a GUI application; the offscreen platform is enough.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/private_home.h"

int main(int argc, char** argv) {
    bw::test::IsolateFromCallersSession();
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
