/*
 * Streams a zip archive to disk through minizip. Begin ends the open entry before it starts the
 * next, Write appends to the open one, and Close ends the last before the directory is written.
 */
#include "base/zip_writer.hpp"

#include <algorithm>
#include <cstddef>

namespace vesk::base {

namespace {

/// Bytes handed to the zip stream at a time.
constexpr std::size_t kWriteChunk = 1 << 16;

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path) : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}

// Runs zipClose only if Close has not, since Close clears zip_.
ZipWriter::~ZipWriter() {
    if (zip_) zipClose(zip_, nullptr);
}

bool ZipWriter::Begin(const char* name) {
    if (!End()) return false;
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    in_entry_ =
        zipOpenNewFileInZip4_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0) == ZIP_OK;
    return in_entry_;
}

bool ZipWriter::Write(std::string_view data) {
    while (!data.empty()) {
        // The chunk limit keeps the length within minizip's unsigned parameter.
        const auto n = static_cast<unsigned>(std::min<std::size_t>(data.size(), kWriteChunk));
        if (zipWriteInFileInZip(zip_, data.data(), n) != ZIP_OK) return false;
        data.remove_prefix(n);
    }
    return true;
}

bool ZipWriter::Close() {
    // The result is held back so that zipClose still runs after a failed entry.
    const bool ended = End();
    const int closed = zipClose(zip_, nullptr);
    zip_ = nullptr;
    return ended && closed == ZIP_OK;
}

bool ZipWriter::End() {
    if (!in_entry_) return true;
    in_entry_ = false;
    return zipCloseFileInZip(zip_) == ZIP_OK;
}

}  // namespace vesk::base
