#pragma once
// The report page frame: the page geometry and drawing rules on which every PDF report is laid
// out (head, 20-point line grid, page breaks with "k/N" footers, rules, wrapped paragraphs,
// closing block), and the write of the finished report into the download folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "pdf/canvas.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::pdf {

enum class Orientation { kPortrait, kLandscape };

/// Where lines continue after a page break: at margin_top, or at margin_top plus the amount by
/// which the tested y passed max_baseline (the paragraph reports whose total is estimated).
enum class Continuation { kTop, kCarryOver };

/// Page geometry in points from the top-left corner, each value rounded to four places.
struct Geometry {
    double page_width = 0;
    double page_height = 0;
    double one_cm = 0;
    double margin_top = 0;
    double margin_left = 0;
    double line_step = 20;       ///< from one text line's baseline to the next
    double column_step = 150;    ///< between items set side by side on one line
    double max_baseline = 0;     ///< the greatest baseline a line may have on a page
    double footer_x = 0;         ///< where the footer text starts
    double footer_baseline = 0;  ///< the footer's baseline

    static Geometry Of(Orientation orientation);
};

/// What a report needs from its surroundings.
struct ReportContext {
    std::filesystem::path font_file = "./simsun.ttf";      ///< the report font, in the working directory
    std::filesystem::path download_folder = "./authfile";  ///< where finished reports go
    const base::Clock* clock = &base::RealClock();         ///< names the written file
    base::Log* log = nullptr;                              ///< font and write errors; none when null
    /// Tests: wraps every back end a report opens (e.g. in a RecordingCanvas).
    std::function<std::unique_ptr<Canvas>(std::unique_ptr<Canvas>)> wrap_canvas;
};

/// A text of the closing line and its x.
struct ClosingText {
    double x = 0;
    std::string text;
};

/// Title and body sizes of every report, in points.
inline constexpr double kTitleSize = 22;
inline constexpr double kBodySize = 14;
/// Width of every rule, in points.
inline constexpr double kRuleWidth = 0.1;

/// The state of one report being drawn (frame_open to frame_close). Owned by the routine that
/// draws the report, never shared.
class Frame {
  public:
    /// The exporter's frame draws a PDF document; the dry run's only measures and counts.
    enum class Output { kPdf, kCount };

    /// frame_open: a document of the orientation with one empty page and the report font.
    /// nullptr when the font cannot be loaded (the error text is logged at the error level).
    static std::unique_ptr<Frame> Open(const ReportContext& context, Output output, Orientation orientation,
                                       Continuation continuation = Continuation::kTop);

    /// A frame on a given back end (tests).
    Frame(std::unique_ptr<Canvas> canvas, Orientation orientation, Continuation continuation = Continuation::kTop,
          ReportContext context = {});
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    const Geometry& geo() const { return geo_; }
    Canvas& canvas() { return *canvas_; }

    /// frame_head: the title (22 pt) centred across the page, the time text left and the number
    /// text right in the line below (14 pt, which stays set), a rule under them; resets the state
    /// to page 1 of 1 with base at margin_top + 60.
    void Head(std::string_view title, std::string_view time_text, std::string_view number_text);
    /// frame_break: when y passes max_baseline (strictly), the page gets its footer, a page is
    /// added and base moves to the top by the continuation rule. True when a page was added.
    bool Break(double y);
    /// frame_line: base one span down, break test, the text at (x, base).
    void Line(double x, std::string_view text);
    /// A further text on the current line, at (x, base), without step or test.
    void Put(double x, std::string_view text);
    /// frame_separator: base half a span down, break test, a rule across the text area.
    void Separator();
    /// frame_paragraph: the text split to wrap_width, one frame_line per piece, the first piece
    /// at x_first and the others at x_other. An empty text draws nothing.
    void Paragraph(std::string_view text, double wrap_width, double x_first, double x_other);
    /// The pieces of a text that fit width at the current size (the frame's wrap rule).
    std::vector<std::string> Split(std::string_view text, double width) const;
    /// The page number "current_page/total_pages" at (footer_x, footer_baseline).
    void Footer();
    /// frame_close's drawing: a separator, the first text as a line, the others on the same
    /// line, and the last page's footer.
    void Close(const std::vector<ClosingText>& texts);
    /// The exporter's end: writes the document into the download folder under a new name made
    /// of the current time in nanoseconds (the next nanosecond while that name exists) and
    /// returns the name's digits; empty, with the error logged and no file left, when the
    /// download folder is not known or the document cannot be written completely.
    std::string Write();

    int current_page = 1;  ///< the page being drawn, from 1
    int total_pages = 1;   ///< the total printed after the slash in every footer
    double base = 0;       ///< baseline of the current text line

  private:
    std::unique_ptr<Canvas> canvas_;
    Geometry geo_;
    Continuation continuation_;
    ReportContext context_;
};

/// Creates a new file in folder named "<n>.pdf" for the clock's current nanoseconds n (n + 1,
/// n + 2 ... while the name exists) and writes bytes into it. Returns the digits of n; throws
/// base::ExportError (and leaves no file behind) when the bytes could not all be written.
std::string WriteNewReportFile(const std::filesystem::path& folder, const base::Clock& clock, std::string_view bytes);

}  // namespace vesk::pdf
