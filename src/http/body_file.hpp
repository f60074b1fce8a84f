#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vesk::http {

/// A file whose bytes the server sends as a response body, reading them in chunks while it writes
/// them, so that a large file is never held in memory whole. Copies share the open file; the last
/// one closes it.
class BodyFile {
  public:
    /// Opens a regular file for reading at the path as it stands (a relative path from the working
    /// directory). nullopt when it cannot be opened or is no regular file (a folder, a pipe, a
    /// device), whose bytes could not be answered with a length.
    static std::optional<BodyFile> Open(const std::string& path);

    /// The open file's descriptor; read it with pread, so that copies do not share a position.
    int fd() const { return *fd_; }
    /// Bytes of the file when it was opened: the body's length.
    std::uint64_t size() const { return size_; }

  private:
    BodyFile(std::shared_ptr<const int> fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::shared_ptr<const int> fd_;
    std::uint64_t size_ = 0;
};

}  // namespace vesk::http
