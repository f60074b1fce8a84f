// The on-site personnel record report drawn on the recording back end with the generated test
// font (ASCII 500 and CJK 1000 units per em, so 12 points hold 10 CJK characters in 130 and 14
// points hold 9).
#include "fieldservice/srr_report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/display.hpp"
#include "support/canvas_ops.hpp"
#include "support/report_fixture.hpp"

namespace vesk::fieldservice {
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

// Exports the personnel record report and compares the recorded drawing operations, in order, with
// lists built from the page geometry. Export runs the report and checks its counting run against
// its writing run, then hands back the written operations. StateGrid builds the expected state
// table, and From and FromText cut out the stretch a test looks at. Positions are offsets from the
// margins kMt and kMl, and kLimit decides page breaks, so a change of row height or spacing in the
// report moves the numbers in several tests at once.
constexpr double kMt = 72.0094;
constexpr double kMl = 54.1167;
constexpr double kW = 595;
// A table row starts on this page only when its top plus 20 is not past this limit. The test uses
// 20 whatever the row's real height, so a taller row may run below it.
constexpr double kLimit = 769.9906;
// Position of the page number. Export finds footers by exact comparison with kFx and kFy, so both
// must equal the drawn coordinates to the last bit.
constexpr double kFx = 291.8333;
constexpr double kFy = 805.9953;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The tag makes the time cells unique, so a test can find one row by its text, such as "bt-tall".
// The servicer alone decides the row's height, as it is the column that wraps.
model::Srr_state State(const std::string& servicer, const std::string& tag = "s") {
    return {.bt = "bt-" + tag, .et = "et-" + tag, .servicer = servicer, .state = "st", .drilling_time = "2"};
}

// "Li" fits on one line, so each row is 20 high and n rows end at kMt + 170 + 20n; 25 rows end at
// 742.0094.
std::vector<model::Srr_state> OneLineStates(int n) {
    std::vector<model::Srr_state> out;
    for (int i = 0; i < n; ++i) out.push_back(State("Li", std::to_string(i)));
    return out;
}

// The header band or one row of the state table with its top at y: rules, then cells.
struct StateGrid {
    double right;  // offset of the right edge from ml
    double last;   // width of the last column

    // Gives 8 operations: the line width, the top rule and six upright rules. The bottom rule is
    // left to Header and Row, because it is drawn after the cells and the order is compared.
    std::vector<CanvasOp> Rules(double top, double height) const {
        std::vector<CanvasOp> ops = {ValueOp(Kind::kLineWidth, 0.1), LineOp(kMl, top, kMl + right, top)};
        for (double x : {0.0, 120.0, 240.0, 370.0, 470.0, right}) {
            ops.push_back(LineOp(kMl + x, top, kMl + x, top + height));
        }
        return ops;
    }
    // Needs five labels, as they are indexed without a check. The font size of 14 stays in force
    // afterwards, which matters for the row that follows a repeated header.
    std::vector<CanvasOp> Header(double top, const std::vector<std::string>& labels) const {
        std::vector<CanvasOp> ops = {ValueOp(Kind::kFontSize, 14)};
        for (const CanvasOp& op : Rules(top, 20)) ops.push_back(op);
        const double xs[] = {0, 120, 240, 370, 470};
        const double ws[] = {120, 120, 130, 100, last};
        for (int i = 0; i < 5; ++i) ops.push_back(CellOp(kMl + xs[i], top, ws[i], 20, labels[i]));
        ops.push_back(LineOp(kMl, top + 20, kMl + right, top + 20));
        return ops;
    }
    // The caller gives the servicer already split into the lines it expects. Three lines make h =
    // 60: the other four cells span the full 60, while the servicer is drawn as three cells of 20.
    // An empty list still gives a height of 20.
    std::vector<CanvasOp> Row(double top, const model::Srr_state& s, const std::vector<std::string>& lines) const {
        const double h = 20.0 * static_cast<double>(std::max<std::size_t>(lines.size(), 1));
        std::vector<CanvasOp> ops = {ValueOp(Kind::kFontSize, 12)};
        for (const CanvasOp& op : Rules(top, h)) ops.push_back(op);
        ops.push_back(CellOp(kMl, top, 120, h, s.bt));
        ops.push_back(CellOp(kMl + 120, top, 120, h, s.et));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            ops.push_back(CellOp(kMl + 240, top + 20.0 * static_cast<double>(k), 130, 20, lines[k]));
        }
        ops.push_back(CellOp(kMl + 370, top, 100, h, s.state));
        ops.push_back(CellOp(kMl + 470, top, last, h, s.drilling_time));
        ops.push_back(LineOp(kMl, top + h, kMl + right, top + h));
        return ops;
    }
};

