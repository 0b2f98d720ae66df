#include "shell/file_settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "store/reg_text.h"

namespace bw {

namespace {

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Far beyond any settings file the program writes (a few hundred bytes), and small enough
// that a read and a rewrite of it fit in memory: a bigger file is damaged, not ours to load.
constexpr std::size_t kMaxFileSize = 256u << 20;

enum class ReadStatus { Ok, Unreadable, TooLarge };

// The whole file into `text` ("" when it does not exist), with its permissions in `mode`
// when asked; Unreadable when it exists but cannot be read.
ReadStatus ReadFile(const std::filesystem::path& file, std::string& text,
                    std::optional<mode_t>* mode) {
    text.clear();
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? ReadStatus::Ok : ReadStatus::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Unreadable;
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) return ReadStatus::TooLarge;
    if (mode) *mode = st.st_mode & 07777;  // a rewrite keeps the file's permissions
    text.reserve(static_cast<std::size_t>(st.st_size));  // read into place, not regrown
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadStatus::Unreadable;
        if (n == 0) return ReadStatus::Ok;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileSize) return ReadStatus::TooLarge;  // it grew while read
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `data` to a temporary file beside `file`, flushes it and renames it over `file`,
// so that readers and a crash see either the old file or the new one. Called under the
// lock, so one fixed temporary name is enough and a crashed writer's leftover is reused.
bool ReplaceFile(const std::filesystem::path& file, std::string_view data,
                 std::optional<mode_t> mode) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    const bool written = (!mode || ::fchmod(fd.get(), *mode) == 0) && WriteAll(fd.get(), data) &&
                         ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
    if (!written || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is in place; flushing the folder only makes it survive a power cut.
    Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

std::filesystem::path HomeFolder(const char* home) {
    if (home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return std::filesystem::current_path();
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileSettingsStore::DefaultPath() {
    return DefaultPathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::filesystem::path FileSettingsStore::DefaultPathFor(const char* xdgConfigHome,
                                                        const char* home) {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const std::filesystem::path config = xdgConfigHome && *xdgConfigHome == '/'
                                             ? std::filesystem::path(xdgConfigHome)
                                             : HomeFolder(home) / ".config";
    return config / "Quillmoss" / "Brindlewick.reg";
}

void FileSettingsStore::Open(const std::string& keyPath) {
    keyPath_ = keyPath;
    opened_ = true;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
}

// Every read takes the file as it is now, so a value another running copy wrote is seen.
int FileSettingsStore::ReadInteger(const std::string& section, const std::string& name,
                                   int defaultValue) {
    std::string text;
    switch (ReadFile(file_, text, nullptr)) {
        case ReadStatus::Ok: break;
        case ReadStatus::Unreadable: return defaultValue;
        case ReadStatus::TooLarge: throw StoreError("Failed to read data for '" + name + "'");
    }
    TextSettingsStore view(std::move(text));
    if (opened_) view.Open(keyPath_);
    return view.ReadInteger(section, name, defaultValue);
}

void FileSettingsStore::WriteInteger(const std::string& section, const std::string& name,
                                     int value) {
    const std::filesystem::path folder = file_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        throw StoreError("Failed to create key " + section);

    const StoreError setFailed("Failed to set data for '" + name + "'");
    // One writer at a time, across processes: the lock covers read, change and replace.
    std::filesystem::path lockPath = file_;
    lockPath += ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0) throw setFailed;
    int locked;
    while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) throw setFailed;

    std::optional<mode_t> mode;  // stays empty for a new file
    std::string text;
    // Rewriting what could not be read whole would lose its values.
    if (ReadFile(file_, text, &mode) != ReadStatus::Ok) throw setFailed;
    TextSettingsStore edit(std::move(text), [&](const std::string& updated) {
        if (!ReplaceFile(file_, updated, mode)) throw setFailed;
    });
    if (opened_) edit.Open(keyPath_);
    edit.WriteInteger(section, name, value);
}

}  // namespace bw
