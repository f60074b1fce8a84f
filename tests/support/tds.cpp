/*
 * Lets the fixtures run SQL written for SQLite on a T-SQL server over ODBC. ExecPortable is the
 * main path: ToTsql splits a script and rewrites its statements, and a Connection runs them one by
 * one. Connection::Rows turns results into text in the form SQLite gives. Current() reads the
 * server's address from the environment once and normally holds a lock on the chosen port until
 * the process ends. Databases are created, dropped and looked up over one connection to master,
 * shared under master_mu.
 */
#include "support/tds.hpp"

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "support/sqlite_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test::tds {
namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Takes one of the listed ports for this process: a free one if any, else waits for the first
// one the process id picks. The lock lives as long as the process.
int TakePort(const std::vector<int>& ports, const std::string& host) {
    // With a single port and the lock switched off, nothing is locked and several processes may
    // use the server at once.
    if (ports.size() == 1 && Env("VESK_TDS_LOCK") == "off") return ports[0];
    auto lock_file = [&](int port) {
        const std::string path =
            Env("VESK_TDS_LOCK_DIR", "/tmp") + "/vesk-tds-" + host + "-" + std::to_string(port) + ".lock";
        // O_CLOEXEC keeps programs started by the tests from inheriting the descriptor, which
        // would hold the lock beyond this process.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) throw std::runtime_error("cannot open " + path);
        return fd;
    };
    // The process id spreads the starting points: with three ports, process 3001 starts at index 1
    // and goes on to 2 and 0.
    const std::size_t first = static_cast<std::size_t>(getpid()) % ports.size();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const int port = ports[(first + i) % ports.size()];
        const int fd = lock_file(port);
        // The descriptor stays open on purpose, since closing it would release the lock.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return port;
        close(fd);
    }
    const int port = ports[first];
    const int fd = lock_file(port);
    // All ports were taken, so this blocks until the holder of the first one ends.
    if (flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock the T-SQL server's port");
    return port;
}

// Joins the handle's diagnostic records, which ODBC numbers from 1, as "{state} text; {state}
// text".
std::string Diagnose(SQLSMALLINT type, SQLHANDLE handle) {
    std::string out;
    SQLCHAR state[6];
    SQLCHAR text[2048];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS;
         ++i) {
        if (!out.empty()) out += "; ";
        out += "{" + std::string(reinterpret_cast<char*>(state)) + "} " + reinterpret_cast<char*>(text);
    }
    return out;
}

// A real as SQLite writes it (15 significant digits); a 32-bit real in its shortest form, as the
// value the product wrote from a float.
std::string RealText(double v, bool single) {
    char buf[40];
    if (single) {
        // The cast back to float is what makes the short form possible: 0.1 stored in 32 bits
        // widens to 0.10000000149..., yet prints as "0.1". to_chars writes no terminator, so one
        // is added.
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v)).ptr;
        *end = '\0';
    } else {
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
        std::snprintf(buf, sizeof buf, "%.15g", v);
    }
    std::string s = buf;
    // SQLite writes a whole real with ".0".
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// Holds both schemas in one map, so ExecPortable need not know which kind of database it fills.
// Where both have a table of the same name, the entry from well.sql wins. The files are parsed
// once per process.
const std::map<std::string, std::string>& SchemaIdentities() {
    static const std::map<std::string, std::string> ids = [] {
        auto m = IdentityColumns(ReadFile(SourcePath("tests/schema/sqlserver/main.sql")));
        for (auto& [t, c] : IdentityColumns(ReadFile(SourcePath("tests/schema/sqlserver/well.sql")))) m[t] = c;
        return m;
    }();
    return ids;
}

