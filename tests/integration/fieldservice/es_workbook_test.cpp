// The engineering-service workbook through the server: getEsCsv and getEsCsv_en over SQLite files.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "shared/services.hpp"
#include "support/text_search.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Reduces a row to its stored texts, so a whole row can be compared with one expected list.
std::vector<std::string> Texts(const std::vector<XlsxCell>& row) {
    std::vector<std::string> out;
    for (const auto& c : row) out.push_back(c.text);
    return out;
}

// Three wells stand in the register before each test. W1 and W3 carry es_flag 1, W2 carries 0, and
// W3 is registered two months after W1. The flag decides whether a well's records are read at all,
// and the registration times matter to the time-bound test. The base constructor has already
// created the main database, so the rows can be inserted here.
class EsWorkbook : public FieldServiceTest {
  protected:
    EsWorkbook() {
        Register("W1", "es_flag, CreateTableTime", "1, '2024-03-01 00:00:00'");
        Register("W2", "es_flag, CreateTableTime", "0, '2024-03-01 00:00:00'");
        Register("W3", "es_flag, CreateTableTime", "1, '2024-05-01 00:00:00'");
    }
    /// Stores one record row: the data literal, its creation time and account.
    void Rec(const std::string& well, const std::string& data_sql, const std::string& time_sql,
             const std::string& account = "acc") {
        // The time and data arguments go in as SQL, so a caller can pass NULL or a quoted literal;
        // the well and the account are quoted here.
        ExecSqlite(main_,
                   "INSERT INTO analysis_result_engineerin_service (wellname, create_time, data, ClOUDACCOUNT) "
                   "VALUES (" +
                       Quote(well) + ", " + time_sql + ", " + data_sql + ", " + Quote(account) + ");");
    }
    void Units(const std::string& user, const std::string& r1, const std::string& r2) {
        model::page_setting_req ps;
        ps.opuser = user;
        ps.r1 = r1;
        ps.r2 = r2;
        // Date form 1 keeps creation times year-first, so a test that changes units sees no change
        // in its times.
        ps.r3 = "1";
        server_->services().page_settings.Set(user, ps);
    }
    // The parse throws on an empty body, so this helper fits requests that answer with a fileId;
    // the failed-query test calls the server directly. The check inside is an EXPECT because
    // GoogleTest's ASSERT macros need a function returning void.
    XlsxBook Book(const std::string& route, const json& body) {
        const json resp = json::parse(Post(route, body.dump()));
        const std::string file = resp["fileId"];
        EXPECT_FALSE(file.empty());
        return ReadXlsx(server_->download_folder() / file);
    }
    /// Column `col` (from 1) of every data row.
    static std::vector<std::string> Column(const XlsxBook& book, std::size_t col) {
        std::vector<std::string> out;
        // Row 0 is the header. The at call throws if a data row is too short, so a missing column
        // can't pass as an empty text.
        for (std::size_t r = 1; r < book.rows.size(); ++r) out.push_back(book.rows[r].at(col - 1).text);
        return out;
    }
    std::filesystem::path Downloads() { return server_->download_folder(); }
};

