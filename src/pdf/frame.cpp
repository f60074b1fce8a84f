/*
 * Lays a report out on a canvas, page by page, and puts the finished bytes into a new file. Open
 * picks the back end, Head draws the title block and resets the state, then Line, Separator and
 * Paragraph move base down and go through Break, which draws the footer and starts the next page.
 * These steps share base, current_page and total_pages, which the caller can change too. Close
 * draws the last footer and must come before Write, since Write ends the document.
 */
#include "pdf/frame.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "pdf/pdf_canvas.hpp"
#include "pdf/text_split.hpp"

namespace vesk::pdf {

namespace {

double Round4(double v) { return std::round(v * 10000) / 10000; }

void LogError(const ReportContext& context, const std::string& text) {
    if (context.log) context.log->Error(text);
}

}  // namespace

Geometry Geometry::Of(Orientation orientation) {
    Geometry g;
    const bool portrait = orientation == Orientation::kPortrait;
    const double w = portrait ? 595 : 842;
    const double h = portrait ? 842 : 595;
    // The page counts as 21 units wide and 29.7 high in either orientation, so the unit follows
    // the page: portrait gives one_cm 595 / 21 = 28.3333 and margin_top 72.0094, landscape 40.0952
    // and 50.8855.
    const double one_cm = w / 21;
    const double margin_top = h / 29.7 * 2.54;
    g.page_width = w;
    g.page_height = h;
    g.one_cm = Round4(one_cm);
    g.margin_top = Round4(margin_top);
    g.margin_left = Round4(1.91 * one_cm);
    g.max_baseline = Round4(h - margin_top);
    g.footer_x = Round4(w * 0.5 - 0.2 * one_cm);
    g.footer_baseline = Round4(h - margin_top * 0.5);
    return g;
}

std::unique_ptr<Frame> Frame::Open(const ReportContext& context, Output output, Orientation orientation,
                                   Continuation continuation) {
    std::string error;
    std::shared_ptr<Font> font = Font::Shared(context.font_file, error);
    if (!font) {
        LogError(context, error);
        return nullptr;
    }
    const Geometry geo = Geometry::Of(orientation);
    std::unique_ptr<Canvas> canvas;
    if (output == Output::kPdf) {
        canvas = NewPdfCanvas(std::move(font), geo.page_width, geo.page_height);
    } else {
        canvas = std::make_unique<CountingCanvas>(std::move(font));
    }
    if (context.wrap_canvas) canvas = context.wrap_canvas(std::move(canvas));
    return std::make_unique<Frame>(std::move(canvas), orientation, continuation, context);
}

Frame::Frame(std::unique_ptr<Canvas> canvas, Orientation orientation, Continuation continuation, ReportContext context)
    : canvas_(std::move(canvas)),
      geo_(Geometry::Of(orientation)),
      continuation_(continuation),
      context_(std::move(context)) {
    base = geo_.margin_top;
}

Frame::~Frame() = default;

void Frame::Head(std::string_view title, std::string_view time_text, std::string_view number_text) {
    const Geometry& g = geo_;
    canvas_->SetFontSize(kTitleSize);
    canvas_->Cell(0, g.margin_top, g.page_width, 30, title, kAlignCenter);
    canvas_->SetFontSize(kBodySize);
    canvas_->Cell(g.margin_left, g.margin_top + 40, g.page_width * 0.5, 40, time_text, kAlignLeft);
    canvas_->Cell(g.page_width * 0.5, g.margin_top + 40, g.page_width * 0.5 - g.margin_left, 40, number_text,
                  kAlignRight);
    canvas_->SetLineWidth(kRuleWidth);
    canvas_->Line(g.margin_left, g.margin_top + 60, g.page_width - g.margin_left, g.margin_top + 60);
    current_page = 1;
    total_pages = 1;
    base = g.margin_top + 60;
}

bool Frame::Break(double y) {
    if (!(y > geo_.max_baseline)) return false;
    // The footer goes out before the page number rises and the page is added, so it lands on the
    // page it names. It prints total_pages as it stands now, so a caller that knows the total sets
    // it after Head, which resets it to 1, and before the first break.
    Footer();
    ++current_page;
    canvas_->AddPage();
    // In portrait max_baseline is 769.9906, so y = 780 continues at 72.0094 with kTop and at
    // 72.0094 + 10.0094 = 82.0188 with kCarryOver.
    base = continuation_ == Continuation::kTop ? geo_.margin_top : geo_.margin_top + (y - geo_.max_baseline);
    return true;
}

void Frame::Line(double x, std::string_view text) {
    base += geo_.line_step;
    // A break rewrites base, so the text is drawn at base as read after the test.
    Break(base);
    canvas_->Text(x, base, text);
}

void Frame::Put(double x, std::string_view text) { canvas_->Text(x, base, text); }

void Frame::Separator() {
    base += geo_.line_step * 0.5;
    Break(base);
    canvas_->SetLineWidth(kRuleWidth);
    canvas_->Line(geo_.margin_left, base, geo_.page_width - geo_.margin_left, base);
}

std::vector<std::string> Frame::Split(std::string_view text, double width) const {
    const Canvas& c = *canvas_;
    return SplitText(text, width, [&c](char32_t ch) { return c.CharWidth(ch); });
}

void Frame::Paragraph(std::string_view text, double wrap_width, double x_first, double x_other) {
    const std::vector<std::string> pieces = Split(text, wrap_width);
    for (std::size_t i = 0; i < pieces.size(); ++i) Line(i == 0 ? x_first : x_other, pieces[i]);
}

void Frame::Footer() {
    canvas_->Text(geo_.footer_x, geo_.footer_baseline,
                  std::to_string(current_page) + "/" + std::to_string(total_pages));
}

void Frame::Close(const std::vector<ClosingText>& texts) {
    Separator();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only the first text steps down and may break; the others reuse the base it leaves, so
        // all share one baseline and page.
        if (i == 0) {
            Line(texts[i].x, texts[i].text);
        } else {
            Put(texts[i].x, texts[i].text);
        }
    }
    Footer();
}

std::string Frame::Write() {
    if (context_.download_folder.empty()) {
        LogError(context_, "write report: the download folder is not known");
        return {};
    }
    std::string document;
    std::string error;
    if (!canvas_->Finish(document, error)) {
        LogError(context_, error);
        return {};
    }
    // A CountingCanvas finishes with success and an empty document, so a dry run stops here and
    // creates no file.
    if (document.empty()) {
        LogError(context_, "report: no document to write");
        return {};
    }
    try {
        return WriteNewReportFile(context_.download_folder, *context_.clock, document);
    } catch (const base::ExportError& e) {
        LogError(context_, e.what());
        return {};
    }
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    // write may take only part of the bytes, so the loop goes on with the rest; a call interrupted
    // by a signal is repeated.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string WriteNewReportFile(const std::filesystem::path& folder, const base::Clock& clock, std::string_view bytes) {
    try {
        auto file = base::CreateExportFileIn(folder, ".pdf", clock.Now());
        if (!WriteAll(::fileno(file.file.get()), bytes)) {
            // The reason is read before the discard, whose own calls could overwrite errno.
            const std::string why = file.final_path.string() + ": " + std::strerror(errno);
            base::DiscardExportFile(file);
            throw base::ExportError(why);
        }
        base::CommitExportFile(file);
        return file.final_path.stem().string();
    } catch (const base::ExportError& e) {
        // Export errors from creating, writing and committing all pass through here, so each gets
        // the prefix once.
        throw base::ExportError("write report " + std::string(e.what()));
    }
}

}  // namespace vesk::pdf
