/*
 * Draws the construction report from a prepared record and checks the recorded canvas operations,
 * down to the position of a text or a rule. A test fills data_, calls the page count (a dry run)
 * or the export, and reads the operations back from recordings_ through Texts, Rules and Footers.
 * A count appends one recording and a successful export two, so index 0 means the first drawing
 * since the last clear. Tests that draw in a loop therefore clear recordings_ first. The expected
 * positions follow one vertical grid, shared by both languages.
 */
#include "construction/cmr_report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "shared/display.hpp"
#include "support/report_fixture.hpp"

namespace vesk::construction {
namespace {

using pdf::CanvasOp;
using pdf::Frame;

using base::Lang;
using Kind = CanvasOp::Kind;

// Left margin, from which other positions derive: columns start at kMl + 150 and kMl + 300, and
// wrapped pieces at 1.5 * kMl = 81.17505. The comparisons allow 1e-9, so this must match the
// report's own margin to its last digit.
constexpr double kMl = 54.1167;

// A text placed on a page: its page number, position and text.
struct PlacedLine {
    // Counted from 1, like the k of a k/N footer; 0 is just the unset default.
    int page = 0;
    double x = 0;
    double y = 0;
    std::string text;
};

// Without a log: a report that cannot be written leaves nothing in the folder but the font.
class CmrReportTest : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    CmrReportTest() : ReportFixture({.log = false}) {}

    // Leaves the other fields as they are by default, so a test sees labels with bare units except
    // where it fills in a value. W-1 comes back in the report number and u1 in the print account
    // line.
    void SetUp() override {
        data_.opuser = "u1";
        data_.ps = shared::DefaultPageSetting();
        data_.cmr.wellname = "W-1";
    }

    // The texts of the last recording, with their pages.
    std::vector<PlacedLine> Texts(std::size_t recording) const {
        // `recording` counts from the oldest entry of recordings_; at() throws on a missing one,
        // which fails the test instead of reading past the end.
        std::vector<PlacedLine> out;
        // Starts at 1 because kAddPage marks the step to a further page: a text met before the
        // first such operation is on page 1.
        int page = 1;
        for (const CanvasOp& op : *recordings_.at(recording)) {
            if (op.kind == Kind::kAddPage) ++page;
            if (op.kind == Kind::kText) out.push_back({page, op.x, op.y, op.text});
        }
        return out;
    }

    // The y values of the rules of a recording.
    std::vector<double> Rules(std::size_t recording) const {
        // Page breaks leave no trace here: the y values of page 2 simply follow those of page 1,
        // so the list need not rise throughout.
        std::vector<double> out;
        for (const CanvasOp& op : *recordings_.at(recording)) {
            if (op.kind == Kind::kLine) out.push_back(op.y);
        }
        return out;
    }

    // First text equal to `text` as a whole, or null. The pointer leads into `texts`, so the
    // caller must hold that vector in a variable while it reads through the pointer; a temporary
    // will do only for a null check.
    const PlacedLine* Find(const std::vector<PlacedLine>& texts, const std::string& text) const {
        for (const PlacedLine& p : texts) {
            if (p.text == text) return &p;
        }
        return nullptr;
    }

    // Recognises a footer by its height alone, 805.9953, which lies below the body lines. The
    // texts come in page order, so element k - 1 is the footer of page k.
    std::vector<std::string> Footers(std::size_t recording) const {
        std::vector<std::string> out;
        for (const PlacedLine& p : Texts(recording)) {
            if (std::abs(p.y - 805.9953) < 1e-9) out.push_back(p.text);
        }
        return out;
    }

    // Fresh for each test, since googletest builds a new fixture object every time. Within one
    // test it keeps what was filled in, so a loop has to reset the lists it appends to.
    CmrReportData data_;
};

// The size check must stay fatal, because the loop indexes both vectors by the length of `got`. A
// fatal failure leaves this helper but not the calling test, which goes on with its next
// statement.
void ExpectTexts(const std::vector<PlacedLine>& got, const std::vector<PlacedLine>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i) + ": " + want[i].text);
        EXPECT_EQ(got[i].page, want[i].page);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

