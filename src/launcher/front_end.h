#pragma once
// What the launcher's and the menu's logic asks of a front end. The front end only draws
// and asks; every decision is the logic's (launcher/launcher.h). A box never blocks the
// logic: the front end calls `closed` once the user has dismissed it, so a page can wait
// for its click while a desktop's modal loop simply calls it on return.
#include <functional>
#include <string>

namespace bw {

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

struct Position {
    int left = 0;
    int top = 0;
    bool operator==(const Position&) const = default;
};

enum class ShellWindow { Launcher, Handheld, About };

class ShellFrontEnd {
  public:
    virtual ~ShellFrontEnd() = default;

    // The launcher's sound list and PLAY as the logic has them; -1 selects nothing.
    virtual void SelectSoundEntry(int index) = 0;
    virtual void SetPlayEnabled(bool enabled) = 0;

    // Showing a window brings it to the front and gives it the keyboard.
    virtual void ShowWindow(ShellWindow window) = 0;
    virtual void HideWindow(ShellWindow window) = 0;

    // The screen the handheld comes to, and the handheld's outer size, in the front end's
    // own pixels; the handheld is moved top first, then left.
    virtual Extent ScreenSize() const = 0;
    virtual Extent HandheldSize() const = 0;
    virtual void PlaceHandheld(Position topLeft) = 0;

    // Modal boxes with one OK button: a notice without an icon, an error with the error icon.
    virtual void ShowNotice(const std::string& caption, const std::string& text,
                            std::function<void()> closed) = 0;
    virtual void ShowError(const std::string& caption, const std::string& text,
                           std::function<void()> closed) = 0;

    virtual void Beep() = 0;
    // A document of the data folder ("readme.txt") or a link, opened by whatever the
    // platform opens them with; a failure is not reported.
    virtual void OpenDocument(const std::string& fileName) = 0;
    virtual void OpenLink(const std::string& url) = 0;

    // Closes the handheld (its close releases sound) and ends the program with `status`.
    virtual void EndProgram(int status) = 0;
};

}  // namespace bw
