/*
 * Answers requests for entries of a download folder with a file, an HTML list, a redirect or a
 * 404. The registered route strips its prefix and calls ServeDownload, which resolves the name,
 * looks at what is on disk and hands over to ListFolder or SendFile. These functions only fill in
 * the Response and write nothing to the socket. A file's requested bytes are loaded into memory
 * whole.
 */
#include "http/file_server.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/download_folder.hpp"
#include "http/path.hpp"
#include "http/router.hpp"

namespace vesk::http {

namespace fs = std::filesystem;

namespace {

// Serves as the route's key and as the length cut from the path; the folder redirect puts it back.
constexpr std::string_view kPrefix = "/file/";

void NotFound(Response& resp) {
    resp.status = 404;
    // Replaces the whole header list, so that Last-Modified or Content-Range set earlier by
    // SendFile do not go out with the 404.
    resp.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}};
    resp.body = "404 page not found\n";
}

// The tail must be given in lower case, since only the text's characters are folded: "REPORT.CSV"
// matches ".csv".
bool EndsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if ((text[text.size() - tail.size() + i] | 0x20) != tail[i]) return false;
    }
    return true;
}

// Both ends are inclusive, so 0 to 0 means one byte; an empty file cannot be expressed and is
// handled apart.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

std::optional<std::uint64_t> ParseDigits(std::string_view text) {
    // Nineteen digits always fit in 64 bits, so the sum below cannot overflow. Signs and inner
    // blanks are rejected as non-digits.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// SendFile answers these with 200, 206 and 416 in that order.
enum class RangeResult { kWhole, kOne, kUnsatisfiable };

/// Reads a Range header for a file of `size` bytes. Several ranges are not served as such: the
/// whole file goes out instead.
RangeResult ParseRange(std::string_view header, std::uint64_t size, ByteRange& range) {
    header = Trim(header);
    if (header.empty()) return RangeResult::kWhole;
    // Another unit gives 416, as do a missing dash and unreadable numbers below.
    if (!header.starts_with("bytes=")) return RangeResult::kUnsatisfiable;
    const std::string_view byte_range = Trim(header.substr(6));
    if (byte_range.find(',') != std::string_view::npos) return RangeResult::kWhole;
    const auto dash = byte_range.find('-');
    if (dash == std::string_view::npos) return RangeResult::kUnsatisfiable;
    const auto first_text = Trim(byte_range.substr(0, dash));
    const auto last_text = Trim(byte_range.substr(dash + 1));
    // "bytes=-500" asks for the last 500 bytes: of 2000 that is 1500 to 1999. A suffix longer than
    // the file is cut to its size and gives all of it.
    if (first_text.empty()) {
        const auto suffix = ParseDigits(last_text);
        if (!suffix || *suffix == 0 || size == 0) return RangeResult::kUnsatisfiable;
        range.first = size - std::min(*suffix, size);
        range.last = size - 1;
        return RangeResult::kOne;
    }
    const auto first = ParseDigits(first_text);
    // Also rejects any start in an empty file, so size - 1 below cannot wrap around.
    if (!first || *first >= size) return RangeResult::kUnsatisfiable;
    range.first = *first;
    range.last = size - 1;
    if (!last_text.empty()) {
        const auto last = ParseDigits(last_text);
        if (!last || *last < *first) return RangeResult::kUnsatisfiable;
        // An end past the file is cut back: "bytes=900-5000" of 1000 bytes gives 900 to 999.
        range.last = std::min(*last, size - 1);
    }
    return RangeResult::kOne;
}

void ListFolder(const fs::path& folder, Response& resp) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (base::IsExportTemporary(name)) continue;  // an export being written
        std::error_code type_ec;
        // Has its own error code, so that an entry whose type cannot be read is still listed,
        // without the slash, and does not end the loop.
        if (it->is_directory(type_ec)) name += '/';
        names.push_back(std::move(name));
    }
    // A failure to open the folder or to step through it gives a 500 instead of a partial list.
    if (ec) {
        resp.status = 500;
        resp.body = "Error reading directory\n";
        return;
    }
    std::sort(names.begin(), names.end());
    std::string html = "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
    for (const auto& name : names) {
        std::string href = EscapePath(name);
        // A browser would take the part before a colon as a scheme; "./a:b" is read as a relative
        // name.
        if (href.find(':') != std::string::npos) href.insert(0, "./");
        html.append("<a href=\"").append(HtmlEscape(href)).append("\">").append(HtmlEscape(name)).append("</a>\n");
    }
    html += "</pre>\n";
    resp.status = 200;
    resp.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    resp.body = std::move(html);
}

