#pragma once
// Recorded drawing operations of the report tests: builders of expected operations, an exact
// comparison, and frames on the generated test font whose every operation is recorded.
#include <memory>
#include <string>
#include <vector>

#include "pdf/frame.hpp"
#include "pdf/recording_canvas.hpp"
#include "support/report_fixture.hpp"

namespace vesk::pdf::test {

CanvasOp TextOp(double x, double y, std::string text);
CanvasOp CellOp(double x, double y, double w, double h, std::string text, int align = kAlignCenterMiddle);
CanvasOp LineOp(double x1, double y1, double x2, double y2);
CanvasOp ValueOp(CanvasOp::Kind kind, double value = 0);

/// Compares kinds, texts and alignments exactly and every number to 1e-9.
void ExpectOps(const std::vector<CanvasOp>& got, const std::vector<CanvasOp>& want);

/// Opens frames on the test font (installed in a temporary folder, which is also the download
/// folder) and records what the last one draws.
class RecordedFrames : private ReportFixture {
  public:
    RecordedFrames();

    std::unique_ptr<Frame> Open(Frame::Output output = Frame::Output::kCount,
                                Orientation orientation = Orientation::kPortrait,
                                Continuation continuation = Continuation::kTop);
    /// The operations of the last frame opened.
    const std::vector<CanvasOp>& ops() const { return LastRecording(); }
    /// Its operations from index first on.
    std::vector<CanvasOp> OpsFrom(std::size_t first) const;
    const std::filesystem::path& folder() const { return folder_.path(); }
};

}  // namespace vesk::pdf::test
