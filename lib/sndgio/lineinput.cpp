// One line of input at the cursor of the current window, offered with a default answer: the
// first key decides whether the default is taken, replaced or edited; the editor handles the
// rest (insert, Backspace, Delete, Home, End, Left, Right).
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace snd {

namespace {

constexpr size_t kMaxText = 79;  // an 80-character buffer with its terminator

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr int kHome = 0x47, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDelete = 0x53;

// The field being edited: where it starts in the window and in which colour it is shown.
struct Field {
  gfx::RowCol at;
  int16_t colour = 7;  // the window's text colour; the field is shown in its bright form
};

void write_raw(const std::string& text) {
  if (!text.empty()) gfx::outmem(text.data(), static_cast<int16_t>(text.size()));
}

void blank(const Field& f, size_t length) {
  gfx::settextposition(f.at.row, f.at.col);
  write_raw(std::string(length, ' '));
  gfx::settextposition(f.at.row, f.at.col);
}

// Clears length + 1 cells at the field, writes the text and puts the cursor at index c.
void lineshow(const std::string& text, const Field& f, size_t length, size_t c) {
  blank(f, length + 1);
  write_raw(text);
  gfx::settextposition(f.at.row, static_cast<int16_t>(f.at.col + c));
}

bool printable(int key) {
  return key >= 0x20 && key <= 0x7E;
}

// Edits text with the cursor at index c; true when accepted with Enter, false on Esc.
bool lineedit(std::string& text, const Field& f, size_t c) {
  lineshow(text, f, text.size() + 1, c);
  for (;;) {
    const int key = dos::getch();
    if (key == kEnter) return true;
    if (key == kEsc) return false;
    if (printable(key)) {
      if (text.size() >= kMaxText) {
        tone(1000, 200);
      } else {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(c), static_cast<char>(key));
        ++c;
      }
    } else if (key == kBackspace) {
      if (c == 0) {
        tone(1000, 200);
      } else {
        text.erase(--c, 1);
      }
    } else if (key == 0) {
      switch (dos::getch()) {
        case kDelete:
          if (c < text.size()) text.erase(c, 1);
          break;
        case kHome:
          c = 0;
          break;
        case kLeft:
          if (c > 0) --c;
          break;
        case kRight:
          if (c < text.size()) ++c;
          break;
        case kEnd:
          c = text.size();
          break;
        default:
          tone(1400, 200);
          break;
      }
    } else {
      tone(700, 200);
    }
    lineshow(text, f, text.size() + 1, c);
  }
}

// The settings the line input changes, put back when it ends.
class ScreenSettings {
 public:
  ScreenSettings()
      : wrap_(gfx::wrapon(gfx::kWrapOff)),
        cursor_(gfx::displaycursor(gfx::kCursorOn)),
        shape_(gfx::settextcursor(gfx::kCursorUnderline)) {}
  ~ScreenSettings() {
    gfx::wrapon(wrap_);
    gfx::settextcursor(shape_);
    gfx::displaycursor(cursor_);
  }
  ScreenSettings(const ScreenSettings&) = delete;
  ScreenSettings& operator=(const ScreenSettings&) = delete;

 private:
  int16_t wrap_;
  int16_t cursor_;
  int16_t shape_;
};

// Shows the default and reads the first key, then the editor; true when accepted. The settings
// are changed for the reading only.
bool edit_line(std::string& text, const Field& f) {
  ScreenSettings settings;
  gfx::settextcolor(static_cast<int16_t>(f.colour + 8));
  write_raw(text);
  gfx::settextposition(f.at.row, static_cast<int16_t>(f.at.col + text.size()));

  bool accepted = true;
  const int key = dos::getch();
  if (key == kEsc) {
    accepted = false;
  } else if (key == kEnter) {
    // the default as it stands
  } else if (key == 0) {
    const size_t c = dos::getch() == kHome ? 0 : text.size();
    accepted = lineedit(text, f, c);
  } else if (key == kBackspace) {
    if (!text.empty()) text.pop_back();
    accepted = lineedit(text, f, text.size());
  } else {
    blank(f, text.size());
    text.assign(1, static_cast<char>(key));
    accepted = lineedit(text, f, 1);
  }
  gfx::settextcolor(f.colour);
  if (!accepted) blank(f, text.size());
  return accepted;
}

std::optional<std::string> read_line(const char* default_answer, const Field& f) {
  std::string text = default_answer != nullptr ? default_answer : "";
  if (text.size() > kMaxText) text.resize(kMaxText);
  if (!edit_line(text, f)) return std::nullopt;
  // The final text is written with the caller's settings back in force (wrapping included).
  gfx::settextposition(f.at.row, f.at.col);
  write_raw(text);
  return text;
}

}  // namespace

const char* lineinput(const char* default_answer) {
  static std::optional<std::string> result;
  result.reset();
  Field f;
  f.at = gfx::gettextposition();
  f.colour = gfx::gettextcolor();
  result = read_line(default_answer, f);
  return result ? result->c_str() : nullptr;
}

const char* wlineinput(int16_t id, const char* default_answer) {
  const int16_t previous = wselect(id);
  const char* answer = lineinput(default_answer);
  if (previous > 0 && previous != id) wselect(previous);
  return answer;
}

}  // namespace snd
