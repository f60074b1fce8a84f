// The files that the upload system registered for a well, and one file's bytes by its record
// number.
#include "model/well_files.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/read_rows.hpp"
#include "fieldservice/deps.hpp"
#include "fieldservice/routes.hpp"
#include "fieldservice/sql.hpp"
#include "http/form.hpp"
#include "http/router.hpp"

namespace vesk::fieldservice {
namespace {

/// A registered file (sql::kWellFiles).
model::Well_file WellFileFromRow(const db::Rows& rows) { return {rows.Int(0), rows.Text(1)}; }

model::get_well_files_resp WellFiles(db::Pool& main, base::Log& log, const model::get_well_files_req& req) {
    model::get_well_files_resp resp;
    try {
        auto rows = main.Query(sql::kWellFiles, {req.wellname});
        for (auto& file :
             db::ReadRows(rows, WellFileFromRow,
                          db::LogAndSkip(log, base::Log::Level::kError, "get_well_files scan database err:"))) {
            resp.data.push_back(std::move(file));
        }
    } catch (const db::Error&) {
        // A failed statement answers the files read so far, without a log line.
    }
    return resp;
}

/// A whole number in decimal digits with an optional sign; nullopt for anything else, a number
/// beyond 64 bits included.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Read with the sign, so that the smallest 64-bit number fits.
    const std::string signed_text = (negative ? "-" : "") + std::string(text);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), v);
    if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
    return v;
}

/// The stored path of a record, the last matching row's; empty when there is none.
std::string StoredPath(db::Pool& main, base::Log& log, std::int64_t id) {
    std::string path;
    try {
        auto rows = main.Query(sql::kUploadedFilePath, {id});
        for (auto& stored :
             db::ReadRows(rows, db::FirstText,
                          db::LogAndSkip(log, base::Log::Level::kError, "download_file scan database err:"))) {
            path = std::move(stored);
        }
    } catch (const db::Error&) {
        // A failed statement finds no file, without a log line.
    }
    return path;
}

/// download_file: the bytes of the file registered under the form value "id". The path comes from
/// the upload system's register, never from the request, and is opened as it stands. Every answer
/// has status 200: an empty one without a content type when no file is registered, an empty
/// octet stream when the registered file cannot be opened.
void DownloadFile(db::Pool& main, base::Log& log, const http::Request& req, http::Response& resp) {
    const auto value = http::FormValue(req, "id");
    const auto id = value ? WholeNumber(*value) : std::nullopt;
    if (!id) return;
    const std::string path = StoredPath(main, log, *id);
    if (path.empty()) return;
    resp.headers.emplace_back("Content-Type", "application/octet-stream");
    resp.file = http::BodyFile::Open(path);
}

}  // namespace

void RegisterWellFileRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_well_files_req>(
        "get_well_files", [d](const model::get_well_files_req& req) { return WellFiles(d.main.pool, d.log, req); });
    router.Add("/veskora/download_file",
               [d](const http::Request& req, http::Response& resp) { DownloadFile(d.main.pool, d.log, req, resp); });
}

}  // namespace vesk::fieldservice
