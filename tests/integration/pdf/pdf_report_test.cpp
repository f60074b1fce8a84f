// Reports written as real PDF files and read back with poppler's tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <latch>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/utf8.hpp"
#include "support/pdf_words.hpp"
#include "support/report_fixture.hpp"

namespace vesk::pdf {
namespace {

namespace fs = std::filesystem;
using Kind = CanvasOp::Kind;

// Draws reports through Frame into real PDF files and reads them back with poppler's tools. A
// report is drawn twice with the same calls: a kCount frame yields the page total in current_page,
// and the kPdf frame needs that total in total_pages before its body is drawn; Write() then
// returns the file's name without its extension. Names come from the clock, so a fixed clock makes
// them predictable and forces collisions. The later tests cover names already taken, a folder that
// is not there, and threads that share one ReportContext.
class FixedClock final : public base::Clock {
  public:
    // The value is nanoseconds since the epoch and becomes the file name, so a report at 42 asks
    // for 42.pdf.
    explicit FixedClock(long long ns) : now_(std::chrono::nanoseconds(ns)) {}
    base::SysTime Now() const override { return now_; }

  private:
    base::SysTime now_;
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void DrawHead(Frame& f) { f.Head("施工管理报告", "报告时间：2024-03-07 09:05:01", "报告编号：W-1+A0001"); }

// Generated content over several pages: side-by-side items, cells of every alignment,
// wrapped Chinese and English paragraphs, rules and the closing block.
void DrawBody(Frame& f, int sections) {
    const Geometry& g = f.geo();
    const double ml = g.margin_left;
    // Put() takes only an x, so the three items below share this height; base is moved by hand
    // before them and not between them.
    f.base += g.line_step;
    f.Put(ml, "工作时长：12h");
    f.Put(ml + g.column_step, "等待时长：3h");
    f.Put(ml + 2 * g.column_step, "井队长：张三");
    for (int i = 0; i < sections; ++i) {
        f.Line(ml, "第" + std::to_string(i + 1) + "节：Section-" + std::to_string(i + 1));
        // The eight Chinese characters are repeated 5, 6 or 7 times in turn, so paragraphs differ
        // in length and page ends do not fall at the same place in every section.
        f.Paragraph(Repeat("井深测量数据记录", 5 + i % 3) + "\n" + "Depth readings of run " + std::to_string(i) +
                        " were taken at every stand and checked against the tally",
                    g.page_width - 2.5 * ml, 1.5 * ml, 1.5 * ml);
        // The cells are drawn straight on the canvas at a given height, so room for them and the
        // separator is asked for first. The top is read only afterwards, because a new page
        // changes base.
        f.Break(f.base + 2 * g.line_step);
        const double top = f.base + 4;
        // Cells start 120 apart and are 100 wide. The gap of 20 keeps their texts separate words
        // when the file is read back.
        f.canvas().Cell(ml, top, 100, 20, "左L", kAlignLeft);
        f.canvas().Cell(ml + 120, top, 100, 20, "右R", kAlignRight);
        f.canvas().Cell(ml + 240, top, 100, 20, "中C", kAlignCenter);
        f.canvas().Cell(ml + 360, top, 100, 20, "正M", kAlignCenterMiddle);
        // Cell() is given its own position, so the height it used has to be added to base here.
        f.base += g.line_step;
        f.Separator();
    }
    f.Close({{ml, "上传账号：u1"}, {g.page_width * 0.5 - ml, "打印账号：p1"}, {g.page_width - 2 * ml, "V1.0.0"}});
}

// A whole report as an exporter writes it: the dry run for the total, then the document; the
// file's name, or empty when the font could not be loaded or the file not written.
std::string WriteReport(const ReportContext& context, Orientation orientation, int sections) {
    // Both frames are opened before anything is drawn, so a font that cannot be loaded ends the
    // report with no file begun.
    auto counted = Frame::Open(context, Frame::Output::kCount, orientation);
    auto frame = Frame::Open(context, Frame::Output::kPdf, orientation);
    if (!counted || !frame) return "";
    DrawHead(*counted);
    DrawBody(*counted, sections);
    DrawHead(*frame);
    // The body draws the footers "k/N", so the total has to be known before it. Without this line
    // they would read "k/1", as they do in the dry run.
    frame->total_pages = counted->current_page;
    DrawBody(*frame, sections);
    return frame->Write();
}

using test::ExpectedWords;
using test::ExpectWordsWherePlaced;
using test::Placed;
using test::ReadWords;
using test::Word;

// Runs its test once for each orientation. DryRun() and Export() both open their frames with
// GetParam(), so the counted and the written report share one geometry; a total counted in the
// other orientation would not fit.
class PdfReportTest : public ::testing::TestWithParam<Orientation>, protected test::ReportFixture {
  protected:
    PdfReportTest() : ReportFixture({.font = test::ReportFont::kSystemCjk}) {}

