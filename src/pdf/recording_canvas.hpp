#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/canvas.hpp"

namespace vesk::pdf {

/// One drawing operation with its exact numbers.
struct CanvasOp {
    enum class Kind { kAddPage, kFontSize, kText, kCell, kLineWidth, kLine };
    Kind kind = Kind::kAddPage;
    double x = 0;  ///< text, cell, line start
    double y = 0;
    double x2 = 0;  ///< line end
    double y2 = 0;
    double w = 0;      ///< cell width
    double h = 0;      ///< cell height
    double value = 0;  ///< font size or line width
    int align = 0;
    std::string text;

    bool operator==(const CanvasOp&) const = default;
};

/// Readable form of an operation (test failure messages).
std::string ToString(const CanvasOp& op);
std::ostream& operator<<(std::ostream& os, const CanvasOp& op);

/// Test back end: keeps every operation and passes it on to the back end it wraps, which also
/// measures. Its list outlives the canvas (shared).
class RecordingCanvas final : public Canvas {
  public:
    explicit RecordingCanvas(std::unique_ptr<Canvas> inner);

    /// The operations so far, in order.
    std::shared_ptr<const std::vector<CanvasOp>> ops() const { return ops_; }

    void AddPage() override;
    void SetFontSize(double size) override;
    double FontSize() const override { return inner_->FontSize(); }
    double TextWidth(std::string_view text) const override { return inner_->TextWidth(text); }
    double CharWidth(char32_t c) const override { return inner_->CharWidth(c); }
    double Ascent() const override { return inner_->Ascent(); }
    double Descent() const override { return inner_->Descent(); }
    void Text(double x, double y, std::string_view text) override;
    void Cell(double x, double y, double w, double h, std::string_view text, int align) override;
    void SetLineWidth(double width) override;
    void Line(double x1, double y1, double x2, double y2) override;
    int Pages() const override { return inner_->Pages(); }
    bool Finish(std::string& document, std::string& error) override { return inner_->Finish(document, error); }

  private:
    std::unique_ptr<Canvas> inner_;
    std::shared_ptr<std::vector<CanvasOp>> ops_;
};

}  // namespace vesk::pdf
