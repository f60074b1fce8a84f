// The data access layer on real SQLite files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "db/count.hpp"
#include "db/exclusion_page.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::db {
namespace {

using test::CapturedDb;
using test::SqliteFolder;

class SqliteDb : public ::testing::Test {
  protected:
    // Opens the main pool over a main database made from `seed`.
    CapturedDb& Open(std::string_view seed = {}) {
        // The main database file is made before CapturedDb is built from the folder's settings. A
        // second Open in the same test would replace s_ and leave the reference returned earlier
        // dangling.
        folder_.CreateMain(seed);
        s_ = std::make_unique<CapturedDb>(folder_.Settings());
        return *s_;
    }

    // Declared before s_, so it is destroyed after it: the connections go first, then the folder
    // their files are in.
    SqliteFolder folder_;
    std::unique_ptr<CapturedDb> s_;
};

// GetRecordCount takes the first column of the last row as the count, so IDs 3 and 5 in that order
// give 5, and no rows give 0. A value that cannot be read as an integer is logged and the loop
// goes on; only when it is in the last row does the call throw. That is why NULL then 9 gives 9
// with a log entry, while 7 then NULL fails.
TEST_F(SqliteDb, RecordCount) {
    auto& s = Open("core/register");
    struct Case {
        const char* sql;
        std::int64_t count;
        bool error;
        // Text that the call must add to the log; nullptr means that it must log nothing.
        const char* logged;
    };
    const Case cases[] = {
        {"SELECT ID FROM WellInformation WHERE ID > 100", 0, false, nullptr},
        {"SELECT ID FROM WellInformation WHERE ID IN (3, 5) ORDER BY ID", 5, false, nullptr},
        // A text row and a NULL row: each is logged; as the last row it makes the count fail.
        {"SELECT WELLName FROM WellInformation WHERE ID IN (1, 3) ORDER BY ID", 0, true, "Query Error"},
        {"SELECT CASE WHEN ID = 1 THEN 7 ELSE NULL END FROM WellInformation WHERE ID IN (1, 3) ORDER BY ID", 0, true,
         "converting NULL to int64 is unsupported"},
        {"SELECT CASE WHEN ID = 1 THEN NULL ELSE 9 END FROM WellInformation WHERE ID IN (1, 3) ORDER BY ID", 9, false,
         "Query Error"},
        {"SELECT nothing FROM NoSuchTable", 0, true, "getRecordCount Query Error"},
    };
    for (const auto& c : cases) {
        // The captured output grows over all the cases, so its length is noted first and only what
        // this call added is checked.
        const std::size_t before = s.Output().size();
        if (c.error) {
            EXPECT_THROW(GetRecordCount(s.main, c.sql, {}, s.log), Error) << c.sql;
        } else {
            EXPECT_EQ(GetRecordCount(s.main, c.sql, {}, s.log), c.count) << c.sql;
        }
        const std::string logged = s.Output().substr(before);
        if (c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.sql << "\n" << logged;
        } else {
            EXPECT_EQ(logged, "") << c.sql;
        }
    }
    EXPECT_EQ(GetRecordCount(s.main, "SELECT COUNT(ID) FROM WellInformation WHERE WELLNameSource = ?",
                             {std::string("顺北5-1")}, s.log),
              2);
}

// Pages are numbered from 1. With 12 matching rows and 5 to a page, page 3 skips 10 rows and holds
// 11 and 12. A page past the end, or a page size of 0, is empty rather than an error, while page 0
// or a negative size throws.
TEST_F(SqliteDb, ExclusionPaging) {
    auto& s = Open("core/twelve_wells");
    ExclusionPage page(s.dialect, "WellInformation", "ID, WELLNameSource");
    page.Where("WELLNameSource LIKE ?", {std::string("W-%")}).OrderBy("ID", false);

    // Runs the same ExclusionPage again for each call, so building one page must not change the
    // conditions or order used by the next.
    auto ids = [&](int index, int count) {
        std::vector<std::int64_t> out;
        Rows rows = page.Page(s.main, index, count);
        while (rows.Next()) out.push_back(rows.Int(0));
        return out;
    };
    EXPECT_EQ(page.Count(s.main, s.log), 12);
    EXPECT_EQ(ids(1, 5), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(2, 5), (std::vector<std::int64_t>{6, 7, 8, 9, 10}));
    EXPECT_EQ(ids(3, 5), (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(ids(4, 5), (std::vector<std::int64_t>{}));
    EXPECT_EQ(ids(7, 0), (std::vector<std::int64_t>{}));
    EXPECT_THROW(ids(0, 5), Error);
    EXPECT_THROW(ids(1, -1), Error);

    ExclusionPage newest(s.dialect, "WellInformation", "ID");
    newest.OrderBy("ID", true);
    // Fourteen rows, newest first: page 1 of 4 is 14 to 11, so page 2 is 10 to 7. This page object
    // has no Where, so its count takes in the two wells that the W-% filter above leaves out.
    Rows rows = newest.Page(s.main, 2, 4);
    std::vector<std::int64_t> got;
    while (rows.Next()) got.push_back(rows.Int(0));
    EXPECT_EQ(got, (std::vector<std::int64_t>{10, 9, 8, 7}));
    EXPECT_EQ(newest.Count(s.main, s.log), 14);
}

TEST_F(SqliteDb, UnknownWellDatabaseFailsAtFirstQueryAndCreatesNothing) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: database names as file names";
    auto& s = Open();
    folder_.CreateWell("GoodWell");
    // Besides a plain missing name, these try an empty name and names with path parts; each must
    // fail in the same way as a missing database.
    for (const std::string name : {"NoSuchWell", "../WellNameInformation", "", "..", "a\\b"}) {
        // Opening gives a pool even for a bad name. The error comes from the first query, so
        // callers must be ready for it there.
        auto pool = WellOpener(s.settings, s.log).Open(name);
        ASSERT_NE(pool, nullptr) << name;
        try {
            pool->Query("SELECT COUNT(*) FROM DECODETABLE");
            ADD_FAILURE() << name;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot open database"), std::string::npos) << e.what();
        }
    }
    // SQLite's default open mode creates a missing file, which would turn a mistyped well name
    // into a new empty database.
    EXPECT_FALSE(std::filesystem::exists(folder_.dir() / "NoSuchWell.db"));
    // The counterpart to the failures above: an existing well opens through the same path, and its
    // empty table counts 0.
    auto good = WellOpener(s.settings, s.log).Open("GoodWell");
    EXPECT_EQ(GetRecordCount(*good, "SELECT COUNT(*) FROM DECODETABLE", {}, s.log), 0);
}

TEST_F(SqliteDb, ParametersAndReads) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: SQLite's own types and driver texts";
    auto& s = Open();
    test::ExecSqlite(folder_.dir() / "WellNameInformation.db",
                     "CREATE TABLE probe (ID INTEGER PRIMARY KEY AUTOINCREMENT, name NVARCHAR(50), at DATETIME, "
                     "r REAL, f FLOAT, n INTEGER, flag BIT)");
    // 𠀋 lies outside the Basic Multilingual Plane: four bytes in UTF-8 and a surrogate pair in
    // UTF-16, so a conversion that handles only 16-bit characters would damage it.
    const std::string chinese = "顺北5-1井 𠀋 测试";
    EXPECT_EQ(s.main.Exec("INSERT INTO [probe] (name, at, r, f, n, flag) VALUES (?, ?, ?, ?, ?, ?)",
                          {chinese, std::string("2024-03-07 09:05:01"), 0.1, 1234567.0, std::int64_t{1} << 40,
                           std::int64_t{1}}),
              1);
    EXPECT_EQ(s.main.Exec("INSERT INTO probe (name) VALUES (?)", {nullptr}), 1);

    // The NULL row needs its own IS NULL test, because name = ? is not true for NULL whatever is
    // bound.
    Rows rows = s.main.QueryAll(
        "SELECT name, at, r, f, n, flag, ID FROM probe WHERE name = ? OR name IS NULL ORDER BY ID", {chinese});
    ASSERT_EQ(rows.Columns(), 7);
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Text(0), chinese);
    EXPECT_EQ(rows.DateTime(1), "2024-03-07T09:05:01Z");
    EXPECT_DOUBLE_EQ(rows.Real(2), 0.1);
    // Text of a floating-point column comes in exponent form here, not as 1234567.
    EXPECT_EQ(rows.Text(3), "1.234567e+06");
    // 2^40 is beyond 32 bits, so a reader that narrowed the value would show up both here and in
    // the text form.
    EXPECT_EQ(rows.Int(4), std::int64_t{1} << 40);
    EXPECT_EQ(rows.Text(4), "1099511627776");
    EXPECT_TRUE(rows.Bool(5));
    // A text that is not a number throws instead of reading as 0.
    EXPECT_THROW(rows.Int(0), Error);
    ASSERT_TRUE(rows.Next());
    EXPECT_TRUE(rows.IsNull(0));
    // The OrNull readers turn NULL into nullopt, while plain Text throws on it, so a column that
    // may be NULL must be read through the former.
    EXPECT_EQ(rows.TextOrNull(0), std::nullopt);
    EXPECT_EQ(rows.IntOrNull(4), std::nullopt);
    EXPECT_THROW(rows.Text(0), Error);
    EXPECT_FALSE(rows.Next());

