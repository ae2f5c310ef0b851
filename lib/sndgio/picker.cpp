// The file picker: the files matching a pattern in columns of the current text window, a
// highlight moved over them by keys (and the mouse in the pulsview variant), Enter to choose.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "sndgio.h"

namespace snd {

namespace {

constexpr int kColumnWidth = 13;
constexpr int kNameField = 12;  // an 8.3 name

// The highlighted entry, its slot on the page and the page on the screen, kept between calls;
// every call ends with entry 1 highlighted on page 0.
PickerView memory{1, 1, 0};

enum class Outcome { Pending, Accepted, Cancelled };

class Picker {
 public:
  Picker(const std::vector<std::string>& names, PickerView& view) : names_(names), memory_(view) {
    int16_t top = 1, left = 1, bottom = 1, right = 1;
    gfx::gettextwindow(&top, &left, &bottom, &right);
    // A window narrower than one column or without rows still gets one slot, so the layout
    // never divides by zero.
    columns_ = std::max(1, (right - left - 1) / kColumnWidth);
    rows_ = std::max(1, bottom - top + 1);
    page_size_ = columns_ * rows_;
    colour_ = gfx::gettextcolor();
  }
  ~Picker() { gfx::settextcolor(colour_); }

  int count() const { return static_cast<int>(names_.size()); }
  int columns() const { return columns_; }
  int page_size() const { return page_size_; }
  const std::string& name(int n) const { return names_[n - 1]; }

  void draw_page(int page) {
    wclear(0);
    const int first = page * page_size_ + 1;
    for (int k = first; k < first + page_size_ && k <= count(); ++k) write_entry(k, false);
    memory_.page = page;
  }

  // Moves the highlight to entry n, drawing n's page when it is not on the screen.
  void highlight(int n) {
    if ((n - 1) / page_size_ == memory_.page) {
      if (memory_.entry >= 1 && memory_.entry <= count() &&
          (memory_.entry - 1) / page_size_ == memory_.page) {
        write_entry(memory_.entry, false);
      }
    } else {
      draw_page((n - 1) / page_size_);
    }
    write_entry(n, true);
    memory_.entry = n;
    memory_.slot = (n - 1) % page_size_ + 1;
  }

 private:
  void write_entry(int k, bool bright) {
    const int slot = (k - 1) % page_size_;
    gfx::settextposition(static_cast<int16_t>(slot / columns_ + 1),
                         static_cast<int16_t>((slot % columns_) * kColumnWidth + 1));
    gfx::settextcolor(static_cast<int16_t>(bright ? colour_ + 8 : colour_));
    // A name longer than an 8.3 name shows its first 11 characters and a "~".
    const std::string& full = name(k);
    std::string shown = full.size() > kNameField ? full.substr(0, kNameField - 1) + "~" : full;
    shown.resize(kNameField, ' ');
    gfx::outmem(shown.c_str(), static_cast<int16_t>(shown.size()));
    gfx::settextcolor(colour_);
  }

