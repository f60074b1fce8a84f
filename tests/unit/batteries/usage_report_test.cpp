// The battery usage report drawn on the recording back end with the generated test font (ASCII
// 500 and CJK 1000 units per em, so at 14 points an ASCII character is 7 wide).
#include "batteries/usage_report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shared/display.hpp"
#include "support/canvas_ops.hpp"
#include "support/report_fixture.hpp"

namespace vesk::batteries {
namespace {

namespace fs = std::filesystem;
using base::Lang;
using pdf::CanvasOp;
using pdf::kAlignCenter;
using pdf::kAlignLeft;
using pdf::kAlignRight;
using pdf::test::CellOp;
using pdf::test::ExpectOps;
using pdf::test::LineOp;
using pdf::test::TextOp;
using pdf::test::ValueOp;
using Kind = CanvasOp::Kind;

// These positions are compared exactly in several places, so they must equal what the report
// computes. A footer, for instance, is recognised only by being drawn at kUrFx and kUrFy.
constexpr double kUrMt = 50.8855;
constexpr double kUrMl = 76.5819;
constexpr double kUrW = 842;
constexpr double kUrFx = 412.981;
constexpr double kUrFy = 569.5572;

// A run whose cells are easy to find again: its hours are drawn as "5.33", which the tests use to
// count rows, and its two dates give the period 2024-07-01～2024-07-02.
model::Well_battery_info UsageRun(const std::string& code = "B1") {
    model::Well_battery_info run;
    run.sid = "S1";
    run.iid = "I1";
    run.b_code = code;
    run.bt = "2024-07-01 08:00:00";
    run.et = "2024-07-02 13:20:00";
    run.uset = 5.333f;
    return run;
}

/// An operation with the page it was drawn on.
struct PagedOp {
    int page;
    CanvasOp op;
};

// The first page has no operation that opens it, so counting starts at 1. An operation that adds a
// page is numbered with the page it opens.
std::vector<PagedOp> Paged(const std::vector<CanvasOp>& ops) {
    std::vector<PagedOp> out;
    int page = 1;
    for (const CanvasOp& op : ops) {
        if (op.kind == Kind::kAddPage) ++page;
        out.push_back({page, op});
    }
    return out;
}

// Holds the report's data between exports, so a test can change one field and export again. The
// recordings, the folder, the clock and the printed text come from the report fixture.
class UsageReportTest : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    void SetUp() override {
        data_.opuser = "u1";
        data_.ps = shared::DefaultPageSetting();
    }

    // Exports and checks that the counting pass drew the same but for the footers' totals (and
    // the one-well report's number); returns the exporter's operations.
    std::vector<CanvasOp> Export(Lang lang) {
        // Each export must leave exactly two recordings, so those of an earlier export in the same
        // test are dropped first.
        recordings_.clear();
        const std::string name = ExportUsageReport(env_, lang, data_);
        EXPECT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
        EXPECT_TRUE(fs::exists(folder_.path() / (name + ".pdf")));
        EXPECT_EQ(recordings_.size(), 2u);
        // The code below indexes both recordings, so a wrong number of them ends here with an
        // empty list.
        if (recordings_.size() != 2) return {};
        // This is a copy because the known differences are patched in it before the two passes are
        // compared as a whole.
        std::vector<CanvasOp> counted = *recordings_[1];  // opened after the exporter's frame
        const std::vector<CanvasOp>& written = *recordings_[0];
        int total = 1;
        for (const CanvasOp& op : written) total += op.kind == Kind::kAddPage ? 1 : 0;
        int page = 0;
        for (CanvasOp& op : counted) {
            // While pages are still being counted the total is unknown, so each footer of that
            // pass ends in "/1". With three pages it draws 1/1, 2/1 and 3/1, which are rewritten
            // to 1/3, 2/3 and 3/3 to match the written report.
            if (op.kind == Kind::kText && op.x == kUrFx && op.y == kUrFy) {
                ++page;
                EXPECT_EQ(op.text, std::to_string(page) + "/1");
                op.text = std::to_string(page) + "/" + std::to_string(total);
            }
        }
        // The counting pass carries the list report's number in both variants.
        if (counted.size() > 4 && written.size() > 4) {
            EXPECT_THAT(counted[4].text, ::testing::EndsWith("：E0001"));
            // The operation at index 4 is the report number: before it come two font sizes, the
            // title and the report time.
            counted[4].text = written[4].text;
        }
        // The number of footers equals the number of pages, so no page is left without one.
        EXPECT_EQ(page, total);
        EXPECT_EQ(counted, written);
        EXPECT_EQ(printed_, "电池使用报告总页码： " + std::to_string(total) + "\n");
        // Cleared so that the next export in the same test can again compare the whole printed
        // text.
        printed_.clear();
        return written;
    }

