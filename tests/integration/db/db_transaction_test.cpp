// Transactions on one pooled connection, over a real SQLite file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/sqlite_fixture.hpp"

namespace vesk::db {
namespace {

class Transactions : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CreateMain();
        s_ = std::make_unique<test::CapturedDb>(folder_.Settings());
        pool().Exec("INSERT INTO well_type_t (well_name, well_type) VALUES ('kept', 1)");
    }
    Pool& pool() { return s_->main; }
    // The well names of the table, in ID order, read outside any transaction.
    std::string Names() {
        std::string out;
        auto rows = pool().QueryAll("SELECT well_name FROM well_type_t ORDER BY ID");
        while (rows.Next()) out += rows.Text(0) + ";";
        return out;
    }

    test::SqliteFolder folder_;
    std::unique_ptr<test::CapturedDb> s_;
};

TEST_F(Transactions, CommitKeepsEveryChangeAndReadsSeeTheirOwnWrites) {
    {
        Transaction tx(pool());
        EXPECT_EQ(tx.Exec("DELETE FROM well_type_t WHERE well_name = ?", {std::string("kept")}), 1);
        tx.Exec("INSERT INTO well_type_t (well_name, well_type) VALUES (?, ?)", {std::string("a"), std::int64_t{2}});
        auto rows = tx.QueryAll("SELECT well_name, well_type FROM well_type_t");
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Text(0), "a");
        EXPECT_EQ(rows.Int(1), 2);
        EXPECT_FALSE(rows.Next());
        tx.Commit();
        EXPECT_THROW(tx.Exec("DELETE FROM well_type_t"), Error);  // ended: nothing runs outside it
    }
    EXPECT_EQ(Names(), "a;");
}

TEST_F(Transactions, AnythingNotCommittedIsRolledBack) {
    {
        Transaction tx(pool());
        tx.Exec("DELETE FROM well_type_t");
        tx.Exec("INSERT INTO well_type_t (well_name) VALUES ('lost')");
        EXPECT_THROW(tx.Exec("INSERT INTO no_such_table (x) VALUES (1)"), Error);
    }
    EXPECT_EQ(Names(), "kept;");
    // The connection went back to the pool clean: a later transaction on it commits normally.
    for (int i = 0; i < 3; ++i) {
        Transaction tx(pool());
        tx.Exec("INSERT INTO well_type_t (well_name) VALUES (?)", {std::to_string(i)});
        tx.Commit();
    }
    EXPECT_EQ(Names(), "kept;0;1;2;");
}

// A failed statement that the database undoes alone leaves the transaction going; one that rolls
// the whole transaction back ends it here too, so that no later statement runs outside it. The
// refusals: SQLite's trigger raising ABORT or ROLLBACK; on SQL Server a name too long for its
// column (the statement alone) and a trigger that rolls back.
TEST_F(Transactions, AFailedStatementEndsTheTransactionOnlyWhenTheDatabaseDid) {
    const std::string too_long(101, 'b');
    const struct {
        std::string refuse;  ///< makes the database refuse `value`
        std::string allow;   ///< undoes it
        std::string value;
        bool committable;
        const char* names;
    } sqlite[] = {{"CREATE TRIGGER refuse_b BEFORE INSERT ON well_type_t WHEN NEW.well_name = 'b' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                   "DROP TRIGGER refuse_b", "b", true, "a;c;"},
                  {"CREATE TRIGGER refuse_b BEFORE INSERT ON well_type_t WHEN NEW.well_name = 'b' "
                   "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END",
                   "DROP TRIGGER refuse_b", "b", false, "kept;"}},
      sqlserver[] = {{"", "", too_long, true, "a;c;"},
                     {"CREATE TRIGGER refuse_b ON well_type_t AFTER INSERT AS IF EXISTS (SELECT 1 FROM inserted "
                      "WHERE well_name = 'b') ROLLBACK TRANSACTION",
                      "DROP TRIGGER refuse_b", "b", false, "kept;"}};
    for (const auto& c : test::OnTds() ? sqlserver : sqlite) {
        if (!c.refuse.empty()) pool().Exec(c.refuse);
        {
            Transaction tx(pool());
            tx.Exec("DELETE FROM well_type_t");
            tx.Exec("INSERT INTO well_type_t (well_name) VALUES ('a')");
            EXPECT_TRUE(tx.Committable());
            EXPECT_THROW(tx.Exec("INSERT INTO well_type_t (well_name) VALUES (?)", {c.value}), Error);
            EXPECT_EQ(tx.Committable(), c.committable) << c.refuse;
            if (c.committable) {
                tx.Exec("INSERT INTO well_type_t (well_name) VALUES ('c')");
                tx.Commit();
            } else {
                EXPECT_THROW(tx.Exec("INSERT INTO well_type_t (well_name) VALUES ('c')"), Error);
                EXPECT_THROW(tx.QueryAll("SELECT 1"), Error);
                EXPECT_THROW(tx.Commit(), Error);
            }
            EXPECT_FALSE(tx.Committable());
        }
        EXPECT_EQ(Names(), c.names) << c.refuse;
        if (!c.allow.empty()) pool().Exec(c.allow);
        pool().Exec("DELETE FROM well_type_t");
        pool().Exec("INSERT INTO well_type_t (well_name) VALUES ('kept')");
    }
}

}  // namespace
}  // namespace vesk::db