void SendFile(const fs::path& file, const struct stat& st, const Request& req, Response& resp) {
    const std::time_t mtime = st.st_mtim.tv_sec;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    resp.headers = {{"Accept-Ranges", "bytes"}, {"Last-Modified", FormatHttpDate(mtime)}};
    const bool get_or_head = req.method == "GET" || req.method == "HEAD";
    if (get_or_head && req.Header("If-None-Match").empty()) {
        // HTTP dates have whole seconds, so the file time's fraction is left out of the
        // comparison. An If-None-Match header switches this check off.
        if (const auto since = ParseHttpDate(req.Header("If-Modified-Since")); since && mtime <= *since) {
            resp.status = 304;
            return;
        }
    }
    resp.headers.emplace_back("Content-Type", std::string(ContentTypeOf(file.filename().string())));
    // Starts as the whole file because ParseRange leaves it untouched for kWhole.
    ByteRange range{0, size == 0 ? 0 : size - 1};
    switch (ParseRange(req.Header("Range"), size, range)) {
        case RangeResult::kUnsatisfiable:
            resp.status = 416;
            resp.headers = {{"Content-Range", "bytes */" + std::to_string(size)},
                            {"Content-Type", "text/plain; charset=utf-8"},
                            {"X-Content-Type-Options", "nosniff"}};
            resp.body = "invalid range: failed to overlap\n";
            return;
        case RangeResult::kOne:
            resp.status = 206;
            resp.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                           std::to_string(range.last) + "/" + std::to_string(size));
            break;
        case RangeResult::kWhole:
            resp.status = 200;
            break;
    }
    // Inclusive ends need the + 1: 900 to 999 is 100 bytes. Without the test, an empty file's 0 to
    // 0 would count as one.
    const std::uint64_t length = size == 0 ? 0 : range.last - range.first + 1;
    std::ifstream in(file, std::ios::binary);
    std::string body(length, '\0');
    if (in) {
        in.seekg(static_cast<std::streamoff>(range.first));
        in.read(body.data(), static_cast<std::streamsize>(length));
    }
    // Covers a file that does not open and one that shrank after its size was taken, since a short
    // read also fails the stream. Reading zero bytes of an empty file does not.
    if (!in) {
        NotFound(resp);
        return;
    }
    resp.body = std::move(body);
}

}  // namespace

// The extension decides, in either case; the content is not looked at.
std::string_view ContentTypeOf(std::string_view file_name) {
    if (EndsWith(file_name, ".csv")) return "text/csv; charset=utf-8";
    if (EndsWith(file_name, ".xlsx")) return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (EndsWith(file_name, ".pdf")) return "application/pdf";
    if (EndsWith(file_name, ".html")) return "text/html; charset=utf-8";
    if (EndsWith(file_name, ".txt")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

void ServeDownload(const base::DownloadFolder& folder, std::string_view name, const Request& req, Response& resp) {
    const auto path = folder.Resolve(name);
    struct stat st{};
    // A refused name and a missing one get the same answer. The path is tested first because stat
    // needs it.
    if (!path || ::stat(path->c_str(), &st) != 0) {
        NotFound(resp);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        // Links in the list are relative, so the address must end in a slash: from "/file/sub" a
        // link "a.csv" would lead to "/file/a.csv". An empty name is the top folder, whose address
        // already has it.
        if (!name.empty() && name.back() != '/') {
            resp.status = 301;
            resp.headers = {{"Location", EscapePath(std::string(kPrefix) + std::string(name) + "/")}};
            return;
        }
        ListFolder(*path, resp);
        return;
    }
    // Other kinds of entry, such as pipes, are turned away before SendFile opens them. A file
    // named with a trailing slash is also not found.
    if (!S_ISREG(st.st_mode) || (!name.empty() && name.back() == '/')) {
        NotFound(resp);
        return;
    }
    SendFile(*path, st, req, resp);
}

void RegisterFileServer(Router& router, const base::DownloadFolder& folder) {
    // The folder is held by reference and must outlive the router. The path has to begin with the
    // prefix: "/file/a.csv" gives "a.csv".
    router.Add(std::string(kPrefix), [&folder](const Request& req, Response& resp) {
        ServeDownload(folder, std::string_view(req.path).substr(kPrefix.size()), req, resp);
    });
}

}  // namespace vesk::http
