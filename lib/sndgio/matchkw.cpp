// The abbreviated keyword matcher: keywords written like "Ex[it]", where the letters before
// "[" must be typed and the bracketed ones may follow.
#include "sndgio.h"

namespace snd {

namespace {

constexpr int kNoMatch = -99;

bool continues_word(char c, bool underscore) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (underscore && c == '_');
}

// Equal on the low 7 bits, or equal with bit 0x20 flipped (the other letter case). The
// keyword's terminator never matches, so the walk cannot run past a keyword's end.
bool same_char(char word_char, char keyword_char) {
  if (keyword_char == '\0') return false;
  const int w = static_cast<unsigned char>(word_char) & 0x7F;
  const int k = static_cast<unsigned char>(keyword_char) & 0x7F;
  return w == k || (w ^ 0x20) == k;
}

bool matches(const char* keyword, const char* word, bool underscore) {
  bool mandatory_done = false;
  for (;;) {
    if (!same_char(*word, *keyword)) return false;
    ++word;
    ++keyword;
    if (*keyword == '[') mandatory_done = true;
    if (*keyword == '[' || *keyword == ']') ++keyword;
    if (!continues_word(*word, underscore)) return *keyword == '\0' || mandatory_done;
  }
}

int match_list(const char* const* keywords, const char* word, bool underscore) {
  if (keywords == nullptr || word == nullptr || *word == '\0') return kNoMatch;
  for (int i = 0; keywords[i] != nullptr; ++i) {
    if (matches(keywords[i], word, underscore)) return i;
  }
  return kNoMatch;
}

}  // namespace

int matchkw(const char* const* keywords, const char* word) {
  return match_list(keywords, word, false);
}

int matchkw_underscore(const char* const* keywords, const char* word) {
  return match_list(keywords, word, true);
}

}  // namespace snd
