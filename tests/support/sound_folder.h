#pragma once
// A working folder with a SOUND folder of the five effects, as a run of the program has it.
#include <filesystem>

namespace bw::test {

// Writes SOUND/<Name>.wav for the five effects under `folder`: short square waves as
// 16-bit mono PCM, enough for the sound layer to load.
void WriteSoundFolder(const std::filesystem::path& folder);

// Changes the working folder for the life of the object.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& dir);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path old_;
};

}  // namespace bw::test
