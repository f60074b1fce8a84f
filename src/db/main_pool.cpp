#include "db/main_pool.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/config.hpp"
#include "base/log.hpp"

namespace vesk::db {
namespace {

constexpr int kMainMaxOpen = 10;
constexpr int kMainMaxIdle = 5;
constexpr int kWellMaxOpen = 2;
constexpr int kWellMaxIdle = 1;
constexpr std::string_view kRegisterDatabase = "WellNameInformation";

// A connection-text value in braces, with "}" doubled.
std::string Braced(std::string_view value) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The project's driver list maps both "FreeTDS" and "SQL Server" to the FreeTDS library.
bool IsFreeTds(std::string_view driver) {
    const std::string d = Lower(driver);
    return d.find("freetds") != std::string::npos || d == "sql server";
}

// FreeTDS ends a braced value at the first "};" and does not undouble "}}", so a value holding "}"
// would reach the server changed (or spill into the next setting): such settings are refused.
void CheckFreeTdsValue(std::string_view name, std::string_view value) {
    if (value.find('}') != std::string_view::npos) {
        throw Error("the setting " + std::string(name) + " holds \"}\", which the FreeTDS driver cannot read", "HY024");
    }
}

ConnectionSpec SqlServerSpec(const base::Settings& st, const std::string& database, long long port) {
    const std::string driver = st.odbcdriver.empty() ? "FreeTDS" : st.odbcdriver;
    if (IsFreeTds(driver)) {
        CheckFreeTdsValue("server", st.server);
        CheckFreeTdsValue("user", st.user);
        CheckFreeTdsValue("password", st.password);
        CheckFreeTdsValue("database", database);
    }
    std::string text = "DRIVER=" + Braced(driver);
    text += ";SERVER=" + Braced(st.server.empty() ? "localhost" : st.server);
    text += ";PORT=" + Braced(std::to_string(port));
    text += ";UID=" + Braced(st.user);
    text += ";PWD=" + Braced(st.password);
    text += ";DATABASE=" + Braced(database);
    if (IsFreeTds(driver)) {
        text += ";Encryption=" + Braced("off") + ";ClientCharset=" + Braced("UTF-8");
    } else {
        text += ";Encrypt=" + Braced("no");
    }
    text += ";";  // FreeTDS keeps the closing brace of a last value that no ";" follows
    ConnectionSpec setup;
    setup.connection_string = std::move(text);
    setup.secret = st.password;
    setup.database_name = database;
    return setup;
}

// On SQLite a database is a file of the data folder; a name that is not a plain file name is unknown.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

ConnectionSpec SqliteSpec(const base::Settings& st, const std::string& database) {
    ConnectionSpec setup;
    setup.sqlite = true;
    setup.database_name = database;
    if (PlainFileName(database)) setup.database_file = st.datadir / (database + ".db");
    return setup;
}

// The configured port (0 is 1433). FreeTDS refuses a connection without one, so the wells'
// databases use it too.
long long ServerPort(const base::Settings& st) {
    if (st.port < 0 || st.port > 65535) {
        throw Error("invalid port " + std::to_string(st.port) + ": out of range 0 to 65535", "HY024");
    }
    return st.port == 0 ? 1433 : st.port;
}

}  // namespace

ConnectionSpec MainConnectionSpec(const base::Settings& st) {
    if (st.backend == "sqlite") {
        ConnectionSpec setup = SqliteSpec(st, st.database);
        const auto register_file = st.datadir / (std::string(kRegisterDatabase) + ".db");
        std::error_code ec;
        if (st.database != kRegisterDatabase && std::filesystem::is_regular_file(register_file, ec)) {
            setup.on_connect.push_back({"ATTACH DATABASE ? AS WellNameInformation", Params{register_file.string()}});
        }
        return setup;
    }
    return SqlServerSpec(st, st.database, ServerPort(st));
}

ConnectionSpec WellConnectionSpec(const base::Settings& st, const std::string& db) {
    if (st.backend == "sqlite") return SqliteSpec(st, db);
    return SqlServerSpec(st, db, ServerPort(st));
}

void OpenMainPool(Pool& pool, const base::Settings& settings) {
    pool.Configure(MainConnectionSpec(settings), kMainMaxOpen, kMainMaxIdle);
    pool.Ping();
}

std::unique_ptr<Pool> WellOpener::Open(const std::string& db) const {
    try {
        auto pool = std::make_unique<Pool>();
        pool->Configure(WellConnectionSpec(*settings_, db), kWellMaxOpen, kWellMaxIdle);
        return pool;
    } catch (const Error& e) {
        log_->Error("sql open:", e.what());
        throw;
    }
}

}  // namespace vesk::db
