/*
 * Drives a Frame through its drawing calls and compares the recorded operations with exact
 * positions. Head resets the page numbers and leaves the base on its rule; Line and Paragraph then
 * step the base by 20 for each line. When the next baseline passes the limit, the footer of the
 * current page is written, a page is added and drawing goes on at its top. Close adds the final
 * rule, the closing texts and the last footer. The total must be set after Head, which puts it
 * back to 1. PlaceInCell and the opening of a frame with an unusable font are tested separately.
 */
#include "pdf/frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/log.hpp"
#include "pdf/recording_canvas.hpp"
#include "support/canvas_ops.hpp"
#include "support/report_fonts.hpp"

namespace vesk::pdf {
namespace {

using Kind = CanvasOp::Kind;
using test::CellOp;
using test::ExpectOps;
using test::LineOp;
using test::TextOp;
using test::ValueOp;

class FrameTest : public ::testing::Test {
  protected:
    std::unique_ptr<Frame> Open(Orientation orientation = Orientation::kPortrait,
                                Continuation continuation = Continuation::kTop) {
        return frames_.Open(Frame::Output::kCount, orientation, continuation);
    }
    const std::vector<CanvasOp>& ops() const { return frames_.ops(); }
    std::vector<CanvasOp> OpsFrom(std::size_t first) const { return frames_.OpsFrom(first); }

