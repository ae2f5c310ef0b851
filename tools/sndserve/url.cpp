// URL parsing: nothing here touches the file system.
#include "url.h"

#include <algorithm>
#include <cstdio>

namespace sndserve {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Digits of text[at, at + n) as a number, or -1.
int digits(std::string_view text, std::size_t at, std::size_t n) {
  if (at + n > text.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

Target split_target(std::string_view target) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<std::string> archive_name(std::string_view encoded) {
  if (encoded.empty() || encoded.size() > 3 * kMaxNameBytes) return std::nullopt;
  std::string name;
  // Each component is decoded on its own, so an encoded slash can never become a separator.
  std::size_t start = 0;
  while (start <= encoded.size()) {
    const std::size_t slash = std::min(encoded.find('/', start), encoded.size());
    const auto part = percent_decode(encoded.substr(start, slash - start));
    if (!part || part->empty() || (*part)[0] == '.') return std::nullopt;  // "", ".", "..", hidden
    for (const char c : *part) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') return std::nullopt;
    }
    if (!name.empty()) name += '/';
    name += *part;
    if (name.size() > kMaxNameBytes) return std::nullopt;
    if (slash == encoded.size()) break;
    start = slash + 1;
  }
  return name;
}

std::optional<Query> parse_query(std::string_view encoded, std::string& reason) {
  Query q;
  std::size_t start = 0;
  while (start < encoded.size()) {
    const std::size_t amp = std::min(encoded.find('&', start), encoded.size());
    std::string_view pair = encoded.substr(start, amp - start);
    start = amp + 1;
    if (pair.empty()) continue;
    if (q.size() == kMaxQueryParams) {
      reason = "too many query parameters (at most " + std::to_string(kMaxQueryParams) + ")";
      return std::nullopt;
    }
    const std::size_t eq = pair.find('=');
    std::string key_raw(pair.substr(0, eq)), value_raw;
    if (eq != std::string_view::npos) value_raw = pair.substr(eq + 1);
    std::replace(key_raw.begin(), key_raw.end(), '+', ' ');
    std::replace(value_raw.begin(), value_raw.end(), '+', ' ');
    auto key = percent_decode(key_raw);
    auto value = percent_decode(value_raw);
    if (!key || !value) {
      reason = "malformed %-escape in the query";
      return std::nullopt;
    }
    if (key->size() > kMaxQueryValueBytes || value->size() > kMaxQueryValueBytes) {
      reason = "query value longer than " + std::to_string(kMaxQueryValueBytes) + " bytes";
      return std::nullopt;
    }
    if (key->find('\0') != std::string::npos || value->find('\0') != std::string::npos) {
      reason = "NUL in the query";
      return std::nullopt;
    }
    if (query_value(q, *key)) {
      reason = "query parameter '" + *key + "' given twice";
      return std::nullopt;
    }
    q.emplace_back(std::move(*key), std::move(*value));
  }
  return q;
}

std::optional<std::string> query_value(const Query& q, std::string_view key) {
  for (const auto& [k, v] : q)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<int64_t> parse_date(std::string_view text, std::string& reason) {
  const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
  if (text.size() != 10 || y < 0 || m < 0 || d < 0 || text[4] != '-' || text[7] != '-') {
    reason = "a date is YYYY-MM-DD";
    return std::nullopt;
  }
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) {
    reason = "no such date";
    return std::nullopt;
  }
  return days_from_civil(y, unsigned(m), unsigned(d)) * kSecondsPerDay;
}

std::optional<TimeBound> parse_time(std::string_view text, std::string& reason) {
  if (text.size() == 10) {
    const auto day = parse_date(text, reason);
    if (!day) return std::nullopt;
    return TimeBound{*day, true};
  }
  const bool seconds = text.size() == 20;
  if ((text.size() != 17 && !seconds) || text[10] != 'T' || text.back() != 'Z' ||
      text[13] != ':' || (seconds && text[16] != ':')) {
    reason = "a time is YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]Z (UT)";
    return std::nullopt;
  }
  const auto day = parse_date(text.substr(0, 10), reason);
  if (!day) return std::nullopt;
  const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = seconds ? digits(text, 17, 2) : 0;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    reason = "no such time of day";
    return std::nullopt;
  }
  return TimeBound{*day + h * 3600 + mi * 60 + s, false};
}

std::string date_text(int64_t t) {
  // The inverse of days_from_civil (Howard Hinnant's civil_from_days).
  const int64_t z = (t >= 0 ? t : t - (kSecondsPerDay - 1)) / kSecondsPerDay + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

}  // namespace sndserve
