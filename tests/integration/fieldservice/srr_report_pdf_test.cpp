// The on-site personnel record report written with the CJK system font and read back with
// poppler's tools: every word where the drawing put it, and page totals that match the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "fieldservice/srr_report.hpp"
#include "shared/display.hpp"
#include "support/pdf_words.hpp"
#include "support/report_fixture.hpp"

namespace vesk::fieldservice {
namespace {

namespace fs = std::filesystem;
using base::Lang;
using pdf::CanvasOp;
using Kind = CanvasOp::Kind;
using ::testing::HasSubstr;

constexpr double kPageFy = 805.9953;

using pdf::test::ExpectedWords;
using pdf::test::ExpectWordsWherePlaced;
using pdf::test::PdfPages;
using pdf::test::Placed;
using pdf::test::ReadWords;
using pdf::test::Word;

// The count is in copies of the string, so one CJK character of three UTF-8 bytes repeated n times
// gives n characters. Zero gives an empty text.
std::string Repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Deterministic lists: servicers of 0 to 33 CJK characters (up to four lines in 12 points, more
// in 14), some with blanks, so that rows of every height meet the page breaks.
std::vector<model::Srr_state> States(int n) {
    std::vector<model::Srr_state> out;
    for (int i = 0; i < n; ++i) {
        // 7 and 34 share no factor, so any 34 rows in a row have each length from 0 to 33 once:
        // row 0 has 0, row 1 has 7, row 5 has 1.
        const int len = (i * 7) % 34;
        // Rows 3, 8, 13 and so on start with a Latin word and a blank, which gives the line
        // breaking a place to split; row 3 is Wang and 21 characters.
        std::string servicer = i % 5 == 3 ? "Wang " + Repeated("李", len) : Repeated("张", len);
        out.push_back({.bt = "2024-03-07 09:0" + std::to_string(i % 10) + ":00",
                       .et = "2024-03-08 10:00:00",
                       .servicer = servicer,
                       .state = i % 2 ? "钻进" : "起钻",
                       .drilling_time = std::to_string(i % 4)});
    }
    return out;
}

// Events alternate from pump on, and the first has no end, as the newest event of a well does.
std::vector<model::Srr_event> Events(int n, Lang lang) {
    std::vector<model::Srr_event> out;
    for (int i = 0; i < n; ++i) {
        const bool on = i % 2 == 0;
        out.push_back({.bt = "2024-03-07 0" + std::to_string(i % 10) + ":00:00",
                       .et = i == 0 ? "" : "2024-03-07 10:00:00",
                       .ename = lang == Lang::kEn ? (on ? "pump on" : "stop pump") : (on ? "开泵" : "停泵")});
    }
    return out;
}

// Holds the report data, which each test completes with its own lists. The fixture base supplies
// the environment, the recorded canvases, the printed text and the output folder.
class SrrReportPdf : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    SrrReportPdf() : ReportFixture({.font = pdf::test::ReportFont::kSystemCjk}) {}

    void SetUp() override {
        data_.opuser = "u1";
        data_.ps = shared::DefaultPageSetting();
        data_.base = {
            .Wellname = "W-1", .Uploadname = "up1", .Ip = "10.0.0.1:9000", .Location = "中国|0|北京|北京市|电信"};
    }

    // Exports; the file's path, and the exporter's operations in ops.
    fs::path Export(Lang lang, std::vector<CanvasOp>& ops) {
        // Both are cleared first so that the count of two recordings below belongs to this export
        // alone.
        recordings_.clear();
        printed_.clear();
        const std::string name = ExportSrrPdf(env_, lang, data_);
        EXPECT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
        EXPECT_EQ(recordings_.size(), 2u);
        // The second recording is the one compared with the file. If the count is wrong, ops stays
        // as it was, and the index is never used out of range.
        if (recordings_.size() == 2) ops = *recordings_[1];
        return folder_.path() / (name + ".pdf");
    }

    SrrReportData data_;
};

TEST_F(SrrReportPdf, EveryWordOfTheFileStandsWhereItWasDrawn) {
    struct Case {
        Lang lang;
        int states;
        int events;
    };
    // Empty lists cover the report without tables, which must fit on one page; the long lists make
    // rows cross page breaks in both languages.
    for (const Case& c : {Case{Lang::kZh, 0, 0}, Case{Lang::kZh, 30, 25}, Case{Lang::kEn, 30, 25}}) {
        SCOPED_TRACE(std::to_string(c.states) + (c.lang == Lang::kEn ? " en" : " zh"));
        data_.states = States(c.states);
        data_.events = Events(c.events, c.lang);
        std::vector<CanvasOp> ops;
        const fs::path pdf = Export(c.lang, ops);
        const int pages = PdfPages(pdf);
        if (c.states == 0) {
            EXPECT_EQ(pages, 1);
        }

        // A separate frame opened for counting provides a canvas for working out the expected
        // words, apart from the one that wrote the file.
        auto measure = pdf::Frame::Open(env_.context, pdf::Frame::Output::kCount, pdf::Orientation::kPortrait);
        ASSERT_TRUE(measure);
        const std::vector<Placed> expected = ExpectedWords(ops, measure->canvas());
        const std::vector<Word> words = ReadWords(pdf);
        // A missing or extra word stops the test here, since comparing places is of use only when
        // the two lists pair up.
        ASSERT_EQ(words.size(), expected.size());
        ExpectWordsWherePlaced(words, expected, pages, kPageFy);
        if (c.lang == Lang::kEn) {
            // The labels keep their full-width colon in the English report too, so the expected
            // texts must use it.
            const std::string text = pdf::test::RunCommand("pdftotext '" + pdf.string() + "' -");
            for (const char* label :
                 {"On Site Personnel Record Report", "Report Time：", "Report NO.：W-1+C0001", "Well name：W-1",
                  "Upload user：up1", "Construction personnel filling in information：", "Service staff", "RIH Times",
                  "Reference Information：", "IP+Port：10.0.0.1:9000", "area：中国", "Event", "pump on", "stop pump",
                  "Upload Account：up1", "Print Account：u1"}) {
                EXPECT_THAT(text, HasSubstr(label));
            }
        }
    }
}

TEST_F(SrrReportPdf, PageTotalsMatchTheFileForListsOfEverySize) {
    // Nothing is recorded here, as this test needs just the page counts, the printed line and the
    // file.
    env_.context.wrap_canvas = nullptr;
    // Each pair is the number of states and of events. Sizes close together, such as 20 to 22 and
    // 26 to 27, move the end of the first table in small steps past the place where the second
    // begins.
    const std::vector<std::pair<int, int>> sizes = {{0, 0},  {1, 0},  {0, 1},   {20, 0},  {21, 1},  {22, 1},
                                                    {26, 0}, {27, 3}, {33, 40}, {45, 12}, {80, 10}, {3, 130}};
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        for (const auto& [states, events] : sizes) {
            SCOPED_TRACE(std::to_string(states) + " states, " + std::to_string(events) + " events");
            data_.states = States(states);
            data_.events = Events(events, lang);
            // The total is printed in the footers, so the count made beforehand has to agree with
            // the pages really written.
            const int counted = GetSrrPdfPageCnt(env_, lang, data_);
            // Clearing after the count leaves just the export's output for the exact comparison
            // below.
            printed_.clear();
            const std::string name = ExportSrrPdf(env_, lang, data_);
            ASSERT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
            const fs::path pdf = folder_.path() / (name + ".pdf");
            const int pages = PdfPages(pdf);
            EXPECT_EQ(counted, pages);
            EXPECT_EQ(printed_, "现场人员记录报告： " + std::to_string(pages) + "\n");
            std::vector<std::string> footers(static_cast<std::size_t>(pages));
            for (const Word& w : ReadWords(pdf)) {
                // A footer such as 2/3 is found as a word with a slash and no colon. Times and the
                // labelled fields have a colon, and the dates in this data use hyphens.
                if (w.text.find('/') != std::string::npos && w.page >= 1 && w.page <= pages &&
                    w.text.find(':') == std::string::npos) {
                    footers[static_cast<std::size_t>(w.page - 1)] = w.text;
                }
            }
            for (int k = 1; k <= pages; ++k) {
                // A page without a footer leaves its entry empty and fails here; page 2 of 3 must
                // read 2/3.
                EXPECT_EQ(footers[static_cast<std::size_t>(k - 1)], std::to_string(k) + "/" + std::to_string(pages));
            }
        }
    }
}

}  // namespace
}  // namespace vesk::fieldservice
