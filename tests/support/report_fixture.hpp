#pragma once
// The surroundings of a report exporter under test (the font, the folders, the clock, the month
// names, the console and a recording of every canvas the report opens), and the reading back of
// the reports that routes write.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/console.hpp"
#include "base/log.hpp"
#include "pdf/recording_canvas.hpp"
#include "pdf/report_env.hpp"
#include "shared/lookup_tables.hpp"
#include "support/fake_clock.hpp"
#include "support/report_fonts.hpp"

namespace vesk::pdf::test {

/// Which font a report test draws with.
enum class ReportFont {
    kTest,       ///< the generated test font: exact widths for recorded operations
    kSystemCjk,  ///< the CJK system font: files that poppler's tools read back
};

struct ReportSetup {
    ReportFont font = ReportFont::kTest;
    bool log = true;  ///< a log in <folder>/logs
};

/// The fixture of the report tests (a test's fixture derives from it beside ::testing::Test): a
/// temporary folder that holds the font as simsun.ttf and is the download folder, a clock fixed at
/// 2024-03-07 09:05:01 UTC, English month names, a console whose lines are kept in printed_, and
/// env_, which names them all and records every canvas a report opens in recordings_, in order.
class ReportFixture {
  protected:
    explicit ReportFixture(ReportSetup setup = {});

    /// The operations of the canvas opened last.
    const std::vector<CanvasOp>& LastRecording() const { return *recordings_.back(); }

    TempDir folder_;
    vesk::test::FakeClock clock_{base::SysTime(std::chrono::seconds(1709802301))};
    shared::LookupTables tables_;
    base::Log log_;
    base::Console console_;
    std::string printed_;
    ReportEnv env_;
    std::vector<std::shared_ptr<const std::vector<CanvasOp>>> recordings_;
};

/// The file id of a report route's answer, which must be the answer's one key ("?" without it).
std::string ReportFileId(const nlohmann::json& answer);

/// The text of a written PDF as pdftotext lays it out.
std::string PdfText(const std::filesystem::path& pdf);

/// The number of pages pdfinfo reads in a written PDF; -1 when it reads none.
int PdfPages(const std::filesystem::path& pdf);

}  // namespace vesk::pdf::test