// Fixes the vertical grid: lines are 20 apart, a rule lies 10 below the text it closes, and the
// next text 20 below the rule. So the text at 252.0094 is followed by a rule at 262.0094 and a
// text at 282.0094. Empty strings leave label and unit, but the temperature is a number and shows
// its zero as 0℃.
TEST_F(CmrReportTest, EmptyChineseRecordIsOnePageWithEveryLineInPlace) {
    EXPECT_EQ(CountCmrReportPages(env_, Lang::kZh, data_), 1);
    const double x1 = kMl + 150;
    const double x2 = kMl + 300;
    ExpectTexts(Texts(0), {
                              {1, kMl, 152.0094, "工作时长：h"},
                              {1, x1, 152.0094, "等待时长：h"},
                              {1, x2, 152.0094, "井队长："},
                              {1, kMl, 172.0094, "安全员姓名："},
                              {1, x1, 172.0094, "电话："},
                              {1, x2, 172.0094, "经纬度："},
                              {1, kMl, 192.0094, "医院电话："},
                              {1, x1, 192.0094, "消防电话："},
                              {1, x2, 192.0094, "民警电话："},
                              {1, kMl, 212.0094, "地理位置："},
                              {1, kMl, 232.0094, "仪器管理信息："},
                              {1, kMl, 252.0094, "井队固控设备配备和使用情况："},
                              {1, kMl, 282.0094, "设计数据："},
                              {1, kMl, 302.0094, "井口坐标：（X）；（Y）"},
                              {1, kMl, 322.0094, "地磁参数：磁偏角：°；磁倾角：°；磁场强度：μT"},
                              {1, kMl, 342.0094, "设计闭合方位(CLsA)： °；  设计垂深：m；设计井深：m"},
                              {1, kMl, 362.0094, "设计最大井斜： °  设计水平段长度：m"},
                              {1, kMl, 392.0094, "地质信息："},
                              {1, kMl, 412.0094, "目的层："},
                              {1, kMl, 432.0094, "储层厚度："},
                              {1, kMl, 452.0094, "伽马范围："},
                              {1, kMl, 472.0094, "地层电阻率："},
                              {1, kMl, 502.0094, "工况信息："},
                              {1, kMl, 522.0094, " 最大井深：m  最大垂深：m"},
                              {1, kMl, 542.0094, " 最高温度：0℃  最大振动：g"},
                              {1, kMl, 572.0094, "每日录入信息："},
                              {1, kMl, 602.0094, "下步工况："},
                              {1, kMl, 632.0094, "完钻/完工信息："},
                              {1, kMl, 652.0094, "实际水平段长度：m 仪器总工作时间(纯钻时间)：h 累计进尺：m 钻遇率：%"},
                              {1, kMl, 682.0094, "完钻总结："},
                              {1, kMl, 712.0094, "参考信息："},
                              {1, kMl, 732.0094, "IP+端口："},
                              {1, kMl + 225, 732.0094, "地区："},
                              {1, kMl, 762.0094, "上传账号："},
                              {1, 243.3833, 762.0094, "打印账号：u1"},
                              {1, 595 - 2 * kMl, 762.0094, "V1.0.0"},
                              {1, 291.8333, 805.9953, "1/1"},
                          });
    const std::vector<double> rules = Rules(0);
    // The first rule lies 20 above the first body line at 152.0094; the others part the sections,
    // for example 742.0094 between the texts at 732.0094 and 762.0094.
    const std::vector<double> want = {132.0094, 262.0094, 372.0094, 482.0094, 552.0094,
                                      582.0094, 612.0094, 662.0094, 692.0094, 742.0094};
    ASSERT_EQ(rules.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(rules[i], want[i], 1e-9);
}

// English joins two fields into one text where Chinese sets them in columns, so the same empty
// record needs more lines and runs on to a second page.
TEST_F(CmrReportTest, EmptyEnglishRecordTakesTwoPages) {
    const std::string name = ExportCmrReport(env_, Lang::kEn, data_);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / (name + ".pdf")));
    ASSERT_EQ(recordings_.size(), 2u);  // the exporter's, then the dry run's
    // The exporter's footers carry the total that the dry run found. The dry run itself has no
    // total to write and puts 1 after the slash, so its second page reads 2/1.
    EXPECT_EQ(Footers(0), (std::vector<std::string>{"1/2", "2/2"}));
    EXPECT_EQ(Footers(1), (std::vector<std::string>{"1/1", "2/1"}));
    EXPECT_EQ(printed_, "施工管理报告总页码： 2\n");

    const auto texts = Texts(0);
    // Lines of page 1 that start at the left margin. Between the geological heading at 432.0094
    // and the resistivity at 512.0094 there is room for three more lines, which are not checked
    // here.
    const std::vector<std::pair<std::string, double>> lines = {
        {"Working hours：h    Waiting hours：h", 152.0094},
        {"Rig crew leader：    Name of safety officer：", 172.0094},
        {"Phone：    Latitude and longitude：", 192.0094},
        {"Phone of hospital：    Phone of fire station：", 212.0094},
        {"Phone of police station：    Location：", 232.0094},
        {"Instrument Management Information：", 252.0094},
        {"Equipment and usage of solid control equipment：", 272.0094},
        {"Design Data：", 302.0094},
        {"Wellhead coordinates：（X）；（Y）", 322.0094},
        {"Geomagnetic parameters：Magnetic declination:°;DIP:°;MT:μT", 342.0094},
        {"Planned closure azimuth(CLsA)： °; Planned TVD：m", 362.0094},
        {"Planned measured depth：m; Planned max inclination： ° ", 382.0094},
        {"Planned horizontal section length：m", 402.0094},
        {"Geological Information：", 432.0094},
        {"Formation resistivity：", 512.0094},
        {"Working Condition Information：", 542.0094},
        {" Well Depth Max：m", 562.0094},
        {" Max. TVD：m", 582.0094},
        {" Max. Temperature：0℃", 602.0094},
        {" Max. Vibration：g", 622.0094},
        {"Daily Input Of Information：", 652.0094},
        {"Next Working Condition：", 682.0094},
        {"Drilling Completion Information：", 712.0094},
    };
    for (const auto& [text, y] : lines) {
        SCOPED_TRACE(text);
        const PlacedLine* p = Find(texts, text);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->page, 1);
        EXPECT_NEAR(p->y, y, 1e-9);
        EXPECT_NEAR(p->x, kMl, 1e-9);
    }
    // The completion text wraps at its last blank before the overflow.
    const PlacedLine* first = Find(texts, "Length of horizontal sections：m Total working time of the");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->y, 732.0094, 1e-9);
    // The blank at the break is dropped: the first piece ends in "the" and this one starts with
    // "instrument", 20 lower.
    const PlacedLine* second = Find(texts, "instrument：h Total Footage：m Drilling Rate：%");
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->y, 752.0094, 1e-9);
    // The summary heading passes the foot: it opens page 2.
    const PlacedLine* summary = Find(texts, "Drilling Completion Summary：");
    ASSERT_NE(summary, nullptr);
    // The completion text ends at 752.0094 and its rule falls at 762.0094, so the heading would
    // land at 782.0094. A new page starts its text at 72.0094.
    EXPECT_EQ(summary->page, 2);
    EXPECT_NEAR(summary->y, 72.0094, 1e-9);
    const PlacedLine* region = Find(texts, "area：");
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->x, kMl + 225, 1e-9);
    EXPECT_NEAR(region->y, 122.0094, 1e-9);
    const PlacedLine* upload = Find(texts, "Upload Account：");
    ASSERT_NE(upload, nullptr);
    EXPECT_NEAR(upload->y, 152.0094, 1e-9);
    EXPECT_NE(Find(texts, "Print Account：u1"), nullptr);
}

