// The per-battery roll-up over a real SQLite main database: analysis_battery rebuilt from the runs
// and the rated-life records.
#include "batteries/rollup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::batteries {
namespace {

using Table = std::vector<std::vector<std::string>>;

/// A run of `code` starting at `bt` (NULL when null), `use_t` hours (NULL when negative), with the
/// runs' rated life `b_life`; op_flag 0 collector row, 1 user row, 2 removal mark.
std::string RunRow(const std::string& code, const char* bt, double use_t, double b_life = 0, int op_flag = 0) {
    return "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life) VALUES "
           "('W1', 'S1', 'I1', '" +
           code + "', " + (bt ? "'" + std::string(bt) + "'" : "NULL") + ", '', " +
           (use_t < 0 ? "NULL" : std::to_string(use_t)) + ", " + std::to_string(op_flag) + ", " +
           std::to_string(b_life) + ");\n";
}

std::string Life(const std::string& code, const std::string& text) {
    return "INSERT INTO battery_life (b_code, b_life) VALUES ('" + code + "', '" + text + "');\n";
}

constexpr const char* kTotals =
    "SELECT battery_sid, battery_code, use_t, remaining_t, b_life FROM analysis_battery ORDER BY ID";

class RollUp : public ::testing::Test {
  protected:
    test::RouteServer server_;
    void Pass() { RollUpTotals(server_.services().main, server_.services().battery_names, server_.services().log); }
};

TEST_F(RollUp, TotalsPerCode) {
    server_.Exec(
        // Rated lives of the parts: A/B shows their sum and has it less the hours used left.
        RunRow("A/B", "2024-07-01 08:00:00", 30) + RunRow("A/B", "2024-07-09 08:00:00", 20) + Life("A", "100") +
        Life("B", "120") +
        // A removal mark is not a run.
        RunRow("A/B", "2024-07-20 08:00:00", 1000, 0, 2) +
        // No records: the runs' rated life per battery, the last one above 0 read.
        RunRow("C/D", "2024-07-08 08:00:00", 10, 220) + RunRow("C/D", "2024-07-02 08:00:00", -1, 180, 1) +
        // Nothing anywhere: 200 per battery.
        RunRow("E", "2024-07-07 08:00:00", 5) + RunRow("F/G", "2024-07-06 08:00:00", 0) +
        // 0.5 is no rated life: the runs' value, else 200.
        RunRow("H", "2024-07-05 08:00:00", 20, 220) + Life("H", "0.5") + RunRow("H2", "2024-07-04 08:00:00", 0) +
        Life("H2", "0.5") +
        // Used beyond the rated life.
        RunRow("I", "2024-07-03 08:00:00", 250) + Life("I", "200") +
        // Texts that are no finite number count 0.
        RunRow("J", "2024-06-30 08:00:00", 1) + Life("J", "NaN") + RunRow("K", "2024-06-29 08:00:00", 1) +
        Life("K", "1e400") + Life("K", "abc") +
        // An empty part counts, and a record matching two equal parts once.
        RunRow("N/", "2024-06-28 08:00:00", 50) + Life("N", "100") + Life("", "50") +
        RunRow("P/P", "2024-06-27 08:00:00", 10) + Life("P", "100") +
        // Hours are added in 32 bits.
        RunRow("Q", "2024-06-26 08:00:00", 0.1) + RunRow("Q", "2024-06-26 09:00:00", 0.1) +
        RunRow("Q", "2024-06-26 10:00:00", 0.1) +
        // Without a start a code is not listed; removal marks alone do not list it either.
        RunRow("L", nullptr, 7) + RunRow("M", "2024-07-30 08:00:00", 7, 0, 2));
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{
                                         {"", "A/B", "50.0", "170.0", "220.00"},
                                         {"", "C/D", "10.0", "350.0", "360.00"},
                                         {"", "E", "5.0", "195.0", "200.00"},
                                         {"", "F/G", "0.0", "400.0", "400.00"},
                                         {"", "H", "20.0", "200.0", "220.00"},
                                         {"", "H2", "0.0", "200.0", "200.00"},
                                         {"", "I", "250.0", "0.0", "200.00"},
                                         {"", "J", "1.0", "199.0", "200.00"},
                                         {"", "K", "1.0", "199.0", "200.00"},
                                         {"", "N/", "50.0", "100.0", "150.00"},
                                         {"", "P/P", "10.0", "90.0", "100.00"},
                                         {"", "Q", "0.3", "199.7", "200.00"},
                                     }));

    // The next pass replaces every row: a code whose runs are gone goes with them, IDs follow the
    // new order.
    server_.Exec("DELETE FROM analysis_battery_well WHERE b_code <> 'E';" + RunRow("E", "2024-08-01 08:00:00", 1) +
                 RunRow("Z", "2024-07-31 08:00:00", 1));
    Pass();
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t, b_life FROM analysis_battery ORDER BY ID"),
              (Table{{"E", "6.0", "200.00"}, {"Z", "1.0", "200.00"}}));
}

