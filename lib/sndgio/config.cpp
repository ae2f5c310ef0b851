// Readers of configuration files made of "KEY value ; comment" lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "sndgio.h"

namespace snd {

namespace {

// Lines are read in pieces of at most 99 characters; a longer line gives several pieces.
constexpr int kLineBuffer = 100;

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next blank-separated word from *p on, at most 99 characters; *p moves past it.
std::string next_word(const char** p) {
  const char* s = *p;
  while (*s != '\0' && is_space(*s)) ++s;
  const char* start = s;
  while (*s != '\0' && !is_space(*s) && s - start < kLineBuffer - 1) ++s;
  *p = s;
  return std::string(start, s);
}

// Cuts at the first ";" or new line and turns tabs into blanks.
std::string cut_line(const char* s) {
  std::string out;
  for (; *s != '\0' && *s != ';' && *s != '\n'; ++s) out.push_back(*s == '\t' ? ' ' : *s);
  return out;
}

// Finds the next significant line whose first word is key; returns the text after the key.
std::optional<std::string> find_key_line(const char* key, FILE* file) {
  char line[kLineBuffer];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (!cfgsignificant(line)) continue;
    const char* p = line;
    if (next_word(&p) == key) return std::string(p);
  }
  return std::nullopt;
}

}  // namespace

bool cfgsignificant(const char* line) {
  if (line == nullptr) return false;
  for (; *line != '\0' && *line != ';'; ++line) {
    if (is_alnum(*line)) return true;
  }
  return false;
}

const char* cfgword(const char* key, FILE* file) {
  static std::optional<std::string> result;
  result.reset();
  if (key == nullptr || file == nullptr) return nullptr;
  std::rewind(file);
  if (auto rest = find_key_line(key, file)) {
    const char* p = rest->c_str();
    result = next_word(&p);  // a key line without a value gives an empty text
  }
  return result ? result->c_str() : nullptr;
}

const char* cfgrest(const char* key, FILE* file) {
  static std::optional<std::string> result;
  result.reset();
  if (key == nullptr || file == nullptr) return nullptr;
  if (auto rest = find_key_line(key, file)) {
    std::string text = cut_line(rest->c_str());
    result = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  }
  return result ? result->c_str() : nullptr;
}

const char* cfgnextline(FILE* file, int16_t* counter) {
  static std::optional<std::string> result;
  result.reset();
  if (file == nullptr) return nullptr;
  char line[kLineBuffer];
  for (;;) {
    const bool got = std::fgets(line, sizeof line, file) != nullptr;
    if (counter != nullptr) *counter = static_cast<int16_t>(*counter + 1);
    if (!got) return nullptr;
    std::string text = cut_line(line);
    if (text.find_first_not_of(' ') != std::string::npos) {
      result = std::move(text);
      return result->c_str();
    }
  }
}

}  // namespace snd
