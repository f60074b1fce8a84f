// The advisory rules of a maintenance result and the rewriting of warning texts into the user's units.
#include "instruments/advice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "instruments/warning_text.hpp"

namespace vesk::instruments {
namespace {

TEST(UpgradeAdvised, ComparesVersionsAsBytes) {
    const struct {
        const char* ver;
        const char* last;
        bool want;
    } cases[] = {
        {"V1.0", "V1.1", true},  {"1.2", "1.10", false},    {"10.0", "9.0", true},  {"1.0a", "2.0", false},
        {"1.0A", "2.0", false},  {"1.0", "2.0b", false},    {"1.0", "2.0B", false}, {"1.0", "1.0", false},
        {"", "1.0", false},      {"1.0", "", false},        {"1.0", "1.0.1", true}, {"1.0.1", "1.0", false},
        {"V1.1", "V1.0", false}, {"1.0", "\xc3\xa9", true},  // a byte above 0x7f sorts last
    };
    for (const auto& c : cases) EXPECT_EQ(UpgradeAdvised(c.ver, c.last), c.want) << c.ver << " / " << c.last;
}

TEST(MaintenanceDue, WholeNumbersAboveOneThousand) {
    const struct {
        const char* work_time;
        bool want;
    } cases[] = {{"1001", true},    {"+1001", true},  {"1000", false},
                 {"1000.5", false}, {" 1200", false}, {"1200 ", false},
                 {"", false},       {"-2000", false}, {"99999999999999999999", false},
                 {"abc", false}};
    for (const auto& c : cases) EXPECT_EQ(MaintenanceDue(c.work_time), c.want) << '"' << c.work_time << '"';
}

TEST(ShowWarningText, ConvertsTheValueBetweenEqualsAndParenthesis) {
    model::page_setting_req both;
    both.r1 = "2";
    both.r2 = "2";
    model::page_setting_req pressure_only;
    pressure_only.r1 = "2";
    pressure_only.r2 = "1";
    model::page_setting_req none;
    none.r1 = "1";
    none.r2 = "1";
    const struct {
        const model::page_setting_req* ps;
        const char* text;
        const char* want;
    } cases[] = {
        {&both, "T=25.3(MPa)", "T=3669.46(psi)"},
        {&both, "P=0.5(MPa)", "P=72.52(psi)"},
        {&both, "T=37.5(\u2103)", "T=99.50(\u2109)"},
        {&both, "T=-10(\u2103)", "T=14.00(\u2109)"},
        {&both, "P= 0.5(MPa)", "P=0.00(psi)"},  // blanks make the stretch no number
        {&both, "P=0.5 (MPa)", "P=0.00(psi)"},
        {&both, "P=(MPa)", "P=0.00(psi)"},          // an empty stretch
        {&both, "T=x(\u2103)", "T=32.00(\u2109)"},  // other text
        {&both, "P=1e1(MPa) MPa", "P=1450.38(psi) psi"},
        {&both, "P=10(mpa)", "P=10(mpa)"},                            // the unit matches with its letter case
        {&both, "T=50(\u00b0C)", "T=50(\u00b0C)"},                    // the degree sign and C are no unit
        {&both, "X MPa", "X MPa"},                                    // no "=" nor "("
        {&both, "P=10 MPa", "P=10 MPa"},                              // no "("
        {&both, "(1)=2 MPa", "(1)=2 MPa"},                            // "(" before "="
        {&both, "P=10(MPa) T=50(\u2103)", "P=10(MPa) T=50(\u2103)"},  // both units, both asked
        {&pressure_only, "P=10(MPa) T=50(\u2103)", "P=1450.38(psi) T=50(\u2103)"},
        {&none, "T=25.3(MPa)", "T=25.3(MPa)"},
        {&none, "T=37.5(\u2103)", "T=37.5(\u2103)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowWarningText(c.text, *c.ps), c.want) << c.text;
}

}  // namespace
}  // namespace vesk::instruments
