#pragma once
// A fresh folder under the system's temporary folder, removed with its contents at the end.
#include <filesystem>

namespace bw::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bw::test