    try {
        // Statement text must be ASCII; other characters have to travel as bound parameters, as
        // the Chinese name did above.
        s.main.Query("SELECT '顺北' FROM probe");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("ASCII"), std::string::npos);
    }
    try {
        s.main.Query("SELECT nope FROM probe");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_FALSE(e.sqlstate().empty());
    }
}

TEST_F(SqliteDb, ValuesReadAsStoredAndTextBoundWhole) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: SQLite's own storage types and statements";
    auto& s = Open();
    test::ExecSqlite(folder_.dir() / "WellNameInformation.db",
                     "CREATE TABLE probe (ID INTEGER PRIMARY KEY AUTOINCREMENT, name NVARCHAR(50), at DATETIME, "
                     "note NVARCHAR(50), f FLOAT, n BIGINT)");
    // Doubles that 15 significant digits do not hold, and the ends of the 64-bit integers.
    const double reals[] = {0.30000000000000004, 1.0000000000000002, 123.45678901234567, 5e-324,
                            -1.7976931348623157e308};
    for (const double d : reals) {
        EXPECT_EQ(s.main.Exec("INSERT INTO probe (f) VALUES (?)", {d}), 1);
    }
    EXPECT_EQ(s.main.Exec("INSERT INTO probe (n) VALUES (?), (?)",
                          {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}),
              2);
    {
        Rows rows = s.main.Query("SELECT f FROM probe WHERE f IS NOT NULL ORDER BY ID");
        for (const double d : reals) {
            ASSERT_TRUE(rows.Next());
            // Compared with EXPECT_EQ, not EXPECT_DOUBLE_EQ, which allows a few units in the last
            // place and would pass a value that lost its final digits on the way.
            EXPECT_EQ(rows.Real(0), d);
        }
        EXPECT_FALSE(rows.Next());
        Rows ints = s.main.Query("SELECT n FROM probe WHERE n IS NOT NULL ORDER BY ID");
        ASSERT_TRUE(ints.Next());
        EXPECT_EQ(ints.Int(0), std::numeric_limits<std::int64_t>::max());
        ASSERT_TRUE(ints.Next());
        EXPECT_EQ(ints.Text(0), "-9223372036854775808");
    }

    // A text holding NUL is one value, stored and compared whole.
    const std::string with_nul("a\0b", 3);
    EXPECT_EQ(s.main.Exec("INSERT INTO probe (name) VALUES (?)", {with_nul}), 1);
    Rows found = s.main.QueryAll("SELECT name FROM probe WHERE name = ?", {with_nul});
    ASSERT_TRUE(found.Next());
    EXPECT_EQ(found.Text(0), with_nul);
    EXPECT_FALSE(found.Next());
    // Had the bound text been cut at the NUL, the stored name would be "a" and this count would be
    // 1.
    Rows cut = s.main.QueryAll("SELECT COUNT(*) FROM probe WHERE name = ?", {std::string("a")});
    ASSERT_TRUE(cut.Next());
    EXPECT_EQ(cut.Int(0), 0);

    // Text that is not UTF-8 is bound with U+FFFD in place of the stray bytes, as over ODBC.
    EXPECT_EQ(s.main.Exec("INSERT INTO probe (name) VALUES (?)", {std::string("x\xff")}), 1);
    Rows repaired = s.main.QueryAll("SELECT COUNT(*) FROM probe WHERE name = ?", {std::string("x\xEF\xBF\xBD")});
    ASSERT_TRUE(repaired.Next());
    EXPECT_EQ(repaired.Int(0), 1);

    // A parameter missing or left over is refused before the statement runs.
    EXPECT_THROW(s.main.Exec("INSERT INTO probe (name, note) VALUES (?, ?)", {std::string("x")}), Error);
    EXPECT_THROW(s.main.Query("SELECT 1", {std::int64_t{1}}), Error);
    EXPECT_THROW(s.main.Exec("INSERT INTO probe (name) VALUES ('a'); DELETE FROM probe"), Error);
    // Two statements in one string are refused as a whole: the INSERT in front of the semicolon
    // must not have run either.
    Rows count = s.main.QueryAll("SELECT COUNT(*) FROM probe WHERE name = 'a'");
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(0), 0);
}