const std::vector<std::string> kZhStateHeader = {"开始时间", "结束时间", "姓名", "状态", "钻次"};
// The last column starts at offset 470, so its width must be the right edge less 470: 515 - 470 =
// 45. Change both numbers together, since the struct doesn't derive one from the other.
const StateGrid kZhGrid{515, 45};

void Append(std::vector<CanvasOp>& to, const std::vector<CanvasOp>& ops) {
    to.insert(to.end(), ops.begin(), ops.end());
}

// Holds one report's input and adds Export to the shared fixture. A test fills data_ with states
// and events, calls Export, and may call it again with changed data, because recordings and
// printed text are reset on the way.
class SrrReportTest : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    void SetUp() override {
        data_.opuser = "u1";
        data_.ps = shared::DefaultPageSetting();
        data_.base = {.Wellname = "W-1", .Uploadname = "up", .Ip = "1.2.3.4:80", .Location = "R"};
    }

    // Exports and checks that the dry run drew the same (but for the footers' totals); returns
    // the exporter's operations.
    std::vector<CanvasOp> Export(Lang lang) {
        // Recordings pile up over calls, and the check below expects just the two of this export.
        recordings_.clear();
        name_ = ExportSrrPdf(env_, lang, data_);
        EXPECT_THAT(name_, ::testing::MatchesRegex("[0-9]+"));
        EXPECT_EQ(recordings_.size(), 2u);
        // A failed EXPECT doesn't stop the function, so leave here before indexing recordings that
        // may not exist.
        if (recordings_.size() != 2) return {};
        // A copy, because the footers are rewritten below before the two runs are compared.
        std::vector<CanvasOp> counted = *recordings_[0];
        const std::vector<CanvasOp>& written = *recordings_[1];
        int total = 0;
        for (const CanvasOp& op : written) total += op.kind == Kind::kAddPage ? 1 : 0;
        // The first page has no kAddPage operation, so pages are one more than those counted: two
        // additions mean three pages.
        ++total;
        int page = 0;
        for (CanvasOp& op : counted) {
            // The counting run can't know the total yet and writes "1/1", "2/1" and so on. After
            // checking that, put in the real total, so that the whole lists can be compared for
            // equality.
            if (op.kind == Kind::kText && op.x == kFx && op.y == kFy) {
                ++page;
                EXPECT_EQ(op.text, std::to_string(page) + "/1");
                op.text = std::to_string(page) + "/" + std::to_string(total);
            }
        }
        EXPECT_EQ(page, total);
        EXPECT_EQ(counted, written);
        EXPECT_EQ(printed_, "现场人员记录报告： " + std::to_string(total) + "\n");
        printed_.clear();
        return written;
    }

    // The operations from `before` ahead of the first one equal to `op` on (none when it is absent).
    static std::vector<CanvasOp> From(const std::vector<CanvasOp>& ops, const CanvasOp& op, std::ptrdiff_t before) {
        const auto at = std::find(ops.begin(), ops.end(), op);
        // Too few operations ahead of the match also gives an empty list, which keeps at - before
        // from pointing ahead of the start.
        if (at == ops.end() || at - ops.begin() < before) return {};
        return {at - before, ops.end()};
    }

    // The operations from the first Text op with this text on.
    static std::vector<CanvasOp> FromText(const std::vector<CanvasOp>& ops, const std::string& text) {
        // Looks at the text alone, not at the kind of operation. Without a match the result is
        // empty, so callers assert that before they erase the first element.
        const auto at = std::find_if(ops.begin(), ops.end(), [&](const CanvasOp& op) { return op.text == text; });
        return {at, ops.end()};
    }

    SrrReportData data_;
    std::string name_;
};

