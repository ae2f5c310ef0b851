// Parser of the headless input script.
#include "script.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/keys.h"
#include "platform/screen.h"

namespace platform::script {

namespace {

struct NamedKey {
  const char* name;
  uint8_t first, second;  // first 0: extended key with scan code second
};

constexpr NamedKey kKeys[] = {
    {"Enter", 13, 0},         {"Esc", 27, 0},           {"Tab", 9, 0},
    {"Bksp", 8, 0},           {"Space", 32, 0},         {"Up", 0, scan::kUp},
    {"Down", 0, scan::kDown}, {"Left", 0, scan::kLeft}, {"Right", 0, scan::kRight},
    {"Home", 0, scan::kHome}, {"End", 0, scan::kEnd},   {"PgUp", 0, scan::kPgUp},
    {"PgDn", 0, scan::kPgDn}, {"Ins", 0, scan::kIns},   {"Del", 0, scan::kDel},
    {"F11", 0, scan::kF11},   {"F12", 0, scan::kF12},
};

InputEvent key_event(uint8_t first, uint8_t second) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.bytes[0] = first;
  ev.bytes[1] = second;
  ev.length = first == 0 ? 2 : 1;
  return ev;
}

// Function keys: F1-F10, S-F1.., C-F1.., A-F1.. as scan codes.
std::optional<uint8_t> function_key(std::string_view t) {
  uint8_t base = scan::kF1;
  if (t.size() > 2 && t[1] == '-') {
    const char m = char(std::toupper(static_cast<unsigned char>(t[0])));
    base = m == 'S' ? scan::kShiftF1 : m == 'C' ? scan::kCtrlF1 : m == 'A' ? scan::kAltF1 : 0;
    if (!base) return std::nullopt;
    t.remove_prefix(2);
  }
  if (t.size() < 2 || (t[0] != 'F' && t[0] != 'f')) return std::nullopt;
  int n = 0;
  auto [p, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), n);
  if (ec != std::errc() || p != t.data() + t.size() || n < 1 || n > 10) return std::nullopt;
  return uint8_t(base + n - 1);
}

// Decodes UTF-8 text into code page 437 bytes; false when malformed or not representable.
bool to_cp437(std::string_view s, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) return false;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((n & 0xC0) != 0x80) return false;
      c = c << 6 | (n & 0x3F);
    }
    i += size_t(extra) + 1;
    const int byte = unicode_to_cp437(c);
    if (byte < 0) return false;
    out += char(byte);
  }
  return true;
}

size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool parse_ints(std::string_view args, int* out, int count) {
  for (int k = 0; k < count; ++k) {
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
    auto [p, ec] = std::from_chars(args.data(), args.data() + args.size(), out[k]);
    if (ec != std::errc()) return false;
    args.remove_prefix(size_t(p - args.data()));
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
    if (k + 1 < count) {
      if (args.empty() || args.front() != ',') return false;
      args.remove_prefix(1);
    }
  }
  return args.empty();
}

struct Parser {
  std::vector<Action> actions;
  int x = 0, y = 0, buttons = 0;

  void input(const InputEvent& ev) {
    Action a;
    a.event = ev;
    actions.push_back(a);
  }
  void mouse(InputEvent::Kind kind) {
    InputEvent ev;
    ev.kind = kind;
    ev.x = x;
    ev.y = y;
    ev.buttons = buttons;
    input(ev);
  }
  void move(int nx, int ny) {
    x = nx < 0 ? 0 : nx;
    y = ny < 0 ? 0 : ny;
    mouse(InputEvent::Kind::MouseMove);
  }
  void set_buttons(int b) {
    buttons = b;
    mouse(InputEvent::Kind::MouseButtons);
  }

  // A call token name(args); false when it is not one this script knows.
  bool call(std::string_view name, std::string_view args) {
    int v[4];
    if (name == "move" && parse_ints(args, v, 2)) {
      move(v[0], v[1]);
    } else if (name == "press" && (args == "l" || args == "r")) {
      set_buttons(buttons | (args == "l" ? 1 : 2));
    } else if ((name == "click" || name == "rclick") && parse_ints(args, v, 2)) {
      move(v[0], v[1]);
      set_buttons(buttons | (name == "click" ? 1 : 2));
      set_buttons(0);
    } else if (name == "drag" && parse_ints(args, v, 4)) {
      move(v[0], v[1]);
      set_buttons(buttons | 1);
      move(v[2], v[3]);
      set_buttons(0);
    } else if (name == "wait" && parse_ints(args, v, 1) && v[0] >= 0) {
      Action a;
      a.kind = Action::Kind::Wait;
      a.ms = uint32_t(v[0]);
      actions.push_back(a);
    } else if ((name == "shot" || name == "text") && !args.empty()) {
      Action a;
      a.kind = name == "shot" ? Action::Kind::Shot : Action::Kind::Text;
      a.path = std::string(args);
      actions.push_back(a);
    } else {
      return false;
    }
    return true;
  }

  bool word(std::string_view t) {
    if (t == "release") {
      set_buttons(0);
      return true;
    }
    if (utf8_length(t) == 1) {
      std::string b;
      if (!to_cp437(t, b)) return false;
      input(key_event(uint8_t(b[0]), 0));
      return true;
    }
    for (const NamedKey& k : kKeys) {
      if (t.size() == std::strlen(k.name) && strncasecmp(t.data(), k.name, t.size()) == 0) {
        input(key_event(k.first, k.second));
        return true;
      }
    }
    if (auto scan = function_key(t)) {
      input(key_event(0, *scan));
      return true;
    }
    if (t.size() == 3 && (t[0] == 'C' || t[0] == 'c') && t[1] == '-' &&
        std::isalpha(static_cast<unsigned char>(t[2]))) {
      input(key_event(uint8_t(std::tolower(static_cast<unsigned char>(t[2])) - 'a' + 1), 0));
      return true;
    }
    const size_t open = t.find('(');
    if (open != std::string_view::npos && open > 0 && t.back() == ')')
      return call(t.substr(0, open), t.substr(open + 1, t.size() - open - 2));
    return false;
  }
};

}  // namespace

std::optional<std::vector<Action>> parse(std::string_view text, std::string& error) {
  Parser p;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < text.size()) {
    if (blank(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (text[i] == '"' && i + 1 < text.size()) {
      std::string typed;
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
          typed += text[++i];
        } else if (text[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          typed += text[i];
        }
      }
      std::string bytes;
      const bool ok = closed && (i >= text.size() || blank(text[i])) && to_cp437(typed, bytes);
      if (!ok) {
        size_t end = i;
        while (end < text.size() && !blank(text[end])) ++end;
        error = "bad token '" + std::string(text.substr(start, end - start)) + "'";
        return std::nullopt;
      }
      for (char c : bytes) p.input(key_event(uint8_t(c), 0));
      continue;
    }
    // A word; a call's arguments in parentheses may hold blanks (paths).
    int depth = 0;
    while (i < text.size() && (depth > 0 || !blank(text[i]))) {
      if (text[i] == '(' && i > start)
        ++depth;
      else if (text[i] == ')' && depth > 0)
        --depth;
      ++i;
    }
    const std::string_view t = text.substr(start, i - start);
    if (!p.word(t)) {
      error = "bad token '" + std::string(t) + "'";
      return std::nullopt;
    }
  }
  return std::move(p.actions);
}

}  // namespace platform::script