TEST_F(RollUp, RunsCountInTheOrderTheyWereStored) {
    server_.Exec(
        // 2^24 and then 1 and 1, added in 32 bits, stay 2^24 (smallest first they would give 2^24 + 2),
        // though the later runs start earlier.
        RunRow("X", "2024-07-01 08:00:00", 16777216) + RunRow("X", "2024-06-01 08:00:00", 1) +
        RunRow("X", "2024-05-01 08:00:00", 1) +
        // A run without a start counts towards a code that another run lists.
        RunRow("Y", nullptr, 5) + RunRow("Y", "2024-06-30 08:00:00", 2) +
        // The last rated life above 0 of the runs counts, by the order they were stored.
        RunRow("Z", "2024-06-29 08:00:00", 1, 180) + RunRow("Z", "2024-06-28 08:00:00", 1, 220) +
        RunRow("Z", "2024-06-30 07:00:00", 1, 0));
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{
                                         {"", "X", "16777216.0", "0.0", "200.00"},
                                         {"", "Y", "7.0", "193.0", "200.00"},
                                         {"", "Z", "3.0", "217.0", "220.00"},
                                     }));
}

TEST_F(RollUp, ValuesThatCannotBeReadAddNothing) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: a REAL column of SQL Server holds no text";
    const auto row = [](const char* code, const char* bt, const char* use_t, const char* b_life) {
        return std::string("INSERT INTO analysis_battery_well (wellname, b_code, bt, use_t, op_flag, b_life) VALUES ") +
               "('W1', '" + code + "', '" + bt + "', " + use_t + ", 0, " + b_life + ");\n";
    };
    server_.Exec(
        // Hours or a rated life in the middle of a code's runs that cannot be read are passed over.
        row("U", "2024-07-03 08:00:00", "2", "190") + row("U", "2024-07-02 08:00:00", "'x'", "'x'") +
        row("U", "2024-07-01 08:00:00", "3", "1e300") +
        // A code none of whose hours can be read is listed with none.
        row("V", "2024-06-30 08:00:00", "'x'", "0") + row("V", "2024-06-29 08:00:00", "1e300", "0"));
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{
                                         {"", "U", "5.0", "185.0", "190.00"},
                                         {"", "V", "0.0", "200.0", "200.00"},
                                     }));
}

TEST_F(RollUp, CodesMatchAsTheDatabaseComparesThem) {
    // SQL Server compares codes without case and trailing blanks: "cs" and "CS " are one battery
    // with both runs' hours and the rated life of "Cs", stored under its earliest run's spelling;
    // SQLite compares bytes.
    server_.Exec(RunRow("cs", "2024-07-02 08:00:00", 2) + RunRow("CS ", "2024-07-01 08:00:00", 3) + Life("Cs", "100"));
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), test::OnTds() ? (Table{
                                                         {"", "CS ", "5.0", "95.0", "100.00"},
                                                     })
                                                   : (Table{
                                                         {"", "cs", "2.0", "198.0", "200.00"},
                                                         {"", "CS ", "3.0", "197.0", "200.00"},
                                                     }));
}

