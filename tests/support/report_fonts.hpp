#pragma once
// Fonts and folders for the report tests.
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace vesk::pdf::test {

using vesk::test::ReadFile;
using vesk::test::TempDir;

/// The generated test font: units per em 1000, ascender 800, descender -200; printable ASCII
/// 500 units wide; U+3000..U+303F, U+FF01..U+FF5E and U+4E00..U+9FFF 1000 units wide;
/// .notdef 1000 units wide. Built once per build folder by scripts/make_test_font.py.
std::filesystem::path TestFontFile();

/// Copies the generated test font into folder as simsun.ttf.
void InstallTestFont(const std::filesystem::path& folder);

/// The CJK system font that the PDF checks and the demo use: AR PL UMing (its first face, CN),
/// which has a glyph for every character the reports print (℉ and ℃ among them).
std::filesystem::path SystemCjkFontFile();

/// Copies the system CJK font into folder as simsun.ttf.
void InstallSystemCjkFont(const std::filesystem::path& folder);

/// Runs a command and returns its standard output; throws when it exits with a failure.
std::string RunCommand(const std::string& command);

}  // namespace vesk::pdf::test
