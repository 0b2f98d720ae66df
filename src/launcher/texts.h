#pragma once
// The launcher's, the menu's and the about window's own texts, for every front end.
#include <array>

namespace bw {

inline constexpr const char* kWebSite = "http://www.brindlewick.example/";
inline constexpr const char* kWebSiteCaption = "www.brindlewick.example";  // the link's text
inline constexpr const char* kMailLink = "mailto:author@brindlewick.example";

inline constexpr const char* kLauncherCaption = "About Brindlewick...";
inline constexpr const char* kLauncherTitle = "Brindlewick (Orvane, Glimmerdial)";
inline constexpr const char* kReleasedLine = "Released by Orvane, 22 December 2026";
inline constexpr const char* kSoundLabel = "Select sound mode:";
inline constexpr const char* kPlayCaption = "- PLAY -";

// The sound list's entries, in the order of the stored "SoundMode".
inline constexpr std::array<const char*, 3> kSoundEntries = {"Windows MM", "DirectSound",
                                                             "(no sound)"};

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kSoundFolderError =
    "Sound folder unproperly installed. Read instructions then reinstall.";
inline constexpr const char* kFirstRunNotice =
    "This game lacks the instructions browser and box picture. If you own manual and box, "
    "please contact me!";

inline constexpr const char* kAboutCaption = "About the author...";

// One line of the about window: its caption and the fact beside it.
struct AboutFact {
    const char* caption;
    const char* fact;
};
inline constexpr std::array<AboutFact, 5> kAboutFacts = {{
    {"My real name:", "Brindlewick team"},
    {"My birthplace:", "Quillmoss Lane"},
    {"My birth date:", "22 Dec 2026"},
    {"My current occupation:", "Handheld restorer"},
    {"My hobby:", "Pixel art"},
}};

}  // namespace bw
