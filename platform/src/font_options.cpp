// Parsing of font selection option texts.
#include "font_options.h"

#include <cctype>

namespace fonts {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Reads a decimal number at pos (blanks before it allowed); nullopt when there are no digits.
std::optional<int> read_number(std::string_view text, size_t& pos) {
  size_t p = pos;
  while (p < text.size() && is_blank(text[p])) ++p;
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return std::nullopt;
  long value = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
    if (value < 100000) value = value * 10 + (text[p] - '0');
    ++p;
  }
  pos = p;
  return static_cast<int>(value);
}

// Reads a typeface name: the text between quotes, or up to a blank or quote when unquoted.
std::string read_name(std::string_view text, size_t& pos) {
  size_t p = pos;
  while (p < text.size() && is_blank(text[p])) ++p;
  std::string name;
  if (p < text.size() && text[p] == '\'') {
    ++p;
    while (p < text.size() && text[p] != '\'') name += text[p++];
    if (p < text.size()) ++p;  // closing quote
  } else {
    while (p < text.size() && !is_blank(text[p]) && text[p] != '\'') name += text[p++];
  }
  pos = p;
  while (!name.empty() && is_blank(name.back())) name.pop_back();
  while (!name.empty() && is_blank(name.front())) name.erase(name.begin());
  return name;
}

}  // namespace

FontRequest parse_font_options(std::string_view text) {
  FontRequest req;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos++])));
    switch (c) {
      case 't': {
        std::string name = read_name(text, pos);
        if (!name.empty()) req.typeface = std::move(name);
        break;
      }
      case 'h':
        if (auto n = read_number(text, pos)) req.height = *n;
        break;
      case 'w':
        if (auto n = read_number(text, pos)) req.width = *n;
        break;
      case 'n':
        if (auto n = read_number(text, pos)) req.number = *n;
        break;
      case 'f':
        req.fixed = true;
        break;
      case 'p':
        req.fixed = false;
        break;
      case 'v':
        req.vector = true;
        break;
      case 'r':
        req.vector = false;
        break;
      case 'b':
        req.best_fit = true;
        break;
      default:  // blanks, stray quotes and anything unknown
        break;
    }
  }
  return req;
}

}  // namespace fonts
