// The construction record route and the current depth over SQLite data.
#include "construction/cmr.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/construction/cmr_fixture.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// The answer for a record with every text empty and Max_temp 0; `lists` is "[]" or "null".
std::string EmptyAnswer(const std::string& lists) {
    // Answers are compared with this text as a whole, so the order of the members, the bare 0 of
    // Max_temp and the absence of blanks all count. `lists` goes in unquoted at the three list
    // members.
    return R"({"data":{"wellname":"","upload_user":"","Total_work_time":"","Total_wait_time":"","well_captain":"",)"
           R"("safety_officer_name":"","safety_officer_phone":"","hosp_phone":"","fire_phone":"","police_phone":"",)"
           R"("lon_lat":"","gl":"","Device_data":)" +
           lists +
           R"(,"well_device":"","x":"","y":"","declination":"","DIP":"","MT":"","CLsA":"","TVD":"",)"
           R"("design_depth":"","design_deviation":"","design_hlength":"","Target_stratum":"",)"
           R"("Reservoir_thickness":"","Gamma_range":"","CHFR":"","Drilling_data":)" +
           lists +
           R"(,"Max_depth":"","t1":"","Max_tvd":"","t2":"","Max_temp":0,"t3":"","Max_vibrate":"","t4":"",)"
           R"("next_state":"","Hlength":"","Tool_work_time":"","Total_footage":"","Rate":"","well_report":"",)"
           R"("IP":"","IP_addr":"","Refer_Drilling_data":)" +
           lists + "}}";
}

// One run in hole. The number is worked into the BHA and the next step so that runs can be told
// apart after merging. The default depth and footage add up to 1500 + 35.5 = 1535.50, the depth
// the tests below expect.
json MakeRun(const std::string& num, const std::string& servicer, const std::string& in_depth = "1500",
             const std::string& footage = "35.5") {
    return {{"Drilling_num", num},     {"Servicer", servicer},     {"BHA", "bha" + num},
            {"ToolCombination", "tc"}, {"Wait_time", "2"},         {"Work_time", "10"},
            {"Reason", "r"},           {"In_depth", in_depth},     {"Out_depth", "1600"},
            {"Footage", footage},      {"Next_step", "next" + num}};
}

// An ordered object is needed because the plain json type sorts its keys, and the result is
// compared with the answer as text. The default times are those of MakeRun.
std::string CurDepth(const std::string& wellname, const std::string& x, const std::string& y, const std::string& depth,
                     const std::string& num, const std::string& servicer, const std::string& wait = "2",
                     const std::string& work = "10") {
    // In the answer's member order.
    return nlohmann::ordered_json{{"wellname", wellname},
                                  {"x", x},
                                  {"y", y},
                                  {"cur_well_dep", depth},
                                  {"Drilling_num", num},
                                  {"Servicer", servicer},
                                  {"Wait_time", wait},
                                  {"Work_time", work}}
        .dump();
}

class CmrRoute : public CmrTest {};

// Tells two kinds of nothing apart: a query that finds no rows answers empty lists, a query that
// fails answers null lists. Both come with status 200, which Post checks.
TEST_F(CmrRoute, EmptyRecordForWellWithoutRowsAndNullListsAfterFailedQuery) {
    Settings("f", "2", "2", true);
    // Max_temp stays 0 (not 32) for a Fahrenheit user: nothing is converted without a row.
    EXPECT_EQ(Post("get_cmr", R"({"opuser":"f","wellname":"none"})"), EmptyAnswer("[]"));
    // A body that cannot be parsed is treated as a request without names, not as an error.
    EXPECT_EQ(Post("get_cmr", "not json"), EmptyAnswer("[]"));
    EXPECT_EQ(Post("get_well_cur_data", R"({"wellname":"none"})"), CurDepth("", "", "", "", "", "", "", ""));

    // With the table gone, every later query of the documents fails.
    ExecSqlite(main_, "DROP TABLE analysis_es;");
    EXPECT_EQ(Post("get_cmr", R"({"opuser":"f","wellname":"none"})"), EmptyAnswer("null"));
    // This answer has no lists, so a failed query looks the same to the client as an unknown well;
    // the log alone shows the difference.
    EXPECT_EQ(Post("get_well_cur_data", R"({"wellname":"none"})"), CurDepth("", "", "", "", "", "", "", ""));
    const auto log = LogText();
    EXPECT_NE(log.find("get_cmr recv req begin"), std::string::npos);
    EXPECT_NE(log.find("get_cmr Query Error "), std::string::npos) << log;
    EXPECT_NE(log.find("get_well_cur_data Query Error "), std::string::npos) << log;
    // The failure is logged under the route's name, not under that of the function that reads the
    // data.
    EXPECT_EQ(log.find("get_cmr_data Query Error"), std::string::npos);
}

