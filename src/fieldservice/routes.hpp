#pragma once
// Route registration of the field service records, one function per route family.

namespace vesk::http {
class Router;
}

namespace vesk::fieldservice {

struct Deps;

/// get_srr_base, get_srr_state, get_srr_event, get_srr_event_en: the data of the on-site
/// personnel record report as JSON.
void RegisterSrrRoutes(http::Router& router, const Deps& d);

/// get_up_off_well_info, get_up_off_well_csv: the well-site attendance records, paged and as CSV.
void RegisterAttendanceRoutes(http::Router& router, const Deps& d);

/// get_well_files, download_file: the files uploaded for a well and one file's bytes.
void RegisterWellFileRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::fieldservice
