// The equipment asset and instrument status reports drawn on the recording back end with the
// generated test font (ASCII 500 and CJK 1000 units per em: at 14 points a line of 486.7667
// holds 69 ASCII characters).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "instruments/reports.hpp"
#include "shared/display.hpp"
#include "support/canvas_ops.hpp"
#include "support/report_fixture.hpp"

namespace vesk::instruments {
namespace {

namespace fs = std::filesystem;
using base::Lang;
using pdf::CanvasOp;
using pdf::test::LineOp;
using pdf::test::TextOp;
using pdf::test::ValueOp;
using Kind = CanvasOp::Kind;

// Draws the asset and status reports through the fixture and checks text, positions, page breaks
// and the printed page estimate. The builders make records whose paragraphs wrap into a known
// number of lines, which lets the tests work out pages by hand. Body skips the shared head of the
// latest recording, and Footers reads its page numbers. The exporters print their estimate ahead
// of the page count, so tests that export more than once clear printed_ in between where they
// compare it whole.
constexpr double kRepMt = 72.0094;
constexpr double kRepMl = 54.1167;
constexpr double kRepW = 595;
constexpr double kRepFx = 291.8333;
constexpr double kRepFy = 805.9953;
constexpr double kRepLimit = 769.9906;
constexpr double kRepCarried = kRepMt + (kRepMt + 700 - kRepLimit);  // a line due at mt + 700, about 74.0283

// A record whose paragraph wraps into exactly `lines` lines of the test font (English).
model::Tool_warning WarningOfLines(int lines, int i) {
    // "t l：" is 5 units wide; each further 69-character word fills a line of its own.
    model::Tool_warning w{.Time = "t" + std::to_string(i % 10), .Err_level = "l", .Context = "c"};
    // A blank and 68 letters are 69 characters, 483 wide at 14 points; a 70th would make 490, over
    // the 486.7667 of a line. The loop starts at 1 because the opening text already takes the
    // first line.
    for (int k = 1; k < lines; ++k) w.Context += " " + std::string(68, 'x');
    return w;
}

// Only series and id are filled, so the paragraph is mostly labels and its line count stays fixed
// for the page sums.
model::Dev_manage AssetSI() {
    model::Dev_manage d;
    d.sid = "S";
    d.iid = "I";
    return d;
}

// Leaves id, series, instrument id and the show flag at their defaults, which the list test at the
// end relies on.
model::GetLcmRespData RepairRecord(const std::string& cnt, const std::string& level, const std::string& by,
                                   const std::string& note, const std::string& time) {
    model::GetLcmRespData r;
    r.repair_cnt = cnt;
    r.repair_level = level;
    r.applicanter = by;
    r.note = note;
    r.time = time;
    return r;
}

class InstrumentReportTest : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    void SetUp() override {
        head_.opuser = "u1";
        head_.ps = shared::DefaultPageSetting();
        // The blanks around the account are deliberate input: texts drawn on their own keep them,
        // while the English closing line of the asset report, built as a paragraph, loses them.
        head_.base = {.Wellname = "W-1", .Uploadname = " acc ", .Ip = {}, .Location = {}};
    }

    // The drawn operations after the head rule.
    std::vector<CanvasOp> Body() const {
        const std::vector<CanvasOp>& ops = LastRecording();
        const CanvasOp rule = LineOp(kRepMl, kRepMt + 60, kRepW - kRepMl, kRepMt + 60);
        // Finds the head's rule by its height alone, with a small tolerance for computed
        // coordinates. If it is missing the result is empty, so the comparisons that follow fail
        // instead of looking at the head.
        auto at = std::find_if(ops.begin(), ops.end(), [&](const CanvasOp& op) {
            return op.kind == Kind::kLine && std::abs(op.y - rule.y) < 1e-6;
        });
        return at == ops.end() ? std::vector<CanvasOp>{} : std::vector<CanvasOp>(at + 1, ops.end());
    }

    // The footers in order, and checks that there is one per page.
    std::vector<std::string> Footers() const {
        std::vector<std::string> out;
        // Starts at 1 because the first page is not recorded as an added one.
        int pages = 1;
        for (const CanvasOp& op : LastRecording()) {
            if (op.kind == Kind::kAddPage) ++pages;
            if (op.kind == Kind::kText && std::abs(op.x - kRepFx) < 1e-6 && std::abs(op.y - kRepFy) < 1e-6) {
                out.push_back(op.text);
            }
        }
        EXPECT_EQ(static_cast<int>(out.size()), pages);
        return out;
    }

    void ExpectWritten(const std::string& name) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
        EXPECT_TRUE(fs::exists(folder_.path() / (name + ".pdf")));
    }

