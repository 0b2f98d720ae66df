#pragma once

namespace bw {

// Names the running program on its taskbar button and captions its message boxes.
inline constexpr const char* kApplicationTitle = "Brindlewick (Orvane) Simulator";

}  // namespace bw
