// Statement and connection texts of both backends, date-time bounds and the text of reals.
#include <gtest/gtest.h>

#include "base/config.hpp"
#include "db/dialect.hpp"
#include "db/exclusion_page.hpp"
#include "db/main_pool.hpp"
#include "db/number_text.hpp"

namespace vesk::db {
namespace {

// Both dialects use a main database other than WellNameInformation, which decides how
// RegisterTable qualifies its name.
const Dialect kServer(Backend::kSqlServer, "Veskora");
const Dialect kLite(Backend::kSqlite, "Veskora");

// SQL Server takes the limit before the columns and SQLite at the end, so a statement built from
// parts needs both Top and Limit, one of which is empty.
TEST(Dialect, RowLimits) {
    EXPECT_EQ(kServer.Select(5, "ID", "FROM t ORDER BY ID"), "SELECT TOP(5) ID FROM t ORDER BY ID");
    EXPECT_EQ(kLite.Select(5, "ID", "FROM t ORDER BY ID"), "SELECT ID FROM t ORDER BY ID LIMIT 5");
    // Zero still writes a limit rather than dropping it. The bar shows which part is empty and
    // that each part brings its own blank: after TOP(0), before LIMIT 0.
    EXPECT_EQ(kServer.Top(0) + "|" + kServer.Limit(0), "TOP(0) |");
    EXPECT_EQ(kLite.Top(0) + "|" + kLite.Limit(0), "| LIMIT 0");
    for (const Dialect* d : {&kServer, &kLite}) {
        // SQLite treats a negative LIMIT as no limit at all, so a negative count must fail instead
        // of returning every row.
        EXPECT_THROW(d->Top(-1), Error);
        EXPECT_THROW(d->Limit(-1), Error);
        EXPECT_THROW(d->Select(-5, "ID", "FROM t"), Error);
    }
}

TEST(Dialect, RegisterTableAndCoalesce) {
    EXPECT_EQ(kServer.RegisterTable(), "[WellNameInformation].[dbo].[WellInformation]");
    EXPECT_EQ(Dialect(Backend::kSqlServer, "WellNameInformation").RegisterTable(),
              "[WellNameInformation].[dbo].[WellInformation]");
    // In SQLite the prefix names an attached database; it falls away when the main database is
    // WellNameInformation itself.
    EXPECT_EQ(kLite.RegisterTable(), "WellNameInformation.WellInformation");
    EXPECT_EQ(Dialect(Backend::kSqlite, "WellNameInformation").RegisterTable(), "WellInformation");
    EXPECT_EQ(kServer.Coalesce("a", "''"), "COALESCE(a, '')");

    base::Settings st;
    st.backend = "sqlite";
    EXPECT_EQ(Dialect::From(st).backend(), Backend::kSqlite);
    st.backend = "sqlserver";
    EXPECT_EQ(Dialect::From(st).backend(), Backend::kSqlServer);
}

// Bounds come out in one form, with single digits padded and missing time parts set to zero. A
// fraction becomes three digits, cut and not rounded (.1239 gives .123, .25 gives .250), and
// disappears when it is zero. Empty text means 1900-01-01, and 1753 is the first year DATETIME can
// hold.
TEST(Dialect, DateTimeBound) {
    const std::pair<const char*, const char*> ok[] = {
        {"2024-03-07 09:05:01", "2024-03-07 09:05:01"},
        {"2024-3-7 9:05:01", "2024-03-07 09:05:01"},
        {"2024/03/07 09:05", "2024-03-07 09:05:00"},
        {"2024-03-07", "2024-03-07 00:00:00"},
        {"2024-03-07T09:05:01Z", "2024-03-07 09:05:01"},
        {"2024-03-07 09:05:01.123", "2024-03-07 09:05:01.123"},
        {"2024-03-07T09:05:01.25Z", "2024-03-07 09:05:01.250"},
        {"2024-03-07 09:05:01.1239", "2024-03-07 09:05:01.123"},
        {"2024-03-07 09:05:01.000", "2024-03-07 09:05:01"},
        {"1753-01-01", "1753-01-01 00:00:00"},
        {"20240307", "2024-03-07 00:00:00"},
        {" 2024.03.07 23:59:59 ", "2024-03-07 23:59:59"},
        {"2024-02-29 00:00:00", "2024-02-29 00:00:00"},
        {"", "1900-01-01 00:00:00"},
    };
    for (const auto& [in, out] : ok) EXPECT_EQ(Dialect::DateTimeBound(in), out) << in;
    // The whole text has to be a date-time: anything left over after a valid one refuses the
    // value, as do mixed separators and days the calendar lacks.
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-03-07 24:00:00", "2024-03-07x", "abc", "2024-03-07 09:05:01' OR '1'='1",
          "2024-03/07", "07-03-2024", "1752-12-31 23:59:59", "0001-01-01"}) {
        // A plain EXPECT_THROW would not look at the SQLSTATE, and 22007 is the standard code for
        // an invalid date-time.
        try {
            Dialect::DateTimeBound(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.sqlstate(), "22007");
        }
    }
}

