// The shared library of the three programs: messages and fatal report, log device, clock-time
// text and configuration readers; numbered text windows and windowed printf; file pickers,
// line input and editor, keyword matcher and small console routines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace snd {

// ---- Messages, log device, configuration readers ----

constexpr int kErrorCodes = 17;
extern const char* const snderrmsg[kErrorCodes];

// Fatal report to the log device; ends the process with status 1. module nullptr: "sndgio";
// a code outside the table reports "Unknown error".
[[noreturn]] void snderror(int16_t code, int16_t line, const char* module);

// printf to the log device chosen afresh (LOGDEVICE); returns characters written, < 0 on error.
int lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As lprintf, preceded by the time stamp (date line when the weekday changed).
int ltprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The stream for the next log message. The caller closes it when it is not a standard stream
// or the printer stream (see is_standard_log_stream).
FILE* getlogdevice();
bool is_standard_log_stream(FILE* f);

// "%02i:%02i:%02i" of the local time of t; static buffer.
const char* timestr(int32_t t);

// Configuration lines "KEY value ; comment". Results valid until the next call of the routine.
const char* cfgword(const char* key, FILE* file);
const char* cfgrest(const char* key, FILE* file);
const char* cfgnextline(FILE* file, int16_t* counter);
bool cfgsignificant(const char* line);

// ---- Text windows ----

struct winspec {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t frame_colour = 0;
  int16_t text_colour = 0;
  int32_t background = 0;
  const char* title = nullptr;  // must be given, may be empty
};

int16_t wopen(int16_t id, const winspec* desc);
int16_t wselect(int16_t id);
int16_t wcurrent();
int16_t wclear(int16_t id);
void wcloseall();
int wprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wwprint(int16_t id, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- Pickers, prompts and console routines ----

// The file picker in the current text window. pattern: directory and wildcards.
// Returns the chosen name (without directory, in full even when it is shown cut to 11
// characters and a "~"), nullptr when cancelled or nothing matches. Valid until the next call.
const char* pickfile(const char* pattern);       // keyboard-and-mouse variant (pulsview)
const char* pickfile_keys(const char* pattern);  // keyboard variant (tracepen)

// A picker's view: the entry last highlighted, its slot on the page, the page on the screen
// (-1 when none is drawn, so nothing left from an earlier list is rewritten).
struct PickerView {
  int entry = 1;
  int slot = 1;
  int page = -1;
};
// The keyboard-and-mouse picker over a list the caller keeps, with the caller's view state and
// without resetting the mouse. Returns the chosen entry (from 1; entry 1 highlighted again and
// the window cleared), or 0 on Esc. An empty list shows an empty window that Enter and Esc leave
// with 0.
int pickentry(const std::vector<std::string>& names, PickerView& view);

// One line (at most 79 characters) at the cursor of the current window with a default answer;
// nullptr on Esc. Valid until the next call.
const char* lineinput(const char* default_answer);
const char* wlineinput(int16_t id, const char* default_answer);

// Abbreviated keyword match: keywords like "Ex[it]", list ending with nullptr; index or -99.
int matchkw(const char* const* keywords, const char* word);
// The same, with "_" continuing a word (file-extension lists).
int matchkw_underscore(const char* const* keywords, const char* word);

// Speaker tone; at least 75 ms; frequency 0 returns at once, below 19 Hz waits in silence.
void tone(uint16_t freq, uint16_t ms);
int waitkey(uint16_t seconds);  // next key, or -1 when the time runs out
int breakflag(int on);          // returns the previous state
// Free bytes of the file system of a directory (blank: the current one), at most 2^31-1;
// -1 when the directory cannot be entered. The current directory is left as it was.
int32_t freespace(const char* path);
const char* lcommas(int32_t value);  // static buffer; negative values "-1,234"
// Sets name=value for the rest of the run: 0, -4 name or value missing, -1 no memory,
// -3 refused (by the run time, or longer than 259 characters).
int setenvvar(const char* name, const char* value);

}  // namespace snd
