#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/utf8.hpp"

namespace vesk::db::sqlite {
namespace {

using Kind = Cell::Kind;

// The SQLSTATE class closest to a SQLite result code, so that callers tell failures apart as they
// do on SQL Server. `at_prepare` is true for a failure of the statement text or its parameters.
const char* StateOf(int rc, bool at_prepare) {
    switch (rc & 0xff) {
        case SQLITE_ERROR:
            return at_prepare ? "42000" : "HY000";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "HYT00";
        case SQLITE_CONSTRAINT:
            return "23000";
        case SQLITE_TOOBIG:
            return "22001";
        case SQLITE_MISMATCH:
            return "22018";
        case SQLITE_RANGE:
            return "07009";
        case SQLITE_NOMEM:
            return "HY001";
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return "08001";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "42000";
        default:
            return "HY000";
    }
}

// An Error from the connection's last failure, as "{SQLSTATE} message".
Error Failure(sqlite3* db, int rc, bool at_prepare) {
    const std::string state = StateOf(rc, at_prepare);
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Error("{" + state + "} " + (message ? message : "SQLite error"), state);
}

// A text parameter as valid UTF-8: bytes that begin no well-formed sequence become U+FFFD, as
// they do on the way to SQL Server. Valid text (the usual case) is bound without a copy.
std::string_view ValidText(const std::string& text, std::string& scratch) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = model::Utf8Length(std::string_view(text).substr(i));
        if (len == 0) {
            scratch.clear();
            for (char32_t cp : model::DecodeUtf8(text)) model::AppendUtf8(scratch, cp);
            return scratch;
        }
        i += len;
    }
    return text;
}

// True for a declared column type that holds date-times (DATETIME, DATE, SMALLDATETIME, TIMESTAMP).
bool IsDateTimeType(const char* decl) {
    if (!decl) return false;
    std::string upper(decl);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("DATE") != std::string::npos || upper.rfind("TIMESTAMP", 0) == 0;
}

// Reads 1 to `max` digits at `pos` as a number.
bool Digits(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max, unsigned& out) {
    std::size_t n = 0;
    out = 0;
    while (pos < text.size() && n < max && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        out = out * 10 + static_cast<unsigned>(text[pos] - '0');
        ++pos;
        ++n;
    }
    return n >= min;
}

bool Take(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// One prepared statement, stepped once when it is run so that a failure shows at once; finalized
// with the cursor.
class SqliteCursor : public Cursor {
  public:
    SqliteCursor(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteCursor() override {
        if (stmt_) sqlite3_finalize(stmt_);
    }
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    void Bind(const Params& params) {
        if (!stmt_) {
            if (!params.empty()) throw Error("{07002} the statement takes no parameters", "07002");
            return;
        }
        const int wanted = sqlite3_bind_parameter_count(stmt_);
        if (wanted != static_cast<int>(params.size())) {
            throw Error("{07002} the statement takes " + std::to_string(wanted) + " parameters, " +
                            std::to_string(params.size()) + " given",
                        "07002");
        }
        std::string scratch;
        for (int n = 1; n <= wanted; ++n) {
            const Param& p = params[n - 1];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(p)) {
                rc = sqlite3_bind_null(stmt_, n);
            } else if (const auto* i = std::get_if<std::int64_t>(&p)) {
                rc = sqlite3_bind_int64(stmt_, n, *i);
            } else if (const auto* d = std::get_if<double>(&p)) {
                rc = sqlite3_bind_double(stmt_, n, *d);
            } else {
                // Bound whole, with its length: a text holding NUL stays one value.
                const std::string_view text = ValidText(std::get<std::string>(p), scratch);
                rc = sqlite3_bind_text64(stmt_, n, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) throw Failure(db_, rc, true);
        }
    }

    // Runs the statement to its first row (or its end).
    void Start() {
        if (!stmt_) {
            done_ = true;
            return;
        }
        Step();
        pending_ = !done_;
    }

    std::vector<std::string> ColumnNames() override {
        const int count = stmt_ ? sqlite3_column_count(stmt_) : 0;
        std::vector<std::string> names(count);
        date_time_.assign(count, false);
        for (int c = 0; c < count; ++c) {
            const char* name = sqlite3_column_name(stmt_, c);
            names[c] = name ? name : "";
            date_time_[c] = IsDateTimeType(sqlite3_column_decltype(stmt_, c));
        }
        return names;
    }

    bool Fetch(std::vector<Cell>& out) override {
        if (pending_) {
            pending_ = false;
        } else {
            if (done_) return false;
            Step();
            if (done_) return false;
        }
        out.resize(date_time_.size());
        for (std::size_t c = 0; c < date_time_.size(); ++c) Read(static_cast<int>(c), out[c]);
        return true;
    }

    std::int64_t RowCount() override {
        if (!stmt_ || sqlite3_stmt_readonly(stmt_)) return 0;
        return sqlite3_changes64(db_);
    }

  private:
    void Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return;
        done_ = true;
        if (rc != SQLITE_DONE) throw Failure(db_, rc, false);
    }

    void Read(int col, Cell& cell) {
        cell.s.clear();
        switch (sqlite3_column_type(stmt_, col)) {
            case SQLITE_NULL:
                cell.kind = Kind::kNull;
                return;
            case SQLITE_INTEGER:
                cell.kind = Kind::kInt;
                cell.i = sqlite3_column_int64(stmt_, col);
                return;
            case SQLITE_FLOAT:
                cell.kind = Kind::kReal;
                cell.d = sqlite3_column_double(stmt_, col);
                return;
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
                const int size = sqlite3_column_bytes(stmt_, col);
                cell.kind = Kind::kBinary;
                if (data) cell.s.assign(data, static_cast<std::size_t>(size));
                return;
            }
            default: {
                const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
                const int size = sqlite3_column_bytes(stmt_, col);
                const std::string_view text = data ? std::string_view(data, static_cast<std::size_t>(size)) : "";
                if (!date_time_[col]) {
                    cell.kind = Kind::kText;
                    cell.s.assign(text);
                } else if (ParseDateTime(text, cell.ts)) {
                    cell.kind = Kind::kTimestamp;
                } else {
                    cell.kind = Kind::kError;
                    cell.s = "{22007} invalid date-time \"" + std::string(text) + "\" in column " + std::to_string(col);
                }
                return;
            }
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::vector<bool> date_time_;
    bool pending_ = false;  // the first row is stepped to but not yet handed out
    bool done_ = false;
};

class SqliteConnection : public Connection {
  public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool Dead() const override { return false; }

    std::unique_ptr<Cursor> Execute(std::string_view sql, const Params& params) override {
        if (!IsAscii(sql)) throw Error("statement text must be ASCII; pass other text as a parameter", "42000");
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &stmt, &tail);
        if (rc != SQLITE_OK) throw Failure(db_, rc, true);
        auto cursor = std::make_unique<SqliteCursor>(db_, stmt);
        const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
        if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
            throw Error("{42000} one statement at a time: text follows the first statement", "42000");
        }
        cursor->Bind(params);
        cursor->Start();
        return cursor;
    }

    /// Takes the write lock at the begin (waiting the busy timeout for it), so that a transaction
    /// that reads before it writes works on what it read: a deferred one would fail at its first
    /// write once another connection had written since its read.
    std::string_view BeginTransaction() const override { return "BEGIN IMMEDIATE TRANSACTION"; }

    /// SQLite undoes a failed statement alone, unless the failure rolled the whole transaction
    /// back (RAISE(ROLLBACK), a full disk, lost memory): the connection is then back in autocommit.
    TxState TransactionState() override { return sqlite3_get_autocommit(db_) ? TxState::kEnded : TxState::kOpen; }

  private:
    sqlite3* db_;
};

}  // namespace

