// getts, getts_details(_en), exportts(_en) over loopback HTTP.
#include <string>
#include <utility>
#include <vector>

#include "integration/analytics/analytics_fixture.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

class TempIntervals : public AnalyticsTest {
  protected:
    // A user without restriction sees nine rows: 1 to 8 and 11. Rows 8 and 11 carry the cloud
    // 320009, which is also the name of the restricted user in the tests below, so that user sees
    // just these two. The intervals include texts that are not two whole numbers, and row 5 has a
    // begin time without a clock part.
    TempIntervals() {
        // IDs 1..8 are shown; 9 and 10 are never (if_available 1 and NULL); 11 is another cloud's.
        srv_.Exec(
            "INSERT INTO temp_analysis_result (wellname, series_num, instrument_id, temp_section, work_time, bt, "
            "seconds, if_available, ClOUDACCOUNT) VALUES "
            "('W1', 'S-100', 'I-1', '20~40', '3小时20分钟5秒', '2024-03-07 09:05:01', 12005, 0, 'other'), "
            "('W1', 'S-100', 'I-1', '37~150', '20分钟', '2024-03-08 10:00:00', 1200, 0, 'other'), "
            "('W1', 'S-100', 'I-2', 'abc~40', '5秒', '2024-03-09 11:00:00', 5, 2, 'other'), "
            "('W2', 'S_200', 'I-3', '20.5~40', '1小时', '2024-03-10 12:00:00', 3600, 0, 'other'), "
            "('W2', 'S_200', 'I-3', '~', '', '2024-03-11', 0, 0, 'other'), "
            "('W2', 'S-300', 'I-4', '99999999999~-5', '1秒', '2024-03-12 13:00:00', 1, 0, 'other'), "
            "('W3', 'S-300', 'I-5', '10~20~30', '', '2024-03-13 14:00:00', 2, 0, 'other'), "
            "('W3', 'S-300', 'I-5', '25', '', '2024-03-14 15:00:00', 3, 0, '320009'), "
            "('W4', 'S-400', 'I-6', '20~40', '', '2024-03-15 16:00:00', 4, 1, 'other'), "
            "('W4', 'S-400', 'I-6', '20~40', '', '2024-03-16 17:00:00', 4, NULL, 'other'), "
            "('W5', 'S-500', 'I-7', '', '', '2024-03-17 18:00:00', 6, 0, '320009');");
    }
    // Puts the settings straight into the server's services, without a route call. In r2, "1"
    // shows ℃ and "2" shows ℉. In r3, "2" puts the month first, as in 03-10-2024, and "3" the day
    // first, as in 07/03/2024. The other fields keep their defaults.
    void Settings(const std::string& user, const std::string& r2, const std::string& r3 = "1") {
        model::page_setting_req ps = shared::DefaultPageSetting();
        ps.opuser = user;
        ps.r2 = r2;
        ps.r3 = r3;
        srv_.services().page_settings.Set(user, ps);
    }
    /// One key of every record of a page, joined by "|"; "null" for a null page; then the total.
    std::string Column(const std::string& route, json body, const std::string& key) {
        const json resp = Call(route, body);
        std::string out;
        if (resp["data"].is_null()) {
            out = "null";
        } else {
            // An empty value after a filled one still leaves its bar, so "25|" stands for the
            // record 25 and then a record with an empty value.
            for (const auto& r : resp["data"]) out += (out.empty() ? "" : "|") + r[key].get<std::string>();
        }
        return out + " /" + std::to_string(resp["total"].get<long long>());
    }
};

