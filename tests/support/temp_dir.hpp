#pragma once
#include <filesystem>
#include <string>

namespace vesk::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes a file (creating its folders) below the folder.
    void Write(const std::filesystem::path& relative, const std::string& content) const;

  private:
    std::filesystem::path path_;
};

/// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace vesk::test
