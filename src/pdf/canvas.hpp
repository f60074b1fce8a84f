#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "pdf/font.hpp"

namespace vesk::pdf {

/// Cell alignment flags of the report writer (combinable: 48 is centred both ways).
enum CellAlign : int {
    kAlignRight = 2,
    kAlignLeft = 8,
    kAlignCenter = 16,
    kAlignMiddle = 32,
    kAlignCenterMiddle = kAlignCenter | kAlignMiddle,
};

/// Where a cell's text lands: its left x and its baseline, in points.
struct TextOrigin {
    double x = 0;
    double baseline = 0;
};

/// Places a text of a given width in a cell whose top-left corner is (x, y): horizontally left,
/// right (ending at x + w) or centred; vertically its ascent at the box's top, or, with
/// kAlignMiddle, the text's ascent-to-descent box centred in the cell's height.
/// ascent and descent are in points, the descent negative.
TextOrigin PlaceInCell(double x, double y, double w, double h, int align, double text_width, double ascent,
                       double descent);

/// Drawing surface of a report: pages of a fixed size in points, origin at the top-left corner,
/// y growing downwards. A canvas starts with its first page. Text is UTF-8.
class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void AddPage() = 0;
    virtual void SetFontSize(double size) = 0;
    virtual double FontSize() const = 0;
    /// Width of a text in points in the font at the current size.
    virtual double TextWidth(std::string_view text) const = 0;
    /// Width of one character in points at the current size.
    virtual double CharWidth(char32_t c) const = 0;
    /// Ascent (positive) and descent (negative) in points at the current size.
    virtual double Ascent() const = 0;
    virtual double Descent() const = 0;
    /// A text starting at x with its baseline at y.
    virtual void Text(double x, double y, std::string_view text) = 0;
    /// A text in a borderless box w × h whose top-left corner is (x, y), placed by PlaceInCell.
    virtual void Cell(double x, double y, double w, double h, std::string_view text, int align) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    /// Pages begun so far.
    virtual int Pages() const = 0;
    /// Ends the document. A back end that produces a file puts its bytes into document; false
    /// with an error text when the document could not be produced.
    virtual bool Finish(std::string& document, std::string& error) = 0;
};

/// Base of the back ends that measure with a loaded font.
class FontCanvas : public Canvas {
  public:
    explicit FontCanvas(std::shared_ptr<Font> font) : font_(std::move(font)) {}

    void SetFontSize(double size) override { size_ = size; }
    double FontSize() const override { return size_; }
    double TextWidth(std::string_view text) const override { return font_->TextWidth(text, size_); }
    double CharWidth(char32_t c) const override;
    double Ascent() const override;
    double Descent() const override;

  protected:
    const std::shared_ptr<Font>& font() const { return font_; }

  private:
    std::shared_ptr<Font> font_;
    double size_ = 14;
};

/// The dry run's back end: measures and counts pages, draws and writes nothing.
class CountingCanvas final : public FontCanvas {
  public:
    using FontCanvas::FontCanvas;

    void AddPage() override { ++pages_; }
    void Text(double, double, std::string_view) override {}
    void Cell(double, double, double, double, std::string_view, int) override {}
    void SetLineWidth(double) override {}
    void Line(double, double, double, double) override {}
    int Pages() const override { return pages_; }
    bool Finish(std::string& document, std::string&) override {
        document.clear();
        return true;
    }

  private:
    int pages_ = 1;
};

}  // namespace vesk::pdf
