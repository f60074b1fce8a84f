/*
 * Holds the built-in names and units of the measured parameters in Chinese and English, and the
 * English month names, and answers lookups by code or month number. The constant rows are the
 * single source: each Fill method copies one column of them into its own map, and the lookups read
 * only those maps. A map must therefore be filled before it is asked, and the lookups take no
 * lock, so filling must not overlap with reading. Pointers and views handed out refer to text
 * inside the maps and last only until that map is filled again.
 */
#include "shared/lookup_tables.hpp"

#include <array>
#include <iterator>

namespace vesk::shared {
namespace {

// One parameter: its code (or, in the steering block, its offset from kQkStart), the Chinese and
// English names, and the Chinese and English units.
struct ParaRow {
    // Unique within each table. In the steering rows it is only an offset, so it must have
    // kQkStart added before it is compared with a code from outside.
    std::int32_t code;
    const char* name_zh;
    const char* name_en;
    const char* unit_zh;
    const char* unit_en;
};

// Texts are kept exactly as the front ends and stored reports know them, odd blanks and
// apostrophes included (codes 24 and 54).
constexpr ParaRow kFixedRows[] = {
    {1, "井斜", "INC", "deg", "deg"},
    {2, "方位", "AZ", "deg", "deg"},
    {3, "重工面", "GTF", "deg", "deg"},
    {4, "磁工面", "MTF", "deg", "deg"},
    {5, "重力和", "GT", "g", "g"},
    {6, "磁场强度", "MT", "μT", "μT"},
    {7, "磁倾角", "DIP", "deg", "deg"},
    {8, "温度", "TEMP", "℃", "℃"},
    {9, "BV", "BV", "V", "V"},
    {10, "副电池供电电压", "BQ", "V", "V"},
    {11, "转速", "Rotary speed", "r/min", "r/min"},
    {12, "振动", "Vibration", "g", "g"},
    {13, "GAMMA", "GAMMA", "API", "API"},
    {14, "近钻头转速", "NearBit-REV", "r/min", "r/min"},
    {15, "近钻头井斜", "NearBit-INC", "deg", "deg"},
    {16, "近钻头重工面", "NearBit-GTF", "deg", "deg"},
    {17, "接受天线信号幅值", "NearBit-Torque", "", ""},
    {18, "近钻头自然伽马", "NearBit-GR", "API", "API"},
    {19, "近钻头上伽马", "NearBit-UPGAMMA", "API", "API"},
    {20, "近钻头电压", "NearBit-V", "V", "V"},
    {21, "ZV转速", "ZV-ROP", "r/min", "r/min"},
    {22, "ZV扭矩", "ZV-TQCX", "kN*m", "kN*m"},
    {23, "ZV钻压", "ZVBitPres", "kN", "kN"},
    {24, "近钻头左伽马 ", "NLEFTGAMMA ", "API ", "API "},
    {25, "ZV内环空压力", "ZV-APWD-Inner", "MPa", "MPa"},
    {26, "ZV外环空压力", "ZV-APWD-Outer", "MPa", "MPa"},
    {27, "ZV横向振动", "ZVTransVib", "g", "g"},
    {28, "ZV纵向振动", "ZVLongiVib", "g", "g"},
    {29, "近钻头电池电压", "NearBit-V2", "V", "V"},
    {30, "近钻头外环空压力", "NearBit-OutAP", "MPa", "MPa"},
    {31, "近钻头温度", "NearBit-TEMP1", "℃", "℃"},
    {32, "近钻头下伽马", "NearBit-DOWNGAMMA", "API", "API"},
    {33, "探管式方位上伽马", "PAZUPGAMMA", "API", "API"},
    {34, "探管式方位下伽马", "PAZDOWNGAMMA", "API", "API"},
    {35, "探管式方位左伽马", "PAZLEFTGAMMA", "API", "API"},
    {36, "发动机转速", "QKRPM", "r/min", "r/min"},
    {37, "近钻头井斜", "NearBit-SINC", "deg", "deg"},
    {39, "Gx", "Gx", "g", "g"},
    {40, "Gy", "Gy", "g", "g"},
    {41, "Gz", "Gz", "g", "g"},
    {42, "Mx", "Mx", "Gs", "Gs"},
    {43, "My", "My", "Gs", "Gs"},
    {44, "Mz", "Mz", "Gs", "Gs"},
    {45, "ZV温度", "ZVTEMP", "℃", "℃"},
    {46, "探管式方位右伽玛", "PAZRIGHTGAMMA", "API", "API"},
    {47, "钻铤式方位上伽马", "C-FGAMAZ.GRAUFM", "API", "API"},
    {48, "钻铤式方位下伽玛", "C-FGAMAZ.GRADFM", "API", "API"},
    {49, "近钻头右伽马", "NearBit-RIGHTGAMMA", "API", "API"},
    {50, "QK下伽玛", "QKGmmaD", "API", "API"},
    {51, "QK上伽玛", "QKGmmaU", "API", "API"},
    {52, "QK自然伽玛", "QKGmmaN", "API", "API"},
    {53, "ZV粘滑振动", "ZVStickSlipVib", "g", "g"},
    {54, "'钻铤式方位左伽马", "C-FGAMAZ.GRALFM", "'API", "'API"},
    {55, "钻铤式方位右伽玛", "C-FGAMAZ.GRARFM", "API", "API"},
    {60, "R12PHF", "R34PHF", "Ω.m", "Ω.m"},
    {61, "R34PHF", "R12PHF", "Ω.m", "Ω.m"},
    {62, "R12PLF", "R34PLF", "Ω.m", "Ω.m"},
    {63, "R34PLF", "R12PLF", "Ω.m", "Ω.m"},
    {64, "RNGAMMA", "ResistivityGR", "API", "API"},
    {65, "RUPGAMMA", "RUPGAMMA", "API", "API"},
    {66, "RDOWNGAMMA", "RDOWNGAMMA", "API", "API"},
    {67, "RINC", "RINC", "deg", "deg"},
    {68, "随钻陀螺井斜", "G_INC", "deg", "deg"},
    {69, "随钻陀螺方位", "G_AZ", "deg", "deg"},
    {70, "随钻陀螺重工面", "G_GHS", "deg", "deg"},
    {71, "随钻陀螺北向高边", "G_NTF", "deg", "deg"},
    {72, "G_ERH", "G_ERH", "°/s", "deg/s"},
    {73, "G_BIAS", "G_BIAS", "°/s", "deg/s"},
    {74, "G_TEMP", "G_TEMP", "℃", "℃"},
    {75, "G_GX", "G_GX", "g", "g"},
    {76, "G_GY", "G_GY", "g", "g"},
    {77, "G_GZ", "G_GZ", "g", "g"},
    {78, "G_WX", "G_WX", "deg/s", "deg/s"},
    {79, "G_WY", "G_WY", "deg/s", "deg/s"},
    {80, "G_GT", "G_GT", "g", "g"},
    {81, "外环空压力", "OAP", "MPa", "MPa"},
    {82, "地层压力", "FOP", "MPa", "MPa"},
    {83, "底层流度", "FOF", "D/cP", "D/cP"},
    {84, "油泵差压", "DIFP", "MPa", "MPa"},
    {86, "工程参数弯矩X", "ZVWTORSX", "kN*m", "kN*m"},
    {87, "工程参数弯矩Y", "ZVWTORSY", "kN*m", "kN*m"},
    {88, "自定义参数1", "Custom parameter1", "", ""},
    {89, "自定义参数2", "Custom parameter2", "", ""},
    {90, "自定义参数3", "Custom parameter3", "", ""},
    {91, "自定义参数4", "Custom parameter4", "", ""},
    {92, "自定义参数5", "Custom parameter5", "", ""},
    {93, "自定义参数6", "Custom parameter6", "", ""},
    {94, "自定义参数7", "Custom parameter7", "", ""},
    {95, "自定义参数8", "Custom parameter8", "", ""},
    {96, "自定义参数9", "Custom parameter9", "", ""},
    {97, "自定义参数10", "Custom parameter10", "", ""},
    {98, "自定义参数11", "Custom parameter11", "", ""},
    {99, "自定义参数12", "Custom parameter12", "", ""},
    {100, "自定义参数13", "Custom parameter13", "", ""},
    {101, "自定义参数14", "Custom parameter14", "", ""},
    {102, "自定义参数15", "Custom parameter15", "", ""},
    {103, "自定义参数16", "Custom parameter16", "", ""},
    {104, "横向振动", "SlipXVIB", "g", "g"},
    {105, "纵向振动", "SlipZVIB", "g", "g"},
    {106, "粘滑", "SlipV", "%", "%"},
    {107, "钻铤式方位伽马井斜", "COLLARAZINC", "deg", "deg"},
    {108, "qvm上伽马", "NearBit-UPGAMMAqvm", "API", "API"},
    {109, "qvm下伽马", "NearBit-DOWNGAMMAqvm", "API", "API"},
    {110, "qvm总伽马", "NearBit-NGAMMAqvm", "API", "API"},
    {111, "qvm井斜", "NearBit-INCqvm", "deg", "deg"},
    {112, "qvm转速", "NearBit-ROqvm", "r/min", "r/min"},
    {113, "qvm温度", "NearBit-TEMPqvm", "℃", "℃"},
    {114, "qvm左伽马", "NearBit-LEFTGAMMAqvm", "API", "API"},
    {115, "qvm右伽马", "NearBit-RIGHTGAMMAqvm", "API", "API"},
    {116, "近钻头横向振动", "NearBit-XVI", "g", "g"},
    {117, "近钻头纵向振动", "NearBit-ZVI", "g", "g"},
    {118, "副电池电压", "Secondary Battery Voltage", "V", "V"},
    {119, "副电池电量", "Secondary Battery Quantity", "Ah", "Ah"},
    {2000, "井斜", "井斜", "deg", "deg"},
    {2001, "设置井斜", "设置井斜", "deg", "deg"},
    {2002, "TG值", "TG值", "mG", "mG"},
    {2005, "探管式自然伽马", "PGAMMA", "API", "API"},
};

// The steering tool's block; the first member is the offset from kQkStart.
constexpr ParaRow kQkRows[] = {
    {0, "起始序列", "起始序列", "", ""},
    {1, "井斜高位", "井斜高位", "deg", "deg"},
    {2, "井斜低位", "井斜低位", "deg", "deg"},
    {3, "工具面", "工具面", "deg", "deg"},
    {4, "压力1", "压力1", "MPa", "MPa"},
    {5, "压力2", "压力2", "MPa", "MPa"},
    {6, "压力3", "压力3", "MPa", "MPa"},
    {7, "转速", "转速", "r/min", "r/min"},
    {8, "导向模式编号", "导向模式编号", "", ""},
    {9, "电机模式", "电机模式", "", ""},
    {10, "造斜力", "造斜力", "", ""},
    {11, "平移力", "平移力", "", ""},
    {12, "设置井斜_H", "设置井斜_H", "deg", "deg"},
    {13, "设置井斜_L", "设置井斜_L", "deg", "deg"},
    {14, "电机模式", "电机模式", "", ""},
    {15, "电机模式", "电机模式", "", ""},
    {16, "逆变中控转速", "逆变中控转速", "r/min", "r/min"},
    {17, "逆变输入电压", "逆变输入电压", "V", "V"},
    {18, "逆变输入电流", "逆变输入电流", "A", "A"},
    {19, "次级整流后电源电压", "次级整流后电源电压", "V", "V"},
    {20, "次级整流后电源电流", "次级整流后电源电流", "A", "A"},
    {21, "电子节48V电源电压", "电子节48V电源电压", "V", "V"},
    {22, "电机1转速", "电机1转速", "r/min", "r/min"},
    {23, "电机1电流", "电机1电流", "A", "A"},
    {24, "电机2转速", "电机2转速", "r/min", "r/min"},
    {25, "电机2电流", "电机2电流", "A", "A"},
    {26, "电机3转速", "电机3转速", "r/min", "r/min"},
    {27, "电机3电流", "电机3电流", "A", "A"},
    {28, "TG值_H", "TG值_H", "mG", "mG"},
    {29, "TG值_L", "TG值_L", "mG", "mG"},
    {30, "外套平均转速", "外套平均转速", "deg/s", "deg/s"},
    {31, "30s轴向振动峰值", "30s轴向振动峰值", "g", "g"},
    {32, "30s侧向振动峰值", "30s侧向振动峰值", "g", "g"},
    {33, "温度", "温度", "℃", "℃"},
    {34, "轴向冲击", "轴向冲击", "g", "g"},
    {35, "侧向冲击", "侧向冲击", "g", "g"},
    {36, "背压", "背压", "MPa", "MPa"},
    {37, "通信状态", "通信状态", "", ""},
    {38, "是否停钻", "是否停钻", "", ""},
    {39, "接收指令类型", "接收指令类型", "", ""},
};

// The keys are the two-digit text found in a stored date, so "03" is known and "3" is not. The
// names are not of one width: June and July have four letters and the others three, so output
// built from them cannot be cut by fixed columns.
constexpr std::array<std::array<const char*, 2>, 12> kMonths = {{
    {"01", "Jan"},
    {"02", "Feb"},
    {"03", "Mar"},
    {"04", "Apr"},
    {"05", "May"},
    {"06", "June"},
    {"07", "July"},
    {"08", "Aug"},
    {"09", "Sep"},
    {"10", "Oct"},
    {"11", "Nov"},
    {"12", "Dec"},
}};

// Builds one code-to-text map from both row tables; pick chooses the column, so the four parameter
// maps share the same set of codes and differ only in their text. A row added to either table
// reaches all four maps without further changes.
template <class Pick>
std::unordered_map<std::int32_t, std::string> BuildCodeMap(Pick pick) {
    std::unordered_map<std::int32_t, std::string> map;
    // Room for every row at once, which avoids rehashing while the map is filled.
    map.reserve(std::size(kFixedRows) + std::size(kQkRows));
    // emplace keeps the first entry for a code, so a repeated code would silently leave the later
    // row unused. As these rows go in first, they would also win over a steering row that came to
    // the same code.
    for (const auto& row : kFixedRows) map.emplace(row.code, pick(row));
    // The offset becomes a full code here: the row with offset 33 is stored under kQkStart + 33
    // and found only by that sum.
    for (const auto& row : kQkRows) map.emplace(kQkStart + row.code, pick(row));
    return map;
}

// Returns a pointer into the map instead of a copy, and null for an unknown code. This lets
// callers tell a missing code from one whose text is empty, as the units of codes 88 to 103 are.
const std::string* Find(const std::unordered_map<std::int32_t, std::string>& map, std::int32_t code) {
    const auto it = map.find(code);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void LookupTables::FillWellParaNameMap() {
    // The new map is built completely and then replaces the old one, so filling twice gives the
    // same content, but pointers obtained before the second fill no longer hold.
    name_zh_ = BuildCodeMap([](const ParaRow& r) { return r.name_zh; });
}

void LookupTables::FillWellParaUnitMap() {
    // Units are kept per language because a few differ: code 72 has "°/s" here and "deg/s" in the
    // English column.
    unit_zh_ = BuildCodeMap([](const ParaRow& r) { return r.unit_zh; });
}

void LookupTables::FillWellParaNameMapEn() {
    // Some rows, among them the whole steering block, repeat the Chinese text in this column, so
    // an English lookup can return Chinese text.
    name_en_ = BuildCodeMap([](const ParaRow& r) { return r.name_en; });
}

void LookupTables::FillWellParaUnitMapEn() {
    unit_en_ = BuildCodeMap([](const ParaRow& r) { return r.unit_en; });
}

void LookupTables::FillMonthEnName() {
    // This map is filled in place, and emplace would not overwrite an existing month, so old
    // entries are removed first.
    month_en_.clear();
    for (const auto& [number, name] : kMonths) month_en_.emplace(number, name);
}

// Null means that the code is not in the map of that language; the caller must test for it before
// using the text. ParaName is the variant that always yields something to show.
const std::string* LookupTables::FindParaName(std::int32_t code, base::Lang lang) const {
    return Find(Names(lang), code);
}

// A pointer to an empty string is a known parameter without a unit, while null is an unknown code.
// ParaUnit gives an empty string for both, so code that must tell them apart needs this method.
const std::string* LookupTables::FindParaUnit(std::int32_t code, base::Lang lang) const {
    return Find(Units(lang), code);
}

std::string LookupTables::ParaName(std::int32_t code, base::Lang lang) const {
    const auto* name = FindParaName(code, lang);
    // An unknown code is shown as its own digits, for example 38 as "38", so a report or a chart
    // still has a label for it. The result is a copy and stays valid after a refill.
    return name ? *name : std::to_string(code);
}

std::string LookupTables::ParaUnit(std::int32_t code, base::Lang lang) const {
    const auto* unit = FindParaUnit(code, lang);
    // Unlike a name, a missing unit has no substitute: showing the code here would read as part of
    // the value.
    return unit ? *unit : std::string();
}

std::optional<std::string_view> LookupTables::MonthEnName(std::string_view month) const {
    // The key is compared as exact text, so a blank or a missing leading zero finds nothing.
    // DateByPs then keeps the month as it was written.
    const auto it = month_en_.find(std::string(month));
    if (it == month_en_.end()) return std::nullopt;
    // The view points to the text held in the table, not to the temporary key, so it stays valid
    // after this call for as long as the table is not filled again.
    return std::string_view(it->second);
}

}  // namespace vesk::shared
