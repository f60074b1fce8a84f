// The engineering-service value normalisation and the strict decode of stored documents.
#include "fieldservice/es_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fieldservice/sql.hpp"
#include "model/engineering_services.hpp"
#include "model/json_strict.hpp"

namespace vesk::fieldservice {
namespace {

// Pins how engineering-service values are rounded, converted, decoded and queried. Text members
// are rounded on their decimal digits, half away from zero, so "1.005" gives 1.01, while float
// members are rounded on their binary value. Text that is no plain finite number becomes 0.00, and
// -0.001 loses its sign. The later tests cover NormalizeEs, which applies this under the page
// settings, then the strict JSON decode and the SQL of both engines.
TEST(EsValues, TextMembersGoToTwoDecimals) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"12.345", "12.35"}, {"-0.125", "-0.13"}, {"-0.001", "0.00"}, {"abc", "0.00"},     {"", "0.00"},
        {"7", "7.00"},       {"1e2", "100.00"},   {"1.005", "1.01"},  {"+2.5E-1", "0.25"}, {".5", "0.50"},
        {"5.", "5.00"},      {"1e400", "0.00"},   {"-1e400", "0.00"}, {"1e-400", "0.00"},  {" 1", "0.00"},
        {"1 ", "0.00"},      {"inf", "0.00"},     {"nan", "0.00"},    {"0x10", "0.00"},    {"1e", "0.00"},
        {"-", "0.00"},       {".", "0.00"},       {"1,5", "0.00"},    {"--1", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(EsTwoDecimals(c.text), c.shown) << c.text;
}

TEST(EsValues, NormalisationRoundsAndConvertsOnlyForSettingTwo) {
    const struct {
        float pressure;
        float temp;
        const char* r1;
        const char* r2;
        float shown_pressure;
        float shown_temp;
    } cases[] = {
        {10, 100, "2", "2", 1450.38f, 212},     {10, 100, "1", "3", 10, 100}, {10, 100, "", "02", 10, 100},
        {1.005f, 12.345f, "1", "1", 1, 12.35f},  // the stored binary value decides the tie
        {0, 12.345f, "1", "2", 0, 54.23f},
    };
    // Rounding comes before conversion: 12.345f becomes 12.35, and 12.35 x 1.8 + 32 is 54.23,
    // whereas converting first would give 54.22. The setting is compared as text, so "02" converts
    // nothing.
    for (const auto& c : cases) {
        model::EngineeringServices es;
        es.MaxPressure = c.pressure;
        es.MaxTemp = c.temp;
        es.DesignDepth = "12.345";
        es.Locale = "12.345";
        es.MudDensity = 1.005f;
        model::page_setting_req ps;
        ps.r1 = c.r1;
        ps.r2 = c.r2;
        NormalizeEs(es, ps);
        EXPECT_EQ(es.MaxPressure, c.shown_pressure) << c.pressure << " r1=" << c.r1;
        EXPECT_EQ(es.MaxTemp, c.shown_temp) << c.temp << " r2=" << c.r2;
        EXPECT_EQ(es.DesignDepth, "12.35");
        // Rate is never set here; an empty text is normalised to 0.00 like other text that is no
        // number.
        EXPECT_EQ(es.Rate, "0.00");
        EXPECT_EQ(es.Locale, "12.345");  // texts shown as stored stay
        // Rounding would turn this into 1, so equality shows that the member is left alone.
        EXPECT_EQ(es.MudDensity, 1.005f);
    }
}

TEST(EsStrictDecode, RefusesWrongKindsAndRangesButNotNullsOrUnknownKeys) {
    const struct {
        const char* doc;
        bool ok;
    } cases[] = {
        {R"({"Wellname":"W1","MaxTemp":100,"DesignDepth":"1.005"})", true},
        {R"({"Wellname":null,"MaxTemp":null,"Other":[1,2],"x":{"y":1}})", true},
        {R"({"wellname":"W1","maxtemp":1.5})", true},
        {"{}", true},
        {R"({"MaxTemp":"hot"})", false},
        {R"({"Wellname":7})", false},
        {R"({"MudDensity":true})", false},
        {R"({"TotalFootage":1e39})", false},
        {R"({"OpUser":["a"]})", false},
        {R"(["Wellname"])", false},
        {R"("text")", false},
        {"not json", false},
        {"", false},
        {R"({"Wellname":"W1",})", false},
    };
    // A fresh object for each document keeps values of an earlier decode out of the next one.
    for (const auto& c : cases) {
        model::EngineeringServices es;
        EXPECT_EQ(model::DecodeStrict(es, c.doc), c.ok) << c.doc;
    }
    model::EngineeringServices es;
    // Keys match without regard to letter case. 1e-50 is too small for a float and is accepted as
    // 0, while 1e39 above is too large and refused. DesignDepth is a text member, so "x" passes
    // here.
    ASSERT_TRUE(model::DecodeStrict(es, R"({"wellname":"W1","MaxTemp":1.5,"DesignDepth":"x","TotalFootage":1e-50})"));
    EXPECT_EQ(es.Wellname, "W1");
    EXPECT_EQ(es.MaxTemp, 1.5f);
    EXPECT_EQ(es.DesignDepth, "x");
    EXPECT_EQ(es.TotalFootage, 0.0f);
}

TEST(EsSql, NewestCoordinateRowsOnBothEngines) {
    const db::Dialect server(db::Backend::kSqlServer, "WellNameInformation");
    const db::Dialect lite(db::Backend::kSqlite, "WellNameInformation");
    // The row limit is the part that differs by engine: TOP(1) ahead of the columns on SQL Server,
    // LIMIT 1 at the end on SQLite. Rows whose first coordinate is null are passed over, even when
    // they are newer.
    EXPECT_EQ(sql::LastBaseCoordinates(server),
              "SELECT TOP(1) [1006], [1007], [1008], [1009] from [WELLBASETABLE] where [1006] is not null order by ID "
              "desc");
    EXPECT_EQ(sql::LastServiceCoordinates(lite),
              "SELECT [6756], [6757] from [ENGINEERSERVICES] where [6756] is not null order by ID desc LIMIT 1");
}

}  // namespace
}  // namespace vesk::fieldservice
