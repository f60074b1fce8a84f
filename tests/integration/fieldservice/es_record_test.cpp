// The engineering-service record of a well through the server: getEs and getWellWorkingCondition
// over SQLite files.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "shared/services.hpp"
#include "support/text_search.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// The answer of a record whose members are all empty but those given, keys in answer order.
std::string Record(const json& values) {
    // The answers are compared as text, so the order of these keys matters. nlohmann::json sorts
    // its keys, which is why the record is put together by hand.
    static const char* const kTexts[] = {"Wellname",
                                         "Locale",
                                         "ServiceType",
                                         "ClientName",
                                         "DrillingCrewName",
                                         "DrillingCrewCompany",
                                         "Welltype",
                                         "OpUser",
                                         "WorkState",
                                         "SpecialNote",
                                         "DesignDepth",
                                         "WellDeviation",
                                         "DesignOrientation",
                                         "LongitudeLatitude",
                                         "GTBTDIP",
                                         "Length_of_horizontal_section",
                                         "Rate",
                                         "DrillingTimes",
                                         "Instrument_angle_difference",
                                         "Angle_difference_of_drilling_tool",
                                         "MudType"};
    static const char* const kFloats[] = {"MudDensity",      "MudViscosity", "OutputVolume",   "Sediment_concentration",
                                          "Screw_curvature", "LoopTime",     "EntryWellDepth", "TotalFootage"};
    std::string out = "{";
    const auto add = [&](const char* key, const json& fallback) {
        // A length above 1 means that something already follows the opening brace, so a comma is
        // due.
        if (out.size() > 1) out += ',';
        // A key of `values` that is in none of the lists is silently left out. A misspelt
        // expectation would then be compared as the default.
        out += json(key).dump() + ":" + (values.contains(key) ? values[key] : fallback).dump();
    };
    for (const char* key : kTexts) add(key, "");
    // The fallback is the integer 0, which is written as 0 and not as 0.0.
    for (const char* key : kFloats) add(key, 0);
    add("BHA", "");
    add("InstrumentCombination", "");
    add("MaxPressure", 0);
    add("MaxTemp", 0);
    return out + "}";
}

/// The seven two-decimal members, each "0.00" unless given.
json TwoDecimals(json values = json::object()) {
    for (const char* key : {"DesignDepth", "WellDeviation", "DesignOrientation", "Length_of_horizontal_section", "Rate",
                            "Instrument_angle_difference", "Angle_difference_of_drilling_tool"}) {
        // Members already given are kept as they are, so a test passes them in final form, such as
        // "12.35".
        if (!values.contains(key)) values[key] = "0.00";
    }
    return values;
}

class EsRecord : public FieldServiceTest {
  protected:
    /// Stores one document row of a well; `data_sql` is an SQL literal (NULL allowed).
    void Doc(const std::string& well, const std::string& data_sql) {
        // A well may have several rows. The order of the Doc calls is the order in which the
        // server merges them.
        ExecSqlite(main_, "INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES (" + Quote(well) +
                              ", " + data_sql + ");");
    }
    /// Keeps psi and ℉ settings for "metric2".
    void Imperial() {
        // Needed before GetEs("metric2", ...) in tests that expect converted values. A user
        // without these settings gets them as stored.
        model::page_setting_req ps;
        ps.opuser = "metric2";
        ps.r1 = "2";
        ps.r2 = "2";
        ps.r3 = "1";
        server_->services().page_settings.Set("metric2", ps);
    }
    std::string GetEs(const std::string& user, const std::string& well) {
        return Post("getEs", json{{"opuser", user}, {"Wellname", well}}.dump());
    }
    std::string Console() { return server_->ConsoleText(); }
};

TEST_F(EsRecord, MergesRowsInOrderPassingOverNullDataAndNormalisesOnce) {
    Imperial();
    Doc("W1", Quote(R"({"Wellname":"W1","MaxPressure":10,"DesignDepth":"12.345"})"));
    Doc("W1", "NULL");
    // "abc" is not a number and becomes "0.00". "-0.001" rounds to zero and must also read "0.00",
    // without a minus sign. TwoDecimals supplies both expectations.
    Doc("W1", Quote(R"({"Rate":"abc","MaxTemp":100,"Length_of_horizontal_section":"-0.001"})"));

    const json merged = TwoDecimals({{"Wellname", "W1"}, {"DesignDepth", "12.35"}});
    json imperial = merged;
    // 10 MPa are 1450.38 psi and 100 ℃ are 212 ℉. Converting again for each merged row would turn
    // 212 into 413.6, so the conversion has to come once, after the merge.
    imperial["MaxPressure"] = 1450.38;
    imperial["MaxTemp"] = 212;
    EXPECT_EQ(GetEs("metric2", "W1"), Record(imperial));
    json metric = merged;
    metric["MaxPressure"] = 10;
    metric["MaxTemp"] = 100;
    EXPECT_EQ(GetEs("nobody", "W1"), Record(metric));

    const std::string console = Console();
    EXPECT_TRUE(Has(console, "getEs recv req begin")) << console;
    EXPECT_TRUE(Has(console, "getEs recv req end, use time:")) << console;
    EXPECT_TRUE(Has(console, "NULL")) << console;  // the unreadable data's message
}

