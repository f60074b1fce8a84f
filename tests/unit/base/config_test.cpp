/*
 * Checks the configuration reader from text to typed settings. Parse and Load build a Config,
 * whose String and Int lookups choose between the active section and the top level, and
 * Settings::From turns those lookups into fields with defaults. Most tests parse text in memory;
 * those for include and Find write real files, since paths matter there.
 */
#include "base/config.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.hpp"

namespace vesk::base {
namespace {

struct StringCase {
    const char* name;
    const char* text;
    const char* key;
    const char* want;
};

// A lookup tries the section named by the run mode, prod unless set, and then the top level, which
// [default] also names. An empty value counts as missing, so the search goes on. Case does not
// matter in section names and keys.
TEST(Config, TextLookups) {
    setenv("VESK_CFG_SET", "from-env", 1);
    // Clears a value the test run may have inherited, which would otherwise beat the fallback.
    unsetenv("VESK_CFG_UNSET");
    const StringCase cases[] = {
        {"capital section and key", "[PROD]\nServer = db1\n", "server", "db1"},
        {"empty prod value falls back", "server = top\n[prod]\nserver =\n", "server", "top"},
        {"prod before top level", "server = top\n[prod]\nserver = p\n", "server", "p"},
        {"default section is top level", "[default]\nuser = sa\n", "user", "sa"},
        {"other section ignored", "[dev]\nuser = sa\n", "user", ""},
        {"missing key", "user = sa\n", "password", ""},
        {"byte order mark and comments", "\xEF\xBB\xBF# server = no\n; server = no\nserver = yes\n", "server", "yes"},
        {"blanks, tabs and CR trimmed", "  \t server \t=\t a b \t\r\n", "server", "a b"},
        {"split at first =", "password = p=w=\n", "password", "p=w="},
        {"quotes removed at both ends", "password = \"\"p#w\"\n", "password", "p#w"},
        {"quote not at start kept", "password = p\"w\"\n", "password", "p\"w\""},
        {"later duplicate wins", "[prod]\nuser = a\nuser = b\n", "user", "b"},
        {"environment variable", "user = ${VESK_CFG_SET}\n", "user", "from-env"},
        {"environment fallback", "user = ${VESK_CFG_UNSET||fallback}\n", "user", "fallback"},
        {"environment set beats fallback", "user = ${VESK_CFG_SET||fallback}\n", "user", "from-env"},
        {"run mode names the section", "runmode = dev\nserver = top\n[dev]\nserver = d\n[prod]\nserver = p\n", "server",
         "d"},
        {"run mode from prod section", "[prod]\nrunmode = Dev\n[dev]\nserver = d\n", "server", "d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Config::Parse(c.text).String(c.key), c.want) << c.name;
    }
}

// Text that is not wholly a number, or is too large, counts as missing: "x" in prod gives way to
// the 1500 of the default section, and without another value the result is 0. A negative number
// passes through.
TEST(Config, PortLookups) {
    const std::pair<const char*, long long> cases[] = {
        {"[prod]\nport = 1433\n", 1433},
        {"[prod]\nport = abc\n", 0},
        {"[prod]\nport = 14x\n", 0},
        {"[prod]\nport =\n", 0},
        {"[prod]\nport = x\n[default]\nport = 1500\n", 1500},
        {"port = -5\n", -5},
        {"port = 99999999999999999999\n", 0},
        {"", 0},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(Config::Parse(text).Int("port"), want) << text;
}

// Each text is wrong in its second line: no equals sign, an unclosed section, an include with two
// names, and a password without its equals sign.
TEST(Config, MalformedLineNamesTheLine) {
    for (const char* text : {"server = a\njustakey\n", "server = a\n[prod\n", "server = a\ninclude a b\n",
                             "server = a\npassword hunter2\n"}) {
        try {
            Config::Parse(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const ConfigError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("line 2"), std::string::npos) << what;
            EXPECT_NE(what.find("should be of the form key = val"), std::string::npos) << what;
            // The message must not repeat the line's text, as it may hold a password.
            EXPECT_EQ(what.find("hunter2"), std::string::npos) << what;
        }
    }
}

// A path is resolved from the folder of the file that includes it, so deeper.conf is looked for in
// conf/more and not in conf. Sections of the same name are joined, so prod ends up with the user
// of one file and the password of another.
TEST(Config, IncludeMergesSectionsRelativeToTheFile) {
    test::TempDir dir;
    dir.Write("conf/app.conf", "server = top\n[prod]\nuser = main\ninclude \"more/extra.conf\"\n");
    dir.Write("conf/more/extra.conf", "[PROD]\npassword = secret\ninclude deeper.conf\n");
    dir.Write("conf/more/deeper.conf", "database = wells\n");
    const Config config = Config::Load(dir.path() / "conf/app.conf");
    EXPECT_EQ(config.String("server"), "top");
    EXPECT_EQ(config.String("user"), "main");
    EXPECT_EQ(config.String("password"), "secret");
    EXPECT_EQ(config.String("database"), "wells");

    // A file that includes itself must end in an error and not in endless reading; a missing
    // include and a missing main file give the same error type.
    dir.Write("conf/loop.conf", "include loop.conf\n");
    EXPECT_THROW(Config::Load(dir.path() / "conf/loop.conf"), ConfigError);
    dir.Write("conf/missing.conf", "include nowhere.conf\n");
    EXPECT_THROW(Config::Load(dir.path() / "conf/missing.conf"), ConfigError);
    EXPECT_THROW(Config::Load(dir.path() / "conf/absent.conf"), ConfigError);
}

// Find takes the program's folder first and the working directory second, but the second wins when
// both hold conf/app.conf. With neither file the result is empty. The files have no content, so
// existing is enough.
TEST(Config, FindPrefersTheWorkingDirectory) {
    test::TempDir work;
    test::TempDir exe;
    EXPECT_FALSE(Config::Find(exe.path(), work.path()));
    exe.Write("conf/app.conf", "");
    EXPECT_EQ(Config::Find(exe.path(), work.path()), exe.path() / "conf/app.conf");
    work.Write("conf/app.conf", "");
    EXPECT_EQ(Config::Find(exe.path(), work.path()), work.path() / "conf/app.conf");
}

TEST(Settings, ReadsConnectionAndOwnSettings) {
    const Settings empty = Settings::From(Config());
    EXPECT_EQ(empty.server, "");
    EXPECT_EQ(empty.port, 0);
    EXPECT_EQ(empty.backend, "sqlserver");
    EXPECT_EQ(empty.odbcdriver, "FreeTDS");
    EXPECT_EQ(empty.cloud_320009, "320009");
    EXPECT_EQ(empty.cloud_198688, "198688");

    // The empty odbcdriver falls back to its default as if the line were absent, and setting one
    // cloud value leaves the other at its default.
    const Settings s = Settings::From(
        Config::Parse("[prod]\nserver = h\nport = 1444\nuser = u\npassword = p\ndatabase = WellNameInformation\n"
                      "backend = sqlite\nodbcdriver =\ndatadir = data\ncloud_320009 = acct-a\n"));
    EXPECT_EQ(s.server, "h");
    EXPECT_EQ(s.port, 1444);
    EXPECT_EQ(s.user, "u");
    EXPECT_EQ(s.password, "p");
    EXPECT_EQ(s.database, "WellNameInformation");
    EXPECT_EQ(s.backend, "sqlite");
    EXPECT_EQ(s.odbcdriver, "FreeTDS");
    EXPECT_EQ(s.datadir, "data");
    EXPECT_EQ(s.cloud_320009, "acct-a");
    EXPECT_EQ(s.cloud_198688, "198688");
}

// The file gives timeouts in seconds and the settings hold milliseconds, so 5 becomes 5000. Zero,
// negative or unreadable values select the default, so a limit cannot be switched off with 0.
TEST(Settings, HttpLimitsDefaultAndOverride) {
    using std::chrono::milliseconds;
    const Settings empty = Settings::From(Config());
    EXPECT_EQ(empty.http.max_body, 1048576u);
    EXPECT_EQ(empty.http.max_connections, 10000u);
    EXPECT_EQ(empty.http.header_timeout, milliseconds(60000));
    EXPECT_EQ(empty.http.body_timeout, milliseconds(60000));
    EXPECT_EQ(empty.http.keepalive_timeout, milliseconds(75000));
    EXPECT_EQ(empty.http.ws_command_timeout, milliseconds(60000));

    const Settings s = Settings::From(
        Config::Parse("[prod]\nmax_body = 4096\nmax_connections = 0\nheader_timeout = 5\nbody_timeout = x\n"
                      "keepalive_timeout = 7\nws_command_timeout = -3\n"));
    EXPECT_EQ(s.http.max_body, 4096u);
    EXPECT_EQ(s.http.max_connections, 10000u);  // not positive: the default
    EXPECT_EQ(s.http.header_timeout, milliseconds(5000));
    EXPECT_EQ(s.http.body_timeout, milliseconds(60000));
    EXPECT_EQ(s.http.keepalive_timeout, milliseconds(7000));
    EXPECT_EQ(s.http.ws_command_timeout, milliseconds(60000));
}

}  // namespace
}  // namespace vesk::base
