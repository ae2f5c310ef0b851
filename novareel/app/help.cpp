// The help viewer (F1): NOVAREEL.HLP from UTILDIR paged through a framed window, with its title,
// highlighted lines, page breaks and end mark, and a restart from the first page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app.h"
#include "input.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr int32_t kBlue = 42 << 16;  // 0x00BBGGRR, 6-bit parts

// The help file read in pieces of at most 79 characters; a longer line gives several pieces,
// and only the first piece of a line can carry a marker.
class HelpReader {
 public:
  explicit HelpReader(std::FILE* f) : file_(f) {}

  struct Piece {
    std::string text;
    bool line_start;
  };
  std::optional<Piece> next() {
    char buffer[80];
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) return std::nullopt;
    Piece piece{buffer, at_line_start_};
    at_line_start_ = !piece.text.empty() && piece.text.back() == '\n';
    return piece;
  }
  bool marker(const Piece& p, const char* m) const { return p.line_start && p.text.starts_with(m); }
  void rewind() {
    std::rewind(file_);
    at_line_start_ = true;
  }

 private:
  std::FILE* file_;
  bool at_line_start_ = true;
};

// The text after a marker's first three characters (empty for a shorter line).
std::string after_marker(const std::string& line) {
  return line.size() > 3 ? line.substr(3) : std::string();
}

void error_message(ViewerContext& ctx, const char* text) {
  show_message(ctx, text, 4);
  wait_any_key();
}

// Reads up to the first line that starts with "#"; nullopt at the end of the file.
std::optional<std::string> first_marker_line(HelpReader& r) {
  for (;;) {
    std::optional<HelpReader::Piece> piece = r.next();
    if (!piece) return std::nullopt;
    if (r.marker(*piece, "#")) return piece->text;
  }
}

enum class Page { Leave, Restart, EndOfFile };

// Shows the body from the present line on until the user leaves, restarts or the file ends.
Page show_body(HelpReader& r) {
  for (;;) {
    const std::optional<HelpReader::Piece> piece = r.next();
    if (!piece) return Page::EndOfFile;
    if (r.marker(*piece, "#P")) {
      gfx::settextcolor(15);
      snd::wprintf("%s", after_marker(piece->text).c_str());
      gfx::settextcolor(7);
    } else if (r.marker(*piece, "#K")) {
      gfx::settextcolor(12);
      snd::wprintf("\nPress any Key to Continue, or ESC to Exit");
      gfx::settextcolor(7);
      if (wait_one_input() == key::kEsc) return Page::Leave;
      snd::wclear(kMainWindow);
      gfx::settextposition(1, 1);
    } else if (r.marker(*piece, "#X")) {
      gfx::settextcolor(12);
      snd::wprintf("Press ESC to exit help, or any other key to restart");
      if (wait_one_input() == key::kEsc) return Page::Leave;
      return Page::Restart;
    } else {
      snd::wprintf("%s", piece->text.c_str());
    }
  }
}

}  // namespace

int16_t show_help(ViewerContext& ctx) {
  const ScreenInfo& s = ctx.screen;
  snd::hide_pointer();
  snd::wcloseall();
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);

  // UTILDIR is used as given: it names the folder with its trailing "/".
  const char* dir = std::getenv("UTILDIR");
  const std::string path = std::string(dir != nullptr ? dir : "") + "NOVAREEL.HLP";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
  if (!file) {
    error_message(ctx, "Unable to open helpfile");
    snd::show_pointer();
    return EV_REDRAW_ALL;
  }
  HelpReader reader(file.get());
  const std::optional<std::string> title_line = first_marker_line(reader);
  if (!title_line || !title_line->starts_with("#T")) {
    error_message(ctx, title_line ? "Helpfile error" : "ERROR: Unexpected End of HelpFile!");
    snd::show_pointer();
    return EV_REDRAW_ALL;
  }
  std::string title = after_marker(*title_line);
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();

  const TextRect main = main_window_rect(s);
  const snd::winspec help{main.top, main.left, s.text_rows, main.right, 3, 7, kBlue, title.c_str()};
  gfx::settextposition(1, 1);
  snd::wopen(kMainWindow, &help);
  snd::wselect(kMainWindow);
  gfx::settextposition(1, 1);

  for (;;) {
    const Page end = show_body(reader);
    if (end == Page::Leave) break;
    if (end == Page::EndOfFile) {
      error_message(ctx, "ERROR: Unexpected End of HelpFile!");
      snd::show_pointer();
      return EV_REDRAW_ALL;
    }
    snd::wprintf("Rewinding Helpfile......");
    reader.rewind();
    if (!first_marker_line(reader)) {
      error_message(ctx, "ERROR: Unexpected End of HelpFile!");
      snd::show_pointer();
      return EV_REDRAW_ALL;
    }
    gfx::settextcolor(7);
    snd::wclear(kMainWindow);
    gfx::settextposition(1, 1);
  }
  gfx::clearscreen(gfx::kClearScreen);
  snd::show_pointer();
  return EV_REDRAW_ALL;
}

}  // namespace nr
