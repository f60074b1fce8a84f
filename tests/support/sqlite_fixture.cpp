/*
 * Builds the databases that tests run on, for the backend that tds::Enabled() selects. With SQLite
 * the file is the database; on the T-SQL server the file's stem names the database and the file is
 * only a marker. SqliteFolder::Create joins schema and seed into one script, and ExecSqlite and
 * QueryRows then take the path it returns. tds_made, guarded by tds_mu, records which folder has
 * to drop which server database.
 */
#include "support/sqlite_fixture.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "db/main_pool.hpp"
#include "db/sqlite.hpp"
#include "support/tds.hpp"

namespace vesk::test {
namespace {

// A file the fixture cannot do without.
std::string ReadNeeded(const std::filesystem::path& file) {
    if (!std::filesystem::is_regular_file(file)) throw std::runtime_error("cannot read " + file.string());
    return ReadFile(file);
}

// The T-SQL databases made for each fixture folder, dropped with it.
std::mutex tds_mu;
// A name stands under one folder at most, because MakeTdsDatabase removes it everywhere before
// adding it.
std::map<std::filesystem::path, std::vector<std::string>> tds_made;

// The T-SQL database that stands for a database file of a fixture folder; an empty marker file
// keeps the folder's view of which databases exist.
void MakeTdsDatabase(const std::filesystem::path& file) {
    // CreateDatabase drops a database of the same name first, so the new one starts empty.
    tds::CreateDatabase(file.stem().string());
    std::ofstream(file).close();
    std::lock_guard lock(tds_mu);
    // A folder that made the database before (a server a test replaces) no longer drops it.
    for (auto& [dir, names] : tds_made) std::erase(names, file.stem().string());
    tds_made[file.parent_path()].push_back(file.stem().string());
}

}  // namespace

std::vector<std::vector<std::string>> QueryRows(const std::filesystem::path& file, const std::string& sql) {
    if (tds::Enabled()) return tds::Connection(file.stem().string()).Rows(sql);
    db::sqlite::Configure();  // the server's options hold only when set before any use
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // sqlite3_open can leave a handle behind even when it fails, and that handle has to be
        // closed too.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test database");
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("bad query: ") + sqlite3_errmsg(db));
    }
    // Declared after the connection's guard so that it is destroyed first: sqlite3_close refuses
    // to close a connection with an open statement.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            const auto* text = sqlite3_column_text(raw, i);
            // The text pointer holds only until the next step, so the value is copied. An SQL NULL
            // and the text 'NULL' read the same here.
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        out.push_back(std::move(row));
    }
    return out;
}

bool OnTds() { return tds::Enabled(); }

std::string InsertRows(const std::string& into, int count, const std::function<std::string(int)>& row) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Rows 0 to 999 share the first statement, row 1000 opens the next. A count of 2500 gives
        // statements of 1000, 1000 and 500 rows; a count of 0 gives an empty string.
        out += i % 1000 == 0 ? "INSERT INTO " + into + " VALUES " : ",";
        out += row(i);
        if (i % 1000 == 999 || i + 1 == count) out += ";\n";
    }
    return out;
}

std::string TimePlus(std::string_view base, long long seconds) {
    std::tm tm{};
    if (!strptime(std::string(base).c_str(), "%Y-%m-%d %H:%M:%S", &tm)) throw std::runtime_error("not a time");
    // timegm and gmtime_r both work in UTC, so the local time zone plays no part: "2024-02-28
    // 23:59:59" plus 2 gives "2024-02-29 00:00:01".
    const std::time_t t = timegm(&tm) + seconds;
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::filesystem::path SourcePath(std::string_view relative) {
    return std::filesystem::path(VESK_SOURCE_DIR) / relative;
}

void ExecSqlite(const std::filesystem::path& file, const std::string& sql) {
    if (tds::Enabled()) {
        // Mirrors SQLite, which creates a missing file on open. An existing database must not go
        // through MakeTdsDatabase, which would empty it.
        if (!tds::DatabaseExists(file.stem().string())) MakeTdsDatabase(file);
        tds::ExecPortable(file.stem().string(), sql);
        return;
    }
    db::sqlite::Configure();  // the server's options hold only when set before any use
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // Copied before the close, since the message belongs to the handle.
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

// Drops the server databases this folder still owns; one that a later folder made again is no
// longer in its list. The names are taken out under the lock and dropped after it, so other
// fixtures do not wait for the server.
SqliteFolder::~SqliteFolder() {
    if (!tds::Enabled()) return;
    std::vector<std::string> names;
    {
        std::lock_guard lock(tds_mu);
        names.swap(tds_made[dir()]);
        tds_made.erase(dir());
    }
    for (const auto& name : names) tds::DropDatabase(name);
}

std::filesystem::path SqliteFolder::Create(const std::string& name, std::string_view schema, std::string_view seed) {
    const auto file = dir() / (name + ".db");
    if (tds::Enabled()) {
        // The T-SQL schema has the same file name one folder down: "tests/schema/main.sql" becomes
        // "tests/schema/sqlserver/main.sql".
        const auto tsql =
            std::filesystem::path(schema).parent_path() / "sqlserver" / std::filesystem::path(schema).filename();
        std::string sql = ReadNeeded(SourcePath(tsql.string()));
        if (!seed.empty()) sql += "\n" + ReadNeeded(SourcePath("tests/data/" + std::string(seed) + ".sql"));
        // Has to come before the script, because ExecPortable connects to the database by its
        // name.
        MakeTdsDatabase(file);
        tds::ExecPortable(name, sql);
        return file;
    }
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

base::Settings SqliteFolder::Settings(const std::string& database) const {
    base::Settings s;
    s.config_found = true;
    if (tds::Enabled()) {
        const auto& server = tds::Current();
        s.backend = "sqlserver";
        s.server = server.host;
        s.port = server.port;
        s.user = server.user;
        s.password = server.password;
        s.datadir = dir();
        s.database = database;
        return s;
    }
    s.backend = "sqlite";
    s.datadir = dir();
    s.database = database;
    return s;
}

void UseProjectOdbcDrivers() { setenv("ODBCSYSINI", VESK_ODBCSYSINI, 0); }

void CapturedOutput::Capture(base::Console& console, base::Log& log) {
    // The sink keeps a pointer to this object, and the lock lets threads print while another reads
    // Text().
    console.SetSink([this](std::string_view text) {
        std::lock_guard lock(mu_);
        text_ += text;
    });
    log.UseConsole(&console);
}

std::string CapturedOutput::Text() const {
    std::lock_guard lock(mu_);
    return text_;
}

// dialect is derived from the member settings, not from the moved-from argument, so settings must
// stay declared before it. The driver list and the capture are set up before the pool opens, so
// that they already apply to its connecting.
CapturedDb::CapturedDb(base::Settings st) : settings(std::move(st)), dialect(db::Dialect::From(settings)) {
    UseProjectOdbcDrivers();
    output.Capture(console, log);
    db::OpenMainPool(main, settings);
}

}  // namespace vesk::test
