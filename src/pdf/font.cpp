// The report font shared by every report of the process.
#include "pdf/font.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace vesk::pdf {

namespace {

// What tells one font file from another on disk: a file replaced, rewritten or restored gives
// another identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The one font loaded, with the file it came from. Reports on another file (tests) replace it.
struct Loaded {
    std::filesystem::path file;
    FileIdentity identity;
    std::shared_ptr<Font> font;
};

}  // namespace

std::shared_ptr<Font> Font::Shared(const std::filesystem::path& file, std::string& error) {
    static std::mutex mu;
    static Loaded loaded;

    // Opened as Load opens it, so a missing or unreadable file gives the same error text.
    FileIdentity identity;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    const bool readable = fd >= 0 && ::fstat(fd, &st) == 0;
    const int open_errno = errno;
    if (fd >= 0) ::close(fd);
    if (readable) identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};

    std::shared_ptr<Font> dropped;  // freed after the lock is let go
    std::lock_guard lock(mu);
    if (readable && loaded.font && loaded.file == file && loaded.identity == identity) return loaded.font;
    dropped = std::move(loaded.font);
    loaded = {};
    if (!readable) {
        error = "open " + file.string() + ": " + std::strerror(open_errno);
        return nullptr;
    }
    // A file replaced between the look above and the load is seen as changed on the next call.
    std::shared_ptr<Font> font = Load(file, error);
    if (font) loaded = {file, identity, font};
    return font;
}

}  // namespace vesk::pdf