// Chinese entries take one line each; an English entry, whose labels alone pass the wrap width,
// takes two. Either way the first page holds 26 or 25 instrument lines.
TEST_F(CmrReportTest, FirstPageHoldsTwentySixInstrumentLinesInChineseAndTwentyFiveInEnglish) {
    // With two lines to an entry, 25 lines are twelve whole entries and the first half of the
    // thirteenth: an entry may be split between two pages.
    for (const auto& [lang, fit] : {std::pair{Lang::kZh, 26}, std::pair{Lang::kEn, 25}}) {
        SCOPED_TRACE(fit);
        recordings_.clear();
        // Replaces the list with an empty one; without this the English pass would append its 30
        // instruments to those of the Chinese pass.
        data_.cmr.Device_data.emplace();
        for (int i = 1; i <= 30; ++i) data_.cmr.Device_data->push_back({"L", "D", "S" + std::to_string(i), "I", "5"});
        CountCmrReportPages(env_, lang, data_);
        std::vector<PlacedLine> pieces;
        for (const PlacedLine& p : Texts(0)) {
            // Instrument lines are indented to 1.5 * kMl, and that x picks them out from headings
            // and fields at the margin and in the columns.
            if (std::abs(p.x - 1.5 * kMl) < 1e-9) pieces.push_back(p);
        }
        ASSERT_GT(pieces.size(), static_cast<std::size_t>(fit));
        // rfind with position 0 tests for a prefix. The blank after S1 matters, as S10 to S19
        // would match without it.
        EXPECT_EQ(pieces[0].text.rfind(lang == Lang::kZh ? "仪器系列号：S1 " : "Instrument series No.：S1 ", 0), 0u);
        for (int i = 0; i < fit; ++i) {
            EXPECT_EQ(pieces[i].page, 1);
            // English has one more line above the list, hence the extra 20. The last line that
            // fits is at 752.0094 in both languages: 252.0094 + 20 * 25 and 272.0094 + 20 * 24.
            // The next would be at 772.0094, so it opens page 2.
            EXPECT_NEAR(pieces[i].y, 252.0094 + (lang == Lang::kEn ? 20 : 0) + 20 * i, 1e-9);
        }
        EXPECT_EQ(pieces[fit].page, 2);
        EXPECT_NEAR(pieces[fit].y, 72.0094, 1e-9);
        if (lang == Lang::kZh) {
            EXPECT_EQ(pieces[fit - 1].text, "仪器系列号：S26 仪器编码：I 出厂累计工时：5h 所在地：L 负责人：D");
        } else {
            EXPECT_EQ(pieces[0].text, "Instrument series No.：S1 Instrument serial No.：I Total working");
            EXPECT_EQ(pieces[1].text, "hours：5h Location：L Person in charge：D");
        }
        // Although the report has a second page, a dry run's footer shows 1 as the total.
        EXPECT_EQ(Footers(0).front(), "1/1");
    }
}

