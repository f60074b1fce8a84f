// One hostile stored value through one export of each kind (a CSV, a workbook, a PDF report) over
// the real server: every export is still written, and each file holds the value in the form its
// readers take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/utf8.hpp"
#include "support/process.hpp"
#include "support/report_fonts.hpp"
#include "support/route_server.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct HostileCase {
    const char* name;
    std::string stored;       ///< the bytes the database holds
    const char* sqlite_only;  ///< why the T-SQL pass cannot store it, or nullptr
    std::string csv;          ///< the field in the CSV file
    std::string workbook;     ///< the shared string in the workbook's XML
    std::string pdf;          ///< the text pdftotext reads from the report
    bool cut;                 ///< the workbook cell is cut to Excel's limit
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// U+FFFE, U+FFFF, U+FDD0, U+10FFFF.
const std::string kNonchars = "n\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF";
const std::string kLong = Repeat("a", 20000) + Repeat("中", 20000);

const HostileCase kCases[] = {
    {"Noncharacters", kNonchars, nullptr, kNonchars,  // UTF-8 as they are
     "n" + kR + kR + "\xEF\xB7\x90\xF4\x8F\xBF\xBF",  // XML allows all but U+FFFE and U+FFFF
     "n" + kR + kR + kR + kR, false},
    {"InvalidUtf8", "bad\xFF\xC0\xAFok", "SQL Server: NVARCHAR holds no invalid UTF-8", "bad" + kR + kR + kR + "ok",
     "bad" + kR + kR + kR + "ok", "bad" + kR + kR + kR + "ok", false},
    {"FortyThousandCharacters", kLong, "SQL Server: the columns hold at most 100 characters", kLong,
     Repeat("a", 20000) + Repeat("中", 12767), kLong, true},
    {"ExcelEscape", "_x0041_", nullptr, "_x0041_", "_x005F_x0041_", "_x0041_", false},
};

class HostileValues : public ::testing::TestWithParam<HostileCase> {
  protected:
    HostileValues() {
        pdf::test::InstallSystemCjkFont(srv_.server().folder());
        srv_.clock().Set(LocalTime(2024, 4, 1, 9, 0, 0));
    }

    /// The export's file, after checking that the answer names one with the extension.
    std::filesystem::path Export(const std::string& route, const json& body, const std::string& ext) {
        srv_.clock().Advance(std::chrono::seconds(1));
        const json answer = srv_.Call(route, body);
        const std::string id = answer.value("fileId", "");
        EXPECT_TRUE(id.ends_with(ext)) << route << ": " << answer.dump();
        return srv_.server().download_folder() / id;
    }

    RouteServer srv_;
};

TEST_P(HostileValues, EveryExportKindIsWrittenWithTheValueInItsForm) {
    const HostileCase& c = GetParam();
    if (OnTds() && c.sqlite_only) GTEST_SKIP() << c.sqlite_only;
    std::string literal = "'";
    for (const char ch : c.stored) literal += ch == '\'' ? std::string("''") : std::string(1, ch);
    literal += "'";
    srv_.Exec(
        "INSERT INTO analysis_result_mh (wellname, wellCreateTime, welloper, state, wellBeginTime, wellEndTime, "
        "wellWorkTime, if_available, service_type) VALUES ('H1', '2024-03-07 09:05:01', " +
        literal +
        ", 'done', '2024-03-01 09:00:00', '2024-03-05 10:00:00', '1h', 0, 0);"
        "INSERT INTO analysis_result_authorize (ID, series, instrument_id, auth_date, expire_date, longitude, "
        "latitude, auth_mark, authorizer, report_longitude, report_latitude, wellname, x, y) VALUES (1, 'A1', 'I1', "
        "'2024-03-01 09:05:01', '2025-03-01 09:05:01', '116.1', '39.9', 1, " +
        literal +
        ", '100.1', '30.2', 'W1', '1000', '2000');"
        "INSERT INTO EQUIPMENTASSETS ([6800], [6802], [6803], [6804], [6805], [6806], [6807], [6808], [6809], "
        "[6810], [6811], [6812], [6813], [6820]) VALUES ('W1', 2, 'A12', '0007', 'v2', '2024-01-02 00:00:00', "
        "'2024-02-03 00:00:00', '11', '22', '99', 'rg', 'lc', " +
        literal + ", '1');");

    // CSV: the whole value, the file UTF-8 throughout.
    const std::string csv = ReadFile(Export("getMhCsv", {{"wellname", "H1"}}, ".csv"));
    EXPECT_TRUE(model::IsValidUtf8(csv));
    EXPECT_NE(csv.find("\nH1," + c.csv + ",done,"), std::string::npos);

    // Workbook: well-formed XML holding the stored form; a cut is logged once for the export.
    const auto book_file = Export("getAuthorizePosCsv", json::object(), ".xlsx");
    for (const std::string part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        const auto lint = RunProcess(
            {"/usr/bin/sh", "-c", "unzip -p '" + book_file.string() + "' " + part + " | xmllint --noout - 2>&1"},
            book_file.parent_path());
        EXPECT_EQ(lint.exit_code, 0) << part << ": " << lint.out.substr(0, 500);
    }
    const auto book = ReadXlsx(book_file);
    ASSERT_EQ(book.rows.size(), 2u);
    ASSERT_EQ(book.rows[1].size(), 13u);
    EXPECT_EQ(book.rows[1][12].text, c.workbook);
    EXPECT_EQ(Occurrences(srv_.Lines(), "getAuthorizePosCsv cells cut to 32767 characters: 1"), c.cut ? 1u : 0u);

    // PDF: the report is written; its paragraph, joined across lines and pages, reads the value.
    const auto pdf = Export("get_dev_manage_pdf", {{"opuser", "u1"}, {"wellname", "W1"}}, ".pdf");
    std::istringstream lines(pdf::test::RunCommand("pdftotext '" + pdf.string() + "' -"));
    static const std::regex footer("[0-9]+/[0-9]+");
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '\f') line.erase(0, 1);
        if (!std::regex_match(line, footer)) text += line;
    }
    EXPECT_NE(text.find("管理责任人：" + c.pdf + "仪器数量"), std::string::npos) << text.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Values, HostileValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
