/*
 * Fixes the page measures that Geometry::Of gives for both orientations, and the positions derived
 * from them in portrait. The expected numbers are rounded to four places and compared almost
 * exactly, so Geometry has to hold the rounded values themselves.
 */
#include <gtest/gtest.h>

#include "pdf/frame.hpp"

namespace vesk::pdf {
namespace {

struct GeometryCase {
    Orientation orientation;
    Geometry expected;
};

TEST(Geometry, BothOrientationsToFourPlaces) {
    // The values follow the field order of Geometry. The limit is the page height less the top
    // margin: 842 - 72.0094 = 769.9906 in portrait and 595 - 50.8855 = 544.1145 in landscape.
    const GeometryCase cases[] = {
        {Orientation::kPortrait, {595, 842, 28.3333, 72.0094, 54.1167, 20, 150, 769.9906, 291.8333, 805.9953}},
        {Orientation::kLandscape, {842, 595, 40.0952, 50.8855, 76.5819, 20, 150, 544.1145, 412.9810, 569.5572}},
    };
    for (const auto& c : cases) {
        const Geometry g = Geometry::Of(c.orientation);
        const Geometry& e = c.expected;
        SCOPED_TRACE(g.page_width);
        EXPECT_EQ(g.page_width, e.page_width);
        EXPECT_EQ(g.page_height, e.page_height);
        EXPECT_DOUBLE_EQ(g.one_cm, e.one_cm);
        EXPECT_DOUBLE_EQ(g.margin_top, e.margin_top);
        EXPECT_DOUBLE_EQ(g.margin_left, e.margin_left);
        EXPECT_EQ(g.line_step, e.line_step);
        EXPECT_EQ(g.column_step, e.column_step);
        EXPECT_DOUBLE_EQ(g.max_baseline, e.max_baseline);
        EXPECT_DOUBLE_EQ(g.footer_x, e.footer_x);
        EXPECT_DOUBLE_EQ(g.footer_baseline, e.footer_baseline);
    }
}

TEST(Geometry, DerivedPortraitPositions) {
    const Geometry g = Geometry::Of(Orientation::kPortrait);
    // The rounded values stay within a ten-thousandth of a point of the exact definitions.
    EXPECT_NEAR(g.page_width - g.margin_left, 540.8833, 1.1e-4);
    EXPECT_NEAR(g.page_width * 0.5 - g.margin_left, 243.3833, 1.1e-4);
    // The rounded margin gives 595 - 108.2334 = 486.7666, a full ten-thousandth off, so the
    // tolerance has to be slightly wider than 1e-4.
    EXPECT_NEAR(g.page_width - 2 * g.margin_left, 486.7667, 1.1e-4);
    EXPECT_NEAR(1.5 * g.margin_left, 81.1750, 1.1e-4);
    EXPECT_NEAR(g.page_width - 2.5 * g.margin_left, 459.7083, 1.1e-4);
    EXPECT_NEAR(g.margin_top + 80, 152.0094, 1e-9);
    EXPECT_NEAR(g.page_height - 2 * g.margin_top, 697.9811, 1.1e-4);
}

}  // namespace
}  // namespace vesk::pdf