// The texts of a recording from the first one equal to `from` up to, not including, `to`.
std::vector<PlacedLine> Between(const std::vector<PlacedLine>& texts, const std::string& from, const std::string& to) {
    // Keeps drawing order, so footers and lines of a following page are included when they are
    // drawn between the two texts.
    std::vector<PlacedLine> out;
    bool in = false;
    for (const PlacedLine& p : texts) {
        if (p.text == from) in = true;
        // Applies even before `from` has been met: if `to` comes first, the result is empty. If
        // `to` does not occur at all, the result runs to the end of the recording.
        if (p.text == to) break;
        if (in) out.push_back(p);
    }
    return out;
}

TEST_F(CmrReportTest, RunsInHoleWrapAndShareLines) {
    // Has no blank, so the wrapping must break between characters.
    std::string long_bha;
    for (int i = 0; i < 70; ++i) long_bha += "钻";
    // Values go by position: number, staff, BHA, tool assembly, waiting hours, hours in hole,
    // reason for pulling out, depth in, depth out, footage, next step. The texts expected below
    // show where each one lands.
    model::Drilling run{"1", "张三", long_bha, "tools", "2", "30", "reason", "100", "900", "800", "next"};
    data_.cmr.Drilling_data.emplace(1, run);
    CountCmrReportPages(env_, Lang::kZh, data_);
    // A line takes 32 of these wide characters. The label uses five, leaving 27 for the first
    // piece; then come 32 and the remaining 11, which makes 70. The later pieces are indented.
    std::string piece1 = "钻具组合：";
    for (int i = 0; i < 27; ++i) piece1 += "钻";
    std::string piece2;
    for (int i = 0; i < 32; ++i) piece2 += "钻";
    std::string piece3;
    for (int i = 0; i < 11; ++i) piece3 += "钻";
    const double x1 = kMl + 150;
    // The footer closes the expected list because page 1 is finished before the daily heading,
    // where the range ends, is drawn on page 2.
    ExpectTexts(Between(Texts(0), "地层电阻率：", "每日录入信息："),
                {
                    {1, kMl, 472.0094, "地层电阻率："},
                    {1, kMl, 502.0094, "钻次1"},
                    {1, kMl, 522.0094, "人工：张三"},
                    {1, kMl, 542.0094, piece1},
                    {1, 1.5 * kMl, 562.0094, piece2},
                    {1, 1.5 * kMl, 582.0094, piece3},
                    {1, kMl, 602.0094, "仪器组合：tools"},
                    {1, kMl, 622.0094, "等待时长：2h"},
                    {1, x1, 622.0094, "入井时长：30h"},
                    {1, kMl, 642.0094, "入井井深：100m"},
                    {1, x1, 642.0094, "出井井深：900m"},
                    {1, kMl + 300, 642.0094, "本钻次进尺：800m"},
                    {1, kMl, 662.0094, "起钻原因：reason"},
                    {1, kMl, 682.0094, "下一步计划：next"},
                    {1, kMl, 712.0094, "工况信息："},
                    {1, kMl, 732.0094, " 最大井深：m  最大垂深：m"},
                    {1, kMl, 752.0094, " 最高温度：0℃  最大振动：g"},
                    {1, 291.8333, 805.9953, "1/1"},
                });
    // Rules opening and closing the runs and closing the working condition; the daily heading
    // then opens page 2.
    const std::vector<double> rules = Rules(0);
    // Rules 0 to 2 are those of the empty record. The run block sits between rule 3 and rule 4,
    // pushing the working condition down from 502.0094 to 712.0094.
    EXPECT_NEAR(rules[3], 482.0094, 1e-9);
    EXPECT_NEAR(rules[4], 692.0094, 1e-9);
    EXPECT_NEAR(rules[5], 762.0094, 1e-9);
    const auto zh_texts = Texts(0);
    const PlacedLine* daily = Find(zh_texts, "每日录入信息：");
    ASSERT_NE(daily, nullptr);
    // The rule at 762.0094 still fits on page 1, but the heading 20 below it would be at 782.0094.
    EXPECT_EQ(daily->page, 2);
    EXPECT_NEAR(daily->y, 72.0094, 1e-9);

    // Swaps the long run for a short one, so that each English line stays unwrapped and the
    // pairing of fields can be seen: two values share one text, four blanks apart.
    data_.cmr.Drilling_data.emplace(1, model::Drilling{"1", "s", "b", "t", "2", "30", "r", "100", "900", "800", "n"});
    recordings_.clear();
    CountCmrReportPages(env_, Lang::kEn, data_);
    ExpectTexts(Between(Texts(0), "Formation resistivity：", "Working Condition Information："),
                {
                    {1, kMl, 512.0094, "Formation resistivity："},
                    {1, kMl, 542.0094, "RIH Times1"},
                    {1, kMl, 562.0094, "Service staff：s"},
                    {1, kMl, 582.0094, "BHA: b"},
                    {1, kMl, 602.0094, "Tool assembly: t"},
                    {1, kMl, 622.0094, "Waiting hours：2h    In Hole hours：30h"},
                    {1, kMl, 642.0094, "Depth when tool entry：100m    Depth when tool outlet：900m"},
                    {1, kMl, 662.0094, "Current Total Drilled Footage：800m"},
                    {1, kMl, 682.0094, "Reason of POOH：r"},
                    {1, kMl, 702.0094, "Next steps plan：n"},
                });
    const auto en_texts = Texts(0);
    const PlacedLine* title = Find(en_texts, "Working Condition Information：");
    ASSERT_NE(title, nullptr);
    // The last run line is at 702.0094 and the closing rule at 712.0094, so the title follows 20
    // below that.
    EXPECT_NEAR(title->y, 732.0094, 1e-9);
}