TEST_F(EsRecord, LaterDocumentsReplaceOnlyWhatTheyCarry) {
    Doc("W1", Quote(R"({"Wellname":"W1","Locale":"A","OpUser":"Li","MaxTemp":5,"DesignDepth":"1"})"));
    // A value of the wrong type or null leaves the earlier one in place, so Locale, OpUser and
    // MaxTemp survive. DesignDepth has the right type and is replaced, and the unknown Extra is
    // ignored.
    Doc("W1", Quote(R"({"Locale":5,"OpUser":null,"MaxTemp":"hot","DesignDepth":"2","Extra":1})"));
    // A document that cannot be parsed changes nothing and does not stop the next row from being
    // merged.
    Doc("W1", Quote("not json"));
    // 1e39 is beyond the range of a float, so MudDensity stays 0. LoopTime keeps its three
    // decimals because it is not among the rounded members.
    Doc("W1", Quote(R"({"MudDensity":1e39,"LoopTime":0.125,"ClientName":"C"})"));
    EXPECT_EQ(GetEs("", "W1"), Record(TwoDecimals({{"Wellname", "W1"},
                                                   {"Locale", "A"},
                                                   {"OpUser", "Li"},
                                                   {"ClientName", "C"},
                                                   {"MaxTemp", 5},
                                                   {"LoopTime", 0.125},
                                                   {"DesignDepth", "2.00"}})));
}

TEST_F(EsRecord, TwoDecimalFormsAndConvertedTemperature) {
    Imperial();
    // Halves round away from zero (-0.125 to -0.13), exponents are read, and 1e400, too large for
    // a double, becomes 0.00. Temperatures are rounded before the conversion: 12.345 ℃ becomes
    // 12.35 and then 54.23 ℉, where converting first would give 54.22.
    const struct {
        const char* doc;
        json expected;
    } cases[] = {
        {R"({"DesignDepth":"-0.125"})", {{"DesignDepth", "-0.13"}}},
        {R"({"WellDeviation":"1e2"})", {{"WellDeviation", "100.00"}}},
        {R"({"Rate":"1e400"})", {{"Rate", "0.00"}}},
        {R"({"MaxTemp":12.345})", {{"MaxTemp", 54.23}}},
        {R"({"MaxPressure":1.005})", {{"MaxPressure", 145.04}}},  // 1.00 in MPa, then psi
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a well of its own, since documents under one name would be merged.
        const std::string well = "T" + std::to_string(n++);
        Doc(well, Quote(c.doc));
        json expected = TwoDecimals(c.expected);
        // An absent temperature is 0 ℃ and is converted too, giving 32. An absent pressure stays 0
        // in either unit.
        if (!expected.contains("MaxTemp")) expected["MaxTemp"] = 32;  // 0 ℃
        EXPECT_EQ(GetEs("metric2", well), Record(expected)) << c.doc;
    }
}

TEST_F(EsRecord, NothingReadAnswersAnEmptyBodyWithItsEndLine) {
    Doc("W1", "NULL");
    Doc("W2", Quote("not json"));
    // An empty name, an unknown well, a well whose data is all NULL, an empty body and a body that
    // is not an object are all answered alike.
    for (const char* body : {R"({"Wellname":""})", R"({"Wellname":"unknown"})", R"({"Wellname":"W1"})", "", "[1]"}) {
        const auto reply = server_->Call("POST", "/veskora/getEs", body);
        EXPECT_EQ(reply.status, 200) << body;
        EXPECT_EQ(reply.body, "") << body;
    }
    // Taken before the W2 request further down, which would add a sixth end line to the five
    // counted here.
    std::string console = Console();
    std::size_t ends = 0;
    for (auto at = console.find("getEs recv req end"); at != std::string::npos;
         at = console.find("getEs recv req end", at + 1)) {
        ++ends;
    }
    EXPECT_EQ(ends, 5u) << console;
    // A document that is not JSON still counts as read: the empty record, normalised.
    EXPECT_EQ(GetEs("", "W2"), Record(TwoDecimals()));
}

// To the client a failed query looks like a well without data. The missing end line and the logged
// error tell them apart.
TEST_F(EsRecord, FailedQueryAnswersNoBodyAndNoEndLine) {
    ExecSqlite(main_, "DROP TABLE analysis_result_engineerin_service;");
    const auto es = server_->Call("POST", "/veskora/getEs", R"({"Wellname":"W1"})");
    EXPECT_EQ(es.status, 200);
    EXPECT_EQ(es.body, "");
    const auto wwc = server_->Call("POST", "/veskora/getWellWorkingCondition", R"({"wellname":"W1"})");
    EXPECT_EQ(wwc.status, 200);
    EXPECT_EQ(wwc.body, "");
    const std::string console = Console();
    // The searched text names no route, so one check covers both requests.
    EXPECT_FALSE(Has(console, "recv req end")) << console;
    EXPECT_TRUE(Has(console, "Query Error ")) << console;
    const std::string log = LogText();
    EXPECT_TRUE(Has(log, "getEs Query Error")) << log;
    EXPECT_TRUE(Has(log, "getWellWorkingCondition err:")) << log;
}

