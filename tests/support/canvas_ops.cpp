/*
 * Builds expected drawing operations and checks recorded ones against them, field by field. A test
 * opens a frame through RecordedFrames, draws on it, then hands the recording and a list made with
 * the builders to ExpectOps. Each builder sets only the fields its kind takes and leaves the
 * others at CanvasOp's defaults.
 */
#include "support/canvas_ops.hpp"

#include <gtest/gtest.h>

namespace vesk::pdf::test {

using Kind = CanvasOp::Kind;

CanvasOp TextOp(double x, double y, std::string text) {
    CanvasOp op;
    op.kind = Kind::kText;
    op.x = x;
    op.y = y;
    op.text = std::move(text);
    return op;
}

CanvasOp CellOp(double x, double y, double w, double h, std::string text, int align) {
    CanvasOp op;
    op.kind = Kind::kCell;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.align = align;
    op.text = std::move(text);
    return op;
}

CanvasOp LineOp(double x1, double y1, double x2, double y2) {
    CanvasOp op;
    op.kind = Kind::kLine;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

CanvasOp ValueOp(Kind kind, double value) {
    CanvasOp op;
    op.kind = kind;
    op.value = value;
    return op;
}

// All fields are compared whatever the kind, so a field that a builder leaves at its default must
// hold that default in the recording too.
void ExpectOps(const std::vector<CanvasOp>& got, const std::vector<CanvasOp>& want) {
    // Fatal, and so ahead of the loop: with unequal sizes got[i] or want[i] could index past the
    // end.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("op " + std::to_string(i) + ": " + ToString(want[i]));
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        EXPECT_NEAR(got[i].x2, want[i].x2, 1e-9);
        EXPECT_NEAR(got[i].y2, want[i].y2, 1e-9);
        EXPECT_NEAR(got[i].w, want[i].w, 1e-9);
        EXPECT_NEAR(got[i].h, want[i].h, 1e-9);
        EXPECT_NEAR(got[i].value, want[i].value, 1e-9);
        EXPECT_EQ(got[i].align, want[i].align);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

RecordedFrames::RecordedFrames() : ReportFixture({.log = false}) {}

std::unique_ptr<Frame> RecordedFrames::Open(Frame::Output output, Orientation orientation, Continuation continuation) {
    auto frame = Frame::Open(env_.context, output, orientation, continuation);
    EXPECT_TRUE(frame);
    return frame;
}

std::vector<CanvasOp> RecordedFrames::OpsFrom(std::size_t first) const {
    const std::vector<CanvasOp>& ops = LastRecording();
    // first may equal the size, which gives an empty list, but must not exceed it.
    return std::vector<CanvasOp>(ops.begin() + static_cast<std::ptrdiff_t>(first), ops.end());
}

}  // namespace vesk::pdf::test
