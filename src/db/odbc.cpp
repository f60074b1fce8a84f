/*
 * Talks to SQL Server through ODBC. A Connection owns one connection handle and, for each Execute,
 * makes a Statement that binds the parameters and runs the text; an OdbcCursor then owns that
 * Statement and reads its result. ColumnNames must run before Fetch, because it records the column
 * types by which Fetch chooses how to read each cell. Parameter and column text crosses the driver
 * as UTF-16 and is UTF-8 elsewhere. A cell that cannot be read is marked as an error instead of
 * ending the fetch.
 */
#include "db/odbc.hpp"

#include <sqlucode.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "model/utf8.hpp"

namespace vesk::db::odbc {
namespace {

// One environment for the process, made on first use and kept for its life.
SQLHENV Environment() {
    static const SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) {
            throw Error("cannot allocate the ODBC environment", "HY001");
        }
        // The version must be set before a connection handle is allocated from the environment;
        // the driver manager otherwise refuses with a sequence error.
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

void ReplaceAll(std::string& text, const std::string& what, std::string_view with) {
    if (what.empty()) return;
    // The search goes on after the inserted text, so a replacement that itself contains `what`,
    // such as "***" for "*", cannot make the loop endless.
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
    }
}

const SQLWCHAR* Wide(const std::u16string& text) { return reinterpret_cast<const SQLWCHAR*>(text.c_str()); }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : model::DecodeUtf8(text)) {
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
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

Error Diagnose(SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view what, const std::string& secret) {
    std::string message;
    std::string first_state;
    // Records are numbered from 1 and read until the driver has no more, 20 at most. The first
    // record's state becomes the Error's SQLSTATE, by which the pool tells a lost connection from
    // a failed statement.
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handle_type, handle, i, state, &native, text, 1024, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        const std::string st = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5));
        // The driver reports the full length of the message even when it was cut to the buffer, so
        // the length is held to the 1023 characters that fit beside the terminator.
        const auto n = std::min<SQLSMALLINT>(len, 1023);
        std::string msg = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
        if (first_state.empty()) first_state = st;
        if (!message.empty()) message += "; ";
        message.append("{").append(st).append("} ").append(msg);
    }
    if (message.empty()) message = std::string(what) + " failed";
    ReplaceAll(message, secret, "***");
    return Error(message, std::move(first_state));
}

Connection::Connection(const ConnectionSpec& setup) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc_))) {
        throw Error("cannot allocate an ODBC connection", "HY001");
    }
    const auto timeout = static_cast<SQLULEN>(setup.login_timeout.count());
    // ODBC takes an integer attribute in its pointer argument.
    const auto timeout_attr = reinterpret_cast<SQLPOINTER>(timeout);  // NOLINT(performance-no-int-to-ptr)
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, timeout_attr, 0);
    SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, timeout_attr, 0);
    const std::u16string text = Utf8ToUtf16(setup.connection_string);
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, const_cast<SQLWCHAR*>(Wide(text)), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle, so they are read before it is freed. It is freed
        // here because the destructor does not run for an object whose constructor throws.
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
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

Statement::Statement(Connection& connection) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_))) {
        throw Diagnose(SQL_HANDLE_DBC, connection.handle(), "SQLAllocHandle");
    }
}

Statement::~Statement() {
    if (stmt_ == SQL_NULL_HSTMT) return;
    SQLFreeStmt(stmt_, SQL_CLOSE);  // discards unread results, so the connection is free for the next user
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

// ODBC keeps the addresses given to SQLBindParameter and reads the values only when the statement
// runs, so each value and its indicator live in member vectors until then.
void Statement::Execute(std::string_view sql, const Params& params) {
    if (!IsAscii(sql)) throw Error("statement text must be ASCII; pass other text as a parameter", "42000");
    texts_.clear();
    ints_.clear();
    reals_.clear();
    indicators_.clear();
    // Reserving for the worst case, all parameters of one type, keeps push_back from moving
    // elements whose addresses are already bound. This matters for texts_ too, since a short
    // string may keep its characters inside the string object itself.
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
            texts_.push_back(Utf8ToUtf16(text));
            const auto& t = texts_.back();
            // The indicator counts bytes while the column size counts UTF-16 units: "abc" has
            // indicator 6 and size 3. An empty text declares size 1 but keeps indicator 0, so it
            // arrives as an empty string and not as NULL.
            indicators_.push_back(static_cast<SQLLEN>(t.size() * sizeof(char16_t)));
            const SQLULEN size = t.empty() ? 1 : t.size();
            // SQL Server's nvarchar(n) ends at 4000 units, so a longer text is bound as a long
            // type. A character beyond U+FFFF counts as two units.
            const SQLSMALLINT type = size <= 4000 ? SQL_WVARCHAR : SQL_WLONGVARCHAR;
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, type, size, 0,
                                  const_cast<char16_t*>(t.c_str()), indicators_.back(), &indicators_.back());
        }
        if (!SQL_SUCCEEDED(rc)) throw Diagnose(SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
    }
    const std::string text(sql);
    const SQLRETURN rc = SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that touched no row, which is no
    // failure.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) throw Diagnose(SQL_HANDLE_STMT, stmt_, "SQLExecDirect");
}

