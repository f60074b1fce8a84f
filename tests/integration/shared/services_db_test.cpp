// The services' start-up steps that read the main database, on real SQLite files: the main
// pool and the well-name table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "shared/services.hpp"
#include "shared/well_names.hpp"
#include "support/captured_services.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::shared {
namespace {

using test::CapturedServices;
using test::SqliteFolder;

// Fixture whose folder_ makes SQLite database files and whose s_ holds the services opened on
// them.
class SqliteDb : public ::testing::Test {
  protected:
    // Opens the main pool over a main database made from `seed`.
    CapturedServices& Open(std::string_view seed = {}) {
        folder_.CreateMain(seed);
        s_ = std::make_unique<CapturedServices>(folder_.Settings());
        // EXPECT rather than ASSERT, because a fatal assertion needs a void function and this one
        // returns a reference.
        EXPECT_TRUE(InitSqlPool(**s_)) << s_->Output();
        return *s_;
    }

    SqliteFolder folder_;
    // Declared after folder_, so it is destroyed first and the services are gone before the folder
    // object.
    std::unique_ptr<CapturedServices> s_;
};

TEST_F(SqliteDb, InitSqlPoolReportsSuccessAndMissingDatabase) {
    auto& s = Open();
    EXPECT_NE(s.Output().find("connect success!\n"), std::string::npos);

    CapturedServices missing(folder_.Settings("NoSuchDb"));
    EXPECT_FALSE(InitSqlPool(*missing));
    EXPECT_EQ(missing.Output().rfind("sql open: ", 0), 0u) << missing.Output();
    // The refused open must not leave a new file, since SQLite can create a missing database on
    // open.
    EXPECT_FALSE(std::filesystem::exists(folder_.dir() / "NoSuchDb.db"));
}

TEST_F(SqliteDb, WellNamesLoadLaterRowWinsAndNullRowSkipped) {
    auto& s = Open("core/register");
    EXPECT_EQ(InitWellnamesMap(*s), std::nullopt);
    EXPECT_EQ(s->well_names.DbName("顺北5-1"), "SB51_NEW");
    EXPECT_EQ(s->well_names.DbName("A-1"), "A1_DB");
    EXPECT_EQ(s->well_names.DbName("C-3"), "C3_DB");
    EXPECT_EQ(s->well_names.DbName("B-2"), std::nullopt);
    // Together the two searches show that the load logged a problem with a row, but not the
    // message it prints when its whole query fails.
    EXPECT_NE(s.Output().find("Query Error"), std::string::npos);
    EXPECT_EQ(s.Output().find("initWellnamesMap Query Error"), std::string::npos);
}

TEST_F(SqliteDb, WellNamesFromAttachedRegisterAndFailedQuery) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the register in an attached file";
    // Main2 gets no seed of its own, so A-1 can only come from the register made with the first
    // database.
    folder_.CreateMain("core/register");
    folder_.CreateMain({}, "Main2");
    CapturedServices s(folder_.Settings("Main2"));
    ASSERT_TRUE(InitSqlPool(*s)) << s.Output();
    EXPECT_EQ(InitWellnamesMap(*s), std::nullopt);
    EXPECT_EQ(s->well_names.DbName("A-1"), "A1_DB");

    // Without the register file the query fails and the table keeps what it had.
    std::filesystem::remove(folder_.dir() / "WellNameInformation.db");
    CapturedServices bare(folder_.Settings("Main2"));
    ASSERT_TRUE(InitSqlPool(*bare));
    // An entry set before the failing load shows that the table isn't cleared first.
    bare->well_names.Set("kept", "KEPT_DB");
    EXPECT_TRUE(InitWellnamesMap(*bare).has_value());
    EXPECT_NE(bare.Output().find("initWellnamesMap Query Error"), std::string::npos);
    EXPECT_EQ(bare->well_names.DbName("kept"), "KEPT_DB");
}

}  // namespace
}  // namespace vesk::shared
