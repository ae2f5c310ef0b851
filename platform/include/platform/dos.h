// DOS, BIOS and mouse-driver services on Linux: keyboard, millisecond clock, directory search,
// current directory, free space, the Ctrl-Break flag, the printer port, the PC speaker and the
// mouse driver. Backed by the screen model and the running presenter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dos {

// Keyboard, DOS semantics: an extended key reads as 0 followed by its BIOS scan code.
bool kbhit();  // a key is waiting (never blocks)
int getch();   // reads one character, waiting for it

// Milliseconds since the program started (virtual in the headless presenter).
uint32_t clock_ms();

// Waits about ms milliseconds without burning the processor (keys typed meanwhile stay queued).
void delay_ms(uint32_t ms);

// Directory search. Attribute bits as DOS had them.
constexpr unsigned kAttrNormal = 0x00;
constexpr unsigned kAttrReadOnly = 0x01;
constexpr unsigned kAttrHidden = 0x02;
constexpr unsigned kAttrSystem = 0x04;
constexpr unsigned kAttrSubdir = 0x10;
constexpr unsigned kAttrArchive = 0x20;

struct FindData {
  std::string name;  // name without the directory, in full (may be longer than 8.3)
  unsigned attrib = 0;
  int64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
  // Search state.
  std::vector<FindData> pending;
  size_t next = 0;
};
// pattern: directory and DOS wildcards ("*.*", "*", "?"), matched without regard to case.
// Ordinary files always; hidden (dot files), system and directories only when attrib asks.
// Names come sorted by name. Returns 0 when a file was found, non-zero otherwise.
unsigned findfirst(const char* pattern, unsigned attrib, FindData* found);
unsigned findnext(FindData* found);

// Current directory; change directory (0 on success, -1 on failure).
std::string getcwd();
int chdir(const char* path);

// Free bytes of the file system holding dir, -1 when dir cannot be entered.
int64_t free_bytes(const char* dir);

// Ctrl-Break checking flag: sets it, returns the previous state.
int breakcheck(int on);

// Printer port LPT1 (BIOS status byte: 0x01 time-out, 0x08 I/O error, 0x10 selected,
// 0x20 out of paper, 0x40 acknowledge, 0x80 not busy).
constexpr int kPrnTimeout = 0x01;
constexpr int kPrnIoError = 0x08;
constexpr int kPrnSelected = 0x10;
constexpr int kPrnOutOfPaper = 0x20;
constexpr int kPrnNotBusy = 0x80;
int printer_write(uint8_t byte);  // returns the status after the write
int printer_status();
// A stream onto the printer (the DOS stdprn); nullptr when there is no printer.
FILE* printer_stream();
// True when name is a printer device name: PRN or LPT1, any case.
bool is_printer_name(const char* name);

// PC speaker: a square wave of freq Hz for ms milliseconds; returns after ms either way.
void speaker_tone(int freq, int ms);

// Mouse driver (interrupt 0x33). Positions are screen pixels in graphics mode and virtual pixels
// of 8 per column and 8 per row in text mode.
int mouse_reset();                             // non-zero when a driver is installed
void mouse_show();                             // counter + 1, at most 0; visible at 0
void mouse_hide();                             // counter - 1
void mouse_get(int* x, int* y, int* buttons);  // buttons: bit 0 left, bit 1 right
void mouse_set_position(int x, int y);
void mouse_set_xrange(int xmin, int xmax);
void mouse_set_yrange(int ymin, int ymax);

}  // namespace dos
