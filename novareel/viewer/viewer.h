// The viewer's shared services and the records they work on: event codes, the display state,
// the text-window records and character cell of the graphics mode, the file and skip lists, the
// message window routines and the fatal report, all held by one ViewerCore that the program (or
// a tool drawing as it does) owns and hands down. Every part of novareel builds on these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "sndgio.h"

namespace nr {

// Event codes of the loop. 2054 is not an event.
enum Event : int16_t {
  EV_QUIT = 2048,
  EV_CONFIRM_EXIT = 2049,
  EV_CHOOSE_DIR = 2050,
  EV_FILE_LIST = 2051,
  EV_GET_KEY = 2052,
  EV_DRAW = 2053,
  EV_REDRAW_ALL = 2055,
  EV_KEY = 2056,
  EV_MOVIE = 2057,
  EV_ZOOM = 2058,
};

// Input codes of the key reader, from the platform's key codes.
namespace key {
using platform::input_scan;
namespace scan = platform::scan;
constexpr uint16_t kEnter = platform::kInputEnter;
constexpr uint16_t kEsc = platform::kInputEsc;
constexpr uint16_t kF1 = input_scan(scan::kF1), kF2 = input_scan(scan::kF1 + 1),
                   kF3 = input_scan(scan::kF1 + 2), kF4 = input_scan(scan::kF1 + 3),
                   kF5 = input_scan(scan::kF1 + 4), kF6 = input_scan(scan::kF1 + 5),
                   kF7 = input_scan(scan::kF1 + 6), kF8 = input_scan(scan::kF1 + 7),
                   kF9 = input_scan(scan::kF1 + 8), kF10 = input_scan(scan::kF1 + 9);
constexpr uint16_t kF11 = input_scan(scan::kF11), kF12 = input_scan(scan::kF12);
constexpr uint16_t kShiftF1 = input_scan(scan::kShiftF1), kShiftF2 = input_scan(scan::kShiftF1 + 1),
                   kShiftF3 = input_scan(scan::kShiftF1 + 2),
                   kShiftF4 = input_scan(scan::kShiftF1 + 3),
                   kShiftF5 = input_scan(scan::kShiftF1 + 4),
                   kShiftF6 = input_scan(scan::kShiftF1 + 5),
                   kShiftF7 = input_scan(scan::kShiftF1 + 6);
constexpr uint16_t kHome = input_scan(scan::kHome), kUp = input_scan(scan::kUp),
                   kPgUp = input_scan(scan::kPgUp), kLeft = input_scan(scan::kLeft),
                   kRight = input_scan(scan::kRight);
constexpr uint16_t kEnd = input_scan(scan::kEnd), kDown = input_scan(scan::kDown),
                   kPgDn = input_scan(scan::kPgDn), kIns = input_scan(scan::kIns),
                   kDel = input_scan(scan::kDel);
}  // namespace key

// The display modes (the values the display state holds).
enum DisplayMode : int16_t { kMapDisplay = 0, kIonogramDisplay = 1 };

// The one display state of the run, handed by address to the key, settings and zoom handlers.
struct DisplayState {
  int16_t jump_step = 10;                   // files the jump keys move (1 to 20)
  int16_t display_mode = kIonogramDisplay;  // 1 ionogram, 0 Spotgrid map
  int16_t movie_delay = 1000;               // ms between files in movie mode (0 to 32000)
  int16_t display_delay = 0;                // ms before each pulse set is drawn (0 to 1000)
};

// Text windows by number.
constexpr int16_t kMessageWindow = 1;
constexpr int16_t kMainWindow = 2;
constexpr int16_t kLegendWindow = 3;
constexpr int16_t kFileWindow = 4;
constexpr int16_t kDirWindow = 5;

// A text rectangle, rows and columns from 1, bounds included.
struct TextRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// What start-up learnt about the screen; set once by the start-up, read by every display.
struct ScreenInfo {
  int16_t text_mode = 0;       // video mode before graphics, restored at exit
  int16_t text_mode_rows = 0;  // its text rows
  int16_t pixels_x = 0, pixels_y = 0;
  int16_t text_cols = 0, text_rows = 0;
  int16_t cell_width = 8, cell_height = 8;
  bool mouse_present = false;
  snd::winspec windows[6]{};  // records of windows 1 to 5 (index 0 unused)
};
// The main window's text rectangle (window 2's record).
TextRect main_window_rect(const ScreenInfo& screen);

// The current file of the file list and its directory, as the loader needs them.
struct CurrentFile {
  std::string data_dir;       // with its trailing separator, e.g. "./"
  std::string current_name;   // name of the current entry, in full
  int16_t current_index = 0;  // 1-based entry number, 0 before the first choice
  int16_t loaded_index = 0;   // entry whose header the loader holds checked, 0 for none
};

// Entries the current index can reach (the list's length, at most kMaxFiles).
constexpr std::size_t kMaxFiles = 32767;
// The extension skip list (entries of up to 3 characters, changed by the skip-list editor).
constexpr std::size_t kSkipEntries = 10;
using SkipList = std::array<std::string, kSkipEntries>;

// What the loader keeps between requests (loader.cpp).
struct LoaderState;
struct LoaderStateDeleter {
  void operator()(LoaderState* s) const;
};

using MessageObserver = std::function<void(const char* text, int16_t colour)>;

// The viewer's fatal codes (the numbers its report shows).
enum FatalCode : int16_t {
  kFatalFileOpening = 0,
  kFatalNoFontDirectory = 1,
  kFatalRegisterFonts = 2,
  kFatalSetFont = 3,
  kFatalVideoMode = 4,
  kFatalProgramError = 5,
  kFatalMemory = 6,
  kFatalSctSize = 7,
  kFatalUnknownMode = 8,
  kFatalFileReading = 9,
};

// A condition a drawing cannot go on from, as a value: the display stops and the program's main
// ends with its report. `library` marks the sounding library's report (snderror, status 1) rather
// than the viewer's (status 0).
struct FatalError {
  int16_t code = 0;
  std::string text;
  int line = 0;
  std::string module;
  bool library = false;
};

// The records of one viewer's services: its screen record, file list, skip list, current file,
// display state, loader and message observer. One per viewer; viewers in one process (one per
// thread) share nothing.
struct ViewerCore {
  ViewerCore();
  ScreenInfo screen;
  // The file list: the data directory's file names in listing order, entry k at index k - 1.
  std::vector<std::string> file_list;
  SkipList skip_list{"IRG", "PRG", "BPG", "ILG", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX"};
  CurrentFile current_file;
  DisplayState display;
  std::unique_ptr<LoaderState, LoaderStateDeleter> loader;
  // Called with every message shown, for a program that also reports them elsewhere.
  MessageObserver message_observer;
  // The first fatal condition met since it was last cleared; the displays stop at it.
  std::optional<FatalError> fatal;
};

// Records a fatal condition (the first one counts) for the caller to stop at.
void raise_fatal(ViewerCore& v, FatalError error);

// One message in the message window; colour < 0 keeps the text colour. " " clears it.
void show_message(ViewerCore& v, const char* text, int16_t colour);
// "\nPress any Key....." in colour 12, waits for a key (an extended key is read whole).
void wait_any_key();
// The viewer's fatal report in the main window, restoring the text mode; the caller then ends
// the program with status 0.
void fatal_report(const ViewerCore& v, int16_t code, const char* text, int line,
                  const char* module);
// The report, then the end of the program with status 0.
[[noreturn]] void fatal_error(const ViewerCore& v, int16_t code, const char* text, int line,
                              const char* module);
// The text of a fatal report: the viewer's banner, message and source line, or the sounding
// library's line.
std::string fatal_report_text(int16_t code, const char* text, int line, const char* module);
std::string fatal_report_text(const FatalError& error);
// The report of a recorded fatal condition and the end of the program with its status: the
// viewer's report and 0, or the sounding library's and 1.
[[noreturn]] void end_with_fatal(const ViewerCore& v, const FatalError& error);

int16_t file_count(const ViewerCore& v);
// Moves the current file step entries on (past the last: the first) or back (before the first:
// the last) and makes its name current. Both return EV_DRAW; loaded_index is left to the loader.
int16_t next_file(ViewerCore& v, int16_t step);
int16_t previous_file(ViewerCore& v, int16_t step);

// True when the last three characters of path match a skip-list entry.
bool on_skip_list(const SkipList& skip_list, const std::string& path);

}  // namespace nr