// A closing bracket inside the name is doubled, so a]b becomes [a]]b].
std::string Bracketed(const std::string& name) {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

// Makes a Unicode literal with its apostrophes doubled: it's becomes N'it''s'.
std::string Quoted(const std::string& text) {
    std::string out = "N'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace

bool Enabled() { return Env("VESK_TEST_BACKEND") == "sqlserver"; }

// The environment is read and the port locked on the first call; later changes to the variables
// have no effect. If that call throws, the next one tries again.
const Server& Current() {
    static const Server server = [] {
        Server s;
        s.host = Env("VESK_TDS_SERVER", "127.0.0.1");
        s.user = Env("TDS_USER", "vesk_test");
        s.password = Env("TDS_PASSWORD", "Vesk-Test-2024");
        std::vector<int> ports;
        std::stringstream list(Env("VESK_TDS_PORT", "1433"));
        for (std::string p; std::getline(list, p, ',');) {
            // Empty items are skipped, so "1433,,1434" gives two ports.
            if (!p.empty()) ports.push_back(std::stoi(p));
        }
        if (ports.empty()) throw std::runtime_error("VESK_TDS_PORT names no port");
        s.port = TakePort(ports, s.host);
        return s;
    }();
    return server;
}

// Maps each table to its identity column, both in upper case, by scanning the schema line by line.
// The table name is remembered from the latest CREATE TABLE line, so a column on a later line
// still belongs to it. "CREATE TABLE Well (Id INT IDENTITY(1,1)," gives WELL -> ID. This relies on
// CREATE TABLE and the name standing on one line.
std::map<std::string, std::string> IdentityColumns(const std::string& schema) {
    std::map<std::string, std::string> out;
    std::string table;
    std::istringstream in(schema);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string a, b, c;
        words >> a >> b >> c;
        std::string columns = line;  // the part of the line that lists columns
        if (Upper(a) == "CREATE" && Upper(b) == "TABLE") {
            table = c.substr(0, c.find('('));
            if (!table.empty() && table.front() == '[') table = table.substr(1, table.size() - 2);
            if (table.rfind("dbo.", 0) == 0) table = table.substr(4);
            const auto open = line.find('(');
            // Only the text after the parenthesis lists columns; without the cut, a first column
            // on this line would be read as the word CREATE.
            columns = open == std::string::npos ? std::string() : line.substr(open + 1);
        }
        const auto identity = Upper(columns).find("IDENTITY");
        if (identity != std::string::npos && !table.empty()) {
            // The column whose definition holds IDENTITY: the first word after the comma before it.
            const auto comma = columns.rfind(',', identity);
            std::istringstream def(columns.substr(comma == std::string::npos ? 0 : comma + 1));
            std::string col;
            def >> col;
            // For "[Id]" the closing bracket is at 3, so two characters from 1 give "Id".
            if (!col.empty() && col.front() == '[') col = col.substr(1, col.find(']') - 1);
            out[Upper(table)] = Upper(col);
        }
    }
    return out;
}

// Walks the text once and collects the current statement in cur. A semicolon ends the statement
// only outside literals, quoted names and line comments, which the branches below consume whole;
// finish then rewrites the statement and stores it. The keys and values of identity must be in
// upper case, as IdentityColumns gives them.
std::vector<std::string> ToTsql(const std::string& sql, const std::map<std::string, std::string>& identity) {
    std::vector<std::string> out;
    std::string cur;
    // Closes the statement in cur. One of blanks alone is dropped, so a trailing semicolon or a
    // comment between statements yields no empty batch.
    auto finish = [&] {
        const auto first = cur.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) {
            cur.clear();
            return;
        }
        std::string stmt = cur.substr(first);
        cur.clear();
        // INSERT INTO <table> (<columns>) naming the identity column?
        std::istringstream words(stmt);
        std::string a, b, table;
        words >> a >> b >> table;
        if (Upper(a) == "INSERT" && Upper(b) == "INTO") {
            table = table.substr(0, table.find('('));
            std::string key = table;
            // Brackets are removed for the lookup only; the table keeps its written form in the
            // SET statements.
            if (!key.empty() && key.front() == '[') key = key.substr(1, key.size() - 2);
            const auto it = identity.find(Upper(key));
            const auto open = stmt.find('(');
            const auto close = stmt.find(')', open);
            // SQL Server refuses a given value for an identity column unless IDENTITY_INSERT is
            // on, and a session may have it on for one table at a time, hence the OFF straight
            // after. With WELL -> ID, "INSERT INTO Well (Id, Name) ..." is wrapped, while "INSERT
            // INTO Well (Name) ..." passes unchanged and the server numbers the row.
            if (it != identity.end() && open != std::string::npos && close != std::string::npos) {
                std::stringstream cols(stmt.substr(open + 1, close - open - 1));
                for (std::string col; std::getline(cols, col, ',');) {
                    // Trims blanks and brackets at both ends, so " [Id]" compares as "Id".
                    const auto f = col.find_first_not_of(" \t\r\n[");
                    const auto l = col.find_last_not_of(" \t\r\n]");
                    if (f == std::string::npos) continue;
                    if (Upper(col.substr(f, l - f + 1)) == it->second) {
                        stmt = "SET IDENTITY_INSERT " + table + " ON;\n" + stmt + ";\nSET IDENTITY_INSERT " + table +
                               " OFF";
                        break;
                    }
                }
            }
        }
        // SQLite's table rename.
        std::istringstream rename(stmt);
        std::string w1, w2, from, w4, w5, to;
        rename >> w1 >> w2 >> from >> w4 >> w5 >> to;
        // Matches a rename of exactly six words: "ALTER TABLE A RENAME TO B" becomes "EXEC
        // sp_rename N'A', N'B', N'OBJECT'". A column rename has COLUMN as its fifth word and is
        // left alone.
        if (Upper(w1) == "ALTER" && Upper(w2) == "TABLE" && Upper(w4) == "RENAME" && Upper(w5) == "TO" &&
            rename.peek() == std::char_traits<char>::eof()) {
            stmt = "EXEC sp_rename N'" + from + "', N'" + to + "', N'OBJECT'";
        }
        out.push_back(std::move(stmt));
    };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            // Literals get the N prefix so that the server reads them as Unicode. An N that
            // already stands alone before the quote is kept, so N'a' does not gain a second one.
            const bool prefixed = !cur.empty() && (cur.back() == 'N' || cur.back() == 'n') &&
                                  (cur.size() == 1 || !std::isalnum(static_cast<unsigned char>(cur[cur.size() - 2])));
            if (!prefixed) cur += 'N';
            cur += c;
            for (++i; i < sql.size(); ++i) {
                cur += sql[i];
                if (sql[i] == '\'') {
                    // A doubled apostrophe is content, not the end: 'it''s; fine' stays one
                    // literal and its semicolon splits nothing.
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                        cur += sql[++i];
                    } else {
                        break;
                    }
                }
            }
        } else if (c == '[' || c == '"') {
            // Copies a quoted name through its closing mark, so a semicolon or apostrophe in it
            // has no effect.
            const char end = c == '[' ? ']' : '"';
            cur += c;
            for (++i; i < sql.size() && sql[i] != end; ++i) cur += sql[i];
            if (i < sql.size()) cur += sql[i];
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            // The comment becomes one line break, which keeps the words before and after it apart.
            cur += '\n';
        } else if (c == ';') {
            finish();
        } else {
            cur += c;
        }
    }
    // The last statement needs no semicolon.
    finish();
    return out;
}

