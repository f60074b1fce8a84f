#pragma once
// The words of a written PDF (pdftotext -bbox) and the words a recording placed, so that tests can
// check that every word stands where the drawing put it.
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/canvas.hpp"
#include "pdf/recording_canvas.hpp"

namespace vesk::pdf::test {

struct Word {
    int page = 0;
    std::string text;
    double x_min = 0;
    double x_max = 0;
    double y_max = 0;
};

/// The words of pdftotext's bbox listing, with the number of their page.
std::vector<Word> ReadWords(const std::filesystem::path& pdf);

/// A word the recording placed: its page, text, left and right edges, baseline and size.
struct Placed {
    Word word;
    double baseline = 0;
    double size = 0;
};

/// The blank-separated words of every text and cell of the recording, measured with `measure`.
std::vector<Placed> ExpectedWords(const std::vector<CanvasOp>& ops, Canvas& measure);

/// Expects every placed word among `words` where the recording put it, to 0.01 pt, each written
/// word matching one placed word. The baseline is a word's lower bbox edge less the font's descent
/// share, measured on the last page's footer ("n/n" at `footer_baseline`, 14 points).
void ExpectWordsWherePlaced(const std::vector<Word>& words, const std::vector<Placed>& expected, int pages,
                            double footer_baseline);

}  // namespace vesk::pdf::test
