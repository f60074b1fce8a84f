/*
 * Checks that the words of a written PDF lie where the recorded drawing operations put them.
 * ReadWords takes words and their boxes from pdftotext, ExpectedWords derives words and positions
 * from the operations, and ExpectWordsWherePlaced pairs the two lists. The PDF side gives a box's
 * bottom edge but an operation leads to a baseline, so the pairing first works out the distance
 * between them from the page-number footer.
 */
#include "support/pdf_words.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/report_fonts.hpp"

namespace vesk::pdf::test {

namespace {

double Attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "=\"");
    // Skips the name, the equals sign and the opening quote; stod then stops at the closing quote,
    // so xMin="72.5" gives 72.5.
    return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 2));
}

}  // namespace

std::vector<Word> ReadWords(const std::filesystem::path& pdf) {
    const std::string html = RunCommand("pdftotext -bbox '" + pdf.string() + "' -");
    std::vector<Word> words;
    int page = 0;
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string::npos) {
        if (html.compare(pos, 6, "<page ") == 0) ++page;
        if (html.compare(pos, 6, "<word ") == 0) {
            const std::size_t tag_end = html.find('>', pos);
            const std::size_t text_end = html.find("</word>", tag_end);
            const std::string tag = html.substr(pos, tag_end - pos);
            words.push_back({page, html.substr(tag_end + 1, text_end - tag_end - 1), Attribute(tag, "xMin"),
                             Attribute(tag, "xMax"), Attribute(tag, "yMax")});
            pos = text_end;
        }
        ++pos;
    }
    return words;
}

std::vector<Placed> ExpectedWords(const std::vector<CanvasOp>& ops, Canvas& measure) {
    using Kind = CanvasOp::Kind;
    std::vector<Placed> out;
    int page = 1;
    // Text before the first kFontSize operation is taken as size 14.
    double size = 14;
    for (const auto& op : ops) {
        if (op.kind == Kind::kAddPage) ++page;
        if (op.kind == Kind::kFontSize) size = op.value;
        if (op.kind != Kind::kText && op.kind != Kind::kCell) continue;
        measure.SetFontSize(size);
        double x = op.x;
        double baseline = op.y;
        if (op.kind == Kind::kCell) {
            const TextOrigin o = PlaceInCell(op.x, op.y, op.w, op.h, op.align, measure.TextWidth(op.text),
                                             measure.Ascent(), measure.Descent());
            x = o.x;
            baseline = o.baseline;
        }
        std::size_t start = 0;
        // For "ab cd" start runs 0, 3, 6: "ab" lies at x, "cd" at x plus the width of "ab ", and 6
        // exceeds the length 5, which ends the loop. Doubled spaces give empty words, which are
        // left out.
        while (start <= op.text.size()) {
            std::size_t end = op.text.find(' ', start);
            if (end == std::string::npos) end = op.text.size();
            const std::string word = op.text.substr(start, end - start);
            const double left = x + measure.TextWidth(op.text.substr(0, start));
            if (!word.empty()) out.push_back({{page, word, left, left + measure.TextWidth(word), 0}, baseline, size});
            start = end + 1;
        }
    }
    return out;
}

void ExpectWordsWherePlaced(const std::vector<Word>& words, const std::vector<Placed>& expected, int pages,
                            double footer_baseline) {
    const std::string last = std::to_string(pages) + "/" + std::to_string(pages);
    double descent_share = 0;
    for (const Word& w : words) {
        // The last page's footer, "3/3" for three pages, has a known baseline. With that at 800
        // and its box bottom at 803.5 the share is 3.5 / 14 = 0.25, so a word of size 20 should
        // have its box bottom 5 below its baseline.
        if (w.page == pages && w.text == last) descent_share = (w.y_max - footer_baseline) / 14;
    }
    ASSERT_GT(descent_share, 0);
    std::vector<bool> used(words.size());
    for (const Placed& e : expected) {
        bool found = false;
        for (std::size_t i = 0; i < words.size() && !found; ++i) {
            const Word& w = words[i];
            // Each word of the file serves one expected word at most, so a text drawn twice must
            // be found twice.
            if (used[i] || w.page != e.word.page || w.text != e.word.text) continue;
            if (std::abs(w.x_min - e.word.x_min) <= 0.01 && std::abs(w.x_max - e.word.x_max) <= 0.01 &&
                std::abs(w.y_max - descent_share * e.size - e.baseline) <= 0.01) {
                used[i] = found = true;
            }
        }
        EXPECT_TRUE(found) << "page " << e.word.page << " '" << e.word.text << "' at " << e.word.x_min << ".."
                           << e.word.x_max << " baseline " << e.baseline;
    }
}

}  // namespace vesk::pdf::test