  const std::vector<std::string>& names_;
  PickerView& memory_;
  int columns_ = 1;
  int rows_ = 1;
  int page_size_ = 1;
  int16_t colour_ = 7;
};

// The files of the pattern: read-only and archive files allowed, so no hidden or system files
// and no directories.
std::vector<std::string> list_files(const char* pattern) {
  std::vector<std::string> names;
  if (pattern == nullptr) return names;
  constexpr unsigned kAllowed = dos::kAttrReadOnly | dos::kAttrArchive;
  constexpr unsigned kRefused = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrSubdir;
  dos::FindData found;
  for (unsigned rc = dos::findfirst(pattern, kAllowed, &found); rc == 0;
       rc = dos::findnext(&found)) {
    if ((found.attrib & kRefused) == 0) names.push_back(found.name);
  }
  return names;
}

constexpr int kTone = 1500;
constexpr int kToneMs = 100;

// Moves of the keyboard-and-mouse variant; key is an input code.
Outcome move_mouse_variant(uint16_t key, int* n, const Picker& p) {
  const int count = p.count();
  const int columns = p.columns();
  const int page = p.page_size();
  switch (key) {
    case platform::input_scan(platform::scan::kHome):
      *n = 1;
      break;
    case platform::input_scan(platform::scan::kUp):
      *n -= columns;
      if (*n < 1) *n += count;
      if (*n < 1) *n = count;
      break;
    case platform::input_scan(platform::scan::kPgUp):
      *n -= page;
      if (*n < 1) *n = count;
      break;
    case platform::input_scan(platform::scan::kLeft):
      if (--*n < 1) *n = count;
      break;
    case platform::input_scan(platform::scan::kRight):
      if (++*n > count) *n = 1;
      break;
    case platform::input_scan(platform::scan::kEnd):
      *n = count;
      break;
    case platform::input_scan(platform::scan::kDown):
      *n += columns;
      if (*n > count) *n = *n % columns + 1;
      if (*n > count) *n = 1;
      break;
    case platform::input_scan(platform::scan::kPgDn):
      *n += page;
      if (*n > count) *n = 1;
      break;
    case platform::kInputEnter:
      return Outcome::Accepted;
    case platform::kInputEsc:
      return Outcome::Cancelled;
    default:
      tone(kTone, kToneMs);
      break;
  }
  return Outcome::Pending;
}

// Moves of the keyboard variant; scan is the second code of an extended key.
void move_keys_variant(int scan_code, int* n, const Picker& p) {
  const int count = p.count();
  switch (scan_code) {
    case platform::scan::kHome:
      *n = 1;
      break;
    case platform::scan::kUp:
      *n -= p.columns();
      if (*n < 1) *n = count;
      break;
    case platform::scan::kPgUp:
      *n -= p.page_size();
      if (*n < 1) *n = count;
      break;
    case platform::scan::kLeft:
      if (--*n < 1) *n = count;
      break;
    case platform::scan::kRight:
      if (++*n > count) *n = 1;
      break;
    case platform::scan::kEnd:
      *n = count;
      break;
    case platform::scan::kDown:
      *n += p.columns();
      if (*n > count) *n = 1;
      break;
    case platform::scan::kPgDn:
      *n += p.page_size();
      if (*n > count) *n = 1;
      break;
    default:
      tone(kTone, kToneMs);
      break;
  }
}

// Turns a mouse change into a key: left button Enter, right button Esc, a movement of the
// pointer away from the noted position a cursor key, the pointer then put back at (320, 120).
uint16_t mouse_to_key(uint16_t code, int* noted_x, int* noted_y) {
  uint16_t key = code;
  if (mouse.buttons == 1) key = platform::kInputEnter;
  if (mouse.buttons == 2) key = platform::kInputEsc;
  auto recentre = [] { set_pointer_position(320, 120); };
  if (*noted_y - 8 > mouse.pointer_y) {
    key = platform::input_scan(platform::scan::kUp);
    recentre();
    *noted_y = mouse.pointer_y;
  }
  if (*noted_y < mouse.pointer_y) {
    key = platform::input_scan(platform::scan::kDown);
    recentre();
    *noted_y = mouse.pointer_y;
  }
  if (*noted_x - 8 > mouse.pointer_x) {
    key = platform::input_scan(platform::scan::kLeft);
    recentre();
    *noted_x = mouse.pointer_x;
  }
  if (*noted_x + 8 < mouse.pointer_x) {
    key = platform::input_scan(platform::scan::kRight);
    recentre();
    *noted_x = mouse.pointer_x;
  }
  return key & 0x30FF;
}

// The chosen entry (1-based), 0 when cancelled.
int run_mouse_variant(Picker& p) {
  int n = 1;
  int noted_x = 0, noted_y = 0;
  for (;;) {
    uint16_t code = poll_input();
    if (code & kInputMouse) code = mouse_to_key(code, &noted_x, &noted_y);
    if (code == 0) continue;  // the platform's poll keeps an idle loop from spinning
    const Outcome outcome = move_mouse_variant(code, &n, p);
    if (outcome == Outcome::Accepted) return n;
    if (outcome == Outcome::Cancelled) return 0;
    p.highlight(n);
  }
}

// An empty list: nothing to move over; Enter (or a left click) and Esc (or a right click) end.
void wait_enter_or_esc() {
  int noted_x = 0, noted_y = 0;
  for (;;) {
    uint16_t code = poll_input();
    if (code & kInputMouse) code = mouse_to_key(code, &noted_x, &noted_y);
    if (code == platform::kInputEnter || code == platform::kInputEsc) return;
    if (code != 0) tone(kTone, kToneMs);
  }
}

std::optional<std::string> run_keys_variant(Picker& p) {
  int n = 1;
  for (;;) {
    const int c = dos::getch();
    if (c == 13) return p.name(n);
    if (c == 27) return std::nullopt;
    if (c == 0 || c == 224) {
      move_keys_variant(dos::getch(), &n, p);
    } else {
      tone(kTone, kToneMs);
    }
    p.highlight(n);
  }
}

enum class Variant { KeysAndMouse, Keys };

std::string result;

const char* pick(const char* pattern, Variant variant) {
  result.clear();
  bool chosen = false;
  if (variant == Variant::KeysAndMouse) {
    init_mouse();
    hide_pointer();
  }
  std::vector<std::string> names = list_files(pattern);
  if (!names.empty()) {
    Picker p(names, memory);
    p.draw_page(0);
    p.highlight(1);
    std::optional<std::string> choice;
    if (variant == Variant::KeysAndMouse) {
      if (const int n = run_mouse_variant(p); n > 0) choice = p.name(n);
    } else {
      choice = run_keys_variant(p);
    }
    p.highlight(1);
    if (choice) {
      result = std::move(*choice);
      chosen = true;
    }
  }
  wclear(0);
  if (variant == Variant::KeysAndMouse) show_pointer();
  return chosen ? result.c_str() : nullptr;
}

}  // namespace

const char* pickfile(const char* pattern) {
  return pick(pattern, Variant::KeysAndMouse);
}

const char* pickfile_keys(const char* pattern) {
  return pick(pattern, Variant::Keys);
}

int pickentry(const std::vector<std::string>& names, PickerView& view) {
  hide_pointer();
  int chosen = 0;
  if (names.empty()) {
    wclear(0);
    wait_enter_or_esc();
  } else {
    Picker p(names, view);
    p.draw_page(0);
    p.highlight(1);
    chosen = run_mouse_variant(p);
    if (chosen > 0) {
      p.highlight(1);
      wclear(0);
    }
  }
  show_pointer();
  return chosen;
}

}  // namespace snd