TEST_F(SqliteDb, DateTimeColumnsInTheClientForm) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: SQLite's own storage types and statements";
    auto& s = Open();
    test::ExecSqlite(folder_.dir() / "WellNameInformation.db",
                     "CREATE TABLE probe (ID INTEGER PRIMARY KEY AUTOINCREMENT, at DATETIME, note NVARCHAR(50))");
    // Each pair is the stored text and the form read back. Trailing zeros of the fraction go (.250
    // becomes .25), a bare date gets midnight, and missing seconds become 00.
    const std::pair<const char*, const char*> forms[] = {
        {"2024-03-07 09:05:01", "2024-03-07T09:05:01Z"},  {"2024-03-07 09:05:01.250", "2024-03-07T09:05:01.25Z"},
        {"2024-03-07T09:05:01Z", "2024-03-07T09:05:01Z"}, {"2024-03-07", "2024-03-07T00:00:00Z"},
        {"2024-03-07 09:05", "2024-03-07T09:05:00Z"},
    };
    for (const auto& [stored, read] : forms) {
        s.main.Exec("INSERT INTO probe (at, note) VALUES (?, ?)", {std::string(stored), std::string(stored)});
    }
    // February has no 30th day, so the text has the right shape but names no date.
    s.main.Exec("INSERT INTO probe (at, note) VALUES ('2024-02-30 00:00:00', 'bad')");
    // The window MAX compares the stored texts byte by byte. 'T' sorts after a space, so the
    // largest is the form stored with T and Z, and every row, the bad one included, carries it in
    // column 2.
    Rows rows = s.main.Query("SELECT at, note, MAX(at) OVER () FROM probe ORDER BY ID");
    for (const auto& [stored, read] : forms) {
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.DateTime(0), read) << stored;
        EXPECT_EQ(rows.DateTime(1), stored);  // a text column holding a time is read as stored
    }
    ASSERT_TRUE(rows.Next());
    EXPECT_THROW(rows.DateTime(0), Error);  // not a date: this value cannot be read, the row can
    EXPECT_EQ(rows.Text(1), "bad");
    EXPECT_EQ(rows.Text(2), "2024-03-07T09:05:01Z") << "an expression of a date-time column is text";
    EXPECT_FALSE(rows.Next());
}

