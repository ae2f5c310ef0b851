// Small pieces of JSON and HTML text: quoted strings, numbers that may be missing, escaping.
#pragma once

#include <string>
#include <string_view>

namespace sndserve {

// A JSON string literal of text (UTF-8 passed through, control characters escaped).
std::string json_string(std::string_view text);
// value with `decimals` digits after the point, or null for NaN.
std::string json_number(double value, int decimals);
// text with &, <, >, " and ' escaped for HTML.
std::string html_escape(std::string_view text);
// text percent-encoded for a URL path (letters, digits, "-._~/" kept).
std::string url_path_encode(std::string_view text);
// "2024-03-21 00:15:00" of t (UT).
std::string time_text(int64_t t);

}  // namespace sndserve
