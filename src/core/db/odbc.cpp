/*
 * Wraps ODBC connections and statements, and turns driver failures into Error values that carry an
 * SQLSTATE. A Connection takes the process-wide environment and connects in its constructor; a
 * Statement is allocated on it and must be destroyed before it. Execute binds the parameters and
 * runs the text, after which results are read through the statement's handle. Parameter text goes
 * to the driver as UTF-16, and its messages come back the same way.
 */
#include "core/db/odbc.hpp"

#include <sqlucode.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/utf8.hpp"

namespace vesk::core::db::odbc {
namespace {

// One environment for the process, made on first use and kept for its life.
SQLHENV Environment() {
    // If the allocation throws, the static stays uninitialised and the next call tries again.
    static const SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) {
            throw Error("cannot allocate the ODBC environment", "HY001");
        }
        // ODBC requires the version to be set before a connection is allocated from the
        // environment.
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

void ReplaceAll(std::string& text, const std::string& what, std::string_view with) {
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
    }
}

// Relies on SQLWCHAR being 16 bits wide; the pointer is valid only while the string lives
// unchanged.
const SQLWCHAR* Wide(const std::u16string& text) { return reinterpret_cast<const SQLWCHAR*>(text.c_str()); }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : model::DecodeUtf8(text)) {
        // Code points above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
        // and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        model::AppendUtf8(out, cp);  // an unpaired surrogate becomes U+FFFD
    }
    return out;
}

// Joins up to 20 diagnostic records as "{state} text" and keeps the first state as the error's
// own. Call it before any other ODBC call on the handle, since that call replaces the records.
Error Diagnose(SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view what, const std::string& secret) {
    std::string message;
    std::string first_state;
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handle_type, handle, i, state, &native, text, 1024, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        const std::string st = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5));
        // len is the full message length even when the text was cut, so it is capped at the buffer
        // without its terminator.
        const auto n = std::min<SQLSMALLINT>(len, 1023);
        std::string msg = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
        if (first_state.empty()) first_state = st;
        if (!message.empty()) message += "; ";
        message += "{" + st + "} " + msg;
    }
    if (message.empty()) message = std::string(what) + " failed";
    // Driver messages can repeat parts of the connection string, so the secret is masked; an empty
    // secret changes nothing.
    ReplaceAll(message, secret, "***");
    return Error(std::move(message), std::move(first_state));
}

// Class 08 holds the connection exceptions, and HYT01 is the connection timeout.
bool IsConnectionState(const std::string& sqlstate) {
    return sqlstate.rfind("08", 0) == 0 || sqlstate == "HYT01";
}

Connection::Connection(const ConnectionSpec& setup) : cuts_text_at_nul_(setup.sqlite) {
    if (setup.sqlite) {
        std::error_code ec;
        // SQLite by default creates a missing file on opening, so a wrong name has to be refused
        // here. The error code keeps the file test from throwing.
        if (setup.database_file.empty() || !std::filesystem::is_regular_file(setup.database_file, ec)) {
            throw Error("Cannot open database \"" + setup.database_name + "\": no such database", "08004");
        }
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc_))) {
        throw Error("cannot allocate an ODBC connection", "HY001");
    }
    const auto timeout = static_cast<SQLULEN>(setup.login_timeout.count());
    // The login timeout acts during connecting, so it is set first. ODBC takes the number itself
    // in the pointer argument, in seconds.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    const std::u16string text = Utf8ToUtf16(setup.connection_string);
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, const_cast<SQLWCHAR*>(Wide(text)), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The records are read before the handle is freed. The destructor does not run when a
        // constructor throws, so the handle is released here.
        Error e = Diagnose(SQL_HANDLE_DBC, dbc_, "SQLDriverConnect", setup.secret);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
        throw e;
    }
    connected_ = true;
}

Connection::~Connection() {
    if (dbc_ == SQL_NULL_HDBC) return;
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

bool Connection::Dead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    // A driver that cannot answer the question counts as alive.
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

Statement::Statement(Connection& connection) : refuse_nul_(connection.CutsTextAtNul()) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_))) {
        // No statement handle exists yet, so the diagnosis comes from the connection.
        throw Diagnose(SQL_HANDLE_DBC, connection.handle(), "SQLAllocHandle");
    }
}

Statement::~Statement() {
    if (stmt_ == SQL_NULL_HSTMT) return;
    SQLFreeStmt(stmt_, SQL_CLOSE);  // discards unread results, so the connection is free for the next user
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

// Binds the parameters in order from number 1, then runs the text. ODBC keeps only the addresses
// of bound values and reads them during execution, so the values live in members.
void Statement::Execute(std::string_view sql, const Params& params) {
    if (!IsAscii(sql)) throw Error("statement text must be ASCII; pass other text as a parameter", "42000");
    texts_.clear();
    ints_.clear();
    reals_.clear();
    indicators_.clear();
    // Reserved up front because growth would move the elements and leave earlier bindings pointing
    // at freed memory.
    texts_.reserve(params.size());
    ints_.reserve(params.size());
    reals_.reserve(params.size());
    indicators_.reserve(params.size());
    SQLUSMALLINT number = 0;
    for (const Param& p : params) {
        ++number;
        SQLRETURN rc = SQL_SUCCESS;
        if (std::holds_alternative<std::nullptr_t>(p)) {
            texts_.emplace_back();
            indicators_.push_back(SQL_NULL_DATA);
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  const_cast<char16_t*>(texts_.back().c_str()), 0, &indicators_.back());
        } else if (const auto* i = std::get_if<std::int64_t>(&p)) {
            ints_.push_back(*i);
            indicators_.push_back(0);
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints_.back(), 0,
                                  &indicators_.back());
        } else if (const auto* d = std::get_if<double>(&p)) {
            reals_.push_back(*d);
            indicators_.push_back(0);
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &reals_.back(), 0,
                                  &indicators_.back());
        } else {
            const auto& text = std::get<std::string>(p);
            if (refuse_nul_ && text.find('\0') != std::string::npos) {
                throw Error("a text parameter holds a NUL character, which this driver would cut off", "22018");
            }
            texts_.push_back(Utf8ToUtf16(text));
            const auto& t = texts_.back();
            // The indicator counts bytes while the column size below counts UTF-16 units: three
            // units give 6 and 3.
            indicators_.push_back(static_cast<SQLLEN>(t.size() * sizeof(char16_t)));
            // A size of zero is not a valid column size for this type, so empty text declares 1.
            const SQLULEN size = t.empty() ? 1 : t.size();
            // SQL Server's sized nvarchar ends at 4000 units; 4001 units are bound as the long
            // type.
            const SQLSMALLINT type = size <= 4000 ? SQL_WVARCHAR : SQL_WLONGVARCHAR;
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, type, size, 0,
                                  const_cast<char16_t*>(t.c_str()), indicators_.back(), &indicators_.back());
        }
        if (!SQL_SUCCEEDED(rc)) throw Diagnose(SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
    }
    // Copied because SQL_NTS needs a terminating NUL, which a string_view does not promise.
    const std::string text(sql);
    const SQLRETURN rc =
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    // ODBC 3 answers SQL_NO_DATA when an UPDATE or DELETE touches no row, which is not a failure.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) throw Diagnose(SQL_HANDLE_STMT, stmt_, "SQLExecDirect");
}

}  // namespace vesk::core::db::odbc
