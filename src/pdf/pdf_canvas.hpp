#pragma once
#include <memory>

#include "pdf/canvas.hpp"

namespace vesk::pdf {

/// The PDF writer: a document of pages width × height points drawn with one embedded font
/// (subset, with its Unicode map). Finish gives the document's bytes.
std::unique_ptr<Canvas> NewPdfCanvas(std::shared_ptr<Font> font, double width, double height);

}  // namespace vesk::pdf
