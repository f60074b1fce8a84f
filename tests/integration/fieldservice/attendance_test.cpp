// The well-site attendance records over SQLite files: the paged list and the CSV export.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "shared/services.hpp"
#include "support/temp_dir.hpp"
#include "support/text_search.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// One WORKHOURS row; values are SQL literals (NULL allowed).
struct Visit {
    // The quotes belong to the value, so a test can put NULL or a bare number in its place. A text
    // set without them breaks the INSERT.
    std::string well = "'W'";
    // The tests below expect 0 to read 其他服务, 1 工程服务 and 2 售后服务, while 3 has an empty label. The
    // if_es filter keeps type 1, so a default visit passes it.
    std::string type = "1";
    std::string user = "'张工'";
    std::string up = "'2024-03-07 09:00:00'";
    std::string off = "'2024-03-07 18:00:00'";
    std::string entry = "'2024-03-07 10:00:00'";
    std::string out = "'2024-03-07 17:00:00'";
    // Stored as text: '0' to '5' have labels, and other texts such as '6', '00' or '' give an
    // empty one.
    std::string op = "'0'";
};

class Attendance : public FieldServiceTest {
  protected:
    // Rows are stored in the order of the vector, which lets a test choose a storage order
    // different from the listing order.
    void Add(const std::vector<Visit>& visits) {
        std::string sql;
        for (const auto& v : visits) {
            sql += "INSERT INTO WORKHOURS ([6841], [6844], [6845], [6846], [6847], [6848], [6849], [6850]) VALUES (" +
                   v.well + ", " + v.type + ", " + v.user + ", " + v.up + ", " + v.off + ", " + v.entry + ", " + v.out +
                   ", " + v.op + ");\n";
        }
        ExecSqlite(main_, sql);
    }

    /// `n` visits whose arrivals are one second apart from 09:00:00; the crew member names the
    /// visit ("u00" the oldest).
    void AddSeconds(int n) {
        std::vector<Visit> visits;
        // The index doubles as the seconds of the arrival, so n must stay at 60 or below for the
        // times to be valid.
        for (int i = 0; i < n; ++i) {
            Visit v;
            char buf[64];
            std::snprintf(buf, sizeof buf, "'u%02d'", i);
            v.user = buf;
            std::snprintf(buf, sizeof buf, "'2024-03-07 09:00:%02d'", i);
            v.up = buf;
            visits.push_back(v);
        }
        Add(visits);
    }

    // `extra` is pasted in just before the closing brace, so it must start with a comma, as in
    // `,"if_es":true`.
    json Page(int index, int count, const std::string& extra = {}) {
        const std::string body = Post("get_up_off_well_info", R"({"index":)" + std::to_string(index) + R"(,"count":)" +
                                                                  std::to_string(count) + extra + "}");
        // Parsing without exceptions turns a body that is not JSON, such as an empty one, into a
        // discarded value instead of throwing here.
        return json::parse(body, nullptr, false);
    }

    /// The crew members of a page in answer order.
    static std::vector<std::string> Users(const json& page) {
        std::vector<std::string> users;
        // A page without records carries null instead of an array, which becomes an empty list.
        if (page["data"].is_array()) {
            for (const auto& r : page["data"]) users.push_back(r["user"]);
        }
        return users;
    }

    /// The export's file content; empty when no file was named.
    std::string Export(const std::string& body) {
        const auto answer = json::parse(Post("get_up_off_well_csv", body), nullptr, false);
        const std::string name = answer.value("fileId", "");
        // Without this return an empty name would make the path below point at the download folder
        // itself.
        if (name.empty()) return {};
        return ReadFile(server_->download_folder() / name);
    }
};