// Spellings of one battery by width, kana form and case (collector runs, then users' runs typed
// otherwise): one total per battery as the runs' column compares codes, with every spelling's
// hours, under the spelling of its earliest run (by start, then ID), listed by its newest run.
// Each total is what the database itself sums for its code; a second pass moves nothing.
TEST_F(RollUp, OneTotalPerBatteryUnderOneSpelling) {
    server_.Exec(RunRow("BT-E1", "2024-07-01 08:00:00", 10) + RunRow("BT-ア2", "2024-07-01 09:00:00", 12) +
                 RunRow("BT-A3", "2024-07-01 10:00:00", 14) + RunRow("ＢＴ-Ｅ1", "2024-07-05 08:00:00", 2.5, 0, 1) +
                 RunRow("BT-ｱ2", "2024-07-06 08:00:00", 1.5, 0, 1) + RunRow("bt-a3", "2024-07-07 08:00:00", 1, 0, 1) +
                 // Two spellings starting together: the one stored first names the battery.
                 RunRow("bt-x9", "2024-06-30 08:00:00", 1) + RunRow("BT-X9", "2024-06-30 08:00:00", 1) +
                 // A rated life typed in another spelling is the battery's where the rated lives'
                 // column says so.
                 Life("ｂｔ-ｅ１", "300"));
    Pass();
    const Table expected = test::OnTds() ? Table{
                                               {"", "BT-A3", "15.0", "185.0", "200.00"},
                                               {"", "BT-ア2", "13.5", "186.5", "200.00"},
                                               {"", "BT-E1", "12.5", "287.5", "300.00"},
                                               {"", "bt-x9", "2.0", "198.0", "200.00"},
                                           }
                                         : Table{
                                               {"", "bt-a3", "1.0", "199.0", "200.00"},
                                               {"", "BT-ｱ2", "1.5", "198.5", "200.00"},
                                               {"", "ＢＴ-Ｅ1", "2.5", "197.5", "200.00"},
                                               {"", "BT-A3", "14.0", "186.0", "200.00"},
                                               {"", "BT-ア2", "12.0", "188.0", "200.00"},
                                               {"", "BT-E1", "10.0", "190.0", "200.00"},
                                               {"", "BT-X9", "1.0", "199.0", "200.00"},
                                               {"", "bt-x9", "1.0", "199.0", "200.00"},
                                           };
    EXPECT_EQ(server_.Rows(kTotals), expected);
    // The database's own count of codes and its sum for each total's code.
    EXPECT_EQ(server_.Rows("SELECT COUNT(DISTINCT b_code) FROM analysis_battery_well"),
              (Table{{std::to_string(expected.size())}}));
    for (const auto& total : expected) {
        EXPECT_EQ(server_.Rows("SELECT SUM(use_t) FROM analysis_battery_well WHERE b_code = '" + total[1] + "'"),
                  (Table{{total[2]}}))
            << total[1];
    }
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), expected);
}

// A delete of the last totals that fails while the transaction stays open (on SQL Server a lock
// time-out does that; here a row that refers to a total, or a trigger that refuses the delete)
// fails the pass's write: nothing is stored beside the last totals, which stay until a later
// pass can replace them.
TEST_F(RollUp, AFailedDeleteKeepsTheLastTotals) {
    server_.Exec(RunRow("A", "2024-07-01 08:00:00", 10) + RunRow("B", "2024-07-02 08:00:00", 10));
    Pass();
    const Table last = {{"", "B", "10.0", "190.0", "200.00"}, {"", "A", "10.0", "190.0", "200.00"}};
    ASSERT_EQ(server_.Rows(kTotals), last);

    server_.Exec(test::OnTds() ? "CREATE TABLE total_refs (total_id INT REFERENCES analysis_battery (ID));"
                                 "INSERT INTO total_refs (total_id) SELECT MIN(ID) FROM analysis_battery;"
                               : "CREATE TRIGGER keep_totals BEFORE DELETE ON analysis_battery "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    server_.Exec(RunRow("A", "2024-07-03 08:00:00", 5) + RunRow("C", "2024-07-04 08:00:00", 1));
    Pass();
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), last);
    EXPECT_EQ(test::Occurrences(server_.Lines(), "delete from [analysis_battery] where [ID]>0 err:"), 2u)
        << server_.Lines();

    server_.Exec(test::OnTds() ? "DROP TABLE total_refs;" : "DROP TRIGGER keep_totals;");
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{{"", "C", "1.0", "199.0", "200.00"},
                                            {"", "A", "15.0", "185.0", "200.00"},
                                            {"", "B", "10.0", "190.0", "200.00"}}));
}