TEST_F(SrrReportTest, EmptyListsGiveOnePageWithEveryLineInPlace) {
    const std::vector<CanvasOp> ops = Export(Lang::kZh);
    // Built from the fixture's clock and the same page setting as the report, so the expected time
    // follows both.
    const std::string time = shared::DoTimeByPs(tables_, base::FormatLocalDateTime(clock_.Now()), data_.ps);
    ExpectOps(ops, {
                       ValueOp(Kind::kFontSize, 22),
                       CellOp(0, kMt, kW, 30, "现场人员记录报告", kAlignCenter),
                       ValueOp(Kind::kFontSize, 14),
                       CellOp(kMl, kMt + 40, kW * 0.5, 40, "报告时间：" + time, kAlignLeft),
                       CellOp(kW * 0.5, kMt + 40, kW * 0.5 - kMl, 40, "报告编号：W-1+C0001", kAlignRight),
                       ValueOp(Kind::kLineWidth, 0.1),
                       LineOp(kMl, kMt + 60, kW - kMl, kMt + 60),
                       TextOp(kMl, kMt + 80, "井号：W-1"),
                       TextOp(kMl, kMt + 100, "登录上传账号：up"),
                       ValueOp(Kind::kLineWidth, 0.1),
                       LineOp(kMl, kMt + 110, kW - kMl, kMt + 110),
                       TextOp(kMl, kMt + 130, "施工人员填报信息："),
                       ValueOp(Kind::kFontSize, 14),
                       ValueOp(Kind::kLineWidth, 0.1),
                       LineOp(kMl, kMt + 140, kW - kMl, kMt + 140),
                       TextOp(kMl, kMt + 160, "参考信息："),
                       TextOp(kMl, kMt + 180, "IP+端口：1.2.3.4:80"),
                       TextOp(kMl + 225, kMt + 180, "地区：R"),
                       ValueOp(Kind::kFontSize, 14),
                       ValueOp(Kind::kLineWidth, 0.1),
                       LineOp(kMl, kMt + 190, kW - kMl, kMt + 190),
                       TextOp(kMl, kMt + 210, "上传账号：up"),
                       TextOp(kW * 0.5 - kMl, kMt + 210, "打印账号：u1"),
                       TextOp(kW - 2 * kMl, kMt + 210, "V1.0.0"),
                       TextOp(kFx, kFy, "1/1"),
                   });
    EXPECT_TRUE(fs::exists(folder_.path() / (name_ + ".pdf")));
}

TEST_F(SrrReportTest, WrappedServicerMakesATallRowWithTheOtherCellsCentredInIt) {
    // At 12 points a CJK character is 12 wide: ten take 120 of the column's 130 and an eleventh
    // would need 132. So 25 characters wrap as 10, 10 and 5.
    data_.states = {State(Repeat("人", 25))};
    data_.events = {{.bt = "b1", .et = "", .ename = "开泵"}, {.bt = "b0", .et = "b1", .ename = "停泵"}};
    const std::vector<CanvasOp> ops = Export(Lang::kZh);
    std::vector<CanvasOp> want = kZhGrid.Header(kMt + 150, kZhStateHeader);
    // Size 12 is expected twice, here and as the first operation of Row. The first one is in force
    // when the first row's servicer is measured, so that row wraps at 12 points.
    want.push_back(ValueOp(Kind::kFontSize, 12));
    Append(want, kZhGrid.Row(kMt + 170, data_.states[0], {Repeat("人", 10), Repeat("人", 10), Repeat("人", 5)}));
    // The reference block below the 60-point row, then the event table 20 below the address line.
    const double y = kMt + 230;
    Append(want, {ValueOp(Kind::kFontSize, 14), ValueOp(Kind::kLineWidth, 0.1), LineOp(kMl, y + 10, kW - kMl, y + 10),
                  TextOp(kMl, y + 30, "参考信息："), TextOp(kMl, y + 50, "IP+端口：1.2.3.4:80"),
                  TextOp(kMl + 225, y + 50, "地区：R")});
    // Serves the event header and the event rows alike, as they differ only in font size: three
    // columns of 120, one band 20 high.
    const auto event_band = [](double top, const std::vector<std::string>& texts, double size) {
        std::vector<CanvasOp> ops = {ValueOp(Kind::kFontSize, size), ValueOp(Kind::kLineWidth, 0.1),
                                     LineOp(kMl, top, kMl + 360, top)};
        for (double x : {0.0, 120.0, 240.0, 360.0}) ops.push_back(LineOp(kMl + x, top, kMl + x, top + 20));
        for (int i = 0; i < 3; ++i) ops.push_back(CellOp(kMl + 120.0 * i, top, 120, 20, texts[i]));
        ops.push_back(LineOp(kMl, top + 20, kMl + 360, top + 20));
        return ops;
    };
    Append(want, event_band(y + 70, {"开始时间", "结束时间", "事件"}, 14));
    want.push_back(ValueOp(Kind::kFontSize, 12));
    Append(want, event_band(y + 90, {"b1", "", "开泵"}, 12));
    Append(want, event_band(y + 110, {"b0", "b1", "停泵"}, 12));
    // The two event rows end at y + 130, and the closing rule stands 10 below them.
    Append(want, {ValueOp(Kind::kFontSize, 14), ValueOp(Kind::kLineWidth, 0.1), LineOp(kMl, y + 140, kW - kMl, y + 140),
                  TextOp(kMl, y + 160, "上传账号：up")});
    std::vector<CanvasOp> got = FromText(ops, "施工人员填报信息：");
    ASSERT_FALSE(got.empty());
    // Drop the title line itself, as the expected list starts with the table header below it.
    got.erase(got.begin());
    // Cuts off what follows the stretch under test. Taking the smaller size keeps resize from
    // padding a short result with blank operations.
    got.resize(std::min(got.size(), want.size()));
    ExpectOps(got, want);
}