namespace {

using Kind = Cell::Kind;

enum class Read { kIntText, kReal, kReal32, kDecimal, kTimestamp, kBinary, kText };

// Picks the way a column is read from its ODBC type. Dates share the timestamp path, where the
// driver sets the time to zero, and types not listed, such as SQL_GUID, are read as text.
Read ReadOf(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return Read::kIntText;
        case SQL_REAL:
            return Read::kReal32;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return Read::kReal;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return Read::kDecimal;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return Read::kTimestamp;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return Read::kBinary;
        default:
            return Read::kText;
    }
}

// A whole text as an integer; a leading '+' is allowed.
bool ParseInt(std::string_view text, std::int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars reports a value outside 64 bits as an error but stops quietly at a foreign
    // character: "12a" would yield 12, so the end pointer must also reach the end of the text.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Reads a character or binary column in pieces; false for NULL.
bool GetLong(SQLHSTMT stmt, SQLUSMALLINT col, bool wide, std::string& out, std::string& error) {
    // Wide pieces are gathered as UTF-16 and converted once at the end, because a piece may stop
    // between the two halves of a surrogate pair.
    std::u16string wtext;
    out.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, wide ? SQL_C_WCHAR : SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            error = Diagnose(SQL_HANDLE_STMT, stmt, "SQLGetData").what();
            // True here does not mean success: false is kept for NULL, so the caller must look at
            // `error` as well.
            return true;
        }
        if (ind == SQL_NULL_DATA) return false;
        // The driver ends each wide piece with a terminator, which takes one unit of the buffer:
        // 8190 bytes of text fit, against 8192 of binary data.
        const std::size_t room = wide ? sizeof buf - sizeof(char16_t) : sizeof buf;
        // ind gives the bytes that were left before this call, not those delivered, so a larger
        // value or SQL_NO_TOTAL means a full buffer. A text of 20000 bytes reports 20000, 11810
        // and 3620 in turn, and yields 8190, 8190 and 3620.
        const std::size_t got =
            (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room) ? room : static_cast<std::size_t>(ind);
        if (wide) {
            wtext.append(reinterpret_cast<const char16_t*>(buf), got / sizeof(char16_t));
        } else {
            out.append(buf, got);
        }
        if (rc == SQL_SUCCESS) break;
    }
    if (wide) out = Utf16ToUtf8(wtext);
    return true;
}

// The result of one executed statement; the statement is freed with it.
class OdbcCursor : public Cursor {
  public:
    explicit OdbcCursor(std::unique_ptr<Statement> stmt) : stmt_(std::move(stmt)) {}