// A rated life typed as "1e60" gives a rated-life text of 64 characters, longer than the 50 of
// analysis_battery.b_life: that total cannot be stored, and every other one still is, replacing the
// last totals whole. SQL Server refuses the text by the column's length; SQLite keeps no length,
// so a trigger refuses it there as SQL Server does, the failed insert alone.
TEST_F(RollUp, AnUnstorableTotalIsLoggedAndTheOthersStored) {
    server_.Exec(RunRow("A", "2024-07-01 08:00:00", 10) + RunRow("B", "2024-07-02 08:00:00", 10) +
                 RunRow("C", "2024-06-30 08:00:00", 1));
    Pass();
    ASSERT_EQ(server_.Rows(kTotals).size(), 3u);

    server_.Exec(RunRow("A", "2024-07-03 08:00:00", 5) + RunRow("B", "2024-07-04 08:00:00", 5) + Life("A", "1e60"));
    if (!test::OnTds()) {
        server_.Exec(
            "CREATE TRIGGER b_life_length BEFORE INSERT ON analysis_battery WHEN length(NEW.b_life) > 50 "
            "BEGIN SELECT RAISE(ABORT, 'value too long for b_life'); END;");
    }
    Pass();
    EXPECT_EQ(server_.Rows(kTotals),
              (Table{{"", "B", "15.0", "185.0", "200.00"}, {"", "C", "1.0", "199.0", "200.00"}}));
    EXPECT_EQ(test::Occurrences(server_.Lines(),
                                "insert into [analysis_battery] ([battery_sid],[battery_code],[use_t],"
                                "[remaining_t],[b_life]) values (?,?,?,?,?) err:"),
              1u)
        << server_.Lines();
}

// A failing insert that takes the whole transaction with it (a trigger that rolls back) is left
// out of a new attempt: no total is written outside the transaction, none twice, and the others
// replace the last totals whole.
TEST_F(RollUp, AFailureThatEndsTheTransactionLeavesOutOnlyItsTotal) {
    server_.Exec(RunRow("A", "2024-07-01 08:00:00", 10) + RunRow("B", "2024-07-02 08:00:00", 10) +
                 RunRow("C", "2024-06-30 08:00:00", 1));
    Pass();
    server_.Exec(RunRow("A", "2024-07-03 08:00:00", 5) + RunRow("B", "2024-07-04 08:00:00", 5));
    server_.Exec(test::OnTds()
                     ? "CREATE TRIGGER refuse_a ON analysis_battery AFTER INSERT AS IF EXISTS (SELECT 1 FROM "
                       "inserted WHERE battery_code = 'A') ROLLBACK TRANSACTION;"
                     : "CREATE TRIGGER refuse_a BEFORE INSERT ON analysis_battery WHEN NEW.battery_code = 'A' "
                       "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;");
    Pass();
    EXPECT_EQ(server_.Rows(kTotals),
              (Table{{"", "B", "15.0", "185.0", "200.00"}, {"", "C", "1.0", "199.0", "200.00"}}));
    EXPECT_EQ(test::Occurrences(server_.Lines(), "values (?,?,?,?,?) err:"), 1u) << server_.Lines();

    server_.Exec("DROP TRIGGER refuse_a;");
    Pass();
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t FROM analysis_battery ORDER BY ID"),
              (Table{{"B", "15.0"}, {"A", "15.0"}, {"C", "1.0"}}));
}

TEST_F(RollUp, AFailingReadIsLogged) {
    // Without the rated-life table each code keeps an empty rated life and nothing left.
    server_.Exec(RunRow("A", "2024-07-01 08:00:00", 10) + "DROP TABLE battery_life;");
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{{"", "A", "10.0", "0.0", ""}}));
    EXPECT_NE(server_.Lines().find("collect_all_nb err:"), std::string::npos);

    // Without the runs the pass ends and the totals stay.
    server_.Exec("DROP TABLE analysis_battery_well;");
    Pass();
    EXPECT_EQ(server_.Rows(kTotals), (Table{{"", "A", "10.0", "0.0", ""}}));
}

}  // namespace
}  // namespace vesk::batteries
