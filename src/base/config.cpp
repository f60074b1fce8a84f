/*
 * Turns INI text into a map of section, key and value, and answers lookups from it. Load and Parse
 * both go through ParseInto, which walks the lines and calls itself for includes, so that included
 * files write into the same map. Section and key names are lower-cased when stored, and the asked
 * key again on lookup. String and Int try the run-mode section before the top level, and
 * Settings::From uses them to override the built-in defaults.
 */
#include "base/config.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vesk::base {
namespace {

constexpr const char* kTopLevel = "default";
// The first file has depth 0, so 16 nested includes pass and the 17th throws; a file that includes
// itself ends this way instead of recursing without end.
constexpr int kMaxIncludeDepth = 16;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConfigError("cannot read configuration file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ConfigError("cannot read configuration file " + file.string());
    return text.str();
}

// Quotes are removed only when the value starts with one, and then all of them at both ends.
// Blanks inside the quotes stay, since the caller trims before this call.
std::string Value(std::string_view raw) {
    std::string_view v = raw;
    if (!v.empty() && v.front() == '"') {
        while (!v.empty() && v.front() == '"') v.remove_prefix(1);
        while (!v.empty() && v.back() == '"') v.remove_suffix(1);
    }
    // For ${PORT||1433}, 13 characters long, the inner text is the 10 characters PORT||1433, split
    // into the variable PORT and the fallback 1433. An unset or empty variable gives the fallback,
    // which is empty when there is no "||".
    if (v.size() >= 3 && v.substr(0, 2) == "${" && v.back() == '}') {
        std::string_view inner = v.substr(2, v.size() - 3);
        std::string_view fallback;
        if (const auto bars = inner.find("||"); bars != std::string_view::npos) {
            fallback = inner.substr(bars + 2);
            inner = inner.substr(0, bars);
        }
        const char* env = std::getenv(std::string(inner).c_str());
        if (env && *env) return env;
        return std::string(fallback);
    }
    return std::string(v);
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Takes the whole string or nothing: "60s", an empty string and a number too large for long long
// give nullopt. from_chars accepts no plus sign, so it is removed first, and "+-5" has to be
// refused by hand.
std::optional<long long> DecimalInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-') return std::nullopt;
    }
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

Config Config::Load(const std::filesystem::path& file) {
    Config config;
    config.ParseInto(ReadFile(file), file.parent_path(), file.string(), 0);
    return config;
}

Config Config::Parse(std::string_view text, const std::filesystem::path& folder) {
    Config config;
    config.ParseInto(text, folder, "configuration text", 0);
    return config;
}

std::optional<std::filesystem::path> Config::Find(const std::filesystem::path& exe_folder,
                                                  const std::filesystem::path& work_dir) {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    auto in_work = (work_dir.empty() ? std::filesystem::path(".") : work_dir) / "conf" / "app.conf";
    if (std::filesystem::exists(in_work, ec)) return in_work;
    if (!exe_folder.empty()) {
        auto in_exe = exe_folder / "conf" / "app.conf";
        if (std::filesystem::exists(in_exe, ec)) return in_exe;
    }
    return std::nullopt;
}

void Config::ParseInto(std::string_view text, const std::filesystem::path& folder, const std::string& name, int depth) {
    if (depth > kMaxIncludeDepth) throw ConfigError(name + ": includes nested too deeply");
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its section bracket
    // or change its key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Local to this call: an included file starts at the top level, and the including file goes on
    // in its own section afterwards.
    std::string section = kTopLevel;
    int line_no = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_no;

        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            if (section.empty()) section = kTopLevel;
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. An empty value is stored
        // too; String passes over it.
        if (const auto eq = line.find('='); eq != std::string_view::npos) {
            Set(section, Lower(Trim(line.substr(0, eq))), Value(Trim(line.substr(eq + 1))));
            continue;
        }
        const auto words = Words(line);
        if (words.size() == 2 && words[0] == "include") {
            std::string_view target = words[1];
            std::string file_name;
            for (char c : target)
                if (c != '"') file_name += c;
            std::filesystem::path file(file_name);
            // A relative include starts from the folder of the including file, so nested includes
            // each resolve against their own place.
            if (file.is_relative()) file = folder / file;
            ParseInto(ReadFile(file), file.parent_path(), file.string(), depth + 1);
            continue;
        }
        // The line's text is left out: it may hold a password.
        throw ConfigError(name + ": line " + std::to_string(line_no) + " should be of the form key = val");
    }
}

void Config::Set(const std::string& section, const std::string& key, std::string value) {
    // The last assignment wins, also across repeated sections and includes, so the position of an
    // include line decides which value holds.
    sections_[section][key] = std::move(value);
}

const std::string* Config::Lookup(const std::string& section, const std::string& key) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

// Uses Lookup directly, because String itself needs the run mode and would recurse. The result is
// lower-cased to match the stored section names: "Dev" selects [dev].
std::string Config::RunMode() const {
    for (const char* section : {"prod", kTopLevel}) {
        const auto* v = Lookup(section, "runmode");
        if (v && !v->empty()) return Lower(*v);
    }
    return "prod";
}

std::string Config::String(std::string_view key) const {
    const std::string k = Lower(key);
    for (const auto& section : {RunMode(), std::string(kTopLevel)}) {
        const auto* v = Lookup(section, k);
        if (v && !v->empty()) return *v;
    }
    return {};
}

// A run-mode value that is no integer falls through to the top level: "abc" there and 1433 at the
// top level give 1433. A stored 0 cannot be told from a missing key.
long long Config::Int(std::string_view key) const {
    const std::string k = Lower(key);
    for (const auto& section : {RunMode(), std::string(kTopLevel)}) {
        const auto* v = Lookup(section, k);
        if (!v) continue;
        if (const auto n = DecimalInt(*v)) return *n;
    }
    return 0;
}

Settings Settings::From(const Config& config) {
    Settings s;
    s.server = config.String("server");
    s.port = config.Int("port");
    s.user = config.String("user");
    s.password = config.String("password");
    s.database = config.String("database");
    const auto keep_default = [&config](std::string& setting, std::string_view key) {
        if (auto v = config.String(key); !v.empty()) setting = std::move(v);
    };
    keep_default(s.backend, "backend");
    keep_default(s.odbcdriver, "odbcdriver");
    if (auto v = config.String("datadir"); !v.empty()) s.datadir = v;
    keep_default(s.cloud_320009, "cloud_320009");
    keep_default(s.cloud_198688, "cloud_198688");
    keep_default(s.notify_all_user1, "notify_all_user1");
    keep_default(s.notify_all_user2, "notify_all_user2");
    if (const long long v = config.Int("max_body"); v > 0) s.http.max_body = static_cast<std::uint64_t>(v);
    if (const long long v = config.Int("max_connections"); v > 0) s.http.max_connections = static_cast<std::size_t>(v);
    const auto seconds = [&config](std::chrono::milliseconds& setting, std::string_view key) {
        // One year, 31,536,000 seconds. The cap comes before the conversion to milliseconds, which
        // multiplies by 1000 and could overflow for a huge value.
        constexpr long long kMaxSeconds = 365LL * 24 * 3600;
        if (const long long v = config.Int(key); v > 0) setting = std::chrono::seconds(std::min(v, kMaxSeconds));
    };
    seconds(s.http.header_timeout, "header_timeout");
    seconds(s.http.body_timeout, "body_timeout");
    seconds(s.http.keepalive_timeout, "keepalive_timeout");
    seconds(s.http.ws_command_timeout, "ws_command_timeout");
    return s;
}

}  // namespace vesk::base