TEST_F(EsWorkbook, OneRowPerKeptRecordInTheUsersUnits) {
    Units("imp", "2", "2");
    Rec("W1",
        Quote(R"({"Wellname":"W1","Locale":"L","MaxPressure":10,"MaxTemp":100,"MudDensity":1.005,)"
              R"("DesignDepth":"1.005","TotalFootage":1234.56,"LoopTime":0.125,"OutputVolume":-0.001,)"
              R"("Rate":"-0.001","BHA":"b","InstrumentCombination":"i","Unknown":[1]})"),
        "'2024-03-07 09:05:01'");
    // From here on, no record may reach the sheet: MaxTemp is a text that is no number, the
    // document names W2, then w1 in the wrong case, then the data is no JSON, and last it is NULL.
    // The table's own wellname is W1 each time, so the drop comes from the document. With the
    // first record that leaves two rows, header included.
    Rec("W1", Quote(R"({"Wellname":"W1","MaxTemp":"hot"})"), "'2024-03-08 00:00:00'");
    Rec("W1", Quote(R"({"Wellname":"W2"})"), "'2024-03-09 00:00:00'");
    Rec("W1", Quote(R"({"Wellname":"w1"})"), "'2024-03-09 00:00:00'");
    Rec("W1", Quote("not json"), "'2024-03-09 00:00:00'");
    Rec("W1", "NULL", "'2024-03-09 00:00:00'");

    const XlsxBook book = Book("getEsCsv", {{"opuser", "imp"}});
    ASSERT_EQ(book.rows.size(), 2u);
    const auto header = Texts(book.rows[0]);
    ASSERT_EQ(header.size(), 34u);
    EXPECT_EQ(header[0], "项目名称");
    EXPECT_EQ(header[28], "总进尺(m)");
    EXPECT_EQ(header[31], "最大温度(℉)");
    EXPECT_EQ(header[32], "最大井底压力(psi)");
    EXPECT_EQ(header[33], "井创建时间");
    // 100 ℃ becomes 212.00 ℉ and 10 MPa becomes 1450.38 psi. The input holds 1.005 once as a
    // number and once as a string, and the row shows both 1.01 and 1.00, so the rounding is not
    // the same in each column: the double nearest 1.005 lies just below it and prints as 1.00. The
    // tie 0.125 goes to the even digit, 0.12, and the total footage keeps one decimal. One of the
    // two -0.001 inputs keeps its sign as -0.00.
    const std::vector<std::string> row = {"W1",      "L",
                                          "",        "",
                                          "",        "",
                                          "",        "",
                                          "",        "",
                                          "1.01",    "0.00",
                                          "0.00",    "",
                                          "",        "0.00",
                                          "0.00",    "",
                                          "0.00",    "0.00",
                                          "",        "1.00",
                                          "0.00",    "-0.00",
                                          "0.00",    "0.00",
                                          "0.12",    "0.00",
                                          "1234.6",  "b",
                                          "i",       "212.00",
                                          "1450.38", "2024-03-07 09:05:01"};
    EXPECT_EQ(Texts(book.rows[1]), row);

    EXPECT_EQ(book.sheets, std::vector<std::string>{"sheet1"});
    for (const auto& r : book.rows) {
        for (const auto& cell : r) {
            if (!cell.text.empty()) {
                EXPECT_EQ(cell.type, "s") << cell.ref;  // an empty text is a blank cell
            }
            const auto& style = book.styles.at(cell.style);
            EXPECT_EQ(style.font_name, "宋体");
            EXPECT_EQ(style.font_size, "11");
            EXPECT_EQ(style.horizontal, "right");
            EXPECT_EQ(style.vertical, "center");
        }
    }
    EXPECT_TRUE(Has(LogText(), "getEsCsv scan err:")) << LogText();
    EXPECT_TRUE(Has(server_->ConsoleText(), "getEsCsv recv req end")) << server_->ConsoleText();
}

TEST_F(EsWorkbook, EnglishHeadersAndUnconvertedUnits) {
    Rec("W1", Quote(R"({"Wellname":"W1","MaxPressure":10,"MaxTemp":100})"), "'2024-03-07 09:05:01'");
    // Neither pair holds the 2 that selects ℉ and psi in the test above, so an unlisted 3 and an
    // empty setting behave like 1 and the numbers keep their stored units.
    for (const auto& [r1, r2] : std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"3", ""}}) {
        Units("u", r1, r2);
        const XlsxBook book = Book("getEsCsv_en", {{"opuser", "u"}});
        ASSERT_EQ(book.rows.size(), 2u);
        const auto header = Texts(book.rows[0]);
        EXPECT_EQ(header.front(), "Well Name");
        EXPECT_EQ(header[31], "Max Temperature(℃)");
        EXPECT_EQ(header[32], "Max Bottomhole Pressure(MPa)");
        EXPECT_EQ(header[33], "Well Creation Time");
        EXPECT_EQ(book.rows[1][31].text, "100.00");
        EXPECT_EQ(book.rows[1][32].text, "10.00");
    }
    EXPECT_TRUE(Has(server_->ConsoleText(), "getEsCsv_en recv req end")) << server_->ConsoleText();
}