    test::RecordedFrames frames_;
};

TEST_F(FrameTest, HeadDrawsTitleTimeNumberAndRule) {
    auto frame = Open();
    // A page number left from earlier drawing must not survive Head, which starts again at page 1
    // of 1.
    frame->current_page = 5;
    frame->Head("施工管理报告", "报告时间：2024-03-07 09:05:01", "报告编号：W-1+A0001");
    ExpectOps(ops(), {
                         ValueOp(Kind::kFontSize, 22),
                         CellOp(0, 72.0094, 595, 30, "施工管理报告", kAlignCenter),
                         ValueOp(Kind::kFontSize, 14),
                         CellOp(54.1167, 112.0094, 297.5, 40, "报告时间：2024-03-07 09:05:01", kAlignLeft),
                         CellOp(297.5, 112.0094, 243.3833, 40, "报告编号：W-1+A0001", kAlignRight),
                         ValueOp(Kind::kLineWidth, 0.1),
                         LineOp(54.1167, 132.0094, 540.8833, 132.0094),
                     });
    EXPECT_EQ(frame->current_page, 1);
    EXPECT_EQ(frame->total_pages, 1);
    // Head leaves the base on its rule at 132.0094, so the first body line lands one step lower,
    // at 152.0094.
    frame->Line(54.1167, "x");
    EXPECT_NEAR(frame->base, 152.0094, 1e-9);
}

struct ContinuationCase {
    Orientation orientation;
    int lines;         // lines a continuation page holds
    double last_line;  // the last one's baseline
    double footer_x;
    double footer_y;
};

// A continuation page puts its first line on the top margin itself. In portrait the 35th line is
// at 72.0094 + 34 * 20 = 752.0094, and a 36th at 772.0094 would pass 769.9906. In landscape the
// 25th is at 50.8855 + 24 * 20 = 530.8855, and the next would pass 544.1145.
TEST_F(FrameTest, ContinuationPageHoldsItsLinesThenBreaksWithFooter) {
    const ContinuationCase cases[] = {
        {Orientation::kPortrait, 35, 752.0094, 291.8333, 805.9953},
        {Orientation::kLandscape, 25, 530.8855, 412.9810, 569.5572},
    };
    for (const auto& c : cases) {
        auto frame = Open(c.orientation);
        SCOPED_TRACE(frame->geo().page_width);
        const Geometry& g = frame->geo();
        frame->Head("T", "t", "n");
        // Set after Head, which would reset it to 1; the footer then reads "2/9".
        frame->total_pages = 9;
        while (frame->current_page == 1) frame->Line(g.margin_left, "line");
        // The loop above stops right after the line that opened page 2, so that line is the last
        // operation. It counts as the first of the page, which is why the next loop starts at 1.
        const std::size_t page2 = ops().size() - 1;  // the first line of page 2
        for (int i = 1; i < c.lines; ++i) frame->Line(g.margin_left, "line");
        EXPECT_EQ(frame->current_page, 2);
        EXPECT_NEAR(frame->base, c.last_line, 1e-9);
        frame->Line(g.margin_left + 1, "next");
        EXPECT_EQ(frame->current_page, 3);
        std::vector<CanvasOp> want;
        for (int i = 0; i < c.lines; ++i) want.push_back(TextOp(g.margin_left, g.margin_top + 20.0 * i, "line"));
        want.push_back(TextOp(c.footer_x, c.footer_y, "2/9"));
        want.push_back(ValueOp(Kind::kAddPage));
        want.push_back(TextOp(g.margin_left + 1, g.margin_top, "next"));
        ExpectOps(OpsFrom(page2), want);
    }
}

// Break tests the baseline it is given, not the frame's base. A baseline on the limit still fits
// and changes nothing; the next double above it starts a page and sets the base to the top margin.
TEST_F(FrameTest, BreakTestIsStrict) {
    auto frame = Open();
    const Geometry& g = frame->geo();
    frame->base = 500;
    EXPECT_FALSE(frame->Break(g.max_baseline));
    EXPECT_EQ(frame->base, 500);
    EXPECT_TRUE(frame->Break(std::nextafter(g.max_baseline, 1e9)));
    EXPECT_EQ(frame->current_page, 2);
    EXPECT_EQ(frame->base, g.margin_top);
}

// The rule moves to page 2 and is drawn on the top margin, without a line step above it. The base
// stays on the rule, so the next line comes at 72.0094 + 20.
TEST_F(FrameTest, RulePastTheLimitIsDrawnAtTheTopOfTheNextPage) {
    auto frame = Open();
    frame->Head("T", "t", "n");
    const std::size_t start = ops().size();
    frame->base = 760;
    frame->Separator();
    ExpectOps(OpsFrom(start), {
                                  TextOp(291.8333, 805.9953, "1/1"),
                                  ValueOp(Kind::kAddPage),
                                  ValueOp(Kind::kLineWidth, 0.1),
                                  LineOp(54.1167, 72.0094, 540.8833, 72.0094),
                              });
    frame->Line(54.1167, "after");
    EXPECT_NEAR(frame->base, 92.0094, 1e-9);
}

// The line would be at 765 + 20 = 785, which is 15.0094 past the limit. With kCarryOver that
// excess is added to the top margin and gives 87.0188, where kTop would give 72.0094.
TEST_F(FrameTest, CarryOverContinuationKeepsTheOvershoot) {
    auto frame = Open(Orientation::kPortrait, Continuation::kCarryOver);
    frame->base = 765;
    frame->Line(54.1167, "x");
    EXPECT_EQ(frame->current_page, 2);
    EXPECT_NEAR(frame->base, 72.0094 + (785 - 769.9906), 1e-9);
    EXPECT_EQ(ops().back(), TextOp(54.1167, frame->base, "x"));
}

// The body line is at 152.0094. The closing rule comes 10 below it, half a line step, and the
// closing texts share one baseline 20 below the rule. The footer comes last, and closing adds no
// page.
TEST_F(FrameTest, SinglePageReportClosesWithOneFooter) {
    auto frame = Open();
    frame->Head("T", "t", "n");
    frame->Line(54.1167, "body");
    const std::size_t start = ops().size();
    frame->Close({{54.1167, "上传账号：u1"}, {243.3833, "打印账号：p1"}, {486.7666, "V1.0.0"}});
    ExpectOps(OpsFrom(start), {
                                  ValueOp(Kind::kLineWidth, 0.1),
                                  LineOp(54.1167, 162.0094, 540.8833, 162.0094),
                                  TextOp(54.1167, 182.0094, "上传账号：u1"),
                                  TextOp(243.3833, 182.0094, "打印账号：p1"),
                                  TextOp(486.7666, 182.0094, "V1.0.0"),
                                  TextOp(291.8333, 805.9953, "1/1"),
                              });
    EXPECT_EQ(frame->canvas().Pages(), 1);
    EXPECT_EQ(frame->current_page, 1);
}

// Pages 1 and 2 get their footers from the breaks, and page 3 gets its footer from Close.
TEST_F(FrameTest, EveryPageCarriesItsNumberOfTheTotal) {
    auto frame = Open();
    frame->Head("T", "t", "n");
    frame->total_pages = 3;
    while (frame->current_page < 3) frame->Line(54.1167, "x");
    frame->Close({{54.1167, "end"}});
    std::vector<std::string> footers;
    for (const auto& op : ops()) {
        // The footer's height tells it from body lines. The exact comparison works because the
        // frame keeps this rounded value as its footer baseline.
        if (op.kind == Kind::kText && op.y == 805.9953) footers.push_back(op.text);
    }
    EXPECT_EQ(footers, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(frame->canvas().Pages(), 3);
}

// The first x is for a paragraph's first line and the second for the lines after it. 32 full-width
// characters are 448 wide and a 33rd would make 462, over 459.7083, so 40 of them split into 32
// and 8. The empty paragraph draws nothing and takes no line: the English text follows directly at
// 192.0094. Its first line ends before "is", although "Depth of the well is" measures exactly 140.
TEST_F(FrameTest, ParagraphWrapsWithMeasuredWidths) {
    auto frame = Open();
    frame->Head("T", "t", "n");
    const Geometry& g = frame->geo();
    const double width = g.page_width - 2.5 * g.margin_left;  // 459.7083: 32 full-width characters at 14 pt
    std::string chinese;
    for (int i = 0; i < 40; ++i) chinese += "井";
    const std::size_t start = ops().size();
    frame->Paragraph(chinese, width, 54.1167, 81.175);
    frame->Paragraph("", width, 54.1167, 81.175);
    frame->Paragraph("Depth of the well is measured in metres", 140, 60, 70);  // 20 half-width characters
    std::string first;
    std::string rest;
    for (int i = 0; i < 32; ++i) first += "井";
    for (int i = 0; i < 8; ++i) rest += "井";
    ExpectOps(OpsFrom(start), {
                                  TextOp(54.1167, 152.0094, first),
                                  TextOp(81.175, 172.0094, rest),
                                  TextOp(60, 192.0094, "Depth of the well"),
                                  TextOp(70, 212.0094, "is measured in"),
                                  TextOp(70, 232.0094, "metres"),
                              });
    EXPECT_DOUBLE_EQ(frame->canvas().TextWidth(first), 448);
    // Latin letters are half as wide as full-width characters: 7 + 7 + 14.
    EXPECT_DOUBLE_EQ(frame->canvas().TextWidth("Ab："), 28);
}

// A paragraph may be split between pages, unlike a table row. The first line fits at 760; the
// second would be at 780, so it goes to the top of page 2 and the third follows 20 lower.
TEST_F(FrameTest, ParagraphBreaksPagesLineByLine) {
    auto frame = Open();
    frame->Head("T", "t", "n");
    frame->base = 740;
    frame->Paragraph("aaaa bbbb cccc", 35, 54.1167, 54.1167);
    // Head records seven operations, which are skipped here.
    ExpectOps(OpsFrom(7), {
                              TextOp(54.1167, 760, "aaaa"),
                              TextOp(291.8333, 805.9953, "1/1"),
                              ValueOp(Kind::kAddPage),
                              TextOp(54.1167, 72.0094, "bbbb"),
                              TextOp(54.1167, 92.0094, "cccc"),
                          });
}

// Right alignment gives 100 + 80 - 30 = 150 and centring gives 100 + (80 - 30) / 2 = 125. The
// baseline is normally the box top plus the ascent, 211.2. The middle variant also halves the
// spare height: the text is 11.2 + 2.8 = 14 high, so it moves down by (20 - 14) / 2 = 3.
TEST(PlaceInCell, AlignmentFlags) {
    struct Case {
        int align;
        double x;
        double baseline;
    };
    // Box (100, 200) 80 × 20, text 30 wide, ascent 11.2, descent -2.8 (14 pt of the test font).
    const Case cases[] = {
        {kAlignLeft, 100, 211.2},
        {kAlignRight, 150, 211.2},
        {kAlignCenter, 125, 211.2},
        {kAlignCenterMiddle, 125, 214.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        const TextOrigin o = PlaceInCell(100, 200, 80, 20, c.align, 30, 11.2, -2.8);
        EXPECT_NEAR(o.x, c.x, 1e-9);
        EXPECT_NEAR(o.baseline, c.baseline, 1e-9);
    }
}

TEST(FrameOpen, FontThatCannotBeLoadedIsLoggedAndGivesNoFrame) {
    test::TempDir folder;
    base::Log log;
    log.Open({.folder = folder.path() / "logs", .midnight_task = false});
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // frame tries to load it. No simsun.ttf is created, which gives the missing-file case.
    std::ofstream(folder.path() / "broken.ttf") << "not a font";
    const std::filesystem::path files[] = {folder.path() / "simsun.ttf", folder.path() / "broken.ttf"};
    for (const auto& file : files) {
        ReportContext context;
        context.font_file = file;
        context.download_folder = folder.path();
        context.log = &log;
        // Both outputs need the font, so a counting frame fails to open just as a PDF one does.
        EXPECT_FALSE(Frame::Open(context, Frame::Output::kPdf, Orientation::kPortrait));
        EXPECT_FALSE(Frame::Open(context, Frame::Output::kCount, Orientation::kLandscape));
    }
    // The log is still open here, so its entries must already have reached the file.
    const std::string logged = test::ReadFile(folder.path() / "logs" / "veskora.log");
    EXPECT_NE(logged.find("[E]"), std::string::npos);
    EXPECT_NE(logged.find("simsun.ttf: No such file or directory"), std::string::npos);
    EXPECT_NE(logged.find("broken.ttf"), std::string::npos);
}

}  // namespace
}  // namespace vesk::pdf
