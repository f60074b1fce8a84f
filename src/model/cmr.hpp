#pragma once
// The construction record of a well and the requests and answers of the routes that read it.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// One instrument on site.
struct Device {
    std::string Location;           ///< where the instrument is
    std::string Director;           ///< person in charge
    std::string sid;                ///< series number
    std::string iid;                ///< serial number
    std::string Accrued_work_time;  ///< hours worked since it left the factory (h)
    static constexpr auto kJson = std::make_tuple(
        json::F("Location", &Device::Location), json::F("Director", &Device::Director), json::F("sid", &Device::sid),
        json::F("iid", &Device::iid), json::F("Accrued_work_time", &Device::Accrued_work_time));
};

/// One run in hole.
struct Drilling {
    std::string Drilling_num;     ///< run number
    std::string Servicer;         ///< service staff
    std::string BHA;              ///< bottom-hole assembly
    std::string ToolCombination;  ///< instrument combination
    std::string Wait_time;        ///< waiting hours (h)
    std::string Work_time;        ///< hours in hole (h)
    std::string Reason;           ///< reason for pulling out of the hole
    std::string In_depth;         ///< depth when run in (m)
    std::string Out_depth;        ///< depth when pulled out (m)
    std::string Footage;          ///< footage of the run (m)
    std::string Next_step;        ///< plan for the next step
    static constexpr auto kJson =
        std::make_tuple(json::F("Drilling_num", &Drilling::Drilling_num), json::F("Servicer", &Drilling::Servicer),
                        json::F("BHA", &Drilling::BHA), json::F("ToolCombination", &Drilling::ToolCombination),
                        json::F("Wait_time", &Drilling::Wait_time), json::F("Work_time", &Drilling::Work_time),
                        json::F("Reason", &Drilling::Reason), json::F("In_depth", &Drilling::In_depth),
                        json::F("Out_depth", &Drilling::Out_depth), json::F("Footage", &Drilling::Footage),
                        json::F("Next_step", &Drilling::Next_step));
};

/// The construction record of a well, kept by the field team and stored by another program as
/// JSON documents in analysis_es. Every member but Max_temp and the lists is text, kept as
/// stored. A list is null (absent) or a list of entries.
struct Cmr {
    std::string wellname;
    std::string upload_user;
    std::string Total_work_time;  ///< h
    std::string Total_wait_time;  ///< h
    std::string well_captain;
    std::string safety_officer_name;
    std::string safety_officer_phone;
    std::string hosp_phone;
    std::string fire_phone;
    std::string police_phone;
    std::string lon_lat;
    std::string gl;  ///< geographic location
    List<Device> Device_data;
    std::string well_device;  ///< solids control equipment of the rig and its use
    std::string x;            ///< wellhead coordinate X
    std::string y;            ///< wellhead coordinate Y
    std::string declination;  ///< °
    std::string DIP;          ///< magnetic dip (°)
    std::string MT;           ///< magnetic field strength (μT)
    std::string CLsA;         ///< planned closure azimuth (°)
    std::string TVD;          ///< planned true vertical depth (m)
    std::string design_depth;
    std::string design_deviation;
    std::string design_hlength;
    std::string Target_stratum;
    std::string Reservoir_thickness;
    std::string Gamma_range;
    std::string CHFR;  ///< formation resistivity
    List<Drilling> Drilling_data;
    std::string Max_depth;  ///< m, reached at t1
    std::string t1;
    std::string Max_tvd;  ///< m, reached at t2
    std::string t2;
    float Max_temp = 0;  ///< ℃, reached at t3
    std::string t3;
    std::string Max_vibrate;  ///< g, reached at t4
    std::string t4;
    std::string next_state;
    std::string Hlength;
    std::string Tool_work_time;
    std::string Total_footage;
    std::string Rate;
    std::string well_report;
    std::string IP;
    std::string IP_addr;
    List<Drilling> Refer_Drilling_data;
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &Cmr::wellname), json::F("upload_user", &Cmr::upload_user),
        json::F("Total_work_time", &Cmr::Total_work_time), json::F("Total_wait_time", &Cmr::Total_wait_time),
        json::F("well_captain", &Cmr::well_captain), json::F("safety_officer_name", &Cmr::safety_officer_name),
        json::F("safety_officer_phone", &Cmr::safety_officer_phone), json::F("hosp_phone", &Cmr::hosp_phone),
        json::F("fire_phone", &Cmr::fire_phone), json::F("police_phone", &Cmr::police_phone),
        json::F("lon_lat", &Cmr::lon_lat), json::F("gl", &Cmr::gl), json::F("Device_data", &Cmr::Device_data),
        json::F("well_device", &Cmr::well_device), json::F("x", &Cmr::x), json::F("y", &Cmr::y),
        json::F("declination", &Cmr::declination), json::F("DIP", &Cmr::DIP), json::F("MT", &Cmr::MT),
        json::F("CLsA", &Cmr::CLsA), json::F("TVD", &Cmr::TVD), json::F("design_depth", &Cmr::design_depth),
        json::F("design_deviation", &Cmr::design_deviation), json::F("design_hlength", &Cmr::design_hlength),
        json::F("Target_stratum", &Cmr::Target_stratum), json::F("Reservoir_thickness", &Cmr::Reservoir_thickness),
        json::F("Gamma_range", &Cmr::Gamma_range), json::F("CHFR", &Cmr::CHFR),
        json::F("Drilling_data", &Cmr::Drilling_data), json::F("Max_depth", &Cmr::Max_depth), json::F("t1", &Cmr::t1),
        json::F("Max_tvd", &Cmr::Max_tvd), json::F("t2", &Cmr::t2), json::F("Max_temp", &Cmr::Max_temp),
        json::F("t3", &Cmr::t3), json::F("Max_vibrate", &Cmr::Max_vibrate), json::F("t4", &Cmr::t4),
        json::F("next_state", &Cmr::next_state), json::F("Hlength", &Cmr::Hlength),
        json::F("Tool_work_time", &Cmr::Tool_work_time), json::F("Total_footage", &Cmr::Total_footage),
        json::F("Rate", &Cmr::Rate), json::F("well_report", &Cmr::well_report), json::F("IP", &Cmr::IP),
        json::F("IP_addr", &Cmr::IP_addr), json::F("Refer_Drilling_data", &Cmr::Refer_Drilling_data));
};

