/*
 * Wires a report environment out of the fixture's own members and reads finished PDFs back through
 * poppler's command-line tools. The constructor stores pointers to those members in env_, so env_
 * is usable only while the fixture lives.
 */
#include "support/report_fixture.hpp"

#include <gtest/gtest.h>

namespace vesk::pdf::test {

ReportFixture::ReportFixture(ReportSetup setup) {
    if (setup.font == ReportFont::kTest) {
        InstallTestFont(folder_.path());
    } else {
        InstallSystemCjkFont(folder_.path());
    }
    tables_.FillMonthEnName();
    if (setup.log) {
        log_.Open({.folder = folder_.path() / "logs", .midnight_task = false});
        env_.context.log = &log_;
    }
    env_.context.font_file = folder_.path() / "simsun.ttf";
    env_.context.download_folder = folder_.path();
    env_.context.clock = &clock_;
    // recordings_ shares the operation list with the canvas, so it can still be read after the
    // report has destroyed the canvas.
    env_.context.wrap_canvas = [this](std::unique_ptr<Canvas> inner) {
        auto recording = std::make_unique<RecordingCanvas>(std::move(inner));
        recordings_.push_back(recording->ops());
        return recording;
    };
    env_.tables = &tables_;
    env_.console = &console_;
    console_.SetSink([this](std::string_view text) { printed_ += text; });
}

std::string ReportFileId(const nlohmann::json& answer) {
    EXPECT_TRUE(answer.is_object() && answer.size() == 1 && answer.contains("fileId")) << answer.dump();
    return answer.value("fileId", std::string("?"));
}

std::string PdfText(const std::filesystem::path& pdf) {
    return RunCommand("pdftotext -layout '" + pdf.string() + "' -");
}

int PdfPages(const std::filesystem::path& pdf) {
    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    // The 6 skips "Pages:"; stoi passes over the blanks and stops at the line's end, so "Pages:
    // 3" gives 3.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace vesk::pdf::test