// A reference run shows just number, staff, standby hours and working hours, in four lines and
// with no gap before the next run. The first run's number lands on 752.0094, the last line that
// fits, so its other three lines move to page 2.
TEST_F(CmrReportTest, ReferenceRunsContinueOnTheNextPage) {
    data_.cmr.Refer_Drilling_data.emplace();
    data_.cmr.Refer_Drilling_data->push_back({"r1", "s1", "", "", "w1", "k1", "", "", "", "", ""});
    data_.cmr.Refer_Drilling_data->push_back({"r2", "s2", "", "", "w2", "k2", "", "", "", "", ""});
    data_.cmr.IP = "10.0.0.1:80";
    data_.cmr.IP_addr = "北京";
    // The returned count is 2 while the footer in the list below still reads 1/1, as this is a dry
    // run.
    EXPECT_EQ(CountCmrReportPages(env_, Lang::kZh, data_), 2);
    ExpectTexts(Between(Texts(0), "参考信息：", "打印账号：u1"), {
                                                                     {1, kMl, 712.0094, "参考信息："},
                                                                     {1, kMl, 732.0094, "IP+端口：10.0.0.1:80"},
                                                                     {1, kMl + 225, 732.0094, "地区：北京"},
                                                                     {1, kMl, 752.0094, "钻次r1"},
                                                                     {1, 291.8333, 805.9953, "1/1"},
                                                                     {2, kMl, 72.0094, "人工：s1"},
                                                                     {2, kMl, 92.0094, "待命时长：w1h"},
                                                                     {2, kMl, 112.0094, "工作时长：k1h"},
                                                                     {2, kMl, 132.0094, "钻次r2"},
                                                                     {2, kMl, 152.0094, "人工：s2"},
                                                                     {2, kMl, 172.0094, "待命时长：w2h"},
                                                                     {2, kMl, 192.0094, "工作时长：k2h"},
                                                                     {2, kMl, 222.0094, "上传账号："},
                                                                 });
}

