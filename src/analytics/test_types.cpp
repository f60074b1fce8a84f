// Wells with their test types: the paged list and its workbook.
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/routes.hpp"
#include "analytics/test_type_labels.hpp"
#include "base/xlsx.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/analytics_workbooks.hpp"
#include "shared/display.hpp"

namespace vesk::analytics {

namespace {

using base::Lang;
using http::Reply;

// Lists wells with their test types and exports the same selection as an Excel workbook, each in
// Chinese and English. Both requests become a Filter for SelectWells, which builds the statement,
// turns the stored mask into labels and the time into the user's form, and hands over one well at
// a time. The list gathers the wells and cuts out a page, while the export adds each as a row. A
// db::Error passes through SelectWells, and each caller answers it in its own way.
struct TestType {
    std::int64_t bit;
    const char* zh;
    const char* en;
};

// The order here is the order of the labels in the output. Each entry has a single bit of its own,
// since TestTypeLabels tests them one by one.
constexpr std::array<TestType, 7> kTestTypes{{
    {1, "测斜", "Inclination"},
    {2, "近钻头", "Near-bit"},
    {4, "电阻率", "LWD"},
    {8, "探管式方位伽马", "Probe-based Azimuth Gamma"},
    {16, "钻铤式方位伽马", "Collar-based Azimuth Gamma"},
    {32, "自然伽马", "Natural Gamma"},
    {64, "工程参数", "DDM"},
}};

/// What the list and the workbook filter on.
struct Filter {
    // The strings are references into the request, so a Filter must not outlive it; both callers
    // build one just for the call to SelectWells.
    const std::string& opuser;
    const std::string& wellname;
    // A mask of the wanted types; 0 stands for no filter by type.
    std::int32_t type;
    const std::string& begin;
    const std::string& end;
};

/// Reads a row of SelectWells' statement as stored. Throws db::Error when a column is NULL
/// or unreadable.
model::wellTestType WellTestTypeFromRow(const db::Rows& rows) {
    model::wellTestType w;
    w.wellname = rows.Text(0);
    w.type = rows.Text(1);
    w.well_create_time = rows.DateTime(2);
    return w;
}

/// Hands each well of the selection to `each` as it is read, in order, with its labels and its
/// creation time in the user's form; rows that cannot be read are skipped. Throws db::Error
/// when the query fails.
template <class Each>
void SelectWells(const Deps& d, const Filter& f, Lang lang, Each&& each) {
    // Each condition below adds its text and its values together, which keeps the question marks
    // and `params` in step.
    std::string statement =
        "SELECT [well_name],[well_type],[well_create_time] FROM [well_type_t] WHERE [if_available] !=1";
    db::Params params;
    if (!f.wellname.empty()) {
        statement += " AND [well_name] LIKE ?";
        params.emplace_back("%" + f.wellname + "%");
    }
    if (f.type != 0) {
        // Keeps a well that shares at least one bit with the filter: for 5 (1 + 4), a stored 4
        // passes as 4 & 5 = 4, while a stored 2 gives 0 and drops out.
        statement += " AND ([well_type] & ?) <> 0";
        params.emplace_back(std::int64_t{f.type});
    }
    // The range applies only when both ends are given, and a well created exactly at either end is
    // left out.
    if (!f.begin.empty() && !f.end.empty()) {
        statement += " AND [well_create_time] > ? AND [well_create_time] < ?";
        params.emplace_back(d.main.dialect.DateTimeParam(f.begin));
        params.emplace_back(d.main.dialect.DateTimeParam(f.end));
    }
    if (const auto cloud = d.spe_user.CloudAccount(f.opuser)) {
        statement += " AND [ClOUDACCOUNT]=?";
        params.emplace_back(*cloud);
    }
    // The ID settles the order of wells with equal creation times, so they do not change places
    // between requests for different pages.
    statement += " ORDER BY [well_create_time] DESC, [ID] DESC";

    const auto ps = d.page_settings.Get(f.opuser);
    auto rows = d.main.pool.Query(statement, params);
    for (auto& w : db::ReadRows(rows, WellTestTypeFromRow, db::kSkipQuietly)) {
        w.type = TestTypeLabels(w.type, lang);
        w.well_create_time = shared::DoTimeByPs(d.lookup, w.well_create_time, ps);
        // `w` is not used again after this call, so the callback may move from it, as both callers
        // do.
        each(w);
    }
}

model::getWellTestTypeResp GetWellTestType(const Deps& d, const model::getWellTestTypeReq& req, Lang lang) {
    model::getWellTestTypeResp resp;
    std::vector<model::wellTestType> wells;
    try {
        SelectWells(d, {req.opuser, req.wellname, req.type, req.beginTime, req.endTime}, lang,
                    [&](model::wellTestType& w) { wells.push_back(std::move(w)); });
    } catch (const db::Error&) {
        return resp;
    }
    resp.total = static_cast<std::int64_t>(wells.size());
    // The cast comes before the multiplication so that the product is formed in 64 bits. For index
    // 3 and count 20 the page runs from 40 up to, but not including, 60; with 45 wells it holds
    // the last 5.
    const std::int64_t first = (static_cast<std::int64_t>(req.index) - 1) * req.count;
    const std::int64_t last = static_cast<std::int64_t>(req.index) * req.count;  // one past the page
    // Index 0 with a positive count gives a negative start, a count of 0 an empty range, and a
    // page past the end a start beyond the total; in each case `data` stays unset while the total
    // is still reported.
    if (first >= 0 && first < last && first < resp.total) {
        resp.data.emplace(wells.begin() + first, wells.begin() + std::min(last, resp.total));
    }
    return resp;
}

Reply<model::MhExportResp> ExportTestType(const Deps& d, const model::exportWellTestTypeReq& req, base::SysTime start,
                                          Lang lang) {
    base::XlsxWriter book;
    // Added before the selection runs so that the titles come first; the rows below must keep the
    // same column order.
    book.AddRow(lang == Lang::kEn ? std::vector<std::string>{"Well Name", "Type", "Upload Time"}
                                  : std::vector<std::string>{"井名称", "井测试类型", "井创建时间"});
    try {
        SelectWells(d, {req.opuser, req.wellname, req.type, req.beginTime, req.endTime}, lang,
                    [&](model::wellTestType& w) {
                        book.AddRow({std::move(w.wellname), std::move(w.type), std::move(w.well_create_time)});
                    });
    } catch (const db::Error&) {
        return Reply<model::MhExportResp>::NoBodyNoEndLine();  // no file either
    }
    const std::string label = lang == Lang::kEn ? "exportTestType_en" : "exportTestType";
    model::MhExportResp resp;
    resp.fileId = base::ExportXlsx(d.downloads, d.log, start, label, book, label + " xlsx save err:");
    return Reply<model::MhExportResp>::Ok(std::move(resp));
}

}  // namespace

// For example, "5" has bits 1 and 4 set and gives "Inclination,LWD" in English. Bits outside the
// table are ignored, so "128" gives an empty text.
std::string TestTypeLabels(std::string_view mask_text, Lang lang) {
    std::int64_t mask = 0;
    const char* first = mask_text.data();
    const char* last = first + mask_text.size();
    // std::from_chars accepts a minus but no plus, so the plus is stepped over by hand; the first
    // test keeps an empty text from being read.
    if (first != last && *first == '+') ++first;  // a sign is part of a decimal number
    const auto [end, ec] = std::from_chars(first, last, mask);
    // For "5a" from_chars succeeds with 5 and stops at the "a", so the end must be checked too and
    // the mask set back to 0.
    if (ec != std::errc() || end != last) mask = 0;

    std::string labels;
    for (const auto& t : kTestTypes) {
        if ((mask & t.bit) == 0) continue;
        if (!labels.empty()) labels += ",";
        labels += lang == Lang::kEn ? t.en : t.zh;
    }
    return labels;
}

void RegisterTestTypeRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::getWellTestTypeReq>(
            "getwtt" + suffix,
            [d, lang](const model::getWellTestTypeReq& req) { return GetWellTestType(d, req, lang); },
            JsonOptions<model::getWellTestTypeReq>{Lines::kStdout, "getWellTestType" + suffix, {}});
        router.Json<model::exportWellTestTypeReq>(
            "getWellTypeCsv" + suffix,
            [d, lang](const model::exportWellTestTypeReq& req, const CallContext& ctx) {
                return ExportTestType(d, req, ctx.start, lang);
            },
            JsonOptions<model::exportWellTestTypeReq>{Lines::kStdout, "exportTestType" + suffix, {}});
    }
}

}  // namespace vesk::analytics