TEST_F(EsWorkbook, TimeBoundsAreStrictAndNeedBoth) {
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"early"})"), "'2024-03-07 09:05:01'");
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"late"})"), "'2024-03-08 10:00:00'");
    Rec("W3", Quote(R"({"Wellname":"W3","OpUser":"w3"})"), "'2024-06-01 10:00:00'");
    // Rows come newest first, hence w3, late, early. One bound alone filters nothing. Two bounds
    // apply to the well's registration as well as to the record: in the fifth case W3, registered
    // on 1 May, falls after the end, and late equals the end, which leaves early. The name filter
    // matches a part of the name, so 1 finds W1, and the underscore acts as a one-character
    // wildcard, so W_ finds both flagged wells.
    const struct {
        json body;
        std::vector<std::string> kept;
    } cases[] = {
        {json::object(), {"w3", "late", "early"}},
        {{{"BeginTime", "2024-03-07 09:05:01"}}, {"w3", "late", "early"}},
        {{{"EndTime", "2024-03-07 09:05:01"}}, {"w3", "late", "early"}},
        // a bound equal to a stored time leaves that row out: W1's registration, then the late record
        {{{"BeginTime", "2024-03-01 00:00:00"}, {"EndTime", "2024-07-01 00:00:00"}}, {"w3"}},
        {{{"BeginTime", "2024-02-01"}, {"EndTime", "2024-03-08 10:00:00"}}, {"early"}},
        {{{"BeginTime", "2024-01-01 00:00:00"}, {"EndTime", "2024-12-31 00:00:00"}}, {"w3", "late", "early"}},
        {{{"Wellname", "1"}}, {"late", "early"}},
        {{{"Wellname", "W_"}}, {"w3", "late", "early"}},
    };
    // Column 8 holds OpUser, which the records use as a label for telling them apart.
    for (const auto& c : cases) EXPECT_EQ(Column(Book("getEsCsv", c.body), 8), c.kept) << c.body.dump();
}

// Both records belong to the same well, so the account is what separates them. The admin request
// proves that the second record is really there and was withheld from the first user.
TEST_F(EsWorkbook, RestrictedUserSeesOnlyItsAccountsRecords) {
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"mine"})"), "'2024-03-07 09:05:01'", "VO_acount");
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"other"})"), "'2024-03-08 09:05:01'", "cloudA");
    EXPECT_EQ(Column(Book("getEsCsv", {{"opuser", "VO_acount"}}), 8), std::vector<std::string>{"mine"});
    EXPECT_EQ(Column(Book("getEsCsv", {{"opuser", "admin"}}), 8), (std::vector<std::string>{"other", "mine"}));
}

TEST_F(EsWorkbook, CreationTimeInTheUsersDateForm) {
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"a"})"), "'2024-03-07 09:05:01'");
    // A stored date without a time gains midnight in the output, so 2024-03-06 is shown as
    // 03-06-2024 00:00:00.
    Rec("W1", Quote(R"({"Wellname":"W1","OpUser":"b"})"), "'2024-03-06'");
    Settings("us", "2");
    const XlsxBook book = Book("getEsCsv", {{"opuser", "us"}});
    EXPECT_EQ(Column(book, 8), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Column(book, 34), (std::vector<std::string>{"03-07-2024 09:05:01", "03-06-2024 00:00:00"}));
}