TEST_F(Attendance, NestedPagesNewestFirstAndPagesPastTheEndAreNull) {
    AddSeconds(25);
    const json page3 = Page(3, 10);
    // 25 visits in pages of 10 leave the five oldest for page 3, still listed newest first.
    EXPECT_EQ(Users(page3), (std::vector<std::string>{"u04", "u03", "u02", "u01", "u00"}));
    EXPECT_EQ(page3["total"], 25);
    EXPECT_EQ(Users(Page(1, 10)).front(), "u24");
    EXPECT_EQ(Users(Page(2, 10)),
              (std::vector<std::string>{"u14", "u13", "u12", "u11", "u10", "u09", "u08", "u07", "u06", "u05"}));
    // Two pages past the end, index 0 and page size 0 get the same answer: null data, with the
    // total still reported.
    for (const auto& [index, count] : std::vector<std::pair<int, int>>{{4, 10}, {9, 10}, {0, 10}, {2, 0}}) {
        EXPECT_EQ(Post("get_up_off_well_info",
                       R"({"index":)" + std::to_string(index) + R"(,"count":)" + std::to_string(count) + "}"),
                  R"({"data":null,"total":25})")
            << index << " " << count;
    }
    const auto log = LogText();
    EXPECT_TRUE(Has(log, "get_up_off_well_info recv req begin"));
    EXPECT_TRUE(Has(log, "get_up_off_well_info recv req end, use time: "));
}

TEST_F(Attendance, NegativePageSizeOrIndexAnswersNoBody) {
    AddSeconds(3);
    // The last pair is negative in both numbers, so their product is a positive 20. Checking the
    // product alone would let it through.
    for (const auto& [index, count] : std::vector<std::pair<int, int>>{{1, -1}, {-1, 10}, {-2, -10}}) {
        // The log grows over the whole test. Remembering its length before the call limits the
        // checks below to the lines this call added.
        const auto before = LogText();
        const auto reply =
            server_->Call("POST", "/veskora/get_up_off_well_info",
                          R"({"index":)" + std::to_string(index) + R"(,"count":)" + std::to_string(count) + "}");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << index << " " << count;
        const auto added = LogText().substr(before.size());
        // The refusal is logged at information level, and the request ends without its usual end
        // line.
        EXPECT_TRUE(Has(LineWith(added, "Query Error"), "[I]")) << added;
        EXPECT_FALSE(Has(added, "recv req end")) << added;
    }
}

// The operation type takes part in the DISTINCT of both the count and the page. If one of them
// left it out, the total and the listed records would disagree.
TEST_F(Attendance, RecordsDifferingOnlyInOperationAreCountedAndListedApart) {
    AddSeconds(19);
    Visit a;  // the two newest arrivals, alike but for the operation type
    a.user = "'pair'";
    a.up = "'2024-03-07 09:59:00'";
    Visit b = a;
    b.op = "'3'";
    Add({a, b});

    // A multiset keeps repeats. Its size shows that 21 records were listed, and the size of the
    // set built from it shows that no two were the same, so none was repeated or lost between
    // pages.
    std::multiset<std::string> seen;
    // 19 single visits and the pair make 21 records, spread over pages of 10, 10 and 1.
    for (int index = 1; index <= 3; ++index) {
        const json page = Page(index, 10);
        EXPECT_EQ(page["total"], 21) << index;
        if (!page["data"].is_array()) continue;
        for (const auto& r : page["data"])
            seen.insert(r["user"].get<std::string>() + "/" + r["op_type"].get<std::string>());
    }
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 21u);
    EXPECT_EQ(seen.count("pair/一级定向"), 1u);
    EXPECT_EQ(seen.count("pair/二级仪器操作"), 1u);

    const std::string csv = Export("{}");
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts the line ends, including the one after the last
    // record.
    for (const char c : csv) lines += c == '\n';
    EXPECT_EQ(lines, 21);  // the header and 20 records: the export has no operation type
}