    // Fills the report with n copies of the same run, so all rows have the same height and page
    // breaks can be worked out by hand.
    std::vector<CanvasOp> ExportRuns(Lang lang, int n, const model::Well_battery_info& run = UsageRun()) {
        data_.runs.assign(static_cast<std::size_t>(n), run);
        return Export(lang);
    }

    UsageReportData data_;
};

TEST_F(UsageReportTest, NoRunGivesOnePageWithHeadHeaderAndClosing) {
    const std::vector<CanvasOp> ops = Export(Lang::kZh);
    const std::string time = shared::DoTimeByPs(tables_, base::FormatLocalDateTime(clock_.Now()), data_.ps);
    std::vector<CanvasOp> want = {
        ValueOp(Kind::kFontSize, 22),
        CellOp(0, kUrMt, kUrW, 30, "电池使用报告", kAlignCenter),
        ValueOp(Kind::kFontSize, 14),
        CellOp(kUrMl, kUrMt + 40, kUrW * 0.5, 40, "报告时间：" + time, kAlignLeft),
        CellOp(kUrW * 0.5, kUrMt + 40, kUrW * 0.5 - kUrMl, 40, "报告编号：E0001", kAlignRight),
        ValueOp(Kind::kLineWidth, 0.1),
        LineOp(kUrMl, kUrMt + 60, kUrW - kUrMl, kUrMt + 60),
    };
    // The table header starts 80 below the top margin and is 20 high. Its five columns are 700
    // wide together and need six vertical rules.
    const double top = kUrMt + 80;
    std::vector<CanvasOp> header = {ValueOp(Kind::kLineWidth, 0.1), LineOp(kUrMl, top, kUrMl + 700, top)};
    for (double x : {0.0, 100.0, 200.0, 400.0, 580.0, 700.0})
        header.push_back(LineOp(kUrMl + x, top, kUrMl + x, top + 20));
    const double xs[] = {0, 100, 200, 400, 580};
    const double ws[] = {100, 100, 200, 180, 120};
    const char* labels[] = {"设备系列号", "设备序列号", "电池序列号 ", "使用区间", "有效时长(小时)"};
    for (int i = 0; i < 5; ++i) header.push_back(CellOp(kUrMl + xs[i], top, ws[i], 20, labels[i]));
    header.push_back(LineOp(kUrMl, top + 20, kUrMl + 700, top + 20));
    // Compare the header band by its drawing ops, whatever state ops the table sets around it.
    for (const CanvasOp& op : header) {
        if (op.kind == Kind::kLineWidth) continue;
        EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end()) << op;
    }
    // Makes sure that the seven operations at the start and the four at the end do not overlap
    // before both are cut out.
    ASSERT_GE(ops.size(), want.size() + 4);
    ExpectOps({ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(want.size())}, want);
    ExpectOps({ops.end() - 4, ops.end()}, {
                                              ValueOp(Kind::kLineWidth, 0.1),
                                              LineOp(kUrMl, top + 30, kUrW - kUrMl, top + 30),
                                              TextOp(kUrMl, top + 50, "打印账号：u1"),
                                              TextOp(kUrFx, kUrFy, "1/1"),
                                          });
}