TEST_F(TempIntervals, DetailIntervalsInTheUsersUnit) {
    Settings("c", "1");
    Settings("f", "2");
    const json page = {{"index", 1}, {"count", 20}};
    json c = page, f = page;
    c["opuser"] = "c";
    f["opuser"] = "f";
    // Each side of a single "~" is read as a whole number, and one that cannot be read so counts
    // as 0: both abc and 20.5 give 0.00. 99999999999 does not fit 32 bits and comes out as
    // 2147483648, the value 2147483647 takes in a 32-bit float. Texts with two "~", with none, or
    // empty pass through unchanged.
    EXPECT_EQ(Column("getts_details", c, "temp_section"),
              "20.00~40.00|37.00~150.00|0.00~40.00|0.00~40.00|0.00~0.00|2147483648.00~-5.00|10~20~30|25| /9");
    // The texts read as 0 are converted too and give 32.00, while 10~20~30 and 25 stay as they
    // are. Exact arithmetic would turn 2147483648 into 3865470598.40. The expected 3865470464 is a
    // multiple of 256, the step between 32-bit floats of that size, so a change to double
    // precision would fail here.
    EXPECT_EQ(Column("getts_details", f, "temp_section"),
              "68.00~104.00|98.60~302.00|32.00~104.00|32.00~104.00|32.00~32.00|3865470464.00~23.00|10~20~30|25| /9");
    // A user without settings sees ℃.
    EXPECT_EQ(Column("getts_details_en", page, "temp_section"), Column("getts_details", c, "temp_section"));
}

TEST_F(TempIntervals, DetailRecordsAndTheEnglishDurations) {
    Settings("d", "1", "3");
    const json body = {{"opuser", "d"}, {"index", 1}, {"count", 2}};
    // The whole body is compared, so the order of the keys counts. The total stays 9 though the
    // page holds two records, and the Chinese route leaves the durations in Chinese.
    EXPECT_EQ(
        Raw("getts_details", body),
        R"({"data":[{"wellname":"W1","series":"S-100","instrument_id":"I-1","temp_section":"20.00~40.00",)"
        R"("work_time":"3小时20分钟5秒","bt":"07/03/2024 09:05:01"},{"wellname":"W1","series":"S-100",)"
        R"("instrument_id":"I-1","temp_section":"37.00~150.00","work_time":"20分钟","bt":"08/03/2024 10:00:00"}],)"
        R"("total":9})");
    // The h and m bring a blank with them and the s does not. "20分钟" thus becomes "20m " with a
    // blank at its end, and two blanks stand before the total.
    EXPECT_EQ(Column("getts_details_en", body, "work_time"), "3h 20m 5s|20m  /9");
    // A begin time that is too short is shown empty.
    EXPECT_EQ(Column("getts_details", {{"wellname", "W2"}, {"index", 1}, {"count", 5}}, "bt"),
              "2024-03-10 12:00:00||2024-03-12 13:00:00 /3");
}