TEST_F(Attendance, RecordsOfEqualArrivalFallOnExactlyOnePage) {
    Visit older, newer, b, a_late, a_early;
    older.user = "'old'";
    older.up = "'2024-03-07 08:00:00'";
    newer.user = "'new'";
    newer.up = "'2024-03-07 10:00:00'";
    // Three arrivals at one time, stored in another order than the one they are listed in.
    for (Visit* v : {&b, &a_late, &a_early}) v->up = "'2024-03-07 09:00:00'";
    a_early.user = "'tie-a'";
    a_late.user = "'tie-a'";
    // The two tie-a visits differ in their departure alone, which makes that column decide their
    // order.
    a_late.off = "'2024-03-07 19:00:00'";
    b.user = "'tie-b'";
    Add({a_early, older, b, newer, a_late});

    // Equal arrivals follow the other columns in the same direction: the crew member, then the
    // departure.
    const std::vector<std::string> all = {"new", "tie-b", "tie-a 19:00:00", "tie-a 18:00:00", "old"};
    // Turns a page into comparable names. The tie-a records share a name, so the time of their
    // departure is appended: the date and the space after it take 11 characters, and substr(11)
    // leaves "19:00:00".
    const auto seen = [](const json& page) {
        std::vector<std::string> out;
        if (!page["data"].is_array()) return out;
        for (const auto& r : page["data"]) {
            const std::string off = r["off_well_time"];
            out.push_back(r["user"].get<std::string>() + (r["user"] == "tie-a" ? " " + off.substr(11) : ""));
        }
        return out;
    };
    for (int count = 1; count <= 5; ++count) {
        std::vector<std::string> paged;
        // Stops after the last page that can hold a record: with a count of 2 the pages start at
        // 0, 2 and 4, and the next start, 6, is past the five records.
        for (int index = 1; (index - 1) * count < 5; ++index) {
            const json page = Page(index, count);
            EXPECT_EQ(page["total"], 5) << count << " " << index;
            for (auto& u : seen(page)) paged.push_back(std::move(u));
        }
        // The joined pages must equal the full list for each page size. A count of 3 cuts between
        // the two tie-a records, so an order that left ties open could repeat one and lose the
        // other.
        EXPECT_EQ(paged, all) << "count " << count;
    }

    // The export lists them in the same order (the crew member is field 3, the departure field 7).
    std::vector<std::string> exported;
    std::istringstream lines(Export("{}"));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // getline yields no cell for an empty field at the end of a line. The seven fields
        // expected below therefore depend on each visit here having a departure.
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        ASSERT_EQ(fields.size(), 7u) << line;
        exported.push_back(fields[2] + (fields[2] == "tie-a" ? " " + fields[6].substr(11) : ""));
    }
    EXPECT_EQ(exported, all);
}

