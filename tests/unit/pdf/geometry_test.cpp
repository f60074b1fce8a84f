#include <gtest/gtest.h>

#include "pdf/frame.hpp"

namespace vesk::pdf {
namespace {

struct GeometryCase {
    Orientation orientation;
    Geometry expected;
};

TEST(Geometry, BothOrientationsToFourPlaces) {
    const GeometryCase cases[] = {
        {Orientation::kPortrait, {595, 842, 28.3333, 72.0094, 54.1167, 20, 150, 769.9906, 291.8333, 805.9953}},
        {Orientation::kLandscape, {842, 595, 40.0952, 50.8855, 76.5819, 20, 150, 544.1145, 412.9810, 569.5572}},
    };
    for (const auto& c : cases) {
        const Geometry g = Geometry::Of(c.orientation);
        const Geometry& e = c.expected;
        SCOPED_TRACE(g.page_W);
        EXPECT_EQ(g.page_W, e.page_W);
        EXPECT_EQ(g.page_H, e.page_H);
        EXPECT_DOUBLE_EQ(g.one_cm, e.one_cm);
        EXPECT_DOUBLE_EQ(g.margin_top, e.margin_top);
        EXPECT_DOUBLE_EQ(g.margin_left, e.margin_left);
        EXPECT_EQ(g.span, e.span);
        EXPECT_EQ(g.h_span, e.h_span);
        EXPECT_DOUBLE_EQ(g.page_context_H, e.page_context_H);
        EXPECT_DOUBLE_EQ(g.page_F_x, e.page_F_x);
        EXPECT_DOUBLE_EQ(g.page_F_y, e.page_F_y);
    }
}

TEST(Geometry, DerivedPortraitPositions) {
    const Geometry g = Geometry::Of(Orientation::kPortrait);
    // The rounded values stay within a ten-thousandth of a point of the exact definitions.
    EXPECT_NEAR(g.page_W - g.margin_left, 540.8833, 1.1e-4);
    EXPECT_NEAR(g.page_W * 0.5 - g.margin_left, 243.3833, 1.1e-4);
    EXPECT_NEAR(g.page_W - 2 * g.margin_left, 486.7667, 1.1e-4);
    EXPECT_NEAR(1.5 * g.margin_left, 81.1750, 1.1e-4);
    EXPECT_NEAR(g.page_W - 2.5 * g.margin_left, 459.7083, 1.1e-4);
    EXPECT_NEAR(g.margin_top + 80, 152.0094, 1e-9);
    EXPECT_NEAR(g.page_H - 2 * g.margin_top, 697.9811, 1.1e-4);
}

}  // namespace
}  // namespace vesk::pdf