class WorkingCondition : public EsRecord {
  protected:
    // The ordered type keeps the members as the server sent them, which the position check on the
    // dump relies on. Plain json would sort them.
    nlohmann::ordered_json Call(const std::string& well) {
        return nlohmann::ordered_json::parse(Post("getWellWorkingCondition", json{{"wellname", well}}.dump()));
    }
};

TEST_F(WorkingCondition, NewestRowsDecideTheCoordinatesAndTheWellnameIsTheRequested) {
    // The later base rows each have a NULL, and both coordinates come out empty instead of falling
    // back to the complete oldest row with 116.1 and 39.9. For the service rows the newest, with
    // its NULL, is passed over and the pair 501 and 601 is taken from the row before it.
    AddWell("W1", "W1DB",
            "INSERT INTO WELLBASETABLE ([1006], [1007], [1008], [1009]) VALUES ('a', 'b', '116.1', '39.9');"
            "INSERT INTO WELLBASETABLE ([1006], [1007], [1008], [1009]) VALUES ('a', 'b', '116.2', NULL);"
            "INSERT INTO WELLBASETABLE ([1006], [1007], [1008], [1009]) VALUES (NULL, 'b', '116.3', '39.7');"
            "INSERT INTO ENGINEERSERVICES ([6756], [6757]) VALUES ('500', '600');"
            "INSERT INTO ENGINEERSERVICES ([6756], [6757]) VALUES ('501', '601');"
            "INSERT INTO ENGINEERSERVICES ([6756], [6757]) VALUES (NULL, '602');");
    Doc("W1", Quote(R"({"Wellname":"stored name","DesignDepth":"3"})"));
    const auto r = Call("W1");
    EXPECT_EQ(r["report_longitude"], "");
    EXPECT_EQ(r["report_latitude"], "");
    EXPECT_EQ(r["report_longitude_x"], "501");
    EXPECT_EQ(r["report_latitude_y"], "601");
    // The requested name replaces the "stored name" of the document.
    EXPECT_EQ(r["es"]["Wellname"], "W1");
    EXPECT_EQ(r["es"]["DesignDepth"], "3.00");
    // Position 1 is right after the opening brace, so es must be the first member and Wellname the
    // first within it.
    EXPECT_EQ(r.dump().find(R"("es":{"Wellname")"), 1u);
    EXPECT_TRUE(Has(LogText(), "[E]")) << LogText();  // the unreadable base row
    EXPECT_TRUE(Has(Console(), "getWellWorkingCondition recv req end")) << Console();
}

TEST_F(WorkingCondition, WellWithoutDocumentsAnswersTheUnnormalisedRecord) {
    AddWell("W2", "W2DB",
            "INSERT INTO WELLBASETABLE ([1006], [1007], [1008], [1009]) VALUES ('a', 'b', '116.1', '39.9');");
    const auto r = Call("W2");
    // TwoDecimals is left out on purpose: with no document read the record is not normalised, so
    // DesignDepth is "" and not "0.00". The name is still filled in.
    EXPECT_EQ(r["es"].dump(), Record({{"Wellname", "W2"}}));
    EXPECT_EQ(r["report_longitude"], "116.1");
    EXPECT_EQ(r["report_latitude"], "39.9");
    EXPECT_EQ(r["report_longitude_x"], "");
    EXPECT_EQ(r["report_latitude_y"], "");
}

TEST_F(WorkingCondition, MissingWellDatabaseOrTableLeavesCoordinatesEmpty) {
    // Registers a well whose database does not exist, so opening it has to fail.
    Register("W3", "WELLName", Quote("NoSuchDb"));
    // The service row of W4 is complete, yet its coordinates are expected empty too: the missing
    // base table costs the well both pairs.
    AddWell("W4", "W4DB",
            "DROP TABLE WELLBASETABLE; INSERT INTO ENGINEERSERVICES ([6756], [6757]) VALUES ('500', '600');");
    Doc("W3", "NULL");
    for (const char* well : {"W3", "W4", "unknown"}) {
        const auto r = Call(well);
        for (const char* key : {"report_longitude", "report_latitude", "report_longitude_x", "report_latitude_y"}) {
            EXPECT_EQ(r[key], "") << well << " " << key;
        }
        EXPECT_EQ(r["es"]["Wellname"], well);
        EXPECT_EQ(r["es"]["DesignDepth"], "");
    }
    // SQLite by default creates a missing file when it is opened. Asking about W3 must not leave
    // such an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(server_->db().dir() / "NoSuchDb.db"));
    EXPECT_TRUE(Has(LogText(), "getWellWorkingCondition err:")) << LogText();  // W3's NULL data
}

}  // namespace
}  // namespace vesk::test
