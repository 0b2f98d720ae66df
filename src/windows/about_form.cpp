#include "windows/about_form.h"

#include "launcher/texts.h"

namespace bw {

namespace {

// The places of the five lines: caption left, fact right-aligned beside it.
struct AboutLine {
    Rect caption;
    Rect fact;
};
constexpr AboutLine kAboutLines[] = {
    {{13, 104, 67, 14}, {152, 104, 109, 14}},   // La_Name1, La_Name2
    {{13, 128, 81, 14}, {160, 128, 101, 14}},   // La_Place1, La_Place2
    {{13, 152, 89, 14}, {160, 152, 101, 14}},   // La_Date1, La_Date2
    {{13, 176, 120, 14}, {136, 176, 125, 14}},  // La_Occupation1, La_Occupation2
    {{13, 200, 50, 14}, {168, 200, 93, 14}},    // La_Hobby1, La_Hobby2
};
static_assert(std::size(kAboutLines) == kAboutFacts.size());

constexpr COLORREF kSilver = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

}  // namespace

// A fixed dialog border with the close box only, at the screen's top-left corner.
AboutForm::AboutForm(Scaling scaling, HWND owner)
    : DialogWindow(kAboutCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                   WS_EX_DLGMODALFRAME, {0, 0, 275, 224}, owner, scaling) {
    AddPicture(&Pictures::foto, {9, 9, 252, 84});  // Im_Foto
    AddRaisedFrame({9, 9, 256, 84});               // Bevel_Foto
    for (std::size_t i = 0; i < kAboutFacts.size(); ++i) {
        AddLabel(kAboutFacts[i].caption, kAboutLines[i].caption, {L"Arial", 11, false}, kSilver,
                 SS_LEFT);
        AddLabel(kAboutFacts[i].fact, kAboutLines[i].fact, {L"Arial", 11, true}, kWhite, SS_RIGHT);
    }
    MoveTo(0, 0);
}

void AboutForm::CloseAsked() {
    ShowWindow(Handle(), SW_HIDE);
}

}  // namespace bw