    void SetUp() override {
        // Write() does not create a missing folder, so it has to exist before a report is
        // exported.
        fs::create_directory(folder_.path() / "authfile");
        env_.context.download_folder = folder_.path() / "authfile";
    }

    // The builders' order: open, head, dry run for the total, body, close, write.
    int DryRun(int sections) {
        // A result of 0 means that the frame could not be opened. Otherwise DrawBody() has closed
        // the report, and the number of its last page is the total.
        auto frame = Frame::Open(env_.context, Frame::Output::kCount, GetParam());
        if (!frame) return 0;
        DrawHead(*frame);
        DrawBody(*frame, sections);
        return frame->current_page;
    }

    // The PDF frame is opened before the counting one, which the test depends on: recordings_[0]
    // is the written report and recordings_[1] the dry run. The total is left untouched when the
    // first frame cannot be opened.
    std::string Export(int sections, int& total) {
        auto frame = Frame::Open(env_.context, Frame::Output::kPdf, GetParam());
        if (!frame) return "";
        DrawHead(*frame);
        total = DryRun(sections);
        frame->total_pages = total;
        DrawBody(*frame, sections);
        return frame->Write();
    }

    std::string LogText() const { return test::ReadFile(folder_.path() / "logs" / "veskora.log"); }
};

TEST_P(PdfReportTest, WrittenReportMatchesTheDryRunAndReadsBack) {
    const bool portrait = GetParam() == Orientation::kPortrait;
    int total = 0;
    const std::string name = Export(12, total);
    ASSERT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
    // One recording for each frame opened: the PDF and its dry run.
    ASSERT_EQ(recordings_.size(), 2u);
    const fs::path pdf = folder_.path() / "authfile" / (name + ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    // With fewer pages the footers and page breaks would hardly be tested.
    EXPECT_GE(total, 3);

    // Same operations; only the footers' totals differ (k/N against the dry run's k/1).
    std::vector<CanvasOp> written = *recordings_[0];
    const std::vector<CanvasOp>& counted = *recordings_[1];
    int footers = 0;
    const Geometry g = Geometry::Of(GetParam());
    // Footers are recognised by their position. Each is checked and then rewritten in this copy,
    // "2/5" to "2/1" for example, so that the comparison after the loop can cover every operation.
    // The recording itself keeps the real totals, which the word check below needs.
    for (auto& op : written) {
        if (op.kind == Kind::kText && op.x == g.footer_x && op.y == g.footer_baseline) {
            ++footers;
            EXPECT_EQ(op.text, std::to_string(footers) + "/" + std::to_string(total));
            op.text = std::to_string(footers) + "/1";
        }
    }
    EXPECT_EQ(footers, total);
    EXPECT_EQ(written, counted);

    const std::string info = test::RunCommand("pdfinfo '" + pdf.string() + "'");
    EXPECT_THAT(info, ::testing::HasSubstr("Pages:           " + std::to_string(total) + "\n"));
    // These are the sides of an A4 page in points, swapped for landscape.
    EXPECT_THAT(info,
                ::testing::HasSubstr(portrait ? "Page size:       595 x 842 pts" : "Page size:       842 x 595 pts"));

    // Every font embedded as a subset with a Unicode map.
    std::istringstream fonts(test::RunCommand("pdffonts '" + pdf.string() + "'"));
    std::string line;
    int font_rows = 0;
    // The first two lines of pdffonts are the column titles and the dashes below them.
    std::getline(fonts, line);
    std::getline(fonts, line);
    while (std::getline(fonts, line)) {
        ++font_rows;
        // Six capitals and a plus sign are the tag that marks a subset font's name. The three
        // "yes" columns are embedded, subset and Unicode map, and the two numbers are the font's
        // object ID.
        EXPECT_THAT(line, ::testing::MatchesRegex("[A-Z]{6}\\+.* yes +yes +yes +[0-9]+ +[0-9]+ *")) << line;
    }
    EXPECT_GE(font_rows, 1);

    // Every placed word where the recording put it.
    auto measure = Frame::Open(env_.context, Frame::Output::kCount, GetParam());
    // This third frame only measures text, and nothing is written from it. It is opened after the
    // other two, so the recording at index 0 is still the written report.
    const std::vector<Placed> expected = ExpectedWords(*recordings_[0], measure->canvas());
    std::vector<Word> words = ReadWords(pdf);
    ASSERT_EQ(words.size(), expected.size());
    ExpectWordsWherePlaced(words, expected, total, g.footer_baseline);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PdfReportTest,
                         ::testing::Values(Orientation::kPortrait, Orientation::kLandscape), [](const auto& info) {
                             return std::string(info.param == Orientation::kPortrait ? "Portrait" : "Landscape");
                         });

TEST(ReportText, NoncharactersAndMalformedBytesAreDrawnAsReplacementCharacters) {
    test::TempDir folder;
    test::InstallSystemCjkFont(folder.path());
    const FixedClock clock(7);
    ReportContext context;
    context.font_file = folder.path() / "simsun.ttf";
    context.download_folder = folder.path();
    context.clock = &clock;
    // U+FFFE, U+FFFF, U+FDD0, U+1FFFF, U+10FFFF, then a byte that is not UTF-8.
    const std::string stored = "g\xEF\xBF\xBEh\xEF\xBF\xBFi\xEF\xB7\x90j\xF0\x9F\xBF\xBFk\xF4\x8F\xBF\xBFl\xFF";
    // U+FFFD in UTF-8. Each noncharacter becomes one of these as a whole, whether it takes three
    // or four bytes, and so does the single byte FF; the drawn text is therefore six letters with
    // one replacement after each.
    const std::string r = "\xEF\xBF\xBD";
    const std::string drawn = "g" + r + "h" + r + "i" + r + "j" + r + "k" + r + "l" + r;

    auto frame = Frame::Open(context, Frame::Output::kPdf, Orientation::kPortrait);
    auto counted = Frame::Open(context, Frame::Output::kCount, Orientation::kPortrait);
    ASSERT_TRUE(frame && counted);
    const double ml = frame->geo().margin_left;
    // The width must be that of the text as drawn, and the same in a dry run as in the PDF.
    // Otherwise lines would break differently in the two, and right-aligned text would miss its
    // edge.
    EXPECT_EQ(counted->canvas().TextWidth(stored), frame->canvas().TextWidth(drawn));
    DrawHead(*frame);
    frame->Line(ml, stored);
    // A width of 30 is far too narrow for the text, so it is cut into pieces, possibly within a
    // word.
    frame->Paragraph(stored + " " + stored, 30, ml, ml);
    frame->canvas().Cell(ml, frame->base + 10, 300, 20, stored, kAlignRight);
    frame->Close({{ml, stored}});
    const std::string name = frame->Write();
    ASSERT_THAT(name, ::testing::MatchesRegex("[0-9]+"));

    // In order: the line, the paragraph's pieces (split as they are drawn) and the closing line;
    // and the right-aligned cell, ending at its box's right edge.
    std::vector<std::string> want{drawn};
    // Split() is asked for the same text and width as the paragraph, so its pieces are the ones to
    // look for.
    for (const auto& piece : frame->Split(stored + " " + stored, 30)) {
        want.push_back(piece.substr(piece.find_first_not_of(' ')));  // a word has no blank
    }
    // The closing line together with two pieces would not do: at least three pieces are needed to
    // show that the text was really cut up.
    EXPECT_GT(want.size(), 3u);
    want.push_back(drawn);
    std::size_t next = 0;
    int cells = 0;
    // The cell's text equals that of the line and the closing line, so it is told apart by its
    // right edge at ml + 300. The others have to come in the order of want, and words of the head
    // or the footer match neither test and are passed over.
    for (const Word& w : ReadWords(folder.path() / (name + ".pdf"))) {
        if (w.text == drawn && std::abs(w.x_max - (ml + 300)) <= 0.01) {
            ++cells;
        } else if (next < want.size() && w.text == want[next]) {
            ++next;
        }
    }
    EXPECT_EQ(next, want.size());
    EXPECT_EQ(cells, 1);
}

TEST(ReportFile, NamesNeverCollide) {
    test::TempDir folder;
    const FixedClock clock(1700000000123456789LL);
    // The name one above the clock's is taken in advance. The first report gets ...789; the second
    // finds 789 and 790 in use and moves on to 791, and the older file keeps its content.
    std::ofstream(folder.path() / "1700000000123456790.pdf") << "older report";
    EXPECT_EQ(WriteNewReportFile(folder.path(), clock, "first"), "1700000000123456789");
    EXPECT_EQ(WriteNewReportFile(folder.path(), clock, "second"), "1700000000123456791");
    EXPECT_EQ(test::ReadFile(folder.path() / "1700000000123456790.pdf"), "older report");
    EXPECT_EQ(test::ReadFile(folder.path() / "1700000000123456791.pdf"), "second");
}

TEST(ReportFile, UnwritableFolderGivesNoNameAndLogsTheError) {
    test::TempDir folder;
    test::InstallTestFont(folder.path());
    base::Log log;
    log.Open({.folder = folder.path() / "logs", .midnight_task = false});
    const FixedClock clock(42);
    ReportContext context;
    context.font_file = folder.path() / "simsun.ttf";
    context.download_folder = folder.path() / "missing";
    // The context holds only the addresses of the clock and the log. Both are declared before the
    // frame, so they outlive it.
    context.clock = &clock;
    context.log = &log;
    auto frame = Frame::Open(context, Frame::Output::kPdf, Orientation::kPortrait);
    ASSERT_TRUE(frame);
    DrawHead(*frame);
    frame->Close({{54.1167, "end"}});
    // An empty name is the only sign of failure that the caller gets. The reason, with the path
    // and the system's error text, goes to the log.
    EXPECT_EQ(frame->Write(), "");
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
    EXPECT_THAT(test::ReadFile(folder.path() / "logs" / "veskora.log"),
                ::testing::HasSubstr("missing/42.pdf: No such file or directory"));
}

TEST(ReportFile, ConcurrentReportsEachGetTheirOwnFile) {
    test::TempDir folder;
    test::InstallTestFont(folder.path());
    const FixedClock clock(1000);  // every report asks for the same name first
    ReportContext context;
    context.font_file = folder.path() / "simsun.ttf";
    context.download_folder = folder.path();
    context.clock = &clock;
    constexpr int kThreads = 4;
    constexpr int kReports = 3;
    // Sized before the threads start, so each thread appends only to its own list and no lock is
    // needed.
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop goes on changing it; the rest is
        // shared by reference and lives until the threads are joined.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kReports; ++r) names[t].push_back(WriteReport(context, Orientation::kLandscape, 3));
        });
    }
    for (auto& th : threads) th.join();
    std::set<std::string> distinct;
    for (const auto& list : names) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kReports));
        for (const auto& n : list) {
            EXPECT_TRUE(fs::file_size(folder.path() / (n + ".pdf")) > 0) << n;
            distinct.insert(n);
        }
    }
    // Four threads with three reports each must give 12 different names. If two threads took the
    // same free number, one name would be missing here.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kReports));
    // The search counts upwards from the clock's value, so one report did get the first name asked
    // for, and none is below it.
    EXPECT_EQ(*distinct.begin(), "1000");
}