// Every stored text reads back as stored in a spreadsheet program, which decodes `_xHHHH_`
// escapes: underscores that would begin one, and carriage returns, are written escaped.
TEST_F(EsWorkbook, StoredTextsReadBackAsStored) {
    // The json text is pasted into the document, where the JSON parser turns \r into a carriage
    // return. A written carriage return becomes _x000D_, whose leading underscore can complete an
    // escape begun before it: _x005F followed by it would read as _x005F_ and decode to an
    // underscore. That is why the first and last cases need their earlier underscore escaped
    // although the stored text holds no full escape.
    const struct {
        const char* json;  ///< the text in the stored document
        std::string read;
    } cases[] = {
        {R"(a_x005F\rb)", "a_x005F\rb"},
        {R"(_x0041_x0042\r)", "_x0041_x0042\r"},
        {R"(_x0041_)", "_x0041_"},
        {R"(x_xabcd\r\n)", "x_xabcd\r\n"},
    };
    // Records come back newest first, so counting the seconds down from 59 puts them in the sheet
    // in the order of the cases, with case i in row i + 1.
    int second = 59;
    for (const auto& c : cases) {
        Rec("W1", Quote(std::string(R"({"Wellname":"W1","OpUser":")") + c.json + R"("})"),
            "'2024-03-07 09:05:" + std::to_string(second--) + "'");
    }
    const XlsxBook book = Book("getEsCsv", json::object());
    ASSERT_EQ(book.rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(book.rows[i + 1].at(7).shown, cases[i].read) << i;
}

// W2 has a matching record but es_flag 0, so nothing is listed. Once the register is dropped, W1's
// record can't be reached either; that failure still yields a workbook with its header and is told
// from an empty result by the error in the log.
TEST_F(EsWorkbook, NoWellsOrRecordsGiveTheHeaderAlone) {
    Rec("W2", Quote(R"({"Wellname":"W2"})"), "'2024-03-07 09:05:01'");
    EXPECT_EQ(Book("getEsCsv", json::object()).rows.size(), 1u);
    ExecSqlite(main_, "DROP TABLE WellInformation;");
    Rec("W1", Quote(R"({"Wellname":"W1"})"), "'2024-03-07 09:05:01'");
    EXPECT_EQ(Book("getEsCsv_en", json::object()).rows.size(), 1u);
    EXPECT_TRUE(Has(LogText(), "[E]")) << LogText();
}

// Losing the record table is handled differently from losing the register: the status stays 200,
// but the body is empty, no file is written and the end line is not printed.
TEST_F(EsWorkbook, FailedRecordQueryWritesNothing) {
    ExecSqlite(main_, "DROP TABLE analysis_result_engineerin_service;");
    for (const char* route : {"getEsCsv", "getEsCsv_en"}) {
        const auto reply = server_->Call("POST", std::string("/veskora/") + route, "{}");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << route;
    }
    const auto bad_bound = server_->Call("POST", "/veskora/getEsCsv", R"({"BeginTime":"x","EndTime":"y"})");
    EXPECT_EQ(bad_bound.body, "");
    // The is_empty call throws for a missing folder, so this also shows that the download folder
    // still exists.
    EXPECT_TRUE(std::filesystem::is_empty(Downloads()));
    EXPECT_FALSE(Has(server_->ConsoleText(), "recv req end")) << server_->ConsoleText();
    EXPECT_TRUE(Has(LogText(), "getEsCsv query err:"));
    EXPECT_TRUE(Has(LogText(), "getEsCsv_en query err:"));
}

// Here the queries succeed and the save fails, so the answer is JSON with an empty fileId rather
// than an empty body.
TEST_F(EsWorkbook, UnsavableWorkbookAnswersNoName) {
    std::filesystem::remove_all(Downloads());
    EXPECT_EQ(Post("getEsCsv", "{}"), R"({"fileId":""})");
    EXPECT_TRUE(Has(LogText(), "xlsx save err:")) << LogText();
}

}  // namespace
}  // namespace vesk::test
