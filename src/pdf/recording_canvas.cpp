/*
 * Appends the page, font size, line width, text, cell and line calls to a list and then hands the
 * same arguments to the wrapped canvas. The list is one shared vector, so whoever took it from
 * ops() also sees the entries added later. Measuring, page counting and finishing are passed on
 * without an entry.
 */
#include "pdf/recording_canvas.hpp"

#include <cstdio>
#include <ostream>

namespace vesk::pdf {

// Numbers are rounded to four decimals, so operations that compare unequal can print alike:
// 1.00001 and 1.00002 both give 1.0000.
std::string ToString(const CanvasOp& op) {
    char buf[256];
    using K = CanvasOp::Kind;
    switch (op.kind) {
        case K::kAddPage:
            return "AddPage";
        case K::kFontSize:
            std::snprintf(buf, sizeof buf, "FontSize %.4f", op.value);
            return buf;
        case K::kLineWidth:
            std::snprintf(buf, sizeof buf, "LineWidth %.4f", op.value);
            return buf;
        case K::kText:
            std::snprintf(buf, sizeof buf, "Text (%.4f, %.4f) ", op.x, op.y);
            // Only the numbers pass through buf; the text is joined as a string, so a long one is
            // not cut at the buffer's size.
            return buf + op.text;
        case K::kCell:
            std::snprintf(buf, sizeof buf, "Cell (%.4f, %.4f) %.4fx%.4f align %d ", op.x, op.y, op.w, op.h, op.align);
            return buf + op.text;
        case K::kLine:
            std::snprintf(buf, sizeof buf, "Line (%.4f, %.4f)-(%.4f, %.4f)", op.x, op.y, op.x2, op.y2);
            return buf;
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, const CanvasOp& op) { return os << ToString(op); }

namespace {
// Fields the kind does not use keep their defaults, which lets the member-wise equality compare
// two operations of one kind correctly.
CanvasOp Op(CanvasOp::Kind kind) {
    CanvasOp op;
    op.kind = kind;
    return op;
}
}  // namespace

// inner must not be null, since the forwarding calls dereference it without a check.
RecordingCanvas::RecordingCanvas(std::unique_ptr<Canvas> inner)
    : inner_(std::move(inner)), ops_(std::make_shared<std::vector<CanvasOp>>()) {}

void RecordingCanvas::AddPage() {
    ops_->push_back(Op(CanvasOp::Kind::kAddPage));
    inner_->AddPage();
}

void RecordingCanvas::SetFontSize(double size) {
    CanvasOp op = Op(CanvasOp::Kind::kFontSize);
    op.value = size;
    ops_->push_back(std::move(op));
    inner_->SetFontSize(size);
}

void RecordingCanvas::Text(double x, double y, std::string_view text) {
    CanvasOp op = Op(CanvasOp::Kind::kText);
    op.x = x;
    op.y = y;
    // The entry needs its own copy, because the viewed characters may be gone once the call
    // returns.
    op.text = text;
    ops_->push_back(std::move(op));
    inner_->Text(x, y, text);
}

void RecordingCanvas::Cell(double x, double y, double w, double h, std::string_view text, int align) {
    CanvasOp op = Op(CanvasOp::Kind::kCell);
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.align = align;
    op.text = text;
    ops_->push_back(std::move(op));
    inner_->Cell(x, y, w, h, text, align);
}

void RecordingCanvas::SetLineWidth(double width) {
    CanvasOp op = Op(CanvasOp::Kind::kLineWidth);
    op.value = width;
    ops_->push_back(std::move(op));
    inner_->SetLineWidth(width);
}

void RecordingCanvas::Line(double x1, double y1, double x2, double y2) {
    CanvasOp op = Op(CanvasOp::Kind::kLine);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    ops_->push_back(std::move(op));
    inner_->Line(x1, y1, x2, y2);
}

}  // namespace vesk::pdf