    std::vector<std::string> ColumnNames() override {
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_->handle(), &count))) {
            throw Diagnose(SQL_HANDLE_STMT, stmt_->handle(), "SQLNumResultCols");
        }
        std::vector<std::string> names(count < 0 ? 0 : count);
        types_.assign(names.size(), 0);
        for (SQLSMALLINT c = 0; c < count; ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT name_len = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_->handle(), static_cast<SQLUSMALLINT>(c + 1), name, 256, &name_len,
                                               &type, &size, &digits, &nullable))) {
                throw Diagnose(SQL_HANDLE_STMT, stmt_->handle(), "SQLDescribeCol");
            }
            const auto n = std::min<SQLSMALLINT>(name_len, 255);
            names[c] = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), n));
            types_[c] = type;
        }
        return names;
    }

    bool Fetch(std::vector<Cell>& out) override {
        const SQLHSTMT h = stmt_->handle();
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) return false;
        if (!SQL_SUCCEEDED(rc)) throw Diagnose(SQL_HANDLE_STMT, h, "SQLFetch");
        out.resize(types_.size());
        for (std::size_t c = 0; c < types_.size(); ++c) {
            Cell& cell = out[c];
            cell.s.clear();
            const auto col = static_cast<SQLUSMALLINT>(c + 1);
            SQLLEN ind = 0;
            SQLRETURN r = SQL_SUCCESS;
            const Read how = ReadOf(types_[c]);
            switch (how) {
                case Read::kReal:
                    r = SQLGetData(h, col, SQL_C_DOUBLE, &cell.d, sizeof cell.d, &ind);
                    cell.kind = Kind::kReal;
                    break;
                case Read::kReal32:
                    r = SQLGetData(h, col, SQL_C_FLOAT, &cell.f, sizeof cell.f, &ind);
                    cell.kind = Kind::kReal32;
                    break;
                case Read::kTimestamp: {
                    SQL_TIMESTAMP_STRUCT ts{};
                    r = SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                    cell.kind = Kind::kTimestamp;
                    cell.ts = Timestamp{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction};
                    break;
                }
                case Read::kBinary:
                case Read::kText:
                case Read::kIntText:
                case Read::kDecimal: {
                    std::string error;
                    if (!GetLong(h, col, how != Read::kBinary, cell.s, error)) {
                        cell.kind = Kind::kNull;
                    } else if (!error.empty()) {
                        cell.kind = Kind::kError;
                        cell.s = error;
                    } else if (how == Read::kBinary) {
                        cell.kind = Kind::kBinary;
                    } else if (how == Read::kDecimal) {
                        cell.kind = Kind::kDecimal;
                    } else if (how == Read::kIntText && ParseInt(cell.s, cell.i)) {
                        cell.kind = Kind::kInt;
                    } else {
                        // Also reached by an integer column whose text does not parse or does not
                        // fit 64 bits, so its digits are kept.
                        cell.kind = Kind::kText;
                    }
                    // GetLong has already settled NULL and errors for this cell; the checks below
                    // look at r and ind, which this path does not set.
                    continue;
                }
            }
            // The kind set above is provisional: a failed read or a NULL overrides it here. A
            // failure marks just this cell, and the remaining columns are still read.
            if (!SQL_SUCCEEDED(r)) {
                cell.kind = Kind::kError;
                cell.s = Diagnose(SQL_HANDLE_STMT, h, "SQLGetData").what();
            } else if (ind == SQL_NULL_DATA) {
                cell.kind = Kind::kNull;
            }
        }
        return true;
    }

    std::int64_t RowCount() override {
        SQLLEN count = 0;
        if (!SQL_SUCCEEDED(SQLRowCount(stmt_->handle(), &count))) count = 0;
        // The driver gives -1 when the number of rows is not known, as it may after a SELECT; that
        // counts as 0 here.
        return count < 0 ? 0 : static_cast<std::int64_t>(count);
    }

  private:
    std::unique_ptr<Statement> stmt_;
    std::vector<SQLSMALLINT> types_;
};

}  // namespace

std::unique_ptr<Cursor> Connection::Execute(std::string_view sql, const Params& params) {
    // If the statement fails, its handle is freed as the exception leaves. The cursor must not
    // outlive this connection, on which its statement was allocated.
    auto stmt = std::make_unique<Statement>(*this);
    stmt->Execute(sql, params);
    return std::make_unique<OdbcCursor>(std::move(stmt));
}

TxState Connection::TransactionState() {
    // The question goes to the same session, so an earlier result on this connection should be
    // gone first: without multiple active result sets, SQL Server's driver refuses a second
    // statement while one is pending.
    auto cursor = Execute("SELECT XACT_STATE()", {});
    (void)cursor->ColumnNames();  // a fetch reads the columns described
    std::vector<Cell> row;
    if (!cursor->Fetch(row) || row.empty() || row[0].kind != Cell::Kind::kInt) {
        throw Error("XACT_STATE() gave no state", "HY000");
    }
    return row[0].i == 1 ? TxState::kOpen : row[0].i == -1 ? TxState::kDoomed : TxState::kEnded;
}

}  // namespace vesk::db::odbc