    InstrumentReportHead head_;
};

TEST_F(InstrumentReportTest, EmptyAssetReportClosesBelowTheHead) {
    ExpectWritten(ExportDevManagePdf(env_, Lang::kZh, head_, {}));
    const std::string time = shared::DoTimeByPs(tables_, base::FormatLocalDateTime(clock_.Now()), head_.ps);
    const std::vector<CanvasOp>& ops = LastRecording();
    // The checks below index up to ops[4]: the title is at 1, the time at 3 and the number at 4.
    ASSERT_GE(ops.size(), 5u);
    EXPECT_EQ(ops[1].text, "设备资产管理报告");
    EXPECT_EQ(ops[3].text, "报告时间：" + time);
    EXPECT_EQ(ops[4].text, "报告编号：W-1+D0001");
    pdf::test::ExpectOps(
        Body(), {TextOp(kRepMl, kRepMt + 80, "仪器数量：0"), TextOp(3 * kRepMl, kRepMt + 80, "上传账号： acc "),
                 TextOp(6 * kRepMl, kRepMt + 80, "打印账号：u1"), TextOp(9 * kRepMl, kRepMt + 80, "V1.0.0"),
                 TextOp(kRepFx, kRepFy, "1/1")});
    // The estimate is the height over the usable stretch: 60 for the head, nothing for instruments
    // and 20 for the closing line, so 80 / 697.98 = 0.1146, rounded up to 1 page.
    EXPECT_THAT(printed_, ::testing::MatchesRegex("仪器报告： 0\\.1146[0-9]* 1\n"));

    printed_.clear();
    ExpectWritten(ExportDevManagePdf(env_, Lang::kEn, head_, {}));
    EXPECT_EQ(LastRecording()[1].text, "Equipment Asset Management Report");
    EXPECT_EQ(LastRecording()[4].text, "Report NO.：W-1+D0001");
    // In English the four closing parts are one joined paragraph at the left margin instead of
    // four placed texts, and the line is printed as well.
    const std::string close = "Number of instruments：0 Upload Account：acc Print Account：u1 V1.0.0";
    pdf::test::ExpectOps(Body(), {TextOp(kRepMl, kRepMt + 80, close), TextOp(kRepFx, kRepFy, "1/1")});
    EXPECT_THAT(printed_, ::testing::MatchesRegex("仪器报告： 0\\.1146[0-9]* 1\n" + close + "\n"));
}

TEST_F(InstrumentReportTest, AssetParagraphJoinsSeriesAndIdAndLeavesTheRepairCountOut) {
    const model::Dev_manage d{.id = 7,
                              .wellname = "W-1",
                              .sid = "A12",
                              .iid = "0007",
                              .ver = "v2",
                              .p_date = "pd",
                              .cal_date = "cd",
                              .total_wt = "11",
                              .cur_wt = "22",
                              .repair_cnt = "99",
                              .region = "rg",
                              .location = "lc",
                              .responsible = "rp",
                              .flag = true};
    ExpectWritten(ExportDevManagePdf(env_, Lang::kEn, head_, {d}));
    std::string text;
    for (const CanvasOp& op : Body()) {
        // Takes the lines at the left margin above the footer. The bar marks where one drawn line
        // ends, so the comparison also fixes the wrapping.
        if (op.kind == Kind::kText && op.x == kRepMl && op.y < kRepFy) text += op.text + "|";
    }
    EXPECT_EQ(text,
              "Instrument：A12/0007 Version：v2 Production Date：pd Calibration|"
              "Date：cd Total Working Time(h)：11 Current Working Time(h)：22|"
              "Region：rg Location：lc Responsible Person：rp|"
              "Number of instruments：1 Upload Account：acc Print Account：u1 V1.0.0|");
}

// 30 instruments of two lines each: 60 + 30 x 50 + 20 = 1580 over 697.9811 gives three pages.
TEST_F(InstrumentReportTest, AssetEstimateMatchesThePagesAndCarriesTheOvershoot) {
    const model::Dev_manage two = AssetSI();  // the Chinese paragraph of empty fields takes two lines
    std::vector<model::Dev_manage> data(30, two);
    ExpectWritten(ExportDevManagePdf(env_, Lang::kZh, head_, data));
    // 1580 / 697.98 is about 2.2637, rounded up to 3 pages.
    EXPECT_THAT(printed_, ::testing::MatchesRegex("仪器报告： 2\\.263[67][0-9]* 3\n"));
    EXPECT_THAT(Footers(), ::testing::ElementsAre("1/3", "2/3", "3/3"));
    // The 13th paragraph's second line, due at 772.0094, opens page 2 at the carried position.
    const std::vector<CanvasOp> body = Body();
    auto page2 = std::find_if(body.begin(), body.end(), [](const CanvasOp& op) { return op.kind == Kind::kAddPage; });
    // The checks below look at the operations on both sides of the page break, so make sure that
    // it exists and isn't the last operation.
    ASSERT_NE(page2, body.end());
    ASSERT_LT(page2 + 1, body.end());
    EXPECT_EQ((page2 - 1)->text, "1/3");
    EXPECT_EQ((page2 + 1)->kind, Kind::kText);
    EXPECT_NEAR((page2 + 1)->y, kRepCarried, 1e-4);
}