struct Connection::Impl {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;

    // ODBC wants this order: disconnect, then free the connection, then the environment. It also
    // runs when the Connection constructor throws, with connected still false, because impl_ is
    // already built by then.
    ~Impl() {
        if (connected) SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    // Runs the batch and walks every result; calls `row` for the rows of each.
    template <class F>
    void Run(const std::string& sql, F&& on_result) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::unique_ptr<void, void (*)(void*)> guard(stmt, [](void* h) { SQLFreeHandle(SQL_HANDLE_STMT, h); });
        SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // An error in a later statement of a batch appears only when its result is reached, so the
        // loop goes on to the last one. SQL_NO_DATA from the execution itself, as after a DELETE
        // that hits no row, is no failure; it only skips on_result.
        for (;;) {
            if (rc == SQL_ERROR) throw std::runtime_error(Diagnose(SQL_HANDLE_STMT, stmt) + " in: " + sql);
            if (rc != SQL_NO_DATA) on_result(stmt);
            rc = SQLMoreResults(stmt);
            if (rc == SQL_NO_DATA) break;
        }
    }
};

Connection::Connection(const std::string& database) : impl_(std::make_unique<Impl>()) {
    const Server& s = Current();
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &impl_->env);
    // The version has to be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(impl_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, impl_->env, &impl_->dbc);
    SQLSetConnectAttr(impl_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    // The braces let the password contain a semicolon without ending its attribute.
    const std::string text = "DRIVER={FreeTDS};SERVER=" + s.host + ";PORT=" + std::to_string(s.port) +
                             ";UID=" + s.user + ";PWD={" + s.password + "};DATABASE=" + database +
                             ";TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;";
    const SQLRETURN rc =
        SQLDriverConnect(impl_->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS,
                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        throw std::runtime_error("cannot connect to the T-SQL server at " + s.host + ":" + std::to_string(s.port) +
                                 ": " + Diagnose(SQL_HANDLE_DBC, impl_->dbc));
    }
    impl_->connected = true;
    // Makes the server read dates as year, month, day, whatever the login's language would choose.
    Exec("SET DATEFORMAT ymd");
}

Connection::~Connection() = default;

// Rows that the batch returns are fetched and dropped; an error that Run meets in one of its
// results is thrown.
void Connection::Exec(const std::string& sql) {
    impl_->Run(sql, [](SQLHSTMT stmt) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt, &cols);
        if (cols > 0) {
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            }
        }
    });
}

