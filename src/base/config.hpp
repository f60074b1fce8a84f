#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::base {

/// A configuration file that cannot be read or parsed (the process ends with exit code 2).
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The INI configuration file conf/app.conf: sections and keys without regard to case, the
/// run-mode section looked up first, then the top level.
class Config {
  public:
    /// Parses a file; throws ConfigError when it cannot be read or parsed.
    static Config Load(const std::filesystem::path& file);
    /// Parses text as the content of a file in `folder` (for include).
    static Config Parse(std::string_view text, const std::filesystem::path& folder = {});
    /// Finds conf/app.conf in `work_dir` (the working directory when empty), else in the
    /// executable's folder.
    static std::optional<std::filesystem::path> Find(const std::filesystem::path& exe_folder,
                                                     const std::filesystem::path& work_dir = {});

    /// First non-empty value of the run-mode section, then the top level; else "".
    std::string String(std::string_view key) const;
    /// First value that reads as a decimal integer; else 0.
    long long Int(std::string_view key) const;

  private:
    void ParseInto(std::string_view text, const std::filesystem::path& folder, const std::string& name, int depth);
    void Set(const std::string& section, const std::string& key, std::string value);
    const std::string* Lookup(const std::string& section, const std::string& key) const;
    std::string RunMode() const;

    std::map<std::string, std::map<std::string, std::string>> sections_;  // lower-case names
};

/// Limits of both HTTP listeners, with nginx's time limits as defaults.
struct HttpLimits {
    std::uint64_t max_body = std::uint64_t{1} << 20;  ///< bytes; a larger request body is refused with 413
    std::size_t max_connections = 10000;  ///< connections served at once per listener; more are closed at once
    std::chrono::milliseconds header_timeout{60000};      ///< a request's head must arrive within this
    std::chrono::milliseconds body_timeout{60000};        ///< and its body, and each part of an answer taken
                                                          ///< by the client, within this
    std::chrono::milliseconds keepalive_timeout{75000};   ///< an idle keep-alive connection is closed after this
    std::chrono::milliseconds ws_command_timeout{60000};  ///< a WebSocket must send its command within this
};

/// The settings the process reads once at start-up.
struct Settings {
    bool config_found = false;
    std::string server;
    long long port = 0;
    std::string user;
    std::string password;  ///< never written to the log or standard output
    std::string database;
    std::string backend = "sqlserver";    ///< "sqlserver" or "sqlite"
    std::string odbcdriver = "FreeTDS";   ///< ODBC driver name for SQL Server
    std::filesystem::path datadir;        ///< sqlite: folder of the database files
    std::string cloud_320009 = "320009";  ///< cloud account of the restricted login "320009"
    std::string cloud_198688 = "198688";  ///< cloud account of the restricted login "198688"
    /// The two users who get every notification, unfiltered.
    std::string notify_all_user1 = "admin";
    std::string notify_all_user2 = "sysadmin";
    /// `max_body` (bytes), `max_connections`, and `header_timeout`, `body_timeout`,
    /// `keepalive_timeout`, `ws_command_timeout` (seconds); a value that is not a positive
    /// integer keeps the default.
    HttpLimits http;

    /// Reads the settings (keys of the same names; the cloud accounts under `cloud_320009` and
    /// `cloud_198688`, the notification users under `notify_all_user1` and
    /// `notify_all_user2`); a setting that is empty keeps its default. `config_found` stays false.
    static Settings From(const Config& config);
};

}  // namespace vesk::base
