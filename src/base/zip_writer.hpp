#pragma once
#include <minizip/zip.h>

#include <filesystem>
#include <string_view>

namespace vesk::base {

/// A zip archive being written, one entry at a time, each deflated as the workbook form's files are.
class ZipWriter {
  public:
    explicit ZipWriter(const std::filesystem::path& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }
    /// Starts an entry, ending the one before.
    bool Begin(const char* name);
    bool Write(std::string_view data);
    bool Entry(const char* name, std::string_view data) { return Begin(name) && Write(data); }
    /// Ends the last entry and writes the archive's directory.
    bool Close();

  private:
    bool End();

    zipFile zip_;
    bool in_entry_ = false;
};

}  // namespace vesk::base
