// Name keys against the database's own "=": for every pair of names, the keys of the comparison
// that start-up derives from a column's collation are equal exactly when the database finds the
// two names equal in that column. On SQLite the keys are the bytes, as its "=" compares them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/name_comparison.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::db {
namespace {

// Pairs that collations tell apart or not, each for a reason: case, trailing and leading blanks,
// width, accents and composed forms, ignorable characters, compatibility forms (Kelvin sign,
// ligature, roman numeral, circled digit), final sigma, language rules (Turkish i, Swedish ä,
// German ß), kana type and half-width kana, Han variants, a trailing tab and ideographic space.
const std::vector<std::pair<std::string, std::string>> kNamePairs = {
    {"casey", "Casey"},
    {"abc", "abc "},
    {"abc", " abc"},
    {"abc", "ａｂｃ"},
    {"ABC ", "ａｂｃ"},
    {"é", "e"},
    {"\u00e9", "e\u0301"},
    {"ab",
     "a\x01"
     "b"},
    {"ab", "a\u200bb"},
    {"kate", "\u212aate"},
    {"Kate", "\u212aate"},
    {"fitz", "\ufb01tz"},
    {"σοφιασ", "σοφιας"},
    {"ΣΟΦΙΑΣ", "σοφιας"},
    {"abc", "abc\u3000"},
    {"abc", "abc\t"},
    {"straße", "strasse"},
    {"i", "I"},
    {"ı", "I"},
    {"İ", "i"},
    {"ä", "a"},
    {"å", "a"},
    {"张三", "張三"},
    {"あ", "ア"},
    {"ア", "ｱ"},
    {"ǆ", "Ǆ"},
    {"ⅰ", "i"},
    {"①", "1"},
    {"x²", "x2"},
    {"admin", "admin"},
    {"", " "},
};

class NameComparisonDb : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CreateMain();
        s_ = std::make_unique<test::CapturedDb>(folder_.Settings());
    }
    Pool& pool() { return s_->main; }

    // Whether the database finds each pair equal in columns declared with `collation` (none: the
    // backend's default).
    std::vector<bool> DatabaseEquals(const std::string& table, const std::string& collation) {
        const std::string type = collation.empty() ? "NVARCHAR(60)" : "NVARCHAR(60) COLLATE " + collation;
        pool().Exec("CREATE TABLE " + table + " (ID INT, a " + type + ", b " + type + ")");
        for (std::size_t i = 0; i < kNamePairs.size(); ++i) {
            pool().Exec("INSERT INTO " + table + " (ID, a, b) VALUES (?, ?, ?)",
                        {static_cast<std::int64_t>(i), kNamePairs[i].first, kNamePairs[i].second});
        }
        std::vector<bool> out(kNamePairs.size());
        auto rows = pool().QueryAll("SELECT ID, CASE WHEN a = b THEN 1 ELSE 0 END FROM " + table + " ORDER BY ID");
        while (rows.Next()) out.at(static_cast<std::size_t>(rows.Int(0))) = rows.Int(1) == 1;
        return out;
    }

    test::SqliteFolder folder_;
    std::unique_ptr<test::CapturedDb> s_;
};

TEST_F(NameComparisonDb, KeysAreEqualExactlyWhenTheColumnsNamesAre) {
    if (!test::OnTds()) {
        const auto equal = DatabaseEquals("name_pairs", "");
        const NameComparison bytes;
        for (std::size_t i = 0; i < kNamePairs.size(); ++i) {
            const auto& [a, b] = kNamePairs[i];
            EXPECT_EQ(bytes.Key(a) == bytes.Key(b), equal[i]) << a << " / " << b;
        }
        return;
    }
    // Collations an operator may give the accounts table, in SQL Server's spelling.
    const std::string collations[] = {
        "Chinese_PRC_CI_AS",    "Chinese_PRC_CS_AS",     "Chinese_PRC_CI_AI",
        "Latin1_General_CS_AI", "Latin1_General_CI_AS",  "SQL_Latin1_General_CP1_CS_AS",
        "Turkish_CI_AS",        "Finnish_Swedish_CI_AI", "Japanese_CI_AS",
        "Latin1_General_BIN2",
    };
    int n = 0;
    for (const auto& collation : collations) {
        const std::string table = "name_pairs_" + std::to_string(n++);
        const auto equal = DatabaseEquals(table, collation);
        const auto read = ReadColumnCollation(pool(), table, "a");
        ASSERT_TRUE(read.has_value()) << collation;
        const NameComparison names = NameComparison::ForCollation(*read);
        EXPECT_TRUE(names.understood()) << *read;
        for (std::size_t i = 0; i < kNamePairs.size(); ++i) {
            const auto& [a, b] = kNamePairs[i];
            EXPECT_EQ(names.Key(a) == names.Key(b), equal[i])
                << collation << " (" << *read << ", " << names.Describe() << "): " << a << " / " << b;
        }
    }
}

// Start-up reads the column's collation; a column it cannot find falls back to the database's
// default collation and says so in the log.
TEST_F(NameComparisonDb, ColumnCollationFallsBackToTheDatabasesDefault) {
    if (!test::OnTds()) GTEST_SKIP() << "collations are SQL Server's";
    pool().Exec("CREATE TABLE accounts_cs (username NVARCHAR(100) COLLATE Chinese_PRC_CS_AS)");
    const auto database = ReadDatabaseCollation(pool());
    ASSERT_TRUE(database.has_value());

    const NameComparison column = ReadNameComparison(pool(), s_->log, "accounts_cs", "username");
    EXPECT_EQ(column.Key("casey") == column.Key("Casey"), false);
    EXPECT_NE(s_->Output().find("compare by collation " + column.collation()), std::string::npos) << s_->Output();

    const NameComparison fallback = ReadNameComparison(pool(), s_->log, "no_such_table", "username");
    EXPECT_EQ(fallback.collation(), *database);
    EXPECT_NE(s_->Output().find("names of no_such_table.username: the column's collation is unknown; using the "
                                "database's"),
              std::string::npos)
        << s_->Output();
    EXPECT_EQ(fallback.Key("casey"), fallback.Key("CASEY "));  // the test server's default ignores case
}

}  // namespace
}  // namespace vesk::db
