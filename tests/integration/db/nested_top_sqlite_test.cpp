// Nested-top pages read for real from a SQLite well database.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/main_pool.hpp"
#include "db/nested_top.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::db {
namespace {

std::vector<std::int64_t> Page(Pool& pool, const Dialect& d, std::int64_t index, std::int64_t count, bool asc) {
    const NestedTopQuery q{"[4305],[4304]", "DECODETABLE WHERE [4304] > ?", "[4304]", asc};
    // The 45 is the number of distinct rows, not the 46 stored, and has to agree with what the
    // test inserts because no count is queried here.
    auto rows = pool.Query(NestedTopSql(d, q, NestedTopCounts(index, count, 45)), {std::string("2000-01-01")});
    std::vector<std::int64_t> codes;
    while (rows.Next()) codes.push_back(rows.Int(0));
    // The statement delivers a page back to front: the first descending page of 3 arrives as 42,
    // 43, 44 and is turned round into the listed order.
    std::reverse(codes.begin(), codes.end());
    return codes;
}

TEST(NestedTopSqlite, PagesInTheRoutesOrder) {
    test::SqliteFolder folder;
    folder.CreateMain();
    const auto file = folder.CreateWell("W");
    // 45 rows, code i at minute i; a duplicate of row 7 that DISTINCT folds away.
    test::ExecSqlite(file, test::InsertRows("DECODETABLE ([4305],[4304])", 45, [](int i) {
                               return "(" + std::to_string(i) + ", '" + test::TimePlus("2024-03-07 10:00:00", i * 60) +
                                      "')";
                           }) + "INSERT INTO DECODETABLE ([4305],[4304]) VALUES (7, '2024-03-07 10:07:00');");
    test::CapturedDb s(folder.Settings());
    auto pool = WellOpener(s.settings, s.log).Open("W");
    ASSERT_TRUE(pool);
    const Dialect d = Dialect::From(s.settings);

    EXPECT_EQ(Page(*pool, d, 1, 3, false), (std::vector<std::int64_t>{44, 43, 42}));
    // Two full pages of 20 take 40 of the 45 rows, so the third is short. It must hold the 5 left
    // over and not be filled up with rows of page 2.
    EXPECT_EQ(Page(*pool, d, 3, 20, false), (std::vector<std::int64_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(Page(*pool, d, 2, 4, true), (std::vector<std::int64_t>{4, 5, 6, 7}));
    EXPECT_EQ(Page(*pool, d, 3, 20, true), (std::vector<std::int64_t>{40, 41, 42, 43, 44}));
    EXPECT_TRUE(Page(*pool, d, 0, 20, false).empty());
    // A page that starts past the last row throws, whereas index 0 above gives an empty page.
    EXPECT_THROW(Page(*pool, d, 4, 20, false), Error);
}

}  // namespace
}  // namespace vesk::db