TEST_F(SrrReportTest, BreakInsideTheStateTable) {
    // 25 one-line rows end at 742.0094; row 25 passes the test (762.0094 is not past the limit)
    // and is drawn whole, 60 high, below the limit; row 26 breaks. Its servicer takes two lines
    // in 12 points but three in the 14 points that the repeated header leaves in force.
    data_.states = OneLineStates(25);
    data_.states.push_back(State(Repeat("人", 25), "tall"));
    data_.states.push_back(State(Repeat("人", 20), "next"));
    const std::vector<CanvasOp> ops = Export(Lang::kZh);

    // The header stands at kMt + 150 and the rows start 20 lower. The two assertions guard the
    // set-up: should the geometry change, they fail before the long comparison does.
    const double tall_top = kMt + 170 + 25 * 20;
    ASSERT_NEAR(tall_top, 742.0094, 1e-9);
    ASSERT_LE(tall_top + 20, kLimit);
    std::vector<CanvasOp> want =
        kZhGrid.Row(tall_top, data_.states[25], {Repeat("人", 10), Repeat("人", 10), Repeat("人", 5)});
    // The tall row ends at 802.0094, past the limit, so the next row breaks. The footer comes
    // before kAddPage because it belongs to the page being left.
    want.push_back(TextOp(kFx, kFy, "1/2"));
    want.push_back(ValueOp(Kind::kAddPage));
    Append(want, kZhGrid.Header(kMt, kZhStateHeader));
    // At 14 points nine characters take 126 of 130 and ten would take 140, so 20 characters wrap
    // as 9, 9 and 2. The row is still drawn at 12 points, since Row sets that size after the
    // wrapping.
    Append(want, kZhGrid.Row(kMt + 20, data_.states[26], {Repeat("人", 9), Repeat("人", 9), Repeat("人", 2)}));
    // The tall row's size, width and 7 rules come before its first cell.
    std::vector<CanvasOp> got = From(ops, CellOp(kMl, tall_top, 120, 60, "bt-tall"), 9);
    got.resize(std::min(got.size(), want.size()));
    ExpectOps(got, want);

    // The page number is written in the row size in force.
    double size = 0;
    // Replays the size changes in order, so size is the one in force at each text. Page one is
    // left straight after a row, at 12; the closing lines of page two are written at 14.
    for (const CanvasOp& op : ops) {
        if (op.kind == Kind::kFontSize) size = op.value;
        if (op.kind == Kind::kText && op.text == "1/2") {
            EXPECT_EQ(size, 12);
        }
        if (op.kind == Kind::kText && op.text == "2/2") {
            EXPECT_EQ(size, 14);
        }
    }
}