TEST(ExclusionPage, StatementTexts) {
    ExclusionPage page(kServer, "userinfo", "userid, username");
    // Each condition gets its own parentheses, so an OR inside one could not change the meaning of
    // the others.
    page.Where("username LIKE ?", {std::string("%a%")}).Where("userrole = ?", {std::string("r")}).OrderBy("ID", true);
    EXPECT_EQ(page.CountSql(), "SELECT COUNT(ID) FROM userinfo WHERE (username LIKE ?) AND (userrole = ?)");
    // Page 3 of 10 leaves out the first (3 - 1) * 10 = 20 rows by their ID and takes the next 10.
    // Both selections need the same conditions and order, or rows would repeat or go missing.
    EXPECT_EQ(page.PageSql(3, 10),
              "SELECT TOP(10) userid, username FROM userinfo WHERE (username LIKE ?) AND (userrole = ?) AND ID NOT IN "
              "(SELECT TOP(20) ID FROM userinfo WHERE (username LIKE ?) AND (userrole = ?) ORDER BY ID DESC) "
              "ORDER BY ID DESC");
    // The conditions appear twice in the page statement, so their values are bound twice in the
    // same order; the count statement needs them once.
    EXPECT_EQ(page.PageParams(), (Params{std::string("%a%"), std::string("r"), std::string("%a%"), std::string("r")}));
    EXPECT_EQ(page.CountParams().size(), 2u);

    // Ordered by a time: rows of equal time follow their ID in both selections.
    ExclusionPage by_time(kServer, "t", "a");
    // IdColumn is called after OrderBy and still reaches both ORDER BY clauses, since the text is
    // put together in PageSql.
    by_time.OrderBy("[at]", true).IdColumn("[ID]");
    EXPECT_EQ(by_time.PageSql(2, 5),
              "SELECT TOP(5) a FROM t WHERE [ID] NOT IN (SELECT TOP(5) [ID] FROM t ORDER BY "
              "[at] DESC, [ID] DESC) ORDER BY [at] DESC, [ID] DESC");

    ExclusionPage all(kLite, "WellInformation", "*");
    EXPECT_EQ(all.CountSql(), "SELECT COUNT(ID) FROM WellInformation");
    // Without OrderBy the order is by ascending ID. The first page keeps the inner selection,
    // which LIMIT 0 leaves empty.
    EXPECT_EQ(all.PageSql(1, 5),
              "SELECT * FROM WellInformation WHERE ID NOT IN (SELECT ID FROM WellInformation ORDER BY ID ASC LIMIT 0) "
              "ORDER BY ID ASC LIMIT 5");
    // The largest page numbers stay exact in 64 bits; index 0 or a negative count is refused.
    EXPECT_NE(all.PageSql(INT32_MAX, INT32_MAX).find("LIMIT 4611686011984936962)"), std::string::npos);
    EXPECT_THROW(all.PageSql(0, 5), Error);
    EXPECT_THROW(all.PageSql(1, -1), Error);
    // Here the number of rows to leave out is (0 - 1) * 0 = 0, so index 0 passes; with a count of
    // 5 it would be -5.
    EXPECT_NO_THROW(all.PageSql(0, 0));
}