struct WorkingConditionCase {
    float max_temp;
    // Unit choice: "2" gives Fahrenheit, while "1", "3" and an empty string give Celsius in the
    // cases below.
    std::string r2;
    std::string shown;  // value and mark
};

TEST_F(CmrReportTest, WorkingConditionTemperatureAndTimes) {
    // The value is rounded to two decimals, then converted and rounded again: 36.125 becomes
    // 36.13, and 36.13 * 1.8 + 32 = 97.034 shows as 97.03. The 32-bit -0.005 lies just above
    // -0.005, so it rounds to zero and must appear without a minus sign. From a million on, the
    // number takes an exponent.
    const std::vector<WorkingConditionCase> cases = {
        {36.125f, "1", "36.13℃"}, {36.125f, "2", "97.03℉"}, {2.675f, "", "2.67℃"}, {-0.005f, "3", "0℃"},
        {98.6f, "1", "98.6℃"},    {0, "2", "32℉"},          {100, "2", "212℉"},    {1234567, "1", "1.234567e+06℃"},
    };
    // t1 and t3 are readable forms and come out in the user's form, with the hour unchanged
    // despite the Z. t2 lacks a time of day and t4 uses slashes: both give an empty time, which
    // leaves the leading blank in the English TVD and vibration lines. The Chinese lines show only
    // t1 and t3.
    data_.cmr.t1 = "2024-03-07 09:05:01";
    data_.cmr.t2 = "2024-03-07";
    data_.cmr.t3 = "2024-03-07T09:05:01Z";
    data_.cmr.t4 = "2024/03/07 09:05:01";
    data_.cmr.Max_depth = "1200";
    data_.cmr.Max_tvd = "980.5";
    data_.cmr.Max_vibrate = "3.2";
    data_.ps.r3 = "2";
    data_.ps.r4 = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        data_.cmr.Max_temp = c.max_temp;
        data_.ps.r2 = c.r2;
        recordings_.clear();
        CountCmrReportPages(env_, Lang::kZh, data_);
        CountCmrReportPages(env_, Lang::kEn, data_);
        const auto zh = Texts(0);
        EXPECT_NE(Find(zh, "Mar-07-2024 09:05:01 最大井深：1200m  最大垂深：980.5m"), nullptr);
        EXPECT_NE(Find(zh, "Mar-07-2024 09:05:01 最高温度：" + c.shown + "  最大振动：3.2g"), nullptr);
        // The English dry run was the second call after the clear, hence index 1.
        const auto en = Texts(1);
        EXPECT_NE(Find(en, "Mar-07-2024 09:05:01 Well Depth Max：1200m"), nullptr);
        EXPECT_NE(Find(en, " Max. TVD：980.5m"), nullptr);
        EXPECT_NE(Find(en, "Mar-07-2024 09:05:01 Max. Temperature：" + c.shown), nullptr);
        EXPECT_NE(Find(en, " Max. Vibration：3.2g"), nullptr);
    }
    // The record handed in is not changed by the drawing.
    EXPECT_EQ(data_.cmr.t1, "2024-03-07 09:05:01");
}

