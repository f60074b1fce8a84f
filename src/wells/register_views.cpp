// The paged views of the well register: one algorithm, thirteen routes that differ in their
// request family, fixed condition, row values, language and log lines.
#include <optional>
#include <string>
#include <vector>

#include "core/db/count.hpp"
#include "core/db/dialect.hpp"
#include "core/db/paging.hpp"
#include "core/display.hpp"
#include "core/http/router.hpp"
#include "core/services.hpp"
#include "wells/well_register.hpp"

namespace vesk::wells {
namespace {

using core::Lang;
using core::http::Lines;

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
    {"get_well_tool", "get_well_tool", Family::kEx1, Lang::kZh, kEsFlag, Lines::kLog},
    {"get_well_dev", "get_well_dev", Family::kEx1, Lang::kZh, kDevFlag, Lines::kLog},
    {"get_well_dev_en", "get_well_dev_en", Family::kEx1, Lang::kEn, kDevFlag, Lines::kStdout},
    {"get_well_cmp", "get_well_cmp", Family::kEx1, Lang::kZh, kEsFlag, Lines::kLog},
    {"get_well_cmp_en", "get_well_cmp_en", Family::kEx1, Lang::kEn, kEsFlag, Lines::kStdout},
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

/// The well filter (whereSql) with its bound values.
struct Filter {
    std::vector<std::string> parts;
    core::db::Params params;

    void Add(std::string part) { parts.push_back(std::move(part)); }
    void Add(std::string part, core::db::Param value) {
        parts.push_back(std::move(part));
        params.push_back(std::move(value));
    }
    std::string Sql() const {
        std::string out;
        for (const auto& p : parts) {
            if (!out.empty()) out += " and ";
            out += p;
        }
        return out;
    }
};

Filter BuildFilter(const core::Services& s, const View& view, const Query& q) {
    Filter f;
    if (!q.Wellname.empty()) f.Add("[WELLNameSource] like ?", "%" + q.Wellname + "%");
    if (view.family == Family::kEx1) {
        if (!q.BeginTime.empty()) f.Add("[CreateTableTime] > ?", core::db::DateTimeBound(q.BeginTime));
        if (!q.EndTime.empty()) f.Add("[CreateTableTime] < ?", core::db::DateTimeBound(q.EndTime));
        if (q.checked) f.Add("service_type=1");
        if (q.if_warn && view.lang == Lang::kZh) f.Add("[tool_status_warning]=1");
    } else if (!q.BeginTime.empty() && !q.EndTime.empty()) {
        f.Add("[CreateTableTime] > ?", core::db::DateTimeBound(q.BeginTime));
        f.Add("[CreateTableTime] < ?", core::db::DateTimeBound(q.EndTime));
    }
    if (const auto cloud = s.spe_user.CloudAccount(q.opuser)) f.Add("[ClOUDACCOUNT]=?", *cloud);
    if (view.fixed) f.Add(view.fixed);
    return f;
}

/// Removes the space characters (only those) at both ends.
std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

/// Moves to the next row; a fetch that fails ends the page like its last row, its error printed.
bool NextRow(core::Services& s, core::db::Rows& rows) {
    try {
        return rows.Next();
    } catch (const core::db::Error& e) {
        s.console.Println(e.what());
        return false;
    }
}

model::wellExData ReadRow(const core::Services& s, const View& view, const core::db::Rows& rows,
                          const model::page_setting_req& ps) {
    model::wellExData row;
    rows.Int(0);
    row.wellNameSource = rows.Text(1);
    const bool online = rows.Int(2) == 1;
    std::string time = rows.DateTime(3);
    row.welloperator = TrimBlanks(rows.Text(4));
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
    row.welltime = time.size() > 18 ? core::DoTimeByPs(s.lookup, core::NormalizeTime(time), ps) : time;
    if (view.lang == Lang::kEn) {
        row.wellstate = online ? "online" : "offline";
    } else {
        row.wellstate = online ? "在线" : "离线";
    }
    return row;
}

std::optional<model::GetWellExResp> WellView(core::Services& s, const View& view, const Query& q) {
    const auto ps = s.page_settings.Get(q.opuser);
    const Filter filter = BuildFilter(s, view, q);
    const std::string where = filter.Sql();

    std::string count_sql = "select count([ID]) from [WellInformation]";
    if (!where.empty()) count_sql += " where " + where;
    const auto counted = core::db::GetRecordCount(s, s.main, count_sql, filter.params);
    if (counted.error) {
        s.log.Error(std::string(view.label) + " count Query Error", *counted.error);
        return std::nullopt;
    }

    const char* columns =
        view.family == Family::kEx ? kExColumns : (view.lang == Lang::kZh ? kEx1ZhColumns : kEx1EnColumns);
    model::GetWellExResp resp;
    resp.total = counted.count;
    try {
        auto rows = core::db::ExclusionPage(s.main, s.dialect, columns, "[WellInformation]", where, filter.params,
                                            "[CreateTableTime] desc", q.index, q.count);
        while (NextRow(s, rows)) {
            try {
                auto row = ReadRow(s, view, rows, ps);
                if (!resp.data) resp.data.emplace();
                resp.data->push_back(std::move(row));
            } catch (const core::db::Error& e) {
                s.console.Println(e.what());
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Error(std::string(view.label) + " Query Error", e);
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
void RegisterView(core::http::Router& router, core::Services& s, const View& view) {
    router.Json<Req>(
        view.route, [&s, &view](const Req& req) { return WellView(s, view, FromRequest(req)); },
        {.lines = view.lines, .label = view.label});
}

}  // namespace

void RegisterRegisterViewRoutes(core::http::Router& router, core::Services& s) {
    for (const auto& view : kViews) {
        if (view.family == Family::kEx) {
            RegisterView<model::GetWellExReq>(router, s, view);
        } else {
            RegisterView<model::get_well_ex1_req>(router, s, view);
        }
    }
}

}  // namespace vesk::wells