// SQL Server reads "YYYY-MM-DD hh:mm:ss" by the login's language and DATEFORMAT (ydm under a dmy
// language); the form with "T" reads alike under every setting.
TEST(Dialect, DateTimeParamPerBackend) {
    const Dialect server(Backend::kSqlServer, "WellNameInformation");
    const Dialect sqlite(Backend::kSqlite, "WellNameInformation");
    // Unlike DateTimeValue, a parameter keeps its fraction.
    EXPECT_EQ(server.DateTimeParam("2024-03-09 10:00:00"), "2024-03-09T10:00:00");
    EXPECT_EQ(server.DateTimeParam("2024/3/9 10:00:00.5"), "2024-03-09T10:00:00.500");
    EXPECT_EQ(server.DateTimeParam(""), "1900-01-01T00:00:00");
    // SQLite compares these values as text, so its form must have the blank rather than the "T".
    EXPECT_EQ(sqlite.DateTimeParam("2024-03-09T10:00:00.25Z"), "2024-03-09 10:00:00.250");
    for (const Dialect* d : {&server, &sqlite}) {
        try {
            d->DateTimeParam("1700-01-01");
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.sqlstate(), "22007");
        }
    }
}

// A written date-time keeps whole seconds: SQL Server's DATETIME would round .999 into the next day,
// and past its last second it refuses the value.
TEST(Dialect, DateTimeValuePerBackend) {
    const Dialect server(Backend::kSqlServer, "WellNameInformation");
    const Dialect sqlite(Backend::kSqlite, "WellNameInformation");
    const std::pair<const char*, const char*> cases[] = {
        {"2030-01-02 23:59:59.999", "2030-01-02 23:59:59"},
        {"9999-12-31 23:59:59.999", "9999-12-31 23:59:59"},
        {"2024-03-07T09:05:01.5Z", "2024-03-07 09:05:01"},
        {"2024/3/7 9:05:01.0004", "2024-03-07 09:05:01"},
        {"2024-03-07 09:05:01", "2024-03-07 09:05:01"},
        {"2024-03-07", "2024-03-07 00:00:00"},
        {"", "1900-01-01 00:00:00"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(sqlite.DateTimeValue(in), out) << in;
        std::string iso = out;
        // Index 10 is the character between day and hour, the one place where the two backends'
        // forms differ.
        iso[10] = 'T';
        EXPECT_EQ(server.DateTimeValue(in), iso) << in;
    }
    for (const Dialect* d : {&server, &sqlite}) {
        // Dropping the fraction does not rescue a value below 1753, and a second of 60 is refused
        // rather than carried over.
        for (const char* bad : {"1752-12-31 23:59:59.999", "2024-03-07 09:05:60", "soon"}) {
            try {
                d->DateTimeValue(bad);
                ADD_FAILURE() << bad;
            } catch (const Error& e) {
                EXPECT_EQ(e.sqlstate(), "22007");
            }
        }
    }
}

TEST(ConnectionText, SqlServer) {
    base::Settings st;
    st.server = "10.0.0.5";
    st.user = "sa";
    st.password = "p;w=x";
    st.database = "Veskora";
    // The port was not set, so 1433 is used. Braces keep the ";" and "=" of the password from
    // ending its value.
    EXPECT_EQ(MainConnectionSpec(st).connection_string,
              "DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1433};UID={sa};PWD={p;w=x};DATABASE={Veskora};"
              "Encryption={off};ClientCharset={UTF-8};");
    // The secret is the bare password, without the braces of the connection string.
    EXPECT_EQ(MainConnectionSpec(st).secret, "p;w=x");
    EXPECT_EQ(WellConnectionSpec(st, "SB51").connection_string,
              "DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1433};UID={sa};PWD={p;w=x};DATABASE={SB51};"
              "Encryption={off};ClientCharset={UTF-8};");
    st.port = 14330;
    // An empty server name becomes localhost.
    st.server = "";
    EXPECT_NE(MainConnectionSpec(st).connection_string.find("SERVER={localhost};PORT={14330};"), std::string::npos);
    // The wells' databases are on the same server and port (FreeTDS refuses a connection without one).
    EXPECT_NE(WellConnectionSpec(st, "SB51").connection_string.find("SERVER={localhost};PORT={14330};"),
              std::string::npos);

    st.odbcdriver = "ODBC Driver 18 for SQL Server";
    st.password = "a}b";
    // Inside braces a closing brace is doubled, so a}b becomes {a}}b}. This driver takes Encrypt
    // where FreeTDS takes Encryption, and gets no ClientCharset.
    EXPECT_EQ(WellConnectionSpec(st, "W").connection_string,
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER={localhost};PORT={14330};UID={sa};PWD={a}}b};DATABASE={W};"
              "Encrypt={no};");

    // The same password is refused under FreeTDS, and the error text must not repeat it.
    st.odbcdriver = "FreeTDS";
    try {
        MainConnectionSpec(st);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).find("a}b"), std::string::npos);
    }
    // With an acceptable password again, the errors below can come only from the port; -1 and
    // 65536 lie just outside the 16-bit range.
    st.password = "x";
    for (long long port : {-1LL, 65536LL}) {
        st.port = port;
        EXPECT_THROW(MainConnectionSpec(st), Error) << port;
        EXPECT_THROW(WellConnectionSpec(st, "SB51"), Error) << port;
    }
}

