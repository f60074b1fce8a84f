// The PDF back end: FreeType reads the font, cairo draws and embeds it. The only file that
// sees cairo or FreeType.
#include "pdf/pdf_canvas.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "pdf/utf8.hpp"

namespace vesk::pdf {

namespace {

// One FreeType library for the process. Creating and freeing faces on it is serialised.
std::mutex& FtMutex() {
    static std::mutex mu;
    return mu;
}

FT_Library FtLibrary(std::string& error) {
    static FT_Library library = nullptr;
    static FT_Error init_error = [] { return FT_Init_FreeType(&library); }();
    if (init_error) error = "FreeType init failed: error " + std::to_string(init_error);
    return init_error ? nullptr : library;
}

std::string FtErrorText(FT_Error e) {
    const char* s = FT_Error_String(e);
    return s ? std::string(s) : "FreeType error " + std::to_string(e);
}

// Frees the FreeType face once cairo has let go of the font face built on it.
void DoneFace(void* face) {
    std::lock_guard lock(FtMutex());
    FT_Done_Face(static_cast<FT_Face>(face));
}

const cairo_user_data_key_t kFaceKey{};

}  // namespace

// cairo uses the face on any thread that draws with it, under the lock of its font; the
// measurements take the face under the same lock, through a scaled font kept for that.
struct Font::Impl {
    cairo_font_face_t* cairo_face = nullptr;  // our reference; it owns the FreeType face
    cairo_scaled_font_t* measure = nullptr;   // our reference, only to lock the face

    ~Impl() {
        if (measure) cairo_scaled_font_destroy(measure);
        if (cairo_face) cairo_font_face_destroy(cairo_face);
    }
};

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string& error) {
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fclose(f);
    } else {
        error = "open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    FT_Library library = FtLibrary(error);
    if (!library) return nullptr;

    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    FT_Face face = nullptr;
    {
        std::lock_guard lock(FtMutex());
        if (FT_Error e = FT_New_Face(library, file.c_str(), 0, &face)) {
            error = "open " + file.string() + ": " + FtErrorText(e);
            return nullptr;
        }
    }
    auto drop_face = [&] {
        std::lock_guard lock(FtMutex());
        FT_Done_Face(face);
    };
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        drop_face();
        error = "open " + file.string() + ": not a scalable TrueType font";
        return nullptr;
    }
    if (FT_Error e = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
        drop_face();
        error = "open " + file.string() + ": no Unicode character map: " + FtErrorText(e);
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
        error = std::string("open ") + file.string() + ": " + cairo_status_to_string(cairo_font_face_status(cf));
        cairo_font_face_destroy(cf);
        drop_face();
        return nullptr;
    }
    font->impl_->cairo_face = cf;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    font->impl_->measure = cairo_scaled_font_create(cf, &identity, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_status_t status = cairo_scaled_font_status(font->impl_->measure); status != CAIRO_STATUS_SUCCESS) {
        error = std::string("open ") + file.string() + ": " + cairo_status_to_string(status);
        return nullptr;
    }
    font->units_per_em_ = face->units_per_EM;
    font->ascender_ = face->ascender;
    font->descender_ = face->descender;
    return font;
}

Font::~Font() = default;

Font::Glyph Font::GlyphOf(char32_t c) const {
    std::lock_guard lock(glyphs_mutex_);
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = cairo_ft_scaled_font_lock_face(impl_->measure);
    if (!face) return g;
    g.index = FT_Get_Char_Index(face, c);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) == 0) {
        g.advance = static_cast<int>(advance);
    }
    cairo_ft_scaled_font_unlock_face(impl_->measure);
    glyphs_.emplace(c, g);
    return g;
}

double Font::TextWidth(std::string_view utf8, double size) const { return TextWidth(DrawnChars(utf8), size); }

double Font::TextWidth(std::u32string_view text, double size) const {
    long long units = 0;
    for (char32_t c : text) units += GlyphOf(c).advance;
    return static_cast<double>(units) * size / units_per_em_;
}

namespace {

class PdfCanvas final : public FontCanvas {
  public:
    PdfCanvas(std::shared_ptr<Font> font, double width, double height) : FontCanvas(std::move(font)) {
        surface_ = cairo_pdf_surface_create_for_stream(&PdfCanvas::Append, this, width, height);
        cr_ = cairo_create(surface_);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr_, this->font()->impl().cairo_face);
        cairo_set_font_size(cr_, FontSize());
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    ~PdfCanvas() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    void AddPage() override {
        cairo_show_page(cr_);
        ++pages_;
    }

    void SetFontSize(double size) override {
        FontCanvas::SetFontSize(size);
        cairo_set_font_size(cr_, size);
    }

    void Text(double x, double y, std::string_view text) override { Show(x, y, DrawnChars(text)); }

    void Cell(double x, double y, double w, double h, std::string_view text, int align) override {
        const std::u32string chars = DrawnChars(text);
        const double width = font()->TextWidth(chars, FontSize());
        const TextOrigin o = PlaceInCell(x, y, w, h, align, width, Ascent(), Descent());
        Show(o.x, o.baseline, chars);
    }

    void SetLineWidth(double width) override { cairo_set_line_width(cr_, width); }

    void Line(double x1, double y1, double x2, double y2) override {
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        cairo_stroke(cr_);
    }

    int Pages() const override { return pages_; }

    bool Finish(std::string& document, std::string& error) override {
        cairo_status_t status = cairo_status(cr_);
        cairo_surface_finish(surface_);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
        if (status != CAIRO_STATUS_SUCCESS) {
            error = std::string("pdf: ") + cairo_status_to_string(status);
            return false;
        }
        document = std::move(bytes_);
        bytes_.clear();
        return true;
    }

  private:
    static cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfCanvas*>(closure);
        self->bytes_.append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }

    // Places each glyph at the advance measured from the font, so the drawn text matches
    // the measured width exactly; one cluster per character keeps the text extractable.
    void Show(double x, double y, const std::u32string& chars) {
        if (chars.empty()) return;
        // cairo continues a text on the same baseline with a kerning offset rounded to 1/1000 em;
        // a font scale that differs from the previous text's by one ulp makes it set an absolute
        // text matrix instead, so every text starts exactly at its x (the file still reads size N).
        alternate_scale_ = !alternate_scale_;
        cairo_set_font_size(cr_, alternate_scale_ ? std::nextafter(FontSize(), 2 * FontSize()) : FontSize());
        const std::string utf8 = EncodeUtf8(chars);
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        glyphs.reserve(chars.size());
        clusters.reserve(chars.size());
        const double scale = FontSize() / font()->UnitsPerEm();
        long long units = 0;
        for (char32_t c : chars) {
            const Font::Glyph g = font()->GlyphOf(c);
            glyphs.push_back({g.index, x + static_cast<double>(units) * scale, y});
            units += g.advance;
            clusters.push_back({static_cast<int>(EncodeUtf8(std::u32string_view(&c, 1)).size()), 1});
        }
        cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                               static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                               cairo_text_cluster_flags_t{});
    }

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::string bytes_;
    int pages_ = 1;
    bool alternate_scale_ = false;
};

}  // namespace

std::unique_ptr<Canvas> NewPdfCanvas(std::shared_ptr<Font> font, double width, double height) {
    return std::make_unique<PdfCanvas>(std::move(font), width, height);
}

}  // namespace vesk::pdf