TEST_F(SqliteDb, RowsStreamAndAnAbandonedResultFreesItsConnection) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: SQLite's own storage types and statements";
    Open();
    Pool pool;
    // The pool is held to one connection, so each round can start only if the unfinished result of
    // the round before gave its connection back when it went out of scope.
    pool.Configure(MainConnectionSpec(folder_.Settings()), 1, 1, std::chrono::milliseconds(0));
    for (int round = 0; round < 3; ++round) {
        // Endless: only a result read row by row from the engine gives its first rows.
        Rows rows = pool.Query("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n");
        for (std::int64_t want = 1; want <= 1000; ++want) {
            ASSERT_TRUE(rows.Next());
            ASSERT_EQ(rows.Int(0), want);
        }
    }
    // A SELECT changes no rows, so Exec returns 0. Running at all shows that the last endless
    // result was let go as well.
    EXPECT_EQ(pool.Exec("SELECT 1"), 0);
    // No memory statistics: they would take one process-wide lock on every allocation.
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST_F(SqliteDb, MoreWorkersThanConnectionsAllFinish) {
    auto& s = Open("core/twelve_wells");
    const int kWorkers = 24;
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            try {
                // QueryAll matters here: each worker queries again inside the loop, and a result
                // streamed by Query would hold one connection while asking for a second. With more
                // workers than connections, all of them could end up waiting on each other.
                Rows outer = s.main.QueryAll("SELECT ID, WELLName FROM WellInformation ORDER BY ID");
                std::int64_t sum = 0;
                while (outer.Next()) {
                    sum += GetRecordCount(s.main, "SELECT COUNT(ID) FROM WellInformation WHERE WELLName = ?",
                                          {outer.Text(1)}, s.log);
                }
                // Each of the 14 wells has a name of its own and is counted once, so a correct run
                // sums to 14.
                if (sum == 14)
                    ++done;
                else
                    ++failed;
            } catch (const Error&) {
                // Caught inside the thread, because an exception leaving a thread's function ends
                // the whole process.
                ++failed;
            }
        });
    }
    // Joined before the counters are read, and before the locals and the pool that the workers use
    // by reference go away.
    for (auto& t : workers) t.join();
    EXPECT_EQ(done.load(), kWorkers);
    EXPECT_EQ(failed.load(), 0);
}

