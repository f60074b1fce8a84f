// Serving after start-up: background tasks, the route table and both listeners.
#include "app/serve.hpp"

#include <stop_token>
#include <thread>

#include "analytics/routes.hpp"
#include "app/app.hpp"
#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "batteries/record_routes.hpp"
#include "batteries/run_routes.hpp"
#include "construction/cmr_report_routes.hpp"
#include "construction/routes.hpp"
#include "fieldservice/es_routes.hpp"
#include "fieldservice/routes.hpp"
#include "fieldservice/srr_report_routes.hpp"
#include "http/file_server.hpp"
#include "http/listener.hpp"
#include "http/probe_routes.hpp"
#include "http/router.hpp"
#include "instruments/routes.hpp"
#include "users/accounts.hpp"
#include "users/login_stats.hpp"
#include "users/menus.hpp"
#include "users/notify.hpp"
#include "users/page_setting_routes.hpp"
#include "users/session_routes.hpp"
#include "wells/register_routes.hpp"
#include "wells/routes.hpp"
#include "wells/ws.hpp"

namespace vesk::app {

void RegisterRoutes(http::Router& router, shared::Services& s) {
    const users::Deps users_deps = UsersDeps(s);
    const wells::Deps wells_deps = WellsDeps(s);
    const fieldservice::Deps fieldservice_deps = FieldServiceDeps(s);
    http::RegisterMetricsRoute(router, s.cmdline);
    http::RegisterTestRoute(router, s.console);
    wells::RegisterWsRoute(router, wells_deps);
    // The JSON routes of every subsystem follow here, in the table's order.
    wells::RegisterWellListRoutes(router, wells_deps);  // getWell, getWellNames, getWellEx..., getWellAnalysisResult...
    wells::RegisterHistoryRoutes(router, wells_deps);   // getWellHistory, getWellHistory_en
    wells::RegisterHistoryExportRoutes(router, wells_deps);   // exportWellHistory, exportWellHistory_en
    wells::RegisterRealDataRoutes(router, wells_deps);        // getWellRealData, getWellRealData_en
    users::RegisterAccountAdminRoutes(router, users_deps);    // getUsers, postUser
    users::RegisterSessionRoutes(router, users_deps);         // login, loginOut, refreshUser
    users::RegisterMenuRoutes(router, users_deps);            // getMenu, getMenu_en
    users::RegisterOpHistoryRoute(router, users_deps);        // getuh
    users::RegisterVisitorAccountRoutes(router, users_deps);  // veskAddUser, registerUser
    users::RegisterLoginStatsRoutes(router, users_deps);      // getUserLoginCntCsv, getUserLoginCnt
    users::RegisterNotifyRoutes(router, users_deps);          // getNotify, getNotify_en
    users::RegisterUserAuthRoute(router, users_deps);         // veskUserAuth
    const construction::Deps construction_deps = ConstructionDeps(s);
    construction::RegisterRecordRoutes(router, construction_deps);  // get_cmr, get_cmr_record(_en), get_well_cur_data
    construction::RegisterCmrReportRoutes(router, construction_deps);  // get_cmr_pdf, get_cmr_pdf_en
    users::RegisterPageSettingRoutes(router, users_deps);              // page_setting, get_page_setting
    fieldservice::RegisterSrrRoutes(router, fieldservice_deps);  // get_srr_base, get_srr_state, get_srr_event(_en)
    fieldservice::RegisterSrrReportRoutes(router, fieldservice_deps);
    fieldservice::RegisterEsRoutes(router, fieldservice_deps);          // getEs, getWellWorkingCondition
    fieldservice::RegisterEsWorkbookRoutes(router, fieldservice_deps);  // getEsCsv, getEsCsv_en
    // Field service records: attendance and uploaded files.
    fieldservice::RegisterAttendanceRoutes(router, fieldservice_deps);  // get_up_off_well_info, get_up_off_well_csv
    fieldservice::RegisterWellFileRoutes(router, fieldservice_deps);    // get_well_files, download_file
    // Instrument records.
    const instruments::Deps instrument_deps = InstrumentsDeps(s);
    instruments::RegisterAuthRoutes(router, instrument_deps);          // postAuth, batchAuth, getAuth
    instruments::RegisterAuthPositionRoutes(router, instrument_deps);  // getAuthHisPos, getAuthorizePosCsv
    instruments::RegisterLcmRoutes(router, instrument_deps);           // postLcm, getLcm, postLcm_ex, getLcm_ex
    instruments::RegisterLcmDeviceRoutes(router, instrument_deps);     // postLcmDevice, getLcmDevice
    instruments::RegisterLcmMssRoutes(router, instrument_deps);        // getLcmMss
    instruments::RegisterAssetRoutes(router, instrument_deps);         // get_dev_manage, add/update/remove_dev_manage
    instruments::RegisterToolWarningRoutes(router, instrument_deps);   // get_tool_warning, get_tool_warning_en
    instruments::RegisterAdvisoryRoutes(router, instrument_deps);  // get_well_ver_timeout, get_well_instrument_timeout
    // Instrument reports: get_dev_manage_pdf(_en), get_tool_warning_pdf(_en).
    instruments::RegisterInstrumentReportRoutes(router, instrument_deps);
    // Battery usage.
    const batteries::Deps battery_deps = BatteriesDeps(s);
    // get_b_life, add_b_life, remove_blife, *_battery_base
    batteries::RegisterBatteryRecordRoutes(router, battery_deps);
    batteries::RegisterBatteryRunRoutes(router, battery_deps);     // add/update/remove_nb_his, get_nb_his(_ex, _en)
    batteries::RegisterBatteryTotalRoutes(router, battery_deps);   // get_nb, get_well_nb
    batteries::RegisterBatteryCsvRoutes(router, battery_deps);     // get_nb_csv(_en), get_nb_warning_csv(_en)
    batteries::RegisterBatteryReportRoutes(router, battery_deps);  // get_nb_pdf(_en), get_well_nb_pdf(_en)
    // Fleet analytics.
    const analytics::Deps analytics_deps = AnalyticsDeps(s);
    // getMsSetting, postMsSetting, getFrSetting, postFrSetting
    analytics::RegisterSeriesMergeRoutes(router, analytics_deps);
    analytics::RegisterMtbfRoutes(router, analytics_deps);              // getMs, getMsCsv, getMsCsv_en
    analytics::RegisterFaultRateRoutes(router, analytics_deps);         // getfr, exportfr, exportfr_en
    analytics::RegisterTestTypeRoutes(router, analytics_deps);          // getwtt(_en), getWellTypeCsv(_en)
    analytics::RegisterWorkingTimeRoutes(router, analytics_deps);       // get_mt_analysis(_en)
    analytics::RegisterTempIntervalRoutes(router, analytics_deps);      // getts, getts_details(_en), exportts(_en)
    analytics::RegisterWorkingHoursRoutes(router, analytics_deps);      // getMh(_en), getMhCsv(_en)
    analytics::RegisterConstructionLogRoutes(router, analytics_deps);   // getMhS, getMhSCsv(_en)
    analytics::RegisterMaintenanceStateRoutes(router, analytics_deps);  // getMss(_en), getMssCsv(_en), warning exports
}

int Serve(shared::Services& s) { return Serve(s, ServeOptions{}); }

int Serve(shared::Services& s, const ServeOptions& options) {
    if (s.downloads.Path().empty() && !s.exe_folder.empty()) s.downloads.Set(s.exe_folder / "authfile");

    // The battery usage collector starts first: its first full pass runs while the rest starts.
    batteries::Collector collector(BatteriesDeps(s), s.clock);
    std::jthread collector_task([&collector](std::stop_token stop) { collector.Run(stop); });
    base::Sweeper sweeper(s.downloads, s.console, s.clock);
    std::jthread sweeper_task([&sweeper](std::stop_token stop) { sweeper.Run(stop); });

    http::RegisterFileServer(s.router, s.downloads);
    http::Listener downloads(s.router, s.settings.http);
    // Opened here, so that the stop below never meets a listener that is still being opened.
    const std::string download_error = downloads.Listen(options.address, options.download_port);
    std::jthread download_task([&] {
        const std::string error = download_error.empty() ? downloads.Run() : download_error;
        if (!error.empty()) s.console.Print(error);
    });

    RegisterRoutes(s.router, s);
    s.console.Println("listen server ...");

    http::Listener api(s.router, s.settings.http);
    if (const std::string error = api.Listen(options.address, options.api_port); error.empty()) api.Run();
    s.console.Println("服务器错误");

    downloads.Stop();
    sweeper_task.request_stop();
    collector_task.request_stop();
    s.tasks.WaitAll();
    return 1;
}

}  // namespace vesk::app
