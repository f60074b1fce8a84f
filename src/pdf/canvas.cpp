/*
 * Converts font units to points at the canvas's current size and works out where a text starts
 * inside a cell.
 */
#include "pdf/canvas.hpp"

namespace vesk::pdf {

TextOrigin PlaceInCell(double x, double y, double w, double h, int align, double text_width, double ascent,
                       double descent) {
    TextOrigin o;
    if (align & kAlignRight) {
        o.x = x + w - text_width;
    } else if (align & kAlignCenter) {
        o.x = x + (w - text_width) / 2;
    } else {
        o.x = x;
    }
    if (align & kAlignMiddle) {
        // descent is negative: ascent 12 and descent -4 in a box 20 high at y 0 give 10 + 4 = 14,
        // leaving 2 points free above and below.
        o.baseline = y + h / 2 + (ascent + descent) / 2;
    } else {
        o.baseline = y + ascent;
    }
    return o;
}

double FontCanvas::CharWidth(char32_t c) const {
    return static_cast<double>(font_->GlyphOf(c).advance) * size_ / font_->UnitsPerEm();
}

double FontCanvas::Ascent() const { return font_->Ascender() * FontSize() / font_->UnitsPerEm(); }

double FontCanvas::Descent() const { return font_->Descender() * FontSize() / font_->UnitsPerEm(); }

}  // namespace vesk::pdf