/// Request of the construction record, the current depth and the construction management
/// report; only opuser and wellname are read.
struct get_cmr_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::string flag;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &get_cmr_req::opuser), json::F("opuser_uuid", &get_cmr_req::opuser_uuid),
                        json::F("wellname", &get_cmr_req::wellname), json::F("flag", &get_cmr_req::flag));
};

struct get_cmr_resp {
    Cmr data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_cmr_resp::data));
};

/// Where a well stands: its name and wellhead from the record, the depth and run from the last
/// usable run in hole.
struct get_cur_well_dep_resp {
    std::string wellname;
    std::string x;
    std::string y;
    std::string cur_well_dep;  ///< In_depth + Footage with two decimals
    std::string Drilling_num;
    std::string Servicer;
    std::string Wait_time;
    std::string Work_time;
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &get_cur_well_dep_resp::wellname), json::F("x", &get_cur_well_dep_resp::x),
        json::F("y", &get_cur_well_dep_resp::y), json::F("cur_well_dep", &get_cur_well_dep_resp::cur_well_dep),
        json::F("Drilling_num", &get_cur_well_dep_resp::Drilling_num),
        json::F("Servicer", &get_cur_well_dep_resp::Servicer), json::F("Wait_time", &get_cur_well_dep_resp::Wait_time),
        json::F("Work_time", &get_cur_well_dep_resp::Work_time));
};

/// Request of the daily measurement lines; only opuser and wellname are read.
struct get_cmr_record_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::string flag;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_cmr_record_req::opuser), json::F("opuser_uuid", &get_cmr_record_req::opuser_uuid),
        json::F("wellname", &get_cmr_record_req::wellname), json::F("flag", &get_cmr_record_req::flag));
};

/// One daily measurement line: its time in the user's date form and the whole line.
struct Cmr_input_record {
    std::string time;
    std::string context;
    static constexpr auto kJson =
        std::make_tuple(json::F("time", &Cmr_input_record::time), json::F("context", &Cmr_input_record::context));
};

/// Every daily measurement line of a well, unpaged; total stays 0.
struct get_cmr_record_resp {
    List<Cmr_input_record> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &get_cmr_record_resp::data), json::F("total", &get_cmr_record_resp::total));
};

}  // namespace vesk::model
