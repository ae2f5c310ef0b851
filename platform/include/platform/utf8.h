// UTF-8 encoding and decoding of single characters, for text dumps, the terminal and text input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char32_t kBadUtf8 = 0xFFFD;

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// Decodes the character at text[i] and moves i past it; kBadUtf8 for a malformed sequence
// (i then moves past the bytes that were looked at, at least one).
char32_t next_utf8(std::string_view text, size_t& i);

// The whole text as characters.
std::u32string decode_utf8(std::string_view text);

}  // namespace platform
