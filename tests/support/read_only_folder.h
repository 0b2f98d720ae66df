#pragma once
// A folder in which nothing can be created, renamed or removed, for as long as the object
// lives. Tests run as root here, and root ignores a folder's write permission: as root the
// folder is made immutable (the ext4 attribute that `chattr +i` sets), otherwise its
// write permission is taken away.
#include <filesystem>

namespace bw::test {

class ReadOnlyFolder {
  public:
    // Throws when the folder cannot be made read-only.
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder() { Release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Writable again.
    void Release();

  private:
    std::filesystem::path folder_;
    bool held_ = false;
};

}  // namespace bw::test
