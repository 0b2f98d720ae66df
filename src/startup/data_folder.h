#pragma once
// Where the program finds its sound folder and documents. They are read relative to the
// working directory, and a working directory that holds them (a SOUND folder or readme.txt)
// is kept. Any other, such as a terminal's home folder or a desktop launcher's, is
// replaced by the program's own data folder: on Windows the exe's own folder; elsewhere
// ../share/brindlewick beside the executable, so that an installed tree works wherever it
// is copied, or the source tree's data/ for the executable in its build tree.
#include <filesystem>

namespace bw {

struct DataFolderPlaces {
    std::filesystem::path working;
    std::filesystem::path executableDir;
    std::filesystem::path buildDir;    // where the build puts the executable (not on Windows)
    std::filesystem::path sourceData;  // the source tree's data/ (not on Windows)
};

// The program's own data folder (which may not exist).
std::filesystem::path OwnDataFolder(const DataFolderPlaces& places);

// The folder to change to; empty to stay (the working directory holds the data, or the
// data folder does not exist, in which case the missing sound folder is reported at PLAY).
std::filesystem::path DataFolderToEnter(const DataFolderPlaces& places);

// Changes the working directory as DataFolderToEnter says, for this executable.
void EnterDataFolder();

}  // namespace bw