TEST_F(UsageReportTest, RowsBreakPagesUnderARepeatedHeader) {
    struct Case {
        int runs;
        int pages;
        std::vector<int> rows_per_page;
        int rule_page;
        double rule_y;
        int line_page;
        double line_y;
    };
    // On page 1 the rows start at kUrMt + 100 and are 20 high. After 18 rows the account line
    // comes at kUrMt + 490, or 540.8855, and still fits. After 19 it would come at 560.8855, so it
    // moves alone to the top of page 2. Later pages have no report head and start with the table
    // header, which leaves room for 23 rows: 43 runs split into 19, 23 and 1.
    const Case cases[] = {
        {18, 1, {18}, 1, kUrMt + 470, 1, kUrMt + 490},
        {19, 2, {19, 0}, 1, 540.8855, 2, kUrMt},
        {43, 3, {19, 23, 1}, 3, kUrMt + 50, 3, kUrMt + 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        const std::vector<PagedOp> ops = Paged(ExportRuns(Lang::kZh, c.runs));
        std::vector<int> rows(static_cast<std::size_t>(c.pages), 0);
        std::vector<int> headers(static_cast<std::size_t>(c.pages), 0);
        std::vector<std::string> footers;
        for (const PagedOp& p : ops) {
            // Each row has exactly one cell with the hours, so counting those cells counts the
            // rows.
            if (p.op.kind == Kind::kCell && p.op.text == "5.33") ++rows[static_cast<std::size_t>(p.page - 1)];
            if (p.op.kind == Kind::kCell && p.op.text == "设备系列号") {
                ++headers[static_cast<std::size_t>(p.page - 1)];
                // On later pages the header takes the place of the report head, right at the top
                // margin.
                if (p.page > 1) {
                    EXPECT_DOUBLE_EQ(p.op.y, kUrMt);
                }
            }
            if (p.op.kind == Kind::kText && p.op.x == kUrFx) footers.push_back(p.op.text);
            if (p.op.kind == Kind::kLine && p.op.x2 == kUrW - kUrMl && p.op.y > kUrMt + 60) {
                EXPECT_EQ(p.page, c.rule_page);
                EXPECT_NEAR(p.op.y, c.rule_y, 1e-9);
            }
            if (p.op.kind == Kind::kText && p.op.text == "打印账号：u1") {
                EXPECT_EQ(p.page, c.line_page);
                EXPECT_NEAR(p.op.y, c.line_y, 1e-9);
            }
        }
        EXPECT_EQ(rows, c.rows_per_page);
        // The header is repeated only above rows.
        for (int page = 0; page < c.pages; ++page) {
            // The condition groups as (first page or page with rows) ? 1 : 0. The second page of
            // the 19-run case has only the account line, so no header is expected there.
            EXPECT_EQ(headers[static_cast<std::size_t>(page)],
                      page == 0 || rows[static_cast<std::size_t>(page)] ? 1 : 0);
        }
        std::vector<std::string> want_footers;
        for (int page = 1; page <= c.pages; ++page) {
            want_footers.push_back(std::to_string(page) + "/" + std::to_string(c.pages));
        }
        EXPECT_EQ(footers, want_footers);
    }
}

// The vertical rules of the first row and its cells.
struct FirstRow {
    std::vector<double> rule_ends;  // y2 of the six vertical rules from the row's top
    std::vector<CanvasOp> cells;
};

// The first row starts at kUrMt + 100, just under the table header. Rules are picked by that exact
// start and cells by a band 100 high, enough for five lines of text. The band would also take in
// the cells of a second row, so this suits reports with a single run.
FirstRow FirstRowOf(const std::vector<CanvasOp>& ops) {
    const double top = kUrMt + 100;
    FirstRow row;
    for (const CanvasOp& op : ops) {
        if (op.kind == Kind::kLine && op.x == op.x2 && op.y == top) row.rule_ends.push_back(op.y2);
        if (op.kind == Kind::kCell && op.y >= top && op.y < kUrMt + 200) row.cells.push_back(op);
    }
    return row;
}

// The widest column text decides the height of the whole row. At 7 per character a column of 200
// holds 28 characters and one of 160 holds 22. A code of 60 characters thus takes three lines of
// 20, and all six rules become 60 long, while the other cells stay on the first line.
TEST_F(UsageReportTest, WrappedCodesSetTheRowHeight) {
    const double top = kUrMt + 100;
    // 60 characters wrap at 28 in the Chinese column of 200.
    const std::string code = std::string(28, 'A') + std::string(28, 'B') + "CCCC";
    FirstRow row = FirstRowOf(ExportRuns(Lang::kZh, 1, UsageRun(code)));
    EXPECT_EQ(row.rule_ends, std::vector<double>(6, top + 60));
    ExpectOps(row.cells, {
                             CellOp(kUrMl, top, 100, 20, "S1"),
                             CellOp(kUrMl + 100, top, 100, 20, "I1"),
                             CellOp(kUrMl + 200, top, 200, 20, std::string(28, 'A')),
                             CellOp(kUrMl + 200, top + 20, 200, 20, std::string(28, 'B')),
                             CellOp(kUrMl + 200, top + 40, 200, 20, "CCCC"),
                             CellOp(kUrMl + 400, top, 180, 20, "2024-07-01～2024-07-02"),
                             CellOp(kUrMl + 580, top, 120, 20, "5.33"),
                         });

    // 25 characters fit 200 but not 160: one line in Chinese, two in English.
    const std::string mid(25, 'M');
    row = FirstRowOf(ExportRuns(Lang::kZh, 1, UsageRun(mid)));
    EXPECT_EQ(row.rule_ends, std::vector<double>(6, top + 20));
    // In English the first two columns are 120 wide and the code column only 160. The 25
    // characters need 175, so they break into 22 and 3.
    row = FirstRowOf(ExportRuns(Lang::kEn, 1, UsageRun(mid)));
    EXPECT_EQ(row.rule_ends, std::vector<double>(6, top + 40));
    ExpectOps(row.cells, {
                             CellOp(kUrMl, top, 120, 20, "S1"),
                             CellOp(kUrMl + 120, top, 120, 20, "I1"),
                             CellOp(kUrMl + 240, top, 160, 20, std::string(22, 'M')),
                             CellOp(kUrMl + 240, top + 20, 160, 20, "MMM"),
                             CellOp(kUrMl + 400, top, 180, 20, "2024-07-01～2024-07-02"),
                             CellOp(kUrMl + 580, top, 120, 20, "5.33"),
                         });
}

// A date that is empty or not in the expected form leaves its side of the period blank. The sign
// between the dates stays, so a reader can still see which end is missing.
TEST_F(UsageReportTest, PeriodsOfOpenRunsAndUnreadableDates) {
    struct Case {
        const char* bt;
        const char* et;
        const char* period;
    };
    const Case cases[] = {
        {"2024-07-02 08:00:00", "", "2024-07-02～"},
        {"2024/07/01 08:00:00", "2024-07-02 08:00:00", "～2024-07-02"},
        {"2024-07-01 08:00:00", "2024/07/02", "2024-07-01～"},
    };
    for (const Case& c : cases) {
        model::Well_battery_info run = UsageRun();
        run.bt = c.bt;
        run.et = c.et;
        const FirstRow row = FirstRowOf(ExportRuns(Lang::kZh, 1, run));
        // Five cells mean that nothing wrapped, so index 3 is surely the period.
        ASSERT_EQ(row.cells.size(), 5u);
        EXPECT_EQ(row.cells[3].text, c.period);
    }
}

TEST_F(UsageReportTest, OneWellReportCarriesTheNameAndTakesTheListsPages) {
    // A well name that is set but empty still makes a one-well report: its number is "+E0001", not
    // the plain "E0001" of the list report.
    for (const std::string& well : {std::string("W1"), std::string()}) {
        data_.wellname = well;
        for (Lang lang : {Lang::kZh, Lang::kEn}) {
            // With 19 runs the account line moves to a second page, so the last footer reads 2/2
            // for both languages.
            const std::vector<CanvasOp> ops = ExportRuns(lang, 19);
            ASSERT_GT(ops.size(), 4u);
            EXPECT_EQ(ops[4].text, std::string(lang == Lang::kZh ? "报告编号：" : "Report NO.：") + well + "+E0001");
            EXPECT_EQ(ops.back().text, "2/2");
        }
    }
}

TEST_F(UsageReportTest, MissingFontWritesNothing) {
    fs::remove(folder_.path() / "simsun.ttf");
    // A run is present so that an empty result can only come from the missing font. Both the
    // export and the page count must fail, in Chinese and in English, and no PDF may be left in
    // the folder.
    data_.runs = {UsageRun()};
    EXPECT_EQ(ExportUsageReport(env_, Lang::kZh, data_), "");
    EXPECT_EQ(CountUsageReportPages(env_, Lang::kEn, data_), 0);
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        EXPECT_NE(entry.path().extension(), ".pdf");
    }
}

}  // namespace
}  // namespace vesk::batteries
