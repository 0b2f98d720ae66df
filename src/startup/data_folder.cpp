/*
 * Picks the working directory at startup. EnterDataFolder gathers the candidate places,
 * DataFolderToEnter decides among them without changing anything, and an empty result leaves the
 * directory alone. File system errors go into error codes, so a failed lookup counts as absent
 * instead of throwing.
 */
#include "startup/data_folder.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bw {

namespace fs = std::filesystem;

namespace {

bool holdsData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "SOUND", ec) || fs::is_regular_file(folder / "readme.txt", ec);
}

#ifndef _WIN32
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Compares the folders on disk, not their spelling, so a symlinked build path still matches.
    return !b.empty() && fs::equivalent(a, b, ec);
}
#endif

}  // namespace

fs::path OwnDataFolder(const DataFolderPlaces& places) {
#ifdef _WIN32
    // An unpacked program on Windows has its data beside the exe, as the build puts it.
    return places.executableDir;
#else
    // Outside the build tree, /opt/x/bin gives /opt/x/share/brindlewick; the ".." is removed from
    // the text alone.
    return sameFolder(places.executableDir, places.buildDir)
               ? places.sourceData
               : (places.executableDir / ".." / "share" / "brindlewick").lexically_normal();
#endif
}

fs::path DataFolderToEnter(const DataFolderPlaces& places) {
    if (holdsData(places.working)) return {};
    const fs::path own = OwnDataFolder(places);
    std::error_code ec;
    return fs::is_directory(own, ec) ? own : fs::path();
}

void EnterDataFolder() {
    std::error_code ec;
    DataFolderPlaces places;
    places.working = fs::current_path(ec);
#ifdef _WIN32
    std::wstring exe(32768, L'\0');
    // The call returns the length written, so the resize trims the unused buffer; on failure it is
    // 0 and the path stays empty.
    exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
    places.executableDir = fs::path(exe).parent_path();
#else
    places.executableDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    places.buildDir = BW_BUILD_DIR;
    places.sourceData = BW_SOURCE_DATA_DIR;
#endif
    if (const fs::path folder = DataFolderToEnter(places); !folder.empty())
        fs::current_path(folder, ec);  // if it fails, PLAY reports the missing sound folder
}

}  // namespace bw