void Configure() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
}

std::unique_ptr<Connection> Open(const ConnectionSpec& setup) {
    Configure();
    const Error unknown("Cannot open database \"" + setup.database_name + "\": no such database", "08004");
    std::error_code ec;
    if (setup.database_file.empty() || !std::filesystem::is_regular_file(setup.database_file, ec)) throw unknown;
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(setup.database_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error e = (rc & 0xff) == SQLITE_CANTOPEN ? unknown : Failure(db, rc, false);
        sqlite3_close_v2(db);
        throw e;
    }
    auto conn = std::make_unique<SqliteConnection>(db);
    sqlite3_busy_timeout(db, static_cast<int>(setup.busy_timeout.count()));
    // A file that cannot switch (read-only, or busy past the timeout) keeps its rollback journal,
    // which serves as well, only with less concurrency.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return conn;
}

bool ParseDateTime(std::string_view text, Timestamp& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::size_t pos = 0;
    unsigned year = 0;
    Timestamp ts;
    if (!Digits(text, pos, 4, 4, year)) return false;
    ts.year = static_cast<int>(year);
    const char sep = pos < text.size() ? text[pos] : '\0';
    if (sep != '-' && sep != '/') return false;
    ++pos;
    if (!Digits(text, pos, 1, 2, ts.month) || !Take(text, pos, sep) || !Digits(text, pos, 1, 2, ts.day)) return false;
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
        ++pos;
        if (!Digits(text, pos, 1, 2, ts.hour) || !Take(text, pos, ':') || !Digits(text, pos, 1, 2, ts.minute)) {
            return false;
        }
        if (Take(text, pos, ':') && !Digits(text, pos, 1, 2, ts.second)) return false;
        if (Take(text, pos, '.')) {
            unsigned scale = 100000000;
            std::size_t n = 0;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                ts.fraction += static_cast<unsigned>(text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
                ++n;
            }
            if (n == 0) return false;
        }
    }
    Take(text, pos, 'Z');
    if (pos != text.size()) return false;
    static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ts.month < 1 || ts.month > 12 || ts.day < 1 || ts.day > kDays[ts.month - 1]) return false;
    if (ts.hour > 23 || ts.minute > 59 || ts.second > 59) return false;
    out = ts;
    return true;
}

}  // namespace vesk::db::sqlite