// Stores three documents for one well and expects them merged in stored order, with units and
// times converted once at the end.
TEST_F(CmrRoute, LaterDocumentsOverwriteWhatTheyCarryAndConversionsRunOnce) {
    // Starting from the empty answer gives every member of the record without listing them again.
    json first = json::parse(EmptyAnswer("[]"))["data"];
    for (auto& [key, value] : first.items()) {
        // Each text gets a value of its own, such as x-1, so a member written under another's name
        // would show.
        if (value.is_string()) value = key + "-1";
    }
    // Four forms of time: the usual one, ISO with T and Z, a date alone, and one with slashes.
    first["t1"] = "2024-03-07 09:05:01";
    first["t2"] = "2024-03-07T09:05:01Z";
    first["t3"] = "2024-03-07";
    first["t4"] = "2024/03/07 09:05:01";
    first["Max_temp"] = 36.6;
    first["Device_data"] = {
        {{"Location", "rig"}, {"Director", "Wang"}, {"sid", "S1"}, {"iid", "I1"}, {"Accrued_work_time", "120"}}};
    first["Drilling_data"] = {MakeRun("1", "Li"), MakeRun("2", "Zhao")};
    first["Refer_Drilling_data"] = {MakeRun("9", "Ma")};
    StoreJson("W", first.dump());
    // The lists meet three cases here: a shorter list, null, and an empty list. The texts it does
    // not mention must survive.
    StoreJson("W", R"({"next_state":"95%","Drilling_data":[{"Servicer":"Sun"}],"Device_data":null,)"
                   R"("Refer_Drilling_data":[]})");
    StoreJson("W", R"({"t1":"2024-03-08 10:00:00"})");
    Settings("u", "2", "2", false);

    // The first document is the base, and the lines below state what merging and converting change
    // in it. t3 is not among them: a date without a time passes through unconverted.
    json expected = first;
    expected["next_state"] = "95%";
    expected["t1"] = "03-08-2024 10:00:00";
    expected["t2"] = "03-07-2024 09:05:01";
    // The form with slashes is not understood and comes out empty.
    expected["t4"] = "";
    // 36.6 * 1.8 + 32 = 97.88. Converting after each of the three rows would have turned 97.88
    // into 208.18 on the second pass.
    expected["Max_temp"] = 97.88;
    expected["Device_data"] = json::array();
    // The later list sets the length, so run 2 is gone, but its one element is merged into run 1:
    // the staff changes to Sun and the other members keep their earlier values.
    expected["Drilling_data"] = {MakeRun("1", "Sun")};
    expected["Refer_Drilling_data"] = json::array();
    const auto body = Post("get_cmr", R"({"opuser":"u","wellname":"W"})");
    EXPECT_EQ(json::parse(body)["data"], expected);
    // Checked in the raw text, since parsing would hide digits left over from a 32-bit value and
    // would not show the order of the members.
    EXPECT_NE(body.find(R"("Max_temp":97.88,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("next_state":"95%",)"), std::string::npos);
    // Members are written in the record's order, whatever the order of the stored document.
    EXPECT_LT(body.find("\"Device_data\""), body.find("\"well_device\""));
    EXPECT_LT(body.find("\"Max_temp\""), body.find("\"t3\""));

    // get_cmr_data is the same read and conversions without HTTP.
    const auto direct =
        construction::GetCmrData(server_->services().main, server_->services().log, server_->services().lookup,
                                 server_->services().page_settings, "u", "W");
    EXPECT_EQ(direct.t1, "03-08-2024 10:00:00");
    ASSERT_TRUE(direct.Drilling_data.has_value());
    EXPECT_EQ(direct.Drilling_data->size(), 1u);
}

// Follows the first document's values through rows that may not change them. Members of the wrong
// kind and rows that cannot be used are passed over one by one, and reading goes on after them.
TEST_F(CmrRoute, KeysWithoutCaseWrongKindsAndUnreadableRows) {
    StoreJson("W", R"({"wellname":"first","x":"1","y":"2","Max_temp":12.5,"gl":"g"})");
    StoreDocument("W", "NULL");
    // Keys match without regard to case, so WELLNAME replaces the name. A number or an object for
    // a text, a text for a number, and null each leave the earlier value.
    StoreJson("W", R"({"WELLNAME":"second","x":5,"y":{"a":1},"Max_temp":"40","GL":null,"unknown":"z"})");
    // Beyond the largest 32-bit float, about 3.4e38, so Max_temp stays 12.5.
    StoreJson("W", R"({"Max_temp":1e39})");
    StoreJson("W", "not json");
    // Valid JSON, but not an object, so it carries no members.
    StoreJson("W", R"(["wellname","third"])");

    const auto data = json::parse(Post("get_cmr", R"({"opuser":"nobody","wellname":"W"})"))["data"];
    // This document comes after the NULL row, so the name also proves that the failed row did not
    // end the reading.
    EXPECT_EQ(data["wellname"], "second");
    EXPECT_EQ(data["x"], "1");
    EXPECT_EQ(data["y"], "2");
    EXPECT_EQ(data["gl"], "g");
    EXPECT_EQ(data["Max_temp"], 12.5);
    EXPECT_NE(LogText().find("get_cmr Query Error "), std::string::npos) << "the NULL row is logged";

    // A document that is not JSON still counts as a row: the conversions run.
    StoreJson("V", "{broken");
    Settings("f", "2", "1", false);
    // The expected text is the empty answer with its 12 characters "Max_temp":0 exchanged: 0
    // degrees Celsius become 32. The well without rows in the first test keeps its 0.
    EXPECT_EQ(Post("get_cmr", R"({"opuser":"f","wellname":"V"})"),
              EmptyAnswer("[]").replace(EmptyAnswer("[]").find("\"Max_temp\":0"), 12, "\"Max_temp\":32"));
}

