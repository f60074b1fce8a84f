// The IP-region searcher over files written by veskora-xdbgen, and over damaged contents.
#include "base/ipregion.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace vesk::base {
namespace {

// Builds a real database file from rows of first address, last address and region text, and
// returns its bytes. Tests can then search them directly or damage a copy.
std::string Generate(const std::vector<std::vector<std::string>>& ranges) {
    test::TempDir dir;
    const auto file = dir.path() / "ipregion.xdb";
    test::WriteXdb(file, ranges);
    return test::ReadFile(file);
}

// Stores the value low byte first, the byte order of the file: 0x01020304 becomes 04 03 02 01. It
// overwrites four existing bytes and never grows the buffer.
void Put32(std::string& buf, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) buf[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

/// The index entry of the block of a.b.*.*.
std::size_t Entry(std::uint32_t a, std::uint32_t b) { return IpRegionSearcher::kHeaderSize + (a << 8 | b) * 8; }

TEST(IpRegion, ParseIpv4) {
    // The first octet lands in the highest byte. Leading zeros are read as decimal, so 010 is 10
    // and not octal 8, but an octet may have no more than three digits. The whole text must be the
    // address: spaces, signs or a port make it invalid.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"10.0.0.1", 0x0A000001u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},
        {"010.1.1.1", 0x0A010101u},
        {"", std::nullopt},
        {"host.example", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.1.2", std::nullopt},
        {"10.0.0.256", std::nullopt},
        {"10.0.0.1 ", std::nullopt},
        {" 10.0.0.1", std::nullopt},
        {"10..0.1", std::nullopt},
        {"10.0.0.0001", std::nullopt},
        {"+1.0.0.1", std::nullopt},
        {"10.0.0.1:9000", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIpv4(text), expected) << text;
}

TEST(IpRegion, SearchesGeneratedFile) {
    // Both ends of a range belong to it. The first range covers all 256 blocks of 10.*, so each of
    // their index entries must lead to it, while the other three share the single block 1.2 and
    // test the search among neighbours and gaps.
    const std::string content = Generate({{"10.0.0.0", "10.255.255.255", "内网|0|0|内网IP|内网IP"},
                                          {"1.2.3.0", "1.2.3.255", "中国|0|广东省|深圳市|电信"},
                                          {"1.2.5.7", "1.2.5.7", "one"},
                                          {"1.2.5.9", "1.2.6.1", "two"}});
    const IpRegionSearcher searcher(content);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10.0.0.1", "内网|0|0|内网IP|内网IP"},
        {"10.0.0.0", "内网|0|0|内网IP|内网IP"},
        {"10.255.255.255", "内网|0|0|内网IP|内网IP"},
        {"10.128.7.7", "内网|0|0|内网IP|内网IP"},
        {"1.2.3.4", "中国|0|广东省|深圳市|电信"},
        {"1.2.5.7", "one"},
        {"1.2.5.8", ""},  // between two ranges of one block
        {"1.2.5.6", ""},
        {"1.2.6.0", "two"},
        {"1.2.6.2", ""},
        {"1.2.2.255", ""},
        {"11.0.0.0", ""},  // the index entry of 11.0 is (0, 0)
        {"9.255.255.255", ""},
        {"255.255.255.255", ""},
    };
    for (const auto& [ip, region] : cases) EXPECT_EQ(searcher.Search(ip), region) << ip;
}

TEST(IpRegion, RefusesWhatIsNotAnAddress) {
    const std::string content = Generate({{"10.0.0.0", "10.255.255.255", "x"}});
    const IpRegionSearcher searcher(content);
    for (const char* ip : {"", "localhost", "10.0.0.1:9000", "::1"}) {
        try {
            (void)searcher.Search(std::string_view(ip));
            // Reached only when the search did not throw. The try block is used because the
            // message is compared too, and it must quote the input unchanged.
            ADD_FAILURE() << ip;
        } catch (const IpRegionError& e) {
            EXPECT_EQ(std::string(e.what()), "invalid ip address `" + std::string(ip) + "`");
        }
    }
}

TEST(IpRegion, EmptyContentFindsNothing) {
    // Empty content is accepted as a database without ranges, unlike content that is merely too
    // short. The address is still parsed, so bad text throws even here.
    const IpRegionSearcher searcher{std::string_view()};
    EXPECT_EQ(searcher.Search("10.0.0.1"), "");
    EXPECT_THROW((void)searcher.Search("nohost"), IpRegionError);
    // A file of ranges that maps nothing is a whole index of (0, 0) entries.
    const std::string none = Generate({});
    EXPECT_EQ(IpRegionSearcher(none).Search("1.2.3.4"), "");
}

TEST(IpRegion, RefusesContentTooShortForItsIndex) {
    const std::string content = Generate({{"10.0.0.0", "10.0.0.255", "x"}});
    // One byte, the header alone, and an index lacking its last byte: each is refused at
    // construction, before any search.
    for (const std::size_t size : {std::size_t{1}, IpRegionSearcher::kHeaderSize,
                                   IpRegionSearcher::kHeaderSize + IpRegionSearcher::kVectorIndexSize - 1}) {
        EXPECT_THROW(IpRegionSearcher(std::string_view(content).substr(0, size)), IpRegionError) << size;
    }
    // Header and index alone: the segments they point at lie beyond the content.
    const std::string cut = content.substr(0, IpRegionSearcher::kHeaderSize + IpRegionSearcher::kVectorIndexSize);
    const IpRegionSearcher searcher(cut);
    EXPECT_THROW((void)searcher.Search("10.0.0.1"), IpRegionError);
    EXPECT_EQ(searcher.Search("11.0.0.1"), "");
}

TEST(IpRegion, BoundsChecksEveryOffset) {
    const std::string good = Generate({{"10.0.0.0", "10.0.0.255", "region"}});
    const std::size_t entry = Entry(10, 0);
    // Reads the block's start, low byte first. Each char goes through uint8_t because a negative
    // char would be sign-extended over the higher bytes, and the top byte is widened to 32 bits so
    // that the shift does not reach the sign bit of int.
    const std::uint32_t block = static_cast<std::uint8_t>(good[entry]) |
                                static_cast<std::uint8_t>(good[entry + 1]) << 8 |
                                static_cast<std::uint8_t>(good[entry + 2]) << 16 |
                                static_cast<std::uint32_t>(static_cast<std::uint8_t>(good[entry + 3])) << 24;
    // Proves that the undamaged content works, so the exceptions below come from the damage.
    ASSERT_EQ(IpRegionSearcher(good).Search("10.0.0.9"), "region");

    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // An index entry holds the block's start at +0 and its end at +4. A segment takes 14 bytes,
    // with the text length in two bytes at +8 and the text offset at +10. The value good.size() is
    // the smallest offset outside the content.
    const std::vector<Damage> damages = {
        {"block end past the content", entry + 4, 0xFFFFFFF0u},
        {"block end before its start", entry + 4, block - 14},
        {"block start past the content", entry, 0xFFFFFFF0u},
        {"text offset past the content", block + 10, 0xFFFFFFFFu},
        {"text offset just past the content", block + 10, static_cast<std::uint32_t>(good.size())},
    };
    for (const auto& d : damages) {
        // A fresh copy for each case, so that one damage cannot hide behind another.
        std::string bad = good;
        Put32(bad, d.at, d.value);
        EXPECT_THROW((void)IpRegionSearcher(bad).Search("10.0.0.9"), IpRegionError) << d.what;
    }
    // A text length that runs past the end of the content.
    std::string bad = good;
    bad[block + 8] = static_cast<char>(0xFF);
    bad[block + 9] = static_cast<char>(0xFF);
    EXPECT_THROW((void)IpRegionSearcher(bad).Search("10.0.0.9"), IpRegionError);
    // A block shorter than one segment holds no range.
    bad = good;
    // 13 bytes are one short of a segment. That is no error: the search just finds nothing.
    Put32(bad, entry + 4, block + 13);
    EXPECT_EQ(IpRegionSearcher(bad).Search("10.0.0.9"), "");
}

}  // namespace
}  // namespace vesk::base
