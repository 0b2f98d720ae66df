#pragma once
// The launcher's and the about window's common ground: a window of the program's own dialog
// class with a black client area, pictures painted at their places, labels in their fonts
// and colours over the black, and link labels with the hand cursor.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/layout.h"
#include "windows/pictures.h"

namespace bw {

struct FontSpec {
    const wchar_t* face = L"Arial";
    int pixels = 11;  // the character height
    bool bold = false;
    bool underline = false;
};

class DialogWindow {
  public:
    // How a window is drawn: its pictures, the scale asked for (none: each monitor's own)
    // and the one it starts at.
    struct Scaling {
        PictureShelf& pictures;
        std::optional<int> asked;
        int scale;
    };

    // A window of `clientSize` with `style` and `exStyle` (its caption bar and border),
    // owned by `owner`.
    DialogWindow(const char* caption, DWORD style, DWORD exStyle, Rect clientSize, HWND owner,
                 Scaling scaling);
    virtual ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    HWND Handle() const { return window_; }
    // Moves the window's outer top-left corner to (left, top).
    void MoveTo(int left, int top);
    SIZE OuterSize() const;

  protected:
    // A label on one line; `align` is SS_LEFT, SS_CENTER or SS_RIGHT.
    HWND AddLabel(const char* text, Rect place, const FontSpec& font, COLORREF colour, DWORD align);
    // A link label: underlined, the hand cursor, `clicked` on a click.
    HWND AddLink(const char* text, Rect place, const FontSpec& font, COLORREF colour,
                 std::function<void()> clicked);
    HWND AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, Rect place,
                    const FontSpec& font);
    void AddPicture(Bitmap Pictures::*picture, Rect place);
    void AddRaisedFrame(Rect place);
    void SetCursorOf(HWND control, LPCWSTR cursor);

    // A control's WM_COMMAND notification.
    virtual void Command(HWND control, WORD notification) = 0;
    // The window's close box or Alt+F4.
    virtual void CloseAsked() = 0;
    // After the window and its controls have been drawn anew at `scale`: for what a window
    // sizes beyond its places and fonts.
    virtual void ScaleChanged(int /*scale*/) {}

    int Scale() const { return scale_; }

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void paint();
    void rescale(int scale);
    void moveToMonitor(WPARAM dpi, LPARAM proposed);
    void placeChild(std::size_t index);
    SIZE outerSize() const;
    RECT onWindow(const Rect& r) const;

    struct Picture {
        Bitmap Pictures::*bitmap;
        Rect place;
    };
    struct Child {
        HWND control;
        Rect place;
        FontSpec font;
        HFONT shownFont;
    };
    HWND window_ = nullptr;
    DWORD style_, exStyle_;
    Rect clientSize_;
    PictureShelf& shelf_;
    const std::optional<int> asked_;
    int scale_;
    std::vector<Child> children_;
    std::vector<Picture> pictures_;
    std::vector<Rect> frames_;
    std::map<HWND, COLORREF> colours_;
    std::map<HWND, LPCWSTR> cursors_;
    std::map<HWND, std::function<void()>> links_;
};

}  // namespace bw
