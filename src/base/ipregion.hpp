#pragma once
// The IPv4-to-region lookup over an IP-region file held in memory, in the published xdb layout
// (little-endian): a 256-byte header; a vector index of 256 x 256 entries of 8 bytes, one per
// pair of leading octets, holding the offset of the block's first 14-byte segment and the offset
// just past its last one ((0, 0): no range); segments of first IP u32, last IP u32, region text
// length u16 and region text offset u32, sorted inside their block. tools/xdbgen.cpp writes it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::base {

/// A searcher cannot be made, or an address cannot be searched.
class IpRegionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A dotted IPv4 address "a.b.c.d": four parts of one to three decimal digits, each at most 255,
/// nothing before, between or after them. Nullopt for any other text.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);

/// A searcher over the file's bytes; it keeps a view of them, so the bytes must outlive it. It
/// only reads, so any number of searchers may search one content at once.
class IpRegionSearcher {
  public:
    static constexpr std::size_t kHeaderSize = 256;
    static constexpr std::size_t kVectorIndexSize = 256 * 256 * 8;
    static constexpr std::size_t kSegmentSize = 14;

    /// Refuses (IpRegionError) content that is not empty but too short for the header and the
    /// vector index. Empty content makes a searcher that finds nothing.
    explicit IpRegionSearcher(std::string_view content);

    /// The region text of the range holding the dotted address, or an empty text when no range
    /// holds it. Throws IpRegionError for a text that is not a dotted IPv4 address, and for an
    /// index entry, segment or region text that lies outside the content.
    std::string Search(std::string_view ip) const;
    /// The same for an address as a number (a.b.c.d is a << 24 | b << 16 | c << 8 | d).
    std::string Search(std::uint32_t ip) const;

  private:
    std::string_view content_;
};

}  // namespace vesk::base