TEST_F(TempIntervals, DetailFilterAndExclusionPaging) {
    struct Case {
        json body;
        std::string instruments;
    };
    // With count 3, index 4 would begin at row 10, past the nine there are. "S_3" finds S-300 in
    // rows 6, 7 and 8, because "_" stands for one character of any kind. Series and instrument
    // match on a part of the text, and all filters given must hold together: "300" with "5" leaves
    // the two rows of I-5.
    const Case cases[] = {
        {{{"index", 1}, {"count", 3}}, "I-1|I-1|I-2 /9"},
        {{{"index", 2}, {"count", 3}}, "I-3|I-3|I-4 /9"},
        {{{"index", 4}, {"count", 3}}, "null /9"},
        {{{"index", 1}, {"count", 0}}, "null /9"},
        {{{"wellname", "W2"}, {"index", 1}, {"count", 9}}, "I-3|I-3|I-4 /3"},
        // SQL Server compares names without regard to case.
        {{{"wellname", "w2"}, {"index", 1}, {"count", 9}}, test::OnTds() ? "I-3|I-3|I-4 /3" : "null /0"},
        {{{"wellname", "W"}, {"index", 1}, {"count", 9}}, "null /0"},         // the whole name only
        {{{"series", "S_3"}, {"index", 1}, {"count", 9}}, "I-4|I-5|I-5 /3"},  // "_" keeps its LIKE meaning
        {{{"series", "300"}, {"instrument_id", "5"}, {"index", 1}, {"count", 9}}, "I-5|I-5 /2"},
        {{{"opuser", "320009"}, {"index", 1}, {"count", 9}}, "I-5|I-7 /2"},  // the restricted user's cloud only
        {{{"opuser", "320009"}, {"wellname", "W1"}, {"index", 1}, {"count", 9}}, "null /0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Column("getts_details", c.body, "instrument_id"), c.instruments) << c.body.dump();
    }
    // A page past the end, a count of 0 and a filter without a match are ordinary empty answers
    // and must not be logged as errors.
    EXPECT_EQ(LogText().find("err:"), std::string::npos);
}

TEST_F(TempIntervals, DetailPageRefusedKeepsTheTotal) {
    for (const char* route : {"getts_details", "getts_details_en"}) {
        // Index 0 is an error here, unlike count 0 or a page past the end. The total is still
        // answered, so the caller gets null together with the true 9.
        EXPECT_EQ(Raw(route, {{"index", 0}, {"count", 3}}), R"({"data":null,"total":9})") << route;
    }
    // The blank after the name keeps the two labels apart, so each count covers its own route.
    EXPECT_EQ(Occurrences(LogText(), "getTsDetails err: "), 1u) << LogText();
    EXPECT_EQ(Occurrences(LogText(), "getTsDetails_en err: "), 1u) << LogText();
}

TEST_F(TempIntervals, CombinationsOfWellSeriesAndInstrument) {
    // A NULL series or instrument counts but is never listed; a NULL well name does not count.
    srv_.Exec(
        "INSERT INTO temp_analysis_result (wellname, series_num, instrument_id, temp_section, work_time, bt, seconds, "
        "if_available) VALUES ('W6', NULL, 'I-8', '', '', '', 1, 0), ('W6', 'S-600', NULL, '', '', '', 1, 0), "
        "(NULL, 'S-700', 'I-9', '', '', '', 1, 0);");
    // The combinations of one well come in the database's order: each well's are sorted here.
    const auto combos = [&](json body) {
        const json resp = Call("getts", body);
        std::vector<std::string> items;
        if (!resp["data"].is_null()) {
            for (const auto& r : resp["data"]) {
                // A combination stands for many rows, so the fields of a single interval are
                // present but empty.
                EXPECT_EQ(r["temp_section"], "");
                EXPECT_EQ(r["bt"], "");
                items.push_back(r["wellname"].get<std::string>() + "/" + r["series"].get<std::string>() + "/" +
                                r["instrument_id"].get<std::string>());
            }
        }
        // Sorts only within runs of items whose first two characters, the well name, agree. The
        // inner loop stops at the next well, so the order of the wells stays as the server sent it
        // and is still checked. As "-" sorts before "_", W2/S-300 ends up before W2/S_200.
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (std::size_t j = i + 1; j < items.size() && items[j].substr(0, 2) == items[i].substr(0, 2); ++j) {
                if (items[j] < items[i]) std::swap(items[i], items[j]);
            }
        }
        std::string out = resp["data"].is_null() ? "null" : "";
        for (const auto& item : items) out += (out.empty() ? "" : "|") + item;
        return out + " /" + std::to_string(resp["total"].get<long long>());
    };
    // The nine shown rows make six combinations, and the two W6 rows with a NULL part raise the
    // total to 8. The wells come in descending order.
    EXPECT_EQ(combos({{"index", 1}, {"count", 20}}),
              "W5/S-500/I-7|W3/S-300/I-5|W2/S-300/I-4|W2/S_200/I-3|W1/S-100/I-1|W1/S-100/I-2 /8");
    EXPECT_EQ(combos({{"index", 1}, {"count", 2}}), "W5/S-500/I-7|W3/S-300/I-5 /8");
    // Pages are cut from the six listed combinations, not from the eight counted: the third page
    // of two holds the last ones and the fourth is null.
    EXPECT_EQ(combos({{"index", 3}, {"count", 2}}), "W1/S-100/I-1|W1/S-100/I-2 /8");
    EXPECT_EQ(combos({{"index", 4}, {"count", 2}}), "null /8");
    // Index 0 gives null without an error here, while the detail routes log one for it.
    EXPECT_EQ(combos({{"index", 0}, {"count", 5}}), "null /8");
    EXPECT_EQ(combos({{"index", 1}, {"count", 0}}), "null /8");
    EXPECT_EQ(combos({{"opuser", "320009"}, {"index", 1}, {"count", 5}}), "W5/S-500/I-7|W3/S-300/I-5 /2");
    EXPECT_EQ(combos({{"series", "S-3"}, {"index", 1}, {"count", 5}}), "W3/S-300/I-5|W2/S-300/I-4 /2");
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();

    srv_.Exec("DROP TABLE temp_analysis_result;");
    // The count fails along with the page, so the total is 0 here and not the earlier 8.
    EXPECT_EQ(Raw("getts", {{"index", 1}, {"count", 5}}), R"({"data":null,"total":0})");
    EXPECT_NE(LogText().find("getTs err: "), std::string::npos) << LogText();
    // Eight calls through combos and this failed one make nine, so the end line is written after a
    // failed query too.
    EXPECT_EQ(Occurrences(Console(), "getTs recv req end, use time: "), 9u);
}