TEST_F(InstrumentReportTest, AssetRuleCrossingTheLimitOpensTheNextPage) {
    // Nine paragraphs of two lines, two of three and a twelfth of two: its rule falls at 772.0094.
    const model::Dev_manage two = AssetSI();
    model::Dev_manage three = two;
    // Forty more characters push the paragraph from two lines to three, which makes it 70 high
    // instead of 50.
    three.responsible = std::string(40, 'x');
    std::vector<model::Dev_manage> data(9, two);
    data.push_back(three);
    data.push_back(three);
    data.push_back(two);
    ExpectWritten(ExportDevManagePdf(env_, Lang::kZh, head_, data));
    const std::vector<CanvasOp> body = Body();
    auto page2 = std::find_if(body.begin(), body.end(), [](const CanvasOp& op) { return op.kind == Kind::kAddPage; });
    ASSERT_NE(page2, body.end());
    // From the head's 60, nine paragraphs of 50, two of 70 and one of 50 put the last rule at 700,
    // hence 772.0094. The rule moves to the carried position, and the closing line keeps its
    // distance of 20 below it.
    pdf::test::ExpectOps(
        {page2 + 1, body.end()},
        {ValueOp(Kind::kLineWidth, 0.1), LineOp(kRepMl, kRepCarried, kRepW - kRepMl, kRepCarried),
         TextOp(kRepMl, kRepCarried + 20, "仪器数量：12"), TextOp(3 * kRepMl, kRepCarried + 20, "上传账号： acc "),
         TextOp(6 * kRepMl, kRepCarried + 20, "打印账号：u1"), TextOp(9 * kRepMl, kRepCarried + 20, "V1.0.0"),
         TextOp(kRepFx, kRepFy, "2/2")});
}

TEST_F(InstrumentReportTest, EmptyStatusReport) {
    ExpectWritten(ExportToolWarningPdf(env_, Lang::kZh, head_, {}, {}));
    EXPECT_EQ(LastRecording()[1].text, "仪器状态报告");
    EXPECT_EQ(LastRecording()[4].text, "报告编号：W-1+B0001");
    pdf::test::ExpectOps(
        Body(),
        {TextOp(kRepMl, kRepMt + 80, "本口井仪器工作正常。"), ValueOp(Kind::kLineWidth, 0.1),
         LineOp(kRepMl, kRepMt + 90, kRepW - kRepMl, kRepMt + 90), TextOp(kRepMl, kRepMt + 110, "维保记录："),
         ValueOp(Kind::kLineWidth, 0.1), LineOp(kRepMl, kRepMt + 120, kRepW - kRepMl, kRepMt + 120),
         TextOp(kRepMl, kRepMt + 140, "上传账号： acc "), TextOp(kRepW * 0.5 - kRepMl, kRepMt + 140, "打印账号：u1"),
         TextOp(kRepW - 2 * kRepMl, kRepMt + 140, "V1.0.0"), TextOp(kRepFx, kRepFy, "1/1")});
    // An empty report is 140 high, and 140 / 697.98 = 0.2006 rounds up to 1 page.
    EXPECT_THAT(printed_, ::testing::MatchesRegex("0\\.200[56][0-9]*\n1\n"));
}

TEST_F(InstrumentReportTest, StatusReportTextsInEnglish) {
    const model::GetLcmRespData r = RepairRecord("3", "1", "ap", "nt", "tm");
    ExpectWritten(ExportToolWarningPdf(env_, Lang::kEn, head_, {WarningOfLines(1, 0)}, {r}));
    std::vector<std::string> texts;
    for (const CanvasOp& op : Body()) {
        if (op.kind == Kind::kText) texts.push_back(op.text);
    }
    // The repair record wraps into two lines here, and the account keeps its blanks because it is
    // drawn as a text of its own.
    EXPECT_THAT(texts, ::testing::ElementsAre("Risk warning：", "t0 l：c", "Maintenance records: ",
                                              "maintenance frequency:3 maintenance level:1 maintenance personnel:ap",
                                              "maintenance content:nt maintenance time:tm", "Upload Account： acc ",
                                              "Print Account：u1", "V1.0.0", "1/1"));
}