// As a 32-bit float 2.675 is about 2.67499995, which is just under the half and rounds down to
// 2.67.
TEST_F(CmrRoute, MaxTempRoundsTheStored32BitValue) {
    StoreJson("W", R"({"Max_temp":2.675,"t1":"2024-03-07 09:05:01"})");
    Settings("f", "2", "3", true);
    // A user without settings gets Celsius and the stored form of the time.
    const auto celsius = Post("get_cmr", R"({"opuser":"unknown","wellname":"W"})");
    EXPECT_NE(celsius.find(R"("t1":"2024-03-07 09:05:01")"), std::string::npos) << celsius;
    EXPECT_NE(celsius.find(R"("Max_temp":2.67,)"), std::string::npos) << celsius;
    const auto fahrenheit = Post("get_cmr", R"({"opuser":"f","wellname":"W"})");
    EXPECT_NE(fahrenheit.find(R"("t1":"07/Mar/2024 09:05:01")"), std::string::npos) << fahrenheit;
    // 2.67 * 1.8 + 32 = 36.806, shown as 36.81.
    EXPECT_NE(fahrenheit.find(R"("Max_temp":36.81,)"), std::string::npos) << fahrenheit;
}

// The current depth is the entry depth plus the footage of the last run in the list that has staff
// and a positive whole number.
TEST_F(CmrRoute, CurrentDepthFromTheLastQualifyingRun) {
    // The documents are stored in the order given; the name appears when a case fails.
    struct Case {
        const char* name;
        std::vector<json> docs;
        std::string expected;
    };
    // In the first case run 3 has no staff, so run 2 gives 1500 + 35.5 = 1535.50. In the second,
    // run 2 wins over run 5 because it stands later, and its empty footage adds nothing. In the
    // third, 007 counts and is returned as written, while 0, -1, an empty number, 3.0, 03a and a
    // leading blank do not; 100 + 0.005 prints as 100.00. In the fourth, the second row updates x
    // but leaves the run found before. In the last, the well's own members are answered and the
    // run's stay empty.
    const std::vector<Case> cases = {
        {"third run without staff",
         {{{"wellname", "W1"},
           {"x", "10"},
           {"y", "20"},
           {"Drilling_data", {MakeRun("1", "A"), MakeRun("2", "B"), MakeRun("3", "")}}}},
         CurDepth("W1", "10", "20", "1535.50", "2", "B")},
        {"list order decides",
         {{{"wellname", "W2"}, {"Drilling_data", {MakeRun("5", "A"), MakeRun("2", "B", "1500", "")}}}},
         CurDepth("W2", "", "", "1500.00", "2", "B")},
        {"numbers that do not count",
         {{{"Drilling_data",
            {MakeRun("007", "A", "100", "0.005"), MakeRun("0", "B"), MakeRun("-1", "B"), MakeRun("", "B"),
             MakeRun("3.0", "B"), MakeRun("03a", "B"), MakeRun(" 2", "B")}}}},
         CurDepth("", "", "", "100.00", "007", "A")},
        {"a later row without a usable run keeps the earlier answer",
         {{{"wellname", "W4"}, {"Drilling_data", {MakeRun("1", "A")}}},
          {{"x", "7"}, {"Drilling_data", {{{"Servicer", ""}}}}}},
         CurDepth("W4", "7", "", "1535.50", "1", "A")},
        {"no qualifying run",
         {{{"wellname", "W5"}, {"y", "9"}, {"Drilling_data", {MakeRun("x", "A")}}}},
         CurDepth("W5", "", "9", "", "", "", "", "")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case has a well of its own, so documents of one case are not merged into another.
        const std::string well = "case" + std::to_string(i);
        for (const auto& doc : cases[i].docs) StoreJson(well, doc.dump());
        EXPECT_EQ(Post("get_well_cur_data", json{{"wellname", well}, {"opuser", "x"}}.dump()), cases[i].expected)
            << cases[i].name;
    }
    const auto log = LogText();
    EXPECT_NE(log.find("get_well_cur_data recv req begin"), std::string::npos);
    EXPECT_NE(log.find("get_well_cur_data recv req end, use time: "), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
