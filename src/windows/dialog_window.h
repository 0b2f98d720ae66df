#pragma once
// The launcher's and the about window's common ground: a window of the program's own dialog
// class with a black client area, pictures painted at their places, labels in their fonts
// and colours over the black, and link labels with the hand cursor.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panel/layout.h"

namespace bw {

struct FontSpec {
    const wchar_t* face = L"Arial";
    int pixels = 11;  // the character height
    bool bold = false;
    bool underline = false;
};

class DialogWindow {
  public:
    // A window of `clientSize` with `style` and `exStyle` (its caption bar and border),
    // owned by `owner`.
    DialogWindow(const char* caption, DWORD style, DWORD exStyle, Rect clientSize, HWND owner);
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
    void AddPicture(HBITMAP picture, Rect place);
    void AddRaisedFrame(Rect place);
    void SetCursorOf(HWND control, LPCWSTR cursor);

    // A control's WM_COMMAND notification.
    virtual void Command(HWND control, WORD notification) = 0;
    // The window's close box or Alt+F4.
    virtual void CloseAsked() = 0;

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    HFONT fontOf(const FontSpec& font);
    void paint();

    struct Picture {
        HBITMAP bitmap;
        Rect place;
    };
    HWND window_ = nullptr;
    std::vector<HFONT> fonts_;
    std::vector<Picture> pictures_;
    std::vector<Rect> frames_;
    std::map<HWND, COLORREF> colours_;
    std::map<HWND, LPCWSTR> cursors_;
    std::map<HWND, std::function<void()>> links_;
};

}  // namespace bw