// The estimate equals the pages drawn for mixes of warning and repair lines; 27 lines fit one page.
TEST_F(InstrumentReportTest, StatusEstimateEqualsPagesDrawn) {
    // One report to draw: the line count of each warning and the number of repair records. A fixed
    // page count is given at the edges: 27 lines need 680 and fit one page, 28 need 700 and take
    // two.
    struct Mix {
        std::vector<int> warning_lines;
        int repairs;  // one line each
        int pages;    // 0: ceil((140 + 20 x lines) / 697.9811)
    };
    // With only the count filled, the Chinese repair paragraph stays on one line, so repairs can
    // be added to the line total as they are.
    const model::GetLcmRespData one = RepairRecord("1", "", "", "", "");
    for (const Mix& mix : std::vector<Mix>{{{}, 27, 1},
                                           {{}, 28, 2},
                                           {{27}, 0, 1},
                                           {{14, 14}, 0, 2},
                                           {{1, 2, 3}, 40, 0},
                                           {{30, 1, 5}, 60, 0},
                                           {{}, 0, 1},
                                           {{1}, 110, 0}}) {
        std::vector<model::Tool_warning> warnings;
        for (std::size_t i = 0; i < mix.warning_lines.size(); ++i) {
            warnings.push_back(WarningOfLines(mix.warning_lines[i], static_cast<int>(i)));
        }
        ExpectWritten(ExportToolWarningPdf(env_, Lang::kZh, head_, warnings,
                                           std::vector<model::GetLcmRespData>(mix.repairs, one)));
        int lines = mix.repairs;
        for (int n : mix.warning_lines) lines += n;
        // Example: warnings of 1, 2 and 3 lines and 40 repairs are 46 lines, so 140 + 920 = 1060,
        // and 1060 / 697.98 = 1.52 gives 2 pages.
        const int pages = mix.pages > 0 ? mix.pages : static_cast<int>(std::ceil((140.0 + 20 * lines) / 697.9811));
        std::vector<std::string> want;
        for (int k = 1; k <= pages; ++k) want.push_back(std::to_string(k) + "/" + std::to_string(pages));
        EXPECT_EQ(Footers(), want) << mix.repairs;
        EXPECT_THAT(printed_, ::testing::EndsWith("\n" + std::to_string(pages) + "\n"));
        printed_.clear();
    }
}

TEST_F(InstrumentReportTest, StatusLineThirtyOneCarriesOntoPageTwo) {
    std::vector<model::Tool_warning> warnings;
    for (int i = 0; i < 31; ++i) warnings.push_back(WarningOfLines(1, i));
    ExpectWritten(ExportToolWarningPdf(env_, Lang::kZh, head_, warnings, {}));
    const std::vector<CanvasOp> body = Body();
    auto page2 = std::find_if(body.begin(), body.end(), [](const CanvasOp& op) { return op.kind == Kind::kAddPage; });
    ASSERT_NE(page2, body.end());
    EXPECT_NEAR((page2 - 2)->y, 752.0094, 1e-4);
    pdf::test::ExpectOps({page2 + 1, page2 + 2}, {TextOp(kRepMl, kRepCarried, "t0 l：c")});
}

TEST_F(InstrumentReportTest, MissingFontWritesNothing) {
    fs::remove(folder_.path() / "simsun.ttf");
    EXPECT_EQ(ExportDevManagePdf(env_, Lang::kZh, head_, {}), "");
    EXPECT_EQ(ExportToolWarningPdf(env_, Lang::kEn, head_, {}, {}), "");
    // Both exporters give up before printing an estimate when the font can't be read.
    EXPECT_EQ(printed_, "");
    for (const auto& entry : fs::directory_iterator(folder_.path())) EXPECT_NE(entry.path().extension(), ".pdf");
}

TEST(InstrumentReportLcmList, PrintsEveryMemberInOrder) {
    EXPECT_EQ(FormatLcmList({}), "[]");
    const model::GetLcmRespData r = RepairRecord("3", "1", "维修组", "换电池", "2024-03-07 09:05:01");
    model::GetLcmRespData full = RepairRecord("", "", "", "", "");
    full.id = "1";
    full.series = "s";
    full.instrument_id = "i";
    full.if_show_op = true;
    // Empty members keep their separating blanks: three empty ones ahead of the 3 leave three
    // blanks after the brace, and five empty ones between i and true leave six.
    EXPECT_EQ(FormatLcmList({r, full}), "[{   3 1 维修组 换电池 2024-03-07 09:05:01 false} {1 s i      true}]");
}

}  // namespace
}  // namespace vesk::instruments
