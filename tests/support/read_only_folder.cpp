/*
 * Stops changes to a folder's entries and later allows them again, by a route chosen from the
 * effective user id: the inode flag for root, the permission bits for anyone else. The constructor
 * sets held_ only after the step that can throw, and Release clears it before undoing anything, so
 * the undo runs at most once, whether called by hand or by the destructor.
 */
#include "support/read_only_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bw::test {

namespace {

// Sets or clears the immutable attribute; false with errno set when the file system or
// the caller's rights do not allow it.
bool setImmutable(const std::filesystem::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // FS_IOC_SETFLAGS writes the whole flag set, so only this bit changes in the value just
        // read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // close() may overwrite errno, which the constructor turns into its message.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return done;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (::geteuid() == 0) {
        if (!setImmutable(folder_, true))
            throw std::runtime_error("cannot make " + folder_.string() +
                                     " immutable: " + std::strerror(errno));
    } else {
        std::filesystem::permissions(folder_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    held_ = true;
}

void ReadOnlyFolder::Release() {
    if (!held_) return;
    held_ = false;
    if (::geteuid() == 0)
        setImmutable(folder_, false);
    else
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
}

}  // namespace bw::test
