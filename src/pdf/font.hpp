#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vesk::pdf {

/// One TrueType font file loaded once: the same face measures the texts and is embedded in the
/// PDFs, so measured widths and drawn widths agree. One Font serves any number of reports at
/// once, on any threads.
class Font {
  public:
    /// A character's glyph in the font and its advance in font units (unhinted).
    struct Glyph {
        unsigned index = 0;
        int advance = 0;
    };

    /// Loads a TrueType file; nullptr with a readable error text when it cannot be used.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string& error);
    /// The font of a file as every report of the process shares it: loaded on first use, and
    /// loaded again only when the file is no longer the one loaded (another device, inode, size
    /// or modification time), so repeated reports cost no new face, no new cairo font and no
    /// further memory. The file is opened on every call: a file that cannot be opened or loaded
    /// gives nullptr with the same error text as Load, and is loaded afresh once it can be.
    static std::shared_ptr<Font> Shared(const std::filesystem::path& file, std::string& error);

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
    mutable std::mutex glyphs_mutex_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;  // guarded by glyphs_mutex_
};

}  // namespace vesk::pdf
