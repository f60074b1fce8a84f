#pragma once
// The data of the on-site personnel record report: the base information of a well (also printed
// by the equipment asset and instrument status reports), the crew's state periods and the pump
// events, read from the main database and from the well's own database.
#include <string>
#include <string_view>

#include "model/json.hpp"
#include "model/srr.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::base {
class Console;
class Log;
}  // namespace vesk::base

namespace vesk::db {
struct Db;
}  // namespace vesk::db

namespace vesk::fieldservice {

struct Deps;

/// get_srr_baseinfo: the upload account and the uploading site (IPADDR) of the last register row
/// named `wellname`, and the region of the site's host (the part of IPADDR before its first
/// ':', the whole text when it has none). `Wellname` is always the requested name. Never
/// fails: what cannot be read stays empty; a NULL IPADDR makes no lookup.
model::get_srr_base_resp GetSrrBaseinfo(const db::Db& main, base::Log& log, base::Console& console,
                                        std::string_view ip_region, std::string_view wellname);

/// get_location_fromip: the region text of a dotted IPv4 address in `ip_region` (the IP-region
/// file's bytes loaded at start-up), unchanged; empty when no range holds it. A searcher is made for the call; when it
/// cannot be made, or the address cannot be searched, the reason is printed on standard output
/// ("failed to create searcher: ...", "failed to SearchIP(<ip>): ...") and the text is empty.
std::string GetLocationFromip(std::string_view ip_region, base::Console& console, std::string_view ip);

/// get_srr_state_info: the crew's state periods of a well (one per crew member, work state and
/// run number, from its first to its last record time), the latest period first, times in the
/// user's date form. Null for an unknown well, on any failure, or when no row could be read.
model::List<model::Srr_state> GetSrrStateInfo(const Deps& d, std::string_view user, std::string_view wellname);

/// get_srr_event_info (kZh) and get_srr_event_info_en (kEn): the well's pump events, newest
/// first, each with the time of the next newer event kept as its end. Null for an unknown
/// well, on any failure, or when no row could be read.
model::List<model::Srr_event> GetSrrEventInfo(const Deps& d, std::string_view user, std::string_view wellname,
                                              base::Lang lang);

}  // namespace vesk::fieldservice