TEST_F(SqliteDb, BusyPoolWaitIsBounded) {
    Open();
    Pool pool;
    pool.Configure(MainConnectionSpec(folder_.Settings()), 1, 1, std::chrono::milliseconds(20));
    // Only one connection exists, so while this result is open the next query can do nothing but
    // wait out its 20 ms.
    Rows held = pool.Query("SELECT ID FROM WellInformation");  // no rows read: the result keeps its connection
    try {
        pool.Query("SELECT 1");
        ADD_FAILURE();
    } catch (const Error& e) {
        // HYT00 is the ODBC state for an expired timeout, which lets a caller tell a busy pool
        // from a failed statement.
        EXPECT_EQ(e.sqlstate(), "HYT00");
    }
    // The table is empty without a seed, so the first Next already reaches the end, and the query
    // after it finds the connection free.
    EXPECT_FALSE(held.Next());  // the end of the result gives the connection back
    Rows again = pool.QueryAll("SELECT 1");
    EXPECT_TRUE(again.Next());
}

// Records come out in the statement's order; a row its reader cannot read is reported and
// skipped; the rows are fetched one step at a time, so a loop that stops early leaves the rest.
TEST_F(SqliteDb, ReadRowsSkipsUnreadableRowsAndStreams) {
    auto& s = Open();
    struct Rec {
        std::int64_t id;
        std::string name;
    };
    // Text throws on the NULL name of row 2; that exception is what marks a row as unreadable to
    // ReadRows.
    const auto from_row = [](Rows& r) { return Rec{r.Int(0), r.Text(1)}; };
    const char* sql = "SELECT 1, 'a' UNION ALL SELECT 2, NULL UNION ALL SELECT 3, 'c' UNION ALL SELECT 4, 'd'";

    Rows rows = s.main.Query(sql);
    std::vector<std::string> read;
    std::vector<std::string> errors;
    // The error of row 2 goes to the callback and the loop moves on to row 3, so three records and
    // one error come out of four rows.
    for (const Rec& r : ReadRows(rows, from_row, [&](const Error& e) { errors.push_back(e.what()); })) {
        read.push_back(std::to_string(r.id) + r.name);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"1a", "3c", "4d"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NULL"), std::string::npos) << errors[0];

    Rows part = s.main.Query(sql);
    for (const Rec& r : ReadRows(part, from_row, kSkipQuietly)) {
        EXPECT_EQ(r.id, 1);
        break;
    }
    // The loop above stopped after row 1, and the next row is 2: ReadRows had not fetched ahead,
    // and leaving it did not close the underlying result.
    ASSERT_TRUE(part.Next());
    EXPECT_EQ(part.Int(0), 2);

    Rows none = s.main.Query("SELECT 1, 'a' WHERE 1 = 0");
    // With no rows the loop body must not run, so reaching it at all is the failure.
    for (const Rec& r : ReadRows(none, from_row, kSkipQuietly)) ADD_FAILURE() << r.id;
}

}  // namespace
}  // namespace vesk::db