TEST_F(SrrReportTest, EventTableStartsOnANewPageWhenTwoLinesDoNotFit) {
    data_.events = {{.bt = "b1", .et = "", .ename = "开泵"}};
    struct Case {
        int states;
        // With n rows this is kMt + 170 + 20n + 50: 712.0094 for 21 rows and 732.0094 for 22.
        double address;   // the address line's baseline
        int header_page;  // where the event header stands
        double header_top;
    };
    // 22 rows: the address line at 732.0094 > 729.9906, so 772.0094 fails the table's start test.
    // 21 rows: the header fits at 732.0094, the first row breaks and the header repeats at mt.
    for (const Case& c : {Case{21, 712.0094, 2, kMt}, Case{22, 732.0094, 2, kMt + 20}}) {
        SCOPED_TRACE(c.states);
        data_.states = OneLineStates(c.states);
        const std::vector<CanvasOp> ops = Export(Lang::kZh);
        int page = 1;
        double size = 0;
        std::vector<std::pair<int, double>> headers;
        for (const CanvasOp& op : ops) {
            if (op.kind == Kind::kAddPage) ++page;
            if (op.kind == Kind::kFontSize) size = op.value;
            if (op.kind == Kind::kText && op.text == "IP+端口：1.2.3.4:80") {
                EXPECT_NEAR(op.y, c.address, 1e-9);
            }
            if (op.kind == Kind::kText && op.text == "1/2") {
                // With 22 rows the page is left right after the reference lines, at 14 points.
                // With 21 rows the event header is already drawn and the row size 12 is set when
                // the first row breaks.
                EXPECT_EQ(size, c.states == 22 ? 14 : 12);
            }
            // This label stands only in the event header, so its cell's y is the header's top and
            // its count tells how often the header was drawn.
            if (op.kind == Kind::kCell && op.text == "事件") headers.push_back({page, op.y});
        }
        ASSERT_FALSE(headers.empty());
        // The last header is the one above the event row: the repeated one for 21 rows, the sole
        // expected one for 22.
        EXPECT_EQ(headers.back().first, c.header_page);
        EXPECT_NEAR(headers.back().second, c.header_top, 1e-9);
        if (c.states == 21) {
            ASSERT_EQ(headers.size(), 2u);
            EXPECT_EQ(headers.front().first, 1);
            EXPECT_NEAR(headers.front().second, 732.0094, 1e-9);
        }
    }
}

TEST_F(SrrReportTest, EnglishTextsAndTheWiderStateTable) {
    data_.states = {State("Li")};
    const std::vector<CanvasOp> ops = Export(Lang::kEn);
    const std::vector<std::string> texts = {"On Site Personnel Record Report",
                                            "Report NO.：W-1+C0001",
                                            "Well name：W-1",
                                            "Upload user：up",
                                            "Construction personnel filling in information：",
                                            "Start Time",
                                            "End Time",
                                            "Service staff",
                                            "State",
                                            "RIH Times",
                                            "Reference Information：",
                                            "IP+Port：1.2.3.4:80",
                                            "area：R",
                                            "Upload Account：up",
                                            "Print Account：u1"};
    // Checks presence only, in no order; the order of the table part is compared below.
    for (const std::string& text : texts) {
        EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const CanvasOp& op) { return op.text == text; })) << text;
    }
    // The last column is 20 wider than in Chinese, 65 instead of 45, which moves the right edge
    // from 515 to 535.
    const StateGrid en{535, 65};
    std::vector<CanvasOp> want =
        en.Header(kMt + 150, {"Start Time", "End Time", "Service staff", "State", "RIH Times"});
    want.push_back(ValueOp(Kind::kFontSize, 12));
    Append(want, en.Row(kMt + 170, data_.states[0], {"Li"}));
    std::vector<CanvasOp> got = FromText(ops, "Construction personnel filling in information：");
    ASSERT_FALSE(got.empty());
    got.erase(got.begin());
    got.resize(std::min(got.size(), want.size()));
    ExpectOps(got, want);
    EXPECT_NEAR(kMl + 535, 589.1167, 1e-9);
}

TEST_F(SrrReportTest, MissingFontWritesNothing) {
    fs::remove(folder_.path() / "simsun.ttf");
    EXPECT_EQ(GetSrrPdfPageCnt(env_, Lang::kZh, data_), 0);
    // Drop what the page count may have printed, so the check below sees the exporter's output
    // alone.
    printed_.clear();
    EXPECT_EQ(ExportSrrPdf(env_, Lang::kEn, data_), "");
    EXPECT_EQ(printed_, "现场人员记录报告： 0\n");
    // Logged by the page count above, and by the exporter's count and its own open.
    const std::string log = pdf::test::ReadFile(folder_.path() / "logs" / "veskora.log");
    std::size_t errors = 0;
    // Each search starts one past the last hit; starting at the hit itself would find it again
    // without end.
    for (std::size_t at = log.find("[E]"); at != std::string::npos; at = log.find("[E]", at + 1)) ++errors;
    EXPECT_EQ(errors, 3u) << log;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
    }
}

}  // namespace
}  // namespace vesk::fieldservice