// A written report with its creation time taken out, the one part that two drawings of the same
// report may differ in.
std::string ReportBytes(const fs::path& pdf) {
    static const std::regex creation_date(R"(/CreationDate \(D:[^)]*\))");
    return std::regex_replace(test::ReadFile(pdf), creation_date, "");
}

TEST(ReportFile, ConcurrentReportsOnTheSharedFontAreEachTheReportDrawnAlone) {
    test::TempDir folder;
    test::InstallSystemCjkFont(folder.path());
    ReportContext context;
    context.font_file = folder.path() / "simsun.ttf";
    context.download_folder = folder.path();
    // Even threads draw portrait and odd ones landscape. The reports in alone[] are in the same
    // order, so t % 2 finds the one to compare with.
    const auto orientation_of = [](int thread) {
        return thread % 2 ? Orientation::kLandscape : Orientation::kPortrait;
    };

    // The font is loaded by the first of them and every glyph first measured while the others draw.
    constexpr int kThreads = 8;
    constexpr int kReports = 2;
    std::vector<std::vector<std::string>> names(kThreads);
    // Holds every thread until the eighth has arrived. Without it the first could have loaded the
    // font and finished before the others began, and nothing would overlap.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < kReports; ++r) names[t].push_back(WriteReport(context, orientation_of(t), 4));
        });
    }
    for (auto& th : threads) th.join();

    // Drawn after all threads are joined, so these two reports have nothing running beside them.
    const std::string alone[] = {WriteReport(context, Orientation::kPortrait, 4),
                                 WriteReport(context, Orientation::kLandscape, 4)};
    for (int t = 0; t < kThreads; ++t) {
        const std::string want = ReportBytes(folder.path() / (alone[t % 2] + ".pdf"));
        ASSERT_EQ(names[t].size(), static_cast<std::size_t>(kReports));
        for (const auto& name : names[t]) {
            ASSERT_FALSE(name.empty());
            // Comparing inside EXPECT_TRUE makes a mismatch print the thread and the file name and
            // not the bytes of two PDFs.
            EXPECT_TRUE(ReportBytes(folder.path() / (name + ".pdf")) == want) << "thread " << t << ", " << name;
        }
    }
}

}  // namespace
}  // namespace vesk::pdf
