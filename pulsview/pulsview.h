// The browser's pass state and the routines of its screens: start-up and file reading, header
// pages, pulse-set pages and the two reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report_text.h"
#include "sndgio.h"
#include "sounding.h"

namespace pv {

// Text colours used by the browser (16 added makes a colour blink).
constexpr int16_t kGreen = 2;
constexpr int16_t kRed = 4;
constexpr int16_t kDarkGrey = 8;
constexpr int16_t kLightGreen = 10;
constexpr int16_t kLightRed = 12;
constexpr int16_t kWhite = 15;
constexpr int16_t kBlinkRed = 20;
constexpr int16_t kBlinkLightRed = 28;

// Window numbers.
constexpr int16_t kWinBar = 1;    // title bar: key bar, prompts, progress line
constexpr int16_t kWinPage = 2;   // header pages and pulse-set headers
constexpr int16_t kWinEcho = 3;   // echo records and warnings
constexpr int16_t kWinWhole = 9;  // the whole area

constexpr int kSctSize = static_cast<int>(snd::kSctSize);
constexpr int kPctSize = static_cast<int>(snd::kPctSize);

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The state of one browse pass; polar and the exit-action note live across passes.
struct PassState {
  snd::Sct sct{};
  File datafile;
  std::string datadir;   // always ends in "/"
  std::string filename;  // without directory
  uint16_t npsets = 0;
  uint16_t echowords = 0;
  int16_t echoes_per_screen = 0;
  int32_t filesize = 0;
  int32_t filetime = 0;
  float gainratio[4] = {0, 0, 0, 0};
  bool polar = true;
  // The FILE|DIR the program was started on: its directory is the default answer of the
  // directory question; the first pass opens the file, or answers that question with it.
  std::string start_directory;  // ends in "/"; empty without an argument
  std::optional<std::string> start_file;
  bool start_at_directory = false;
  // Reports as code page 437 bytes, or as UTF-8 (SNDREPORTUTF8=1), for the whole run.
  ReportEncoding report_encoding = ReportEncoding::Cp437;

  std::string browse_title;
  snd::winspec whole, titlebar, picker, browse, echo;
};

extern PassState pass;

// ---- Start-up, file choice and file reading ----
void browse();
std::string datadir_default();
const std::string& askdir(const std::string& def, const char* question, const snd::winspec& whole,
                          const snd::winspec& bar);
const char* choosefile(const std::string& dir, const char* pattern, const snd::winspec& whole,
                       const snd::winspec& picker);
// The whole area (top, left, bottom, right) from TEXTMODE or the largest text rows.
struct Area {
  int16_t top, left, bottom, right;
};
Area whole_area();
void layout(const Area& a);

// ---- Chain walks on the open file ----
uint16_t countpcts(FILE* f);
int32_t findpct(FILE* f, int k);
void gainratios(FILE* f, float ratio[4]);
bool is_gainratio_sounding(const snd::Sct& sct);
// Number of ADCs of scenario 0 and the receivers shown (2, or 4 with eight ADCs).
int receivers_on_show(const snd::Sct& sct);

// ---- Header pages ----
// Text rows of window 2 that the five header pages of a file need, so that no template scrolls
// and no value is written over another row's labels (scenarios and tables make it vary).
int header_page_rows(const snd::Sct& sct);
// Text rows and columns the whole screen area needs around those pages.
constexpr int kAreaRowsAroundPages = 5;  // the title bar above, window 2's frame
constexpr int kPageColumns = 80;
void pageloop();
void keybar();
void page_general();
void page_txrx();
void page_skytsg();
void page_pulses();
void page_receivers();

// ---- Pulse-set pages ----
void choosepset(FILE* f);
void showpset(const snd::Pct& pct, FILE* f);
// Echoes one page of the echo window (rows x cols of text, wrapping) shows whole, at least one.
int echoes_per_page(int receivers, int pulses, bool polar, int rows, int cols);
double amplitude(int16_t x, int16_t y);
double phase(int16_t y, int16_t x);
// Phase of (x0, y0) less phase of (x1, y1) in degrees, wrapped into -180 .. 180.
double phase_difference(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

// One echo record as read from the file; sample positions beyond the record read as 0.
class EchoRecord {
 public:
  EchoRecord(const snd::Sct& sct, uint16_t echowords);
  // Reads one record; true when it was read whole. A short read keeps what the buffer held.
  bool read(FILE* f);
  int16_t word(size_t i) const;
  uint16_t range_bin() const { return static_cast<uint16_t>(word(0)); }
  int16_t x(int pulse, int rx) const { return word(1 + stride_ * pulse + 2 * rx); }
  int16_t y(int pulse, int rx) const { return word(2 + stride_ * pulse + 2 * rx); }
  int pulses() const { return pulses_; }  // pulses shown of each record
  int receivers() const { return receivers_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t record_bytes_;
  size_t stride_;
  int pulses_;
  int receivers_;
};

void echo_xy(const EchoRecord& e);
void echo_dphi(const EchoRecord& e);
void echo_polar(const EchoRecord& e);

// ---- Reports ----
// How a report ended.
struct ReportOutcome {
  enum class End { Complete, Esc, FileEnds };
  End end = End::Complete;
  int pset = 0;        // pulse set at which the report stopped (Esc or the file's end)
  uint64_t bytes = 0;  // report text written
  int error = 0;       // errno of a failed write, 0 when every write succeeded
};
// The line a report leaves in the title bar and its colour.
struct ReportMessage {
  std::string text;
  int16_t colour;
};
const char* askreportfile();
// F2 and F3: ask for the name and write the report; the line to show, none after Esc at the name.
std::optional<ReportMessage> report_full(FILE* data, const std::string& name);
std::optional<ReportMessage> report_ftr(FILE* data, const std::string& name);
// The report bodies on an open stream (used by the two reports above and the benchmarks).
ReportOutcome write_report_full(FILE* out, FILE* data, const std::string& name);
ReportOutcome write_report_ftr(FILE* out, FILE* data, const std::string& name);
void report_header(ReportText& out);
void report_scenario(ReportText& out, int k);
void report_tables(ReportText& out);
void progressline(int k, char mark);
// Shows a report's line in the title bar in place of the key bar, cut to one row.
void show_report_message(const ReportMessage& m);
// Thousands separators for any size of report ("12,345").
std::string grouped(uint64_t n);

// ---- Small helpers ----
// The run time's calendar-time text (local time), ending in a new line.
std::string calendar_text(int32_t t);
// last_pulse - first_pulse in 32 bits.
int32_t duration(const snd::Sct& sct);
// Writes at (row, col) of the current window in the given colour.
void at(int16_t row, int16_t col, const char* format, ...) __attribute__((format(printf, 3, 4)));
void colour(int16_t c);
// Ends the program with status; text is shown on standard error after the screen is restored,
// so that it stays on a terminal.
[[noreturn]] void end_with_message(int status, const std::string& text);
// Reads one key; an extended key is read whole and returns 0.
int readkey();

}  // namespace pv
