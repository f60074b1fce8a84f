// The text of every date-time that the instrument registers write into a date-time column, in whole
// seconds (a typed fraction is cut, so .999 never rounds into the next day). SQL
// Server reads "YYYY-MM-DD hh:mm:ss" by the login's language and DATEFORMAT (a dmy language takes
// 2024-03-07 for 3 July), so it must get the form with "T"; SQLite keeps "YYYY-MM-DD hh:mm:ss",
// which its readers rely on. The T-SQL engine reads both forms alike, so on that pass the columns
// are made text columns first: each then holds exactly the text that the write sent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// Every date-time column the instrument routes write.
constexpr const char* kDateTimeColumns[][2] = {
    {"AUTHINFO", "[6502]"},
    {"AUTHINFO", "[6503]"},
    {"analysis_result_authorize", "auth_date"},
    {"analysis_result_authorize", "expire_date"},
    {"life_cycle_manager", "[time]"},
    {"life_cycle_manager_ex", "[time]"},
    {"life_cycle_manager_device", "op_time"},
};

/// The record's two times and its mirror's, in one row.
constexpr const char* kAuthTimes =
    "SELECT a.[6502], a.[6503], m.auth_date, m.expire_date FROM AUTHINFO a, analysis_result_authorize m";

class DateTimeWrites : public ::testing::Test {
  protected:
    DateTimeWrites() {
        At(LocalTime(2024, 3, 7, 9, 5, 1));
        if (OnTds()) {
            for (const auto& [table, column] : kDateTimeColumns) {
                srv_.Exec(std::string("ALTER TABLE ") + table + " ALTER COLUMN " + column + " NVARCHAR(50);");
            }
        }
    }

    /// Sets the clock and opens a fresh session at that time.
    void At(base::SysTime t) {
        srv_.clock().Set(t);
        auth_ = srv_.Session("auth", "授权管理员");
    }
    /// Calls a write route as the authorization administrator and waits for the task it may start.
    int Post(const std::string& route, json body) {
        body["opuser"] = "auth";
        body["opuser_uuid"] = auth_;
        const int r = srv_.Call(route, body)["r"];
        EXPECT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(10)));
        return r;
    }
    /// The text a backend is sent for the local date-time `local` ("YYYY-MM-DD hh:mm:ss[.fff]").
    static std::string Sent(std::string local) {
        if (OnTds()) local[10] = 'T';
        return local;
    }
    /// Every value of a query's rows, row by row.
    std::vector<std::string> Values(const std::string& select) const {
        std::vector<std::string> out;
        for (const auto& row : srv_.Rows(select)) out.insert(out.end(), row.begin(), row.end());
        return out;
    }

    RouteServer srv_;
    std::string auth_;
};

TEST_F(DateTimeWrites, EveryWriteSendsTheBackendsForm) {
    const std::string now = "2024-03-07 09:05:01";
    const std::string year_on = "2025-03-08 09:05:01";
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* select;
        std::vector<std::string> local;  ///< the values stored, as local date-times
    };
    const Case cases[] = {
        {"authorization add",
         [&] { EXPECT_EQ(Post("postAuth", {{"oper_type", 1}, {"series", "S1"}, {"instrument_id", "I1"}}), 0); },
         kAuthTimes,
         {now, year_on, now, year_on}},
        {"authorization change of a typed expiry",
         [&] {
             At(LocalTime(2024, 4, 1, 10, 0, 0));
             EXPECT_EQ(Post("postAuth", {{"oper_type", 2},
                                         {"id", "1"},
                                         {"series", "S1"},
                                         {"instrument_id", "I1"},
                                         {"expire_date", "2030/1/2 23:59:59.999"}}),
                       0);
         },
         kAuthTimes,
         {"2024-04-01 10:00:00", "2030-01-02 23:59:59", "2024-04-01 10:00:00", "2030-01-02 23:59:59"}},
        {"authorization renewal",
         [&] {
             At(LocalTime(2024, 5, 1, 12, 0, 0));
             EXPECT_EQ(Post("batchAuth", {{"expire_date", "9999-12-31T23:59:59.999Z"},
                                          {"auth_data", {{{"series", "S1"}, {"instrument_id", "I1"}}}}}),
                       0);
         },
         kAuthTimes,
         {"2024-05-01 12:00:00", "9999-12-31 23:59:59", "2024-05-01 12:00:00", "9999-12-31 23:59:59"}},
        {"repair record add and update",
         [&] {
             const json rec = {{"series", "S1"}, {"instrument_id", "I1"}, {"repair_cnt", "1"}, {"repair_level", "1"}};
             json add = rec;
             add["oper_type"] = 1;
             EXPECT_EQ(Post("postLcm", add), 0);
             At(LocalTime(2024, 6, 2, 8, 0, 0));
             json update = rec;
             update["oper_type"] = 2;
             update["id"] = "1";
             EXPECT_EQ(Post("postLcm", update), 0);
             EXPECT_EQ(Post("postLcm", add), 0);
         },
         "SELECT [time] FROM life_cycle_manager ORDER BY ID",
         {"2024-06-02 08:00:00", "2024-06-02 08:00:00"}},
        {"note record add",
         [&] { EXPECT_EQ(Post("postLcm_ex", {{"oper_type", 1}, {"series", "S1"}, {"note", "n"}}), 0); },
         "SELECT [time] FROM life_cycle_manager_ex",
         {"2024-06-02 08:00:00"}},
        {"firmware-version record add",
         [&] { EXPECT_EQ(Post("postLcmDevice", {{"oper_type", 1}, {"series", "S1"}, {"ver", "V1"}}), 0); },
         "SELECT op_time FROM life_cycle_manager_device",
         {"2024-06-02 08:00:00"}},
    };
    for (const auto& c : cases) {
        c.write();
        std::vector<std::string> sent;
        for (const auto& local : c.local) sent.push_back(Sent(local));
        EXPECT_EQ(Values(c.select), sent) << c.name;
    }
}

}  // namespace
}  // namespace vesk::test
