// The report font is loaded once and shared; a change of its file on disk is seen by the next report.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "pdf/font.hpp"
#include "support/report_fonts.hpp"

namespace vesk::pdf {
namespace {

namespace fs = std::filesystem;

// The CJK font has ℉; the generated test font has not.
bool HasFahrenheit(const Font& font) { return font.GlyphOf(U'℉').index != 0; }

// Each case starts with the generated test font and applies its steps in order to the same file,
// asking for the shared font after each one. Whether the font has the Fahrenheit sign shows which
// file was really loaded.
TEST(SharedFont, OneFontUntilTheFileChangesAndTheChangedFileAfterwards) {
    struct Step {
        std::function<void(const fs::path& file)> change;
        std::string error;  ///< what the error text holds; empty when the CJK font is expected
    };
    const auto put_cjk = [](const fs::path& file) {
        fs::copy_file(test::SystemCjkFontFile(), file, fs::copy_options::overwrite_existing);
    };
    // Puts a different file under the old name, whereas put_cjk writes new content into the
    // existing one; both kinds of change must be noticed.
    const auto rename_cjk = [](const fs::path& file) {
        fs::copy_file(test::SystemCjkFontFile(), file.string() + ".new");
        fs::rename(file.string() + ".new", file);
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"rewritten in place", {{put_cjk, ""}}},
        {"replaced by a rename", {{rename_cjk, ""}}},
        {"removed, then put back",
         {{[](const fs::path& file) { fs::remove(file); }, "simsun.ttf: No such file or directory"}, {put_cjk, ""}}},
        {"spoilt, then put back",
         {{[](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a font"; }, "simsun.ttf: "},
          {put_cjk, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        test::InstallTestFont(folder.path());
        const fs::path file = folder.path() / "simsun.ttf";
        std::string error;
        const std::shared_ptr<Font> first = Font::Shared(file, error);
        ASSERT_TRUE(first) << error;
        EXPECT_FALSE(HasFahrenheit(*first));
        // With the file unchanged, the same object comes back, not an equal copy.
        EXPECT_EQ(Font::Shared(file, error), first);

        for (const auto& step : c.steps) {
            step.change(file);
            // Cleared so that text from a failed step cannot be taken for the result of the next.
            error.clear();
            const std::shared_ptr<Font> now = Font::Shared(file, error);
            if (!step.error.empty()) {
                EXPECT_FALSE(now);
                // A result of 0 from this rfind means that the message begins with "open " and the
                // path.
                EXPECT_EQ(error.rfind("open " + file.string(), 0), 0u) << error;
                EXPECT_NE(error.find(step.error), std::string::npos) << error;
                continue;
            }
            ASSERT_TRUE(now) << error;
            // The test still holds first, so its address cannot be reused and a different pointer
            // proves a new font object.
            EXPECT_NE(now, first);
            EXPECT_TRUE(HasFahrenheit(*now));
            // After a failed load, too, the restored file is loaded once and then shared again.
            EXPECT_EQ(Font::Shared(file, error), now);
        }
    }
}

}  // namespace
}  // namespace vesk::pdf