TEST_F(TempIntervals, ExportsInTheUsersUnitAndForm) {
    Settings("f", "2", "2");
    // No user is given, so the unit is ℃ and the date has the year first, whatever f has set. The
    // short begin time leaves an empty field between two commas, and the duration is the stored
    // number of seconds.
    EXPECT_EQ(Export("exportts", {{"wellname", "W2"}}),
              kBom +
                  "井名称,仪器系列号,仪器编码,温度区间(℃),开始时间,工作时长(s)\n"
                  "W2,S_200,I-3,0.00~40.00,2024-03-10 12:00:00,3600\n"
                  "W2,S_200,I-3,0.00~0.00,,0\n"
                  "W2,S-300,I-4,2147483648.00~-5.00,2024-03-12 13:00:00,1\n");
    // The unit in the header follows the user together with the figures, and so does the date
    // form, with the month first.
    EXPECT_EQ(Export("exportts_en", {{"wellname", "W2"}, {"opuser", "f"}}),
              kBom +
                  "Well Name,Instrument Series No.,Instrument Serial No.,Temperature Interval(℉),Start time,"
                  "Working time(s)\n"
                  "W2,S_200,I-3,32.00~104.00,03-10-2024 12:00:00,3600\n"
                  "W2,S_200,I-3,32.00~32.00,,0\n"
                  "W2,S-300,I-4,3865470464.00~23.00,03-12-2024 13:00:00,1\n");
    // The Chinese export follows the same settings: unit and date form depend on the user, not on
    // the language of the route.
    EXPECT_EQ(Export("exportts", {{"opuser", "f"}, {"series", "S-3"}, {"instrument_id", "5"}}),
              kBom +
                  "井名称,仪器系列号,仪器编码,温度区间(℉),开始时间,工作时长(s)\n"
                  "W3,S-300,I-5,10~20~30,03-13-2024 14:00:00,2\n"
                  "W3,S-300,I-5,25,03-14-2024 15:00:00,3\n");
    // All W1 rows belong to another cloud, so the restricted user gets a file with the header
    // alone.
    EXPECT_EQ(Export("exportts", {{"opuser", "320009"}, {"wellname", "W1"}}),
              kBom + "井名称,仪器系列号,仪器编码,温度区间(℃),开始时间,工作时长(s)\n");
    // A row with a NULL is left out without a word.
    srv_.Exec("UPDATE temp_analysis_result SET seconds = NULL WHERE ID = 1;");
    // W1 has three rows and one has just lost its seconds. The line break in the search text ties
    // each match to the start of a line.
    EXPECT_EQ(Occurrences(Export("exportts", {{"wellname", "W1"}}), "\nW1,"), 2u);
    // The four calls of exportts, the one without rows included, each leave one end line, and the
    // single exportts_en leaves its own.
    EXPECT_EQ(Occurrences(Console(), "getTsCsv recv req end, use time: "), 4u);
    EXPECT_EQ(Occurrences(Console(), "getTsCsv_en recv req end, use time: "), 1u);
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();
}

TEST_F(TempIntervals, FailedExportQueryLeavesTheHeader) {
    srv_.Exec("DROP TABLE temp_analysis_result;");
    // The file is still made and named when the query fails, so the caller sees only the header.
    // The reason is found in the log alone.
    EXPECT_EQ(Export("exportts_en", {}),
              kBom +
                  "Well Name,Instrument Series No.,Instrument Serial No.,Temperature Interval(℃),Start time,"
                  "Working time(s)\n");
    EXPECT_NE(LogText().find("export tmp db query err: "), std::string::npos) << LogText();
}

}  // namespace
}  // namespace vesk::test
