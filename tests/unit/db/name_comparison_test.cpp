// What a collation's name makes of user names: the comparison derived from its flags, and which
// spellings then share a key.
#include "db/name_comparison.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vesk::db {
namespace {

TEST(NameComparison, DerivedFromTheCollationsFlags) {
    const std::pair<const char*, const char*> cases[] = {
        {"Chinese_PRC_CI_AS", "ICU zh_CN, secondary strength"},
        {"chinese_prc_ci_ai", "ICU zh_CN, primary strength"},
        {"Chinese_PRC_CS_AS", "exact text"},
        {"Latin1_General_CI_AS", "ICU root, secondary strength"},
        {"SQL_Latin1_General_CP1_CI_AS", "ICU root, secondary strength"},
        {"Latin1_General_100_CI_AS_SC_UTF8", "ICU root, secondary strength"},
        {"bbf_unicode_cp1_cs_ai", "ICU root, primary strength with case level"},
        {"Turkish_CI_AS", "ICU tr_TR, secondary strength"},
        {"Finnish_Swedish_CI_AI", "ICU sv_SE, primary strength"},
        {"Latin1_General_CI_AS_WS", "exact text"},  // width apart: ICU would tell case apart too
        {"Japanese_CI_AS_KS", "exact text"},
        {"Japanese_XJIS_140_CI_AS_VSS", "exact text"},
        {"Latin1_General_BIN", "exact text"},
        {"Chinese_PRC_BIN2", "exact text"},
    };
    for (const auto& [collation, described] : cases) {
        const auto names = NameComparison::ForCollation(collation);
        EXPECT_EQ(names.Describe(), described) << collation;
        EXPECT_TRUE(names.understood()) << collation;
        EXPECT_EQ(names.collation(), collation);
    }
    for (const char* unknown : {"", "Chinese_PRC", "Latin1_General_CI", "x_CI_CS_AS"}) {
        const auto names = NameComparison::ForCollation(unknown);
        EXPECT_FALSE(names.understood()) << unknown;
        EXPECT_EQ(names.Describe(), "exact text") << unknown;
    }
    EXPECT_EQ(NameComparison().Describe(), "bytes");
}

// Which spellings share a key under each kind of collation: a case-insensitive one folds what
// ICU's strength folds (case, width, compatibility forms, final sigma), a case-sensitive one
// nothing but the blanks at the end.
TEST(NameComparison, SpellingsThatShareAKey) {
    struct Case {
        const char* collation;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Chinese_PRC_CI_AS", "casey", "Casey", true},
        {"Chinese_PRC_CI_AS", "kate", "KATE  ", true},
        {"Chinese_PRC_CI_AS", "kate", "\u212aate", true},  // Kelvin sign
        {"Chinese_PRC_CI_AS", "fitz", "\ufb01tz", true},   // ligature
        {"Chinese_PRC_CI_AS", "kate", "ｋａｔｅ", true},
        {"Chinese_PRC_CI_AS", "σοφιασ", "ΣΟΦΙΑς", true},
        {"Chinese_PRC_CI_AS", "kate", " kate", false},
        {"Chinese_PRC_CI_AS", "kate", "kate\u3000", false},
        {"Chinese_PRC_CI_AS", "kate", "kate\t", false},
        {"Chinese_PRC_CI_AS", "josé", "jose", false},
        {"Chinese_PRC_CI_AS", "张三", "張三", false},
        {"Chinese_PRC_CI_AI", "josé", "JOSE", true},
        {"Finnish_Swedish_CI_AI", "ä", "a", false},
        {"Turkish_CI_AS", "i", "I", false},
        {"Latin1_General_CI_AS", "i", "I", true},
        {"Latin1_General_CS_AI", "josé", "jose", true},
        {"Latin1_General_CS_AI", "casey", "Casey", false},
        {"Chinese_PRC_CS_AS", "casey", "Casey", false},
        {"Chinese_PRC_CS_AS", "casey", "ｃａｓｅｙ", false},
        {"Chinese_PRC_CS_AS", "casey", "casey   ", true},
        {"Chinese_PRC_CS_AS", "\u00e9", "e\u0301", false},
        {"Latin1_General_CI_AS", "a\xff", "a\xfe", false},  // not UTF-8: its own bytes
        {"Latin1_General_CI_AS", "a\xff ", "a\xff", true},
    };
    for (const auto& c : cases) {
        const auto names = NameComparison::ForCollation(c.collation);
        EXPECT_EQ(names.Key(c.a) == names.Key(c.b), c.same) << c.collation << ": " << c.a << " / " << c.b;
    }
    const NameComparison bytes;
    EXPECT_EQ(bytes.Key("kate "), "kate ");
    EXPECT_NE(bytes.Key("kate"), bytes.Key("Kate"));
}

// SQL Server's comparison before its collation is known: the exact text, blanks at the end aside,
// so that no two names the database might tell apart meet.
TEST(NameComparison, ExactTextDropsOnlyTheBlanksAtTheEnd) {
    const auto exact = NameComparison::ExactText();
    EXPECT_EQ(exact.Key("Admin  "), "Admin");
    EXPECT_EQ(exact.Key(" admin\t"), " admin\t");
    EXPECT_NE(exact.Key("ADMIN"), exact.Key("admin"));
    EXPECT_NE(exact.Key("ADMIN"), exact.Key("ＡＤＭＩＮ"));
}

// Copies share one collator; keys made on many threads at once agree with those made on one.
TEST(NameComparison, KeysFromManyThreadsAgree) {
    const auto names = NameComparison::ForCollation("Chinese_PRC_CI_AS");
    const std::string expected = names.Key("Kate");
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t, copy = names] {
            for (int i = 0; i < 500; ++i) mismatches[t] += copy.Key(i % 2 ? "KATE " : "ｋａｔｅ") != expected;
        });
    }
    for (auto& th : threads) th.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace vesk::db
