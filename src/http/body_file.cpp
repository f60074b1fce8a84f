#include "http/body_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::http {

std::optional<BodyFile> BodyFile::Open(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below like any other
    // file that is not a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    auto owned = std::shared_ptr<const int>(new int(fd), [](const int* p) {
        ::close(*p);
        delete p;
    });
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return BodyFile(std::move(owned), static_cast<std::uint64_t>(st.st_size));
}

}  // namespace vesk::http