TEST(CmrReportNumbers, ShortestFormOfA32BitValue) {
    // The digits are the fewest that read back as the same 32-bit value: 98.6f prints as 98.6, not
    // as its widened 98.59999... The plain form holds for 999999 and 0.0001; 1e6 and 0.00001
    // already take an exponent of at least two digits.
    const std::vector<std::pair<float, std::string>> cases = {
        {36.13f, "36.13"},         {100, "100"},        {0, "0"},
        {-12.35f, "-12.35"},       {999999, "999999"},  {1e6f, "1e+06"},
        {1234567, "1.234567e+06"}, {0.0001f, "0.0001"}, {0.00001f, "1e-05"},
        {98.6f, "98.6"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatShortestF32(v), text) << v;
}

// Fills the lists and all three daily tables, so that page breaks fall in many kinds of content. A
// difference between the two drawings then shows as a wrong total or a differing operation.
TEST_F(CmrReportTest, ExportFootersCarryTheDryRunCount) {
    data_.cmr.Device_data.emplace(40, model::Device{"北京", "李四", "S", "I", "12"});
    model::Drilling run{"1", "张三", "BHA text", "tools", "2", "30", "pulled out", "100", "900", "800", "next"};
    data_.cmr.Drilling_data.emplace(6, run);
    data_.cmr.Refer_Drilling_data.emplace(3, run);
    // Three hundred characters without a blank to wrap at.
    data_.cmr.well_device = std::string(300, 'x');
    const model::Cmr_input_record_ex row{"2024-03-07 09:05:01", "1", "2", "3", "25.5"};
    data_.daily.data1.assign(40, row);
    data_.daily.data2.assign(5, row);
    data_.daily.data3.assign(5, row);
    std::string echoed;
    for (int i = 0; i < 40; ++i) echoed += "2024-03-07 09:05:01\n";
    for (Lang lang : {Lang::kZh, Lang::kEn}) {
        recordings_.clear();
        printed_.clear();
        const std::string name = ExportCmrReport(env_, lang, data_);
        ASSERT_FALSE(name.empty());
        // Checked before the count below, which appends a third recording.
        ASSERT_EQ(recordings_.size(), 2u);
        const int pages = CountCmrReportPages(env_, lang, data_);
        ASSERT_GE(pages, 5);
        std::vector<std::string> want;
        for (int k = 1; k <= pages; ++k) want.push_back(std::to_string(k) + "/" + std::to_string(pages));
        // The expected list runs from 1/N to N/N, so a missing, extra or misnumbered page fails as
        // well as a wrong total.
        EXPECT_EQ(Footers(0), want);
        // The total first; the Chinese exporter then echoes each depth row's stored time.
        EXPECT_EQ(printed_, "施工管理报告总页码： " + std::to_string(pages) + "\n" + (lang == Lang::kZh ? echoed : ""));

        // The dry run draws the very same operations; only the footers' totals differ.
        std::vector<CanvasOp> written = *recordings_[0];
        const std::vector<CanvasOp>& counted = *recordings_[1];
        ASSERT_EQ(written.size(), counted.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Compares exactly, without a tolerance: the footer's y has to be recorded as this
            // very value, or the differing totals would be reported as a mismatch.
            if (written[i].y == 805.9953) continue;
            // Works for time cells because SetUp's default page setting gives these rows the same
            // text as the stored form. With r3 = "3" the two recordings would differ here.
            EXPECT_EQ(written[i], counted[i]) << i;
        }
    }
}

// The exporter writes the times in the user's date form (empty when unreadable), the dry run as
// stored: the cells keep their sizes, so every footer still reads k/N.
TEST_F(CmrReportTest, TimeCellsInTheUsersFormKeepThePageCount) {
    data_.ps.r3 = "3";
    data_.ps.r4 = true;
    data_.daily.data1.assign(45, {"2024-03-07 09:05:01", "1", "2", "3", "4"});
    // A date without a time of day is unreadable, so the exporter writes an empty cell for this
    // row.
    data_.daily.data1[10].time = "2024-03-07";
    // June sets these 50 rows apart from the March rows of data1, so the count of converted cells
    // below covers this table alone.
    data_.daily.data3.assign(50, {"2024-06-07 09:05:01", "1", "2", "3", "4"});
    for (Lang lang : {Lang::kZh, Lang::kEn}) {
        recordings_.clear();
        ASSERT_FALSE(ExportCmrReport(env_, lang, data_).empty());
        const int pages = CountCmrReportPages(env_, lang, data_);
        std::vector<std::string> want;
        for (int k = 1; k <= pages; ++k) want.push_back(std::to_string(k) + "/" + std::to_string(pages));
        // Were a converted or empty time to change a cell's height, the exporter would break pages
        // elsewhere than the dry run and the totals would no longer fit.
        EXPECT_EQ(Footers(0), want);
        int written_cells = 0;
        for (const CanvasOp& op : *recordings_[0]) {
            if (op.kind == Kind::kCell && op.text == "07/June/2024 09:05:01") ++written_cells;
        }
        EXPECT_EQ(written_cells, 50);
    }
}

TEST_F(CmrReportTest, HeadWritesTheReportTimeInTheUsersDateForm) {
    data_.ps.r3 = "3";
    data_.ps.r4 = true;
    CountCmrReportPages(env_, Lang::kZh, data_);
    CountCmrReportPages(env_, Lang::kEn, data_);
    // The head shows the time of drawing, so only its form can be checked: two-digit day, month
    // name, four-digit year and time of day.
    const std::string time = "[0-9]{2}/[A-Z][a-z]+/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}";
    const std::vector<std::vector<std::string>> want = {
        {"施工管理报告", "报告时间：" + time, "报告编号：W-1\\+A0001"},
        {"Construction Management Report", "Report Time：" + time, "Report NO\\.：W-1\\+A0001"}};
    for (std::size_t r = 0; r < 2; ++r) {
        std::vector<std::string> cells;
        for (const CanvasOp& op : *recordings_[r]) {
            if (op.kind == Kind::kCell) cells.push_back(op.text);
        }
        // With no daily rows the head's three cells are the only ones: title, report time and
        // report number. The number is the well name followed by +A0001.
        ASSERT_EQ(cells.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_THAT(cells[i], ::testing::MatchesRegex(want[r][i]));
    }
}

// The font is needed before anything is drawn: without it the count is 0, the name is empty, and
// neither a recording nor the printed total appears.
TEST_F(CmrReportTest, MissingFontGivesNoFileAndNoCount) {
    env_.context.font_file = folder_.path() / "missing.ttf";
    EXPECT_EQ(CountCmrReportPages(env_, Lang::kZh, data_), 0);
    EXPECT_EQ(ExportCmrReport(env_, Lang::kEn, data_), "");
    EXPECT_TRUE(recordings_.empty());
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);  // the font alone
}

TEST_F(CmrReportTest, ReportThatCannotBeWrittenHasNoName) {
    // Two folders that cannot take the file: one that does not exist and an empty path.
    for (const std::filesystem::path& folder : {folder_.path() / "missing", std::filesystem::path()}) {
        SCOPED_TRACE(folder.string());
        env_.context.download_folder = folder;
        EXPECT_EQ(ExportCmrReport(env_, Lang::kZh, data_), "");
    }
    // The exporter must not create the missing folder itself.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);  // the font alone
}

}  // namespace
}  // namespace vesk::construction