std::vector<std::vector<std::string>> Connection::Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    bool seen = false;
    impl_->Run(sql, [&](SQLHSTMT stmt) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt, &cols);
        // Keeps the first result that has columns. Plain row counts have none and are passed over,
        // and later results are still walked so that their errors surface.
        if (cols <= 0 || seen) return;
        seen = true;
        std::vector<SQLSMALLINT> types(cols);
        for (SQLSMALLINT c = 0; c < cols; ++c) {
            SQLULEN size = 0;
            SQLSMALLINT digits = 0, nullable = 0, name_len = 0;
            SQLCHAR name[256];
            // ODBC counts columns from 1, the vector from 0.
            SQLDescribeCol(stmt, c + 1, name, sizeof name, &name_len, &types[c], &size, &digits, &nullable);
        }
        for (SQLRETURN rc; SQL_SUCCEEDED(rc = SQLFetch(stmt));) {
            std::vector<std::string> row;
            for (SQLSMALLINT c = 0; c < cols; ++c) {
                SQLLEN ind = 0;
                if (types[c] == SQL_TYPE_TIMESTAMP || types[c] == SQL_DATETIME) {
                    SQL_TIMESTAMP_STRUCT ts{};
                    SQLGetData(stmt, c + 1, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                    if (ind == SQL_NULL_DATA) {
                        row.emplace_back("NULL");
                        continue;
                    }
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour,
                                  ts.minute, ts.second);
                    std::string text = buf;
                    if (ts.fraction != 0) {
                        // The fraction is in nanoseconds: 120000000 / 1000000 gives ".120". A
                        // whole second gets no fraction at all.
                        std::snprintf(buf, sizeof buf, ".%03u", static_cast<unsigned>(ts.fraction / 1000000));
                        text += buf;
                    }
                    row.push_back(text);
                } else if (types[c] == SQL_REAL || types[c] == SQL_FLOAT || types[c] == SQL_DOUBLE) {
                    double v = 0;
                    // A 32-bit column is fetched as a float and flagged as single, so that
                    // RealText picks the short form.
                    if (types[c] == SQL_REAL) {
                        float f = 0;
                        SQLGetData(stmt, c + 1, SQL_C_FLOAT, &f, sizeof f, &ind);
                        v = f;
                    } else {
                        SQLGetData(stmt, c + 1, SQL_C_DOUBLE, &v, sizeof v, &ind);
                    }
                    row.push_back(ind == SQL_NULL_DATA ? "NULL" : RealText(v, types[c] == SQL_REAL));
                } else {
                    std::string text;
                    char buf[4096];
                    SQLRETURN r;
                    // Long values arrive in pieces of up to 4095 bytes plus a terminator.
                    // SQL_SUCCESS_WITH_INFO means that more follows and SQL_SUCCESS marks the last
                    // piece: 10000 ASCII characters come as 4095, 4095 and 1810.
                    while ((r = SQLGetData(stmt, c + 1, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA) {
                        if (!SQL_SUCCEEDED(r)) throw std::runtime_error(Diagnose(SQL_HANDLE_STMT, stmt));
                        if (ind == SQL_NULL_DATA) break;
                        text += buf;
                        if (r == SQL_SUCCESS) break;
                    }
                    row.push_back(ind == SQL_NULL_DATA ? "NULL" : text);
                }
            }
            out.push_back(std::move(row));
        }
    });
    return out;
}

namespace {
// One connection to master per process, shared by the fixtures' database work.
std::mutex master_mu;
// Opened on first use. Callers hold master_mu for as long as they use it, because the fixtures of
// several threads share this one connection.
Connection& Master() {
    static Connection master("master");
    return master;
}
}  // namespace

void CreateDatabase(const std::string& name) {
    std::lock_guard lock(master_mu);
    const std::string n = Bracketed(name);
    // SQL Server drops no database that a connection uses (a server the test replaces may hold one);
    // the T-SQL engine drops it anyway and knows no SINGLE_USER.
    try {
        Master().Exec("IF DB_ID(" + Quoted(name) + ") IS NOT NULL ALTER DATABASE " + n +
                      " SET SINGLE_USER WITH ROLLBACK IMMEDIATE");
    } catch (const std::exception&) {
    }
    // Errors of the step above are ignored, but not here: a database that cannot be dropped ends
    // the set-up with an exception.
    Master().Exec("IF DB_ID(" + Quoted(name) + ") IS NOT NULL DROP DATABASE " + n);
    Master().Exec("CREATE DATABASE " + n);
}

// Called from SqliteFolder's destructor, from which no exception may escape, so a failed drop is
// ignored and the database stays.
void DropDatabase(const std::string& name) {
    std::lock_guard lock(master_mu);
    try {
        Master().Exec("IF DB_ID(" + Quoted(name) + ") IS NOT NULL DROP DATABASE " + Bracketed(name));
    } catch (const std::exception&) {
    }
}

bool DatabaseExists(const std::string& name) {
    std::lock_guard lock(master_mu);
    // DB_ID is NULL for an unknown name; the CASE always yields one row with one column, so [0][0]
    // exists.
    return Master().Rows("SELECT CASE WHEN DB_ID(" + Quoted(name) + ") IS NULL THEN 0 ELSE 1 END")[0][0] == "1";
}

// Sends each statement as its own batch, in order, over one connection. The first failure throws,
// and the statements before it have already run.
void ExecPortable(const std::string& database, const std::string& sql) {
    Connection conn(database);
    for (const auto& stmt : ToTsql(sql, SchemaIdentities())) conn.Exec(stmt);
}

}  // namespace vesk::test::tds
