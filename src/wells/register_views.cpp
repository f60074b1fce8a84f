// The paged views of the well register: one algorithm, thirteen routes that differ in their
// request family, fixed condition, row values, language and log lines.
#include <optional>
#include <string>
#include <vector>

#include "db/dialect.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/well_register.hpp"
#include "shared/display.hpp"
#include "wells/deps.hpp"
#include "wells/register_routes.hpp"
#include "wells/register_text.hpp"

namespace vesk::wells {
namespace {

using base::Lang;
using http::Lines;

/// The two request families of the views.
enum class Family {
    kEx,   ///< GetWellExReq: time window only with both bounds; rows carry es_flag
    kEx1,  ///< get_well_ex1_req: each bound alone, service-type filter; rows carry rt_flag
};

/// How one view differs from the others.
struct View {
    const char* route;
    const char* label;  ///< log label of its lines
    Family family;
    Lang lang;
    const char* fixed;  ///< fixed condition, or null
    Lines lines;
};

constexpr const char* kEsFlag = "[es_flag]=1";
constexpr const char* kDevFlag = "[dev_flag]=1";

constexpr View kViews[] = {
    {"getWellEx", "getWellEx", Family::kEx, Lang::kZh, nullptr, Lines::kStdout},
    {"getWellEx_en", "getWellEx_en", Family::kEx, Lang::kEn, nullptr, Lines::kStdout},
    {"get_well_es", "getWellEx", Family::kEx, Lang::kZh, kEsFlag, Lines::kStdout},
    {"get_well_es_en", "getWellEx_en", Family::kEx, Lang::kEn, kEsFlag, Lines::kStdout},
    {"getWellEx1", "getWellEx1", Family::kEx1, Lang::kZh, nullptr, Lines::kLog},
    {"getWellEx1_en", "getWellEx1_en", Family::kEx1, Lang::kEn, nullptr, Lines::kStdout},
    {"get_well_history", "getWellEx1", Family::kEx1, Lang::kZh, nullptr, Lines::kLog},
    {"get_well_history_en", "getWellEx1_en", Family::kEx1, Lang::kEn, nullptr, Lines::kStdout},
    {"get_well_cmp", "get_well_cmp", Family::kEx1, Lang::kZh, kEsFlag, Lines::kLog},
    {"get_well_cmp_en", "get_well_cmp_en", Family::kEx1, Lang::kEn, kEsFlag, Lines::kStdout},
    {"get_well_tool", "get_well_tool", Family::kEx1, Lang::kZh, kEsFlag, Lines::kLog},
    {"get_well_dev", "get_well_dev", Family::kEx1, Lang::kZh, kDevFlag, Lines::kLog},
    {"get_well_dev_en", "get_well_dev_en", Family::kEx1, Lang::kEn, kDevFlag, Lines::kStdout},
};

/// The columns each kind of view reads, in order.
constexpr const char* kExColumns = "[ID],[WELLNameSource],[stats],[CreateTableTime],COALESCE([Operator],''),[es_flag]";
constexpr const char* kEx1EnColumns =
    "[ID],[WELLNameSource],[stats],[CreateTableTime],COALESCE([Operator],''),[rt_flag]";
constexpr const char* kEx1ZhColumns =
    "[ID],[WELLNameSource],[stats],[CreateTableTime],COALESCE([Operator],''),[rt_flag],"
    "COALESCE([ClOUDACCOUNT],''),[tool_status_warning]";

/// The request keys that every view reads, taken from either request record.
struct Query {
    std::string opuser;
    std::string Wellname;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string BeginTime;
    std::string EndTime;
    bool checked = false;
    bool if_warn = false;
};

/// Adds the well filter (whereSql) to the page, its parts in their fixed order. Throws Error for
/// a time bound the database could not read as a date-time.
void AddFilter(const db::Dialect& dialect, const shared::SpeUsers& spe_user, const View& view, const Query& q,
               db::ExclusionPage& page) {
    if (!q.Wellname.empty()) page.Where("[WELLNameSource] like ?", {"%" + q.Wellname + "%"});
    if (view.family == Family::kEx1) {
        if (!q.BeginTime.empty()) page.Where("[CreateTableTime] > ?", {dialect.DateTimeParam(q.BeginTime)});
        if (!q.EndTime.empty()) page.Where("[CreateTableTime] < ?", {dialect.DateTimeParam(q.EndTime)});
        if (q.checked) page.Where("service_type=1");
        if (q.if_warn && view.lang == Lang::kZh) page.Where("[tool_status_warning]=1");
    } else if (!q.BeginTime.empty() && !q.EndTime.empty()) {
        page.Where("[CreateTableTime] > ? and [CreateTableTime] < ?",
                   {dialect.DateTimeParam(q.BeginTime), dialect.DateTimeParam(q.EndTime)});
    }
    if (const auto cloud = spe_user.CloudAccount(q.opuser)) page.Where("[ClOUDACCOUNT]=?", {*cloud});
    if (view.fixed) page.Where(view.fixed);
}

/// The reader of the view's columns (kExColumns, kEx1ZhColumns or kEx1EnColumns).
model::wellExData ReadRow(const shared::LookupTables& tables, const View& view, const db::Rows& rows,
                          const model::page_setting_req& ps) {
    model::wellExData row;
    rows.Int(0);  // read, so that a NULL ID leaves the row out
    row.wellNameSource = rows.Text(1);
    const bool online = rows.Int(2) == 1;
    const std::string time = rows.DateTime(3);
    row.welloperator = detail::TrimBlanks(rows.Text(4));
    const bool flag = rows.Int(5) == 1;
    if (view.family == Family::kEx) {
        row.es_flag = flag;
    } else {
        row.rt_flag = flag;
        if (view.lang == Lang::kZh) {
            row.upload_user = rows.Text(6);
            row.tsw = rows.Int(7) == 1;
        }
    }
    row.welltime = time.size() > 18 ? shared::DoTimeByPs(tables, shared::NormalizeTime(time), ps) : time;
    if (view.lang == Lang::kEn) {
        row.wellstate = online ? "online" : "offline";
    } else {
        row.wellstate = online ? "在线" : "离线";
    }
    return row;
}

std::optional<model::GetWellExResp> WellView(const Deps& d, const View& view, const Query& q) {
    const auto ps = d.page_settings.Get(q.opuser);
    const char* columns =
        view.family == Family::kEx ? kExColumns : (view.lang == Lang::kZh ? kEx1ZhColumns : kEx1EnColumns);
    db::ExclusionPage page(d.main.dialect, "[WellInformation]", columns);
    page.IdColumn("[ID]").OrderBy("[CreateTableTime]", true);

    const auto count_failed = [&](const db::Error& e) {
        d.log.Error(std::string(view.label) + " count Query Error", e.what());
        return std::nullopt;
    };
    try {
        AddFilter(d.main.dialect, d.spe_user, view, q, page);
    } catch (const db::Error& e) {
        // A bound the database cannot read fails the count statement itself.
        d.log.Info("getRecordCount Query Error", e.what());
        return count_failed(e);
    }
    model::GetWellExResp resp;
    try {
        resp.total = page.Count(d.main.pool, d.log);
    } catch (const db::Error& e) {
        return count_failed(e);
    }
    try {
        auto rows = page.Page(d.main.pool, q.index, q.count);
        const auto row_from = [&](const db::Rows& r) { return ReadRow(d.lookup, view, r, ps); };
        const auto print = [&d](const db::Error& e) { d.console.Println(e.what()); };
        try {
            for (auto& row : db::ReadRows(rows, row_from, print)) {
                if (!resp.data) resp.data.emplace();
                resp.data->push_back(std::move(row));
            }
        } catch (const db::Error& e) {
            print(e);  // a fetch that fails ends the page like its last row
        }
    } catch (const db::Error& e) {
        d.log.Error(std::string(view.label) + " Query Error", e.what());
        return std::nullopt;
    }
    return resp;
}

Query FromRequest(const model::GetWellExReq& r) {
    return {r.opuser, r.Wellname, r.index, r.count, r.BeginTime, r.EndTime, false, false};
}

Query FromRequest(const model::get_well_ex1_req& r) {
    return {r.opuser, r.Wellname, r.index, r.count, r.BeginTime, r.EndTime, r.checked, r.if_warn};
}

template <class Req>
void RegisterView(http::Router& router, const Deps& d, const View& view) {
    router.Json<Req>(view.route,
                     [d, &view](const Req& req) { return detail::ListReply(WellView(d, view, FromRequest(req))); },
                     {view.lines, view.label, {}});
}

}  // namespace

void RegisterWellListRoutes(http::Router& router, const Deps& d) {
    RegisterOnlineWellRoutes(router, d);
    RegisterWellPickerRoutes(router, d);
    RegisterWellViewRoutes(router, d);
    RegisterFleetSummaryRoutes(router, d);
}

void RegisterWellViewRoutes(http::Router& router, const Deps& d) {
    for (const auto& view : kViews) {
        if (view.family == Family::kEx) {
            RegisterView<model::GetWellExReq>(router, d, view);
        } else {
            RegisterView<model::get_well_ex1_req>(router, d, view);
        }
    }
}

}  // namespace vesk::wells
