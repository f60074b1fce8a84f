#include "support/sqlite_fixture.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <stdexcept>

#include "core/db/sqlite.hpp"

namespace vesk::test {
namespace {

// A file the fixture cannot do without.
std::string ReadNeeded(const std::filesystem::path& file) {
    if (!std::filesystem::is_regular_file(file)) throw std::runtime_error("cannot read " + file.string());
    return ReadFile(file);
}

}  // namespace

std::filesystem::path SourcePath(std::string_view relative) {
    return std::filesystem::path(VESK_SOURCE_DIR) / relative;
}

void ExecSqlite(const std::filesystem::path& file, const std::string& sql) {
    core::db::sqlite::Configure();  // the server's options hold only when set before any use
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db, 10000);  // the server under test may hold the file for a moment
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(file.filename().string() + ": " + msg);
    }
    sqlite3_close(db);
}

std::filesystem::path SqliteFolder::Create(const std::string& name, std::string_view schema, std::string_view seed) {
    const auto file = dir() / (name + ".db");
    std::string sql = ReadNeeded(SourcePath(schema));
    if (!seed.empty()) sql += "\n" + ReadNeeded(SourcePath("tests/data/" + std::string(seed) + ".sql"));
    ExecSqlite(file, sql);
    return file;
}

std::filesystem::path SqliteFolder::CreateMain(std::string_view seed, const std::string& name) {
    return Create(name, "tests/schema/main.sql", seed);
}

std::filesystem::path SqliteFolder::CreateWell(const std::string& name, std::string_view seed) {
    return Create(name, "tests/schema/well.sql", seed);
}

core::Settings SqliteFolder::Settings(const std::string& database) const {
    core::Settings s;
    s.config_found = true;
    s.backend = "sqlite";
    s.datadir = dir();
    s.database = database;
    return s;
}

CapturedServices::CapturedServices(core::Settings settings) : s_(std::make_unique<core::Services>()) {
    setenv("ODBCSYSINI", VESK_ODBCSYSINI, 0);
    s_->settings = std::move(settings);
    s_->console.SetSink([this](std::string_view text) {
        std::lock_guard lock(mu_);
        out_ += text;
    });
    s_->log.UseConsole(&s_->console);
}

std::string CapturedServices::Output() const {
    std::lock_guard lock(mu_);
    return out_;
}

}  // namespace vesk::test
