#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vesk::reports {

/// One TrueType font file loaded for one report: the same face measures the texts and is
/// embedded in the PDF, so measured widths and drawn widths agree. Not shared between threads.
class Font {
  public:
    /// A character's glyph in the font and its advance in font units (unhinted).
    struct Glyph {
        unsigned index = 0;
        int advance = 0;
    };

    /// Loads a TrueType file; nullptr with a readable error text when it cannot be used.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int UnitsPerEm() const { return units_per_em_; }
    /// Ascender (positive) and descender (negative) in font units.
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; }

    /// The glyph of a character; a character the font lacks gives glyph 0 (.notdef).
    Glyph GlyphOf(char32_t c) const;
    /// Width in points of a UTF-8 text at a size in points.
    double TextWidth(std::string_view utf8, double size) const;
    /// Width in points of code points at a size in points.
    double TextWidth(std::u32string_view text, double size) const;

    struct Impl;
    /// The FreeType and cairo objects behind the font (the PDF writer only).
    Impl& impl() const { return *impl_; }

  private:
    Font() = default;
    std::unique_ptr<Impl> impl_;
    int units_per_em_ = 1000;
    int ascender_ = 0;
    int descender_ = 0;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace vesk::reports
