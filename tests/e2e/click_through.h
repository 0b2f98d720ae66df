#pragma once
// Clicks outside the handheld's outline must reach the window beneath it: a test window
// covering the screen beneath the handheld records where it was clicked.
#include <QPoint>
#include <QSize>
#include <vector>

#include "e2e/x11_driver.h"

namespace bw::e2e {

struct ClickThroughCase {
    QPoint at;  // in the handheld's window
    bool reachesBeneath;
    const char* what;
};

// Starts the program with `options` over a window covering `screen`, plays through the
// launcher and clicks each case's point, expecting it to land beneath or on the handheld.
void ExpectClicksThrough(const Options& options, QSize screen,
                         const std::vector<ClickThroughCase>& cases);

}  // namespace bw::e2e
