// The parts of a request that come from the URL, parsed and checked before anything is looked
// up: the path's archive names (percent-decoded, one folder level at a time, refusing encoded
// slashes, NUL and control characters, "." and ".." and hidden names), the query (decoded,
// bounded, each key once) and the dates and times its values give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sndserve {

// Longest archive name accepted from a URL, bytes after decoding.
inline constexpr std::size_t kMaxNameBytes = 1024;
// Most query parameters and longest query value accepted.
inline constexpr std::size_t kMaxQueryParams = 16;
inline constexpr std::size_t kMaxQueryValueBytes = 256;

// A request target split at its first '?': the path and the query, both still encoded.
struct Target {
  std::string_view path;
  std::string_view query;
};
Target split_target(std::string_view target);

// %XX escapes decoded; nullopt for a malformed escape. '+' stays '+' (paths).
std::optional<std::string> percent_decode(std::string_view text);

// A sounding's name relative to the archive from the encoded rest of a URL path ("2024/x.SND"):
// nullopt for anything that could name a file outside the archive or a hidden one.
std::optional<std::string> archive_name(std::string_view encoded);

// The query's key=value pairs, decoded ('+' as space), in order; nullopt with reason for a
// malformed escape, too many or too long values, or a key given twice.
using Query = std::vector<std::pair<std::string, std::string>>;
std::optional<Query> parse_query(std::string_view encoded, std::string& reason);
// The value of key, or nullopt.
std::optional<std::string> query_value(const Query& q, std::string_view key);

// A UT date "YYYY-MM-DD" (1970-01-01 to 9999-12-31, a real calendar day) as seconds since 1970
// at its midnight; nullopt with reason.
std::optional<int64_t> parse_date(std::string_view text, std::string& reason);
// A date, or a UT time "YYYY-MM-DDTHH:MM[:SS]Z", as seconds since 1970.
struct TimeBound {
  int64_t seconds = 0;
  bool whole_day = false;  // given as a date
};
std::optional<TimeBound> parse_time(std::string_view text, std::string& reason);

// "YYYY-MM-DD" of t (UT).
std::string date_text(int64_t t);

}  // namespace sndserve
