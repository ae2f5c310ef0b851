// One browse pass: screen area and windows, the directory question, the file choice, reading and
// checking the header, counting the pulse sets, then the page loop.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace pv {

PassState pass;

namespace {

bool exit_action_registered = false;
int16_t startup_rows = 0;

snd::winspec window_desc(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frame,
                         int16_t text, const char* title) {
  return {top, left, bottom, right, frame, text, 0, title};
}

// Layout warning: the header is not the expected size. Esc ends the program.
void layout_warning() {
  snd::wprintf(
      "\n%s may read some, but not all, of the data values\nfrom %s correctly.\n\nHit <ESC> to "
      "exit or any other key to continue",
      "pulsview", pass.browse_title.c_str());
  if (readkey() == 27) platform::exit(0);
  snd::wclear(0);
}

// Count warning: the file holds another number of pulse sets than its header says.
// Returns false when the user abandons the file.
bool count_warning() {
  snd::wselect(kWinEcho);
  colour(kBlinkLightRed);
  snd::wprintf("WARNING");
  colour(kRed);
  snd::wprintf(" - File contains unexpected number of PCT headers.\n\n");
  snd::wprintf("Expected %d, Found %d. \n\nProbable File corruption.\n\n", pass.sct.pct_count,
               pass.npsets);
  snd::wprintf("Press a key to continue or ESC to abandon file read.\n");
  int c;
  while ((c = dos::getch()) == 0) {
  }
  snd::wclear(kWinEcho);
  snd::wselect(kWinPage);
  return c != 27;
}

// The header pages need more rows (or columns) than the screen area has: says how much larger
// it must be and waits for a key; the file is then passed over, as its pages would overwrite
// their own labels. Returns false then.
bool area_fits_pages() {
  const int rows = header_page_rows(pass.sct) + kAreaRowsAroundPages;
  const int have_rows = pass.whole.bottom - pass.whole.top + 1;
  const int have_cols = pass.whole.right - pass.whole.left + 1;
  if (have_rows >= rows && have_cols >= kPageColumns) return true;
  std::string hint;
  if (have_cols < kPageColumns) hint = std::to_string(kPageColumns - have_cols) + " columns wider";
  if (have_rows < rows) {
    if (!hint.empty()) hint += " and ";
    hint += rows - have_rows == 1 ? std::string("one row taller")
                                  : std::to_string(rows - have_rows) + " rows taller";
  }
  snd::wselect(kWinEcho);
  colour(kBlinkRed);
  snd::wprintf("WARNING");
  colour(kRed);
  snd::wprintf(
      " - the screen area has %d x %d;\nthe header pages of this file need at least "
      "%d x %d:\nmake it %s (or TEXTMODE larger).\n\nPress a key",
      have_cols, have_rows, kPageColumns, rows, hint.c_str());
  readkey();
  snd::wclear(kWinEcho);
  snd::wselect(kWinPage);
  return false;
}

}  // namespace

std::string datadir_default() {
  if (!pass.start_directory.empty()) return pass.start_directory;
  const char* d = std::getenv("DATADIR");
  return d ? d : "./";
}

const std::string& askdir(const std::string& def, const char* question, const snd::winspec& whole,
                          const snd::winspec& bar) {
  snd::wcloseall();
  snd::wopen(1, &whole);
  snd::wopen(2, &bar);
  snd::wprintf("%s", question);
  const char* answer = snd::lineinput(def.c_str());
  if (!answer) platform::exit(0);
  pass.datadir = answer;
  if (pass.datadir.empty() || pass.datadir.back() != '/') pass.datadir += '/';
  return pass.datadir;
}

const char* choosefile(const std::string& dir, const char* pattern, const snd::winspec& whole,
                       const snd::winspec& picker) {
  snd::wcloseall();
  snd::wopen(1, &whole);
  snd::wopen(2, &picker);
  const std::string full = dir + "*" + pattern;
  return snd::pickfile(full.c_str());
}

Area whole_area() {
  if (const char* tm = std::getenv("TEXTMODE")) {
    int t, l, b, r;
    if (std::sscanf(tm, "%i %i %i %i", &t, &l, &b, &r) == 4)
      return {static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b),
              static_cast<int16_t>(r)};
  }
  if (!exit_action_registered) {
    exit_action_registered = true;
    startup_rows = gfx::getvideoconfig().numtextrows;
    platform::at_exit([] { gfx::settextrows(startup_rows); });
  }
  gfx::settextrows(gfx::kMaxTextRows);
  const gfx::VideoConfig vc = gfx::getvideoconfig();
  return {1, 1, vc.numtextrows, vc.numtextcols};
}