TEST_F(Attendance, FiltersMatchInsideTheTextsAndKeepWildcards) {
    // The arrivals are one second apart in the order sb1, sb2, th, other, so the expected lists
    // run the other way, from other to sb1.
    Visit sb1, sb2, th, other;
    sb1.well = "'顺北5-1'";
    sb1.user = "'张工'";
    sb1.up = "'2024-03-07 09:00:01'";
    sb2.well = "'顺北5-2'";
    sb2.user = "'李工程师'";
    sb2.type = "2";
    sb2.up = "'2024-03-07 09:00:02'";
    th.well = "'塔河12-3'";
    th.user = "'Wang'";
    th.up = "'2024-03-07 09:00:03'";
    other.well = "'顺北5-10'";
    other.user = "'赵'";
    other.type = "0";
    other.up = "'2024-03-07 09:00:04'";
    Add({sb1, sb2, th, other});

    // Takes the bare JSON member of a filter and adds the comma that Page needs. Returns the well
    // names in answer order.
    const auto wells = [&](const std::string& filter) {
        std::vector<std::string> out;
        const json page = Page(1, 10, "," + filter);
        if (page["data"].is_array()) {
            for (const auto& r : page["data"]) out.push_back(r["wellname"]);
        }
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(wells(R"("wellname":"北5")"), (V{"顺北5-10", "顺北5-2", "顺北5-1"}));
    // The underscore stands for any one character. Taken literally, 北5-_ would match none of the
    // four wells.
    EXPECT_EQ(wells(R"("wellname":"北5-_")"), (V{"顺北5-10", "顺北5-2", "顺北5-1"}));
    // The percent sign stays a wildcard as well: 5-1% finds 5-1 and 5-10 but not 5-2.
    EXPECT_EQ(wells(R"("wellname":"5-1%")"), (V{"顺北5-10", "顺北5-1"}));
    EXPECT_EQ(wells(R"("user":"工")"), (V{"顺北5-2", "顺北5-1"}));
    EXPECT_EQ(wells(R"("if_es":true)"), (V{"塔河12-3", "顺北5-1"}));
    // Filters are combined with AND: 北 leaves three visits, 工 two of them, and if_es drops the one
    // of type 2.
    EXPECT_EQ(wells(R"("wellname":"北","user":"工","if_es":true)"), (V{"顺北5-1"}));
    // The total counts the records that pass the filter, not the four stored.
    EXPECT_EQ(Page(1, 10, R"(,"wellname":"北5")")["total"], 3);
    EXPECT_EQ(Page(1, 10, R"(,"if_es":true)")["total"], 2);

    const std::string csv = Export(R"({"if_es":true})");
    EXPECT_TRUE(Has(csv, "塔河12-3,工程服务,Wang,")) << csv;
    EXPECT_TRUE(Has(csv, "顺北5-1,工程服务,张工,")) << csv;
    EXPECT_FALSE(Has(csv, "顺北5-2")) << csv;
}

TEST_F(Attendance, TimesAndLabels) {
    // Gives user "u" the time format seen below, day/month/year. Requests have to name this user
    // in opuser to get it.
    Settings("u", "3");
    Visit v;
    v.type = "3";
    // The T and Z form is accepted and its clock time kept: 09:05:01 comes out unchanged, with no
    // shift of time zone.
    v.up = "'2024-03-07T09:05:01Z'";
    // Neither a dash nor '-5' is a time, and both come out empty.
    v.off = "'-'";
    v.entry = "'-5'";
    // A date without a time of day is not reformatted but passed on as stored.
    v.out = "'2024-03-07'";
    v.op = "'6'";
    Visit w;
    w.type = "0";
    w.up = "'2024-03-06 08:00:00'";
    w.off = "''";
    // '00' gets no label although its number is 0, so the match is on the exact text.
    w.op = "'00'";
    Visit x;
    x.type = "2";
    x.up = "'2024-03-05 08:00:00'";
    x.op = "''";
    Add({v, w, x});

    // Comparing the whole body also fixes the order of the members and the newest-first order of
    // v, w and x.
    EXPECT_EQ(Post("get_up_off_well_info", R"({"opuser":"u","index":1,"count":10})"),
              R"({"data":[{"wellname":"W","service_type":"","user":"张工","up_well_time":"07/03/2024 09:05:01",)"
              R"("entry_time":"","out_time":"2024-03-07","off_well_time":"","op_type":""},)"
              R"({"wellname":"W","service_type":"其他服务","user":"张工","up_well_time":"06/03/2024 08:00:00",)"
              R"("entry_time":"07/03/2024 10:00:00","out_time":"07/03/2024 17:00:00","off_well_time":"","op_type":""},)"
              R"({"wellname":"W","service_type":"售后服务","user":"张工","up_well_time":"05/03/2024 08:00:00",)"
              R"("entry_time":"07/03/2024 10:00:00","out_time":"07/03/2024 17:00:00",)"
              R"("off_well_time":"07/03/2024 18:00:00","op_type":""}],"total":3})");

    // The file starts with the UTF-8 byte order mark. Empty values keep their commas, so the line
    // of v ends in one because its departure is empty.
    EXPECT_EQ(Export(R"({"opuser":"u"})"),
              "\xEF\xBB\xBF井号,服务类别,上井人员,人员上井时间,仪器入井时间,仪器出井时间,人员离井时间\n"
              "W,,张工,07/03/2024 09:05:01,,2024-03-07,\n"
              "W,其他服务,张工,06/03/2024 08:00:00,07/03/2024 10:00:00,07/03/2024 17:00:00,\n"
              "W,售后服务,张工,05/03/2024 08:00:00,07/03/2024 10:00:00,07/03/2024 17:00:00,07/03/2024 18:00:00\n");
}

TEST_F(Attendance, OperationLabels) {
    std::vector<Visit> visits;
    for (int i = 0; i < 6; ++i) {
        Visit v;
        v.op = "'" + std::to_string(i) + "'";
        // Arrivals rise with the operation number, so the newest-first page shows the labels of 5
        // down to 0.
        v.up = "'2024-03-07 09:00:0" + std::to_string(i) + "'";
        visits.push_back(v);
    }
    Add(visits);
    const json page = Page(1, 10);
    std::vector<std::string> labels;
    for (const auto& r : page["data"]) labels.push_back(r["op_type"]);
    EXPECT_EQ(labels, (std::vector<std::string>{"四级仪器操作", "三级仪器操作", "二级仪器操作", "一级仪器操作",
                                                "二级定向", "一级定向"}));
}

TEST_F(Attendance, UnreadableRowIsDroppedButCounted) {
    Visit good, bad;
    good.up = "'2024-03-07 09:00:01'";
    bad.up = "'2024-03-07 09:00:02'";
    // The NULL entry time makes this row unreadable when the records are fetched.
    bad.entry = "NULL";
    Add({good, bad});
    const json page = Page(1, 10);
    // The total comes from a COUNT in the database, which includes the unreadable row, so it can
    // exceed the number of records listed.
    EXPECT_EQ(page["total"], 2);
    ASSERT_TRUE(page["data"].is_array());
    EXPECT_EQ(page["data"].size(), 1u);
    EXPECT_TRUE(Has(LineWith(LogText(), "get_up_off_well_info Query Error"), "[I]")) << LogText();

    const std::string csv = Export("{}");
    // Without a user's time format the stored form of the time is exported.
    EXPECT_TRUE(Has(csv, "2024-03-07 09:00:01")) << csv;
    EXPECT_FALSE(Has(csv, "2024-03-07 09:00:02")) << csv;
    EXPECT_TRUE(Has(LineWith(LogText(), "get_get_up_off_well_csv Query Error"), "[I]")) << LogText();
    EXPECT_TRUE(Has(LogText(), "get_get_up_off_well_csv recv req end, use time: "));
}

TEST_F(Attendance, ExportOfNothingHasTheHeaderAlone) {
    AddSeconds(2);
    const std::string header =
        "\xEF\xBB\xBF井号,服务类别,上井人员,人员上井时间,仪器入井时间,仪器出井时间,人员离井时间\n";
    // A filter that matches nothing still produces a named file, unlike the failed write below.
    EXPECT_EQ(Export(R"({"wellname":"none"})"), header);

    // With the folder gone the file cannot be written. The answer then has an empty fileId and the
    // log gets an error line.
    std::filesystem::remove_all(server_->download_folder());
    EXPECT_EQ(Post("get_up_off_well_csv", "{}"), R"({"fileId":""})");
    EXPECT_TRUE(Has(LogText(), "[E]"));
}

TEST_F(Attendance, FailedStatementsAnswerNoBodyOrTheHeaderAlone) {
    ExecSqlite(main_, "DROP TABLE WORKHOURS;");
    const auto reply = server_->Call("POST", "/veskora/get_up_off_well_info", R"({"index":1,"count":10})");
    EXPECT_EQ(reply.status, 200);
    // A failed statement gives status 200 with an empty body, not the null data and total of a
    // page past the end.
    EXPECT_EQ(reply.body, "");
    const auto log = LogText();
    EXPECT_TRUE(Has(LineWith(log, "SELECT COUNT(*) FROM (SELECT DISTINCT [6841]"), "[E]")) << log;
    EXPECT_TRUE(Has(LineWith(log, "SELECT COUNT(*) FROM (SELECT DISTINCT [6841]"), " err:")) << log;
    EXPECT_FALSE(Has(log, "get_up_off_well_info recv req end")) << log;

    // The same failure does not stop the export: it still writes a file, with no records in it.
    EXPECT_EQ(Export("{}"), "\xEF\xBB\xBF井号,服务类别,上井人员,人员上井时间,仪器入井时间,仪器出井时间,人员离井时间\n");
}

}  // namespace
}  // namespace vesk::test