TEST(ConnectionText, Sqlite) {
    base::Settings st;
    st.backend = "sqlite";
    st.datadir = "/data";
    st.database = "WellNameInformation";
    const ConnectionSpec main = MainConnectionSpec(st);
    EXPECT_TRUE(main.sqlite);
    EXPECT_EQ(main.database_file, "/data/WellNameInformation.db");
    EXPECT_EQ(WellConnectionSpec(st, "SB51").database_file, "/data/SB51.db");
    // Names that are empty, point to a folder or contain a separator give an empty path instead of
    // an exception, so a caller has to check for it.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        EXPECT_TRUE(WellConnectionSpec(st, bad).database_file.empty()) << bad;
    }
    // The file is opened by its path, so any character a folder name may hold is fine.
    st.datadir = "/da;ta}";
    EXPECT_EQ(WellConnectionSpec(st, "SB51").database_file, "/da;ta}/SB51.db");
}

// The text has the fewest digits that read back as the same double, which is why
// 0.30000000000000004 keeps all of its own. The exponent form begins between 123456 and 1234567
// for large values and below 0.0001 for small ones.
TEST(NumberText, LikeTheDatabaseClient) {
    const std::pair<double, const char*> reals[] = {
        {0, "0"},
        {5, "5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123456, "123456"},
        {1234567, "1.234567e+06"},
        {1e21, "1e+21"},
        {0.0001, "0.0001"},
        {0.00001234, "1.234e-05"},
        {100, "100"},
        {1.5e300, "1.5e+300"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& [v, text] : reals) EXPECT_EQ(FormatReal(v), text) << text;
    // Digits are chosen for 32 bits: widened to double, 0.1f would read 0.10000000149011612.
    EXPECT_EQ(FormatReal32(0.1f), "0.1");
    EXPECT_EQ(FormatReal32(16777216.0f), "1.6777216e+07");
    EXPECT_EQ(FormatReal32(3.14159f), "3.14159");
}

}  // namespace
}  // namespace vesk::db
