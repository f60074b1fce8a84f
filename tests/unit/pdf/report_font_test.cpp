// The report font must hold a glyph for every character that the reports print: every text
// written in the report code (titles, labels, units such as ℉ and ℃, punctuation) is walked
// through the font's character map.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "model/utf8.hpp"
#include "support/report_fonts.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::pdf {
namespace {

namespace fs = std::filesystem;

/// The texts of the string literals of a source file, escapes left out.
std::vector<std::string> Literals(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    static const std::regex escape(R"re(\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|[0-7]{1,3}|.))re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
        out.push_back(std::regex_replace((*it)[1].str(), escape, ""));
    }
    return out;
}

/// Every source file whose texts can reach a report page.
std::vector<fs::path> ReportSources() {
    const fs::path src = vesk::test::SourcePath("src");
    std::vector<fs::path> files;
    const std::set<std::string> whole_folders = {"pdf", "construction"};
    for (const std::string& folder : whole_folders) {
        for (const auto& entry : fs::directory_iterator(src / folder)) files.push_back(entry.path());
    }
    // The reports of the other subsystems, built on the same page frame.
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string name = entry.path().filename().string();
        if (!whole_folders.contains(entry.path().parent_path().filename().string()) &&
            name.find("report") != std::string::npos) {
            files.push_back(entry.path());
        }
    }
    for (const char* name : {"shared/display.cpp", "shared/display.hpp", "shared/lookup_tables.cpp", "model/cmr.hpp",
                             "model/cmr_report.hpp", "model/settings.hpp"}) {
        if (fs::exists(src / name)) files.push_back(src / name);
    }
    return files;
}

TEST(ReportFont, HasAGlyphForEveryCharacterTheReportsPrint) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, test::SystemCjkFontFile().c_str(), 0, &face), 0) << test::SystemCjkFontFile();

    std::map<char32_t, std::string> missing;  // a code point and one text that holds it
    std::set<char32_t> seen;
    for (const auto& file : ReportSources()) {
        for (const auto& text : Literals(file)) {
            for (const char32_t cp : model::DecodeUtf8(text)) {
                if (cp < 0x20 || cp == 0x7F) continue;
                seen.insert(cp);
                if (FT_Get_Char_Index(face, cp) == 0) missing.emplace(cp, file.filename().string() + ": " + text);
            }
        }
    }
    // The walk did find the texts of the reports.
    for (const char32_t cp : {U'℉', U'℃', U'°', U'：', U'循'}) {
        EXPECT_TRUE(seen.contains(cp)) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
    for (const auto& [cp, where] : missing) {
        ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<std::uint32_t>(cp) << " in " << where;
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace vesk::pdf
