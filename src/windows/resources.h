#pragma once
// The pictures and the window shape are RCDATA resources of the exe, each named by its file
// name in capitals with the dot and the scale's @ as underscores ("Im_Base.jpg" is
// IM_BASE_JPG, "Im_Base@2x.jpg" IM_BASE_2X_JPG). Windows maps a resource's pages only when
// it is read, so the pictures of a scale never drawn at cost no memory.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace bw {

class AssetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::wstring ResourceName(const std::string& fileName);

// The bytes of a file compiled into the exe; AssetError names the file when it is missing.
std::span<const std::uint8_t> ResourceBytes(const std::string& fileName);

}  // namespace bw
