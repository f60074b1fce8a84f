/*
 * Checks paging by two nested selections. NestedTopCounts turns page index, page size and total
 * into two limits, and NestedTopSql writes them into the statement: the inner selection takes all
 * rows up to the end of the page, and the outer one reverses the order and keeps the page's own
 * rows.
 */
#include "db/nested_top.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "db/db.hpp"

namespace db = vesk::db;

TEST(NestedTop, PageSizesAtTheEdges) {
    struct Case {
        std::int64_t index, count, total, query_cnt, cnt;
    };
    // query_cnt is index * count, and cnt is the smaller of count and total - (index - 1) * count.
    // Page 3 of 20 with 45 rows gives 60 and 45 - 40 = 5; page 4 gives -15, which is passed on,
    // not raised to 0. The last case needs 64 bits.
    const std::vector<Case> cases = {
        {1, 20, 45, 20, 20},
        {3, 20, 45, 60, 5},
        {3, 20, 40, 60, 0},
        {4, 20, 45, 80, -15},
        {1, 20, 0, 20, 0},
        {2, 20, 0, 40, -20},
        {0, 20, 45, 0, 20},
        {1, 0, 45, 0, 0},
        {1, -5, 45, -5, -5},
        {-1, 20, 45, -20, 20},
        {100000, 100000, 3, 10000000000, -9999899997},
    };
    for (const auto& c : cases) {
        const auto p = db::NestedTopCounts(c.index, c.count, c.total);
        EXPECT_EQ(p.query_cnt, c.query_cnt) << c.index << "x" << c.count << " of " << c.total;
        EXPECT_EQ(p.cnt, c.cnt) << c.index << "x" << c.count << " of " << c.total;
    }
}

TEST(NestedTop, StatementTextOnBothBackends) {
    // The flag gives the inner direction, here descending; the outer one is its opposite, so the
    // page comes out reversed.
    const db::NestedTopQuery q{"[a],[t]", "T WHERE [t] > ?", "[t]", false};
    const db::NestedTopPage page{60, 5};
    EXPECT_EQ(db::NestedTopSql(db::Dialect(db::Backend::kSqlServer, "X"), q, page),
              "SELECT DISTINCT TOP(5) * FROM (SELECT DISTINCT TOP(60) [a],[t] FROM T WHERE [t] > ? ORDER BY [t] DESC) "
              "AS paged ORDER BY [t] ASC");
    EXPECT_EQ(db::NestedTopSql(db::Dialect(db::Backend::kSqlite, "X"), q, page),
              "SELECT DISTINCT * FROM (SELECT DISTINCT [a],[t] FROM T WHERE [t] > ? ORDER BY [t] DESC LIMIT 60) "
              "AS paged ORDER BY [t] ASC LIMIT 5");
    const db::NestedTopQuery asc{"[a],[t]", "T", "[t]", true};
    EXPECT_EQ(db::NestedTopSql(db::Dialect(db::Backend::kSqlServer, "X"), asc, page),
              "SELECT DISTINCT TOP(5) * FROM (SELECT DISTINCT TOP(60) [a],[t] FROM T ORDER BY [t] ASC) "
              "AS paged ORDER BY [t] DESC");
}

TEST(NestedTop, TieBreakColumnsFollowTheOrderColumnInEachDirection) {
    // Rows with equal [t] need a fixed order, or the reversed selection could pick different ones.
    const db::NestedTopQuery q{"[a],[t],[b]", "T", "[t]", false, "[a],[b]"};
    EXPECT_EQ(db::NestedTopSql(db::Dialect(db::Backend::kSqlServer, "X"), q, db::NestedTopPage{60, 5}),
              "SELECT DISTINCT TOP(5) * FROM (SELECT DISTINCT TOP(60) [a],[t],[b] FROM T ORDER BY [t] DESC, [a] DESC, "
              "[b] DESC) AS paged ORDER BY [t] ASC, [a] ASC, [b] ASC");
    EXPECT_EQ(db::OrderByClause("[t]", "", true), " ORDER BY [t] ASC");
}

TEST(NestedTop, NegativeLimitsFailBeforeTheStatementRuns) {
    const db::NestedTopQuery q{"[a],[t]", "T", "[t]", false};
    const db::Dialect d(db::Backend::kSqlite, "X");
    // Either limit can be the negative one: here cnt is -15, in the next case query_cnt is -20. A
    // cnt of 0 is valid.
    EXPECT_THROW(db::NestedTopSql(d, q, db::NestedTopCounts(4, 20, 45)), db::Error);
    EXPECT_THROW(db::NestedTopSql(d, q, db::NestedTopCounts(-1, 20, 45)), db::Error);
    EXPECT_THROW(db::NestedTopSql(d, q, db::NestedTopCounts(1, -1, 45)), db::Error);
    EXPECT_NO_THROW(db::NestedTopSql(d, q, db::NestedTopCounts(3, 20, 40)));
}