void layout(const Area& a) {
  pass.whole = window_desc(a.top, a.left, a.bottom, a.right, 0, kGreen, "");
  pass.titlebar =
      window_desc(a.top, a.left, a.top + 2, a.right, kDarkGrey, kGreen, " Pulsview 6.08 ");
  pass.picker = window_desc(a.top + 5, a.left + 10, a.bottom - 5, a.right - 10, kDarkGrey, kRed,
                            " Select a file ");
  pass.browse = window_desc(a.top + 3, a.left, a.bottom, a.right, kDarkGrey, kGreen, "");
  pass.echo = window_desc(a.top + 10, a.left + 1, a.bottom - 1, a.right - 1, kDarkGrey, kGreen, "");
  pass.echoes_per_screen = static_cast<int16_t>((a.bottom - a.top - 11) / 5);
}

void browse() {
  gfx::remappalette(1, 0x000010);
  layout(whole_area());

  // The first pass of a run given FILE opens it at once; given DIR, it answers the directory
  // question once.
  std::optional<std::string> name = std::exchange(pass.start_file, std::nullopt);
  if (name) {
    pass.datadir = pass.start_directory;
  } else if (std::exchange(pass.start_at_directory, false)) {
    pass.datadir = pass.start_directory;
    if (const char* picked = choosefile(pass.datadir, ".*", pass.whole, pass.picker)) name = picked;
  }
  while (!name) {
    askdir(datadir_default(), " Data directory ? > ", pass.whole, pass.titlebar);
    if (const char* picked = choosefile(pass.datadir, ".*", pass.whole, pass.picker)) name = picked;
  }
  pass.filename = *name;

  snd::wcloseall();
  snd::wopen(kWinWhole, &pass.whole);
  snd::wopen(kWinBar, &pass.titlebar);

  const std::string path = pass.datadir + pass.filename;
  pass.datafile.reset(std::fopen(path.c_str(), "rb"));
  if (!pass.datafile) {
    snd::wprintf("Unable to open %s", path.c_str());
    end_with_message(1, "Unable to open " + path);
  }
  FILE* f = pass.datafile.get();

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    pass.filesize = static_cast<int32_t>(st.st_size);
    pass.filetime = static_cast<int32_t>(st.st_mtime);
  } else {
    pass.filesize = 0;
    pass.filetime = 0;
  }

  pass.browse_title = " " + pass.datadir + pass.filename + " ";
  pass.browse.title = pass.browse_title.c_str();
  snd::wopen(kWinEcho, &pass.echo);
  snd::wopen(kWinPage, &pass.browse);
  gfx::wrapon(gfx::kWrapOn);

  snd::wprintf("Reading %s ...", pass.browse_title.c_str());

  // A short header leaves the rest of the record zero.
  uint8_t raw[kSctSize] = {};
  const size_t got = std::fread(raw, 1, sizeof raw, f);
  (void)got;
  pass.sct = snd::decode_sct(std::span<const uint8_t, kSctSize>(raw, kSctSize));
  if (pass.sct.length != kSctSize) {
    snd::wprintf("\nThe SCT read from the file is an unexpected size\nExpected %u  Read %u\n",
                 static_cast<unsigned>(kSctSize), static_cast<unsigned>(pass.sct.length));
    layout_warning();
  }

  if (pass.sct.scenarios[0].n_adcs == 8) pass.echoes_per_screen >>= 1;
  pass.echowords = snd::words_per_echo(pass.sct);
  pass.npsets = countpcts(f);

  for (float& g : pass.gainratio) g = 0.0f;
  if (pass.sct.pct_count != 0 && pass.sct.pct_count != pass.npsets && !count_warning()) {
    pass.datafile.reset();
    return;
  }
  if (!area_fits_pages()) {
    pass.datafile.reset();
    return;
  }
  if (is_gainratio_sounding(pass.sct)) gainratios(f, pass.gainratio);

  pageloop();
  pass.datafile.reset();
  gfx::settextcursor(gfx::kCursorUnderline);
}

}  // namespace pv
