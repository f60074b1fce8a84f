// Escaped lone surrogates, as a browser writes them for a text cut inside a pair, in a request body
// and in each kind of stored JSON document, through the real server: the escape reads as U+FFFD and
// the rest of the document is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "support/report_fixture.hpp"
#include "support/route_server.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct SurrogateCase {
    const char* name;
    const char* escaped;  ///< as the JSON texts carry it
    std::string text;     ///< as the server reads it
};

const SurrogateCase kSurrogateCases[] = {
    {"pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
    {"lone high at the end", R"(\ud83d)", kReplacement},
    {"lone low", R"(\ude00)", kReplacement},
    {"high before text", R"(\uD83Dx)", kReplacement + "x"},
};

TEST(LoneSurrogates, ReadAsReplacementCharactersInBodiesAndStoredDocuments) {
    RouteServer srv;
    pdf::test::InstallSystemCjkFont(srv.server().folder());
    const auto export_file = [&](const std::string& route, const std::string& body) {
        srv.clock().Advance(std::chrono::seconds(1));
        const json answer = json::parse(srv.CallRaw(route, body).body);
        return srv.server().download_folder() / answer.value("fileId", "");
    };
    for (std::size_t i = 0; i < std::size(kSurrogateCases); ++i) {
        const SurrogateCase& c = kSurrogateCases[i];
        SCOPED_TRACE(c.name);
        // The register and the rows hold the well's and the user's names as text; the documents
        // and the request body carry them escaped.
        const std::string n = std::to_string(i);
        const std::string esc = c.escaped;
        const std::string well = "W" + n + c.text;
        const std::string well_escaped = "W" + n + esc;
        const std::string cmr_doc = R"({"well_captain":"cap)" + esc + R"(","upload_user":"up"})";
        const std::string es_doc = R"({"Wellname":")" + well_escaped + R"(","OpUser":"op)" + esc + R"(","Locale":"L"})";
        const std::string settings_doc = R"({"r1":"2","r5":"r)" + esc + R"("})";
        srv.Exec("INSERT INTO WellInformation (WELLNameSource, WELLName, es_flag, CreateTableTime) VALUES ('" + well +
                 "', 'db" + n + "', 1, '2024-03-01 00:00:00');");
        srv.Exec("INSERT INTO analysis_es (wellname, data) VALUES ('" + well + "', '" + cmr_doc + "');");
        srv.Exec(
            "INSERT INTO analysis_result_engineerin_service (wellname, create_time, data, ClOUDACCOUNT) VALUES ('" +
            well + "', '2024-03-07 09:05:01', '" + es_doc + "', 'acc');");
        srv.Exec("INSERT INTO page_setting ([user], data) VALUES ('u" + n + c.text + "', '" + settings_doc + "');");
        const std::string body = R"({"opuser":"u)" + n + esc + R"(","wellname":")" + well_escaped +
                                 R"(","Wellname":")" + well_escaped + R"("})";

        // The construction record, and its report.
        const json cmr = json::parse(srv.CallRaw("get_cmr", body).body);
        EXPECT_EQ(cmr["data"]["well_captain"], "cap" + c.text);
        EXPECT_EQ(cmr["data"]["upload_user"], "up");
        const std::string pdf = pdf::test::PdfText(export_file("get_cmr_pdf", body));
        EXPECT_NE(pdf.find("井队长：cap" + c.text), std::string::npos) << pdf.substr(0, 400);

        // The engineering-service record, and its workbook row.
        const json es = json::parse(srv.CallRaw("getEs", body).body);
        EXPECT_EQ(es["Wellname"], well);
        EXPECT_EQ(es["OpUser"], "op" + c.text);
        EXPECT_EQ(es["Locale"], "L");
        const auto book = ReadXlsx(export_file("getEsCsv", body));
        ASSERT_EQ(book.rows.size(), 2u);
        EXPECT_EQ(book.rows[1].at(0).shown, well);
        EXPECT_EQ(book.rows[1].at(1).shown, "L");
        EXPECT_EQ(book.rows[1].at(7).shown, "op" + c.text);

        // The display settings.
        EXPECT_EQ(json::parse(srv.CallRaw("get_page_setting", body).body),
                  (json{{"r1", "2"}, {"r2", "1"}, {"r3", "1"}, {"r4", false}, {"r5", "r" + c.text}}));
    }
}

}  // namespace
}  // namespace vesk::test
