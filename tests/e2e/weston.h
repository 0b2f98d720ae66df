#pragma once
// A private Weston compositor for the Wayland tests: the headless back end (pixels through
// its screenshooter) or the X11 back end nested in the test's X server (input through
// xdotool there). Each has its own runtime folder and a socket name of its own, and is
// stopped by its process id.
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string>

#include "support/private_home.h"
#include "support/temp_dir.h"

namespace bw::e2e {

class Weston {
  public:
    enum class Backend { Headless, NestedX11 };
    Weston(Backend backend, QSize output);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // WAYLAND_DISPLAY for a client: the socket's full path.
    std::string Socket() const { return (home_.runtime / name_).string(); }
    // The whole output, from the compositor itself.
    QImage Screenshot() const;

  private:
    test::TempDir dir_;
    test::PrivateHome home_;  // Weston's and its own clients' (the panel's) session
    std::string name_;
    int pid_ = -1;
};

// Where `picture` lies on `screen` exactly (within `tolerance` in every channel), counting
// only the picture's pixels inside `shape`; none when it is nowhere.
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, const QRegion& shape,
                                  int tolerance = 2);

}  // namespace bw::e2e
