#pragma once

namespace bw {

// Names the running program on its taskbar button and captions its message boxes.
inline constexpr const char* kApplicationTitle = "Brindlewick (Orvane) Simulator";

// The launcher's version line; --version prints it too.
inline constexpr const char* kVersionLabel = "Version S3/1.00";

// The exit status after the missing-sound-folder box, so that scripts and desktop launchers
// see the failure; every other end of the program is 0.
inline constexpr int kExitSoundFolderMissing = 1;

}  // namespace bw
