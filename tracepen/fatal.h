// The fatal report: restores the start-up video mode, writes the numbered error with its
// source line and ends the program with status 1.
#pragma once

#include <cstdint>
#include <string>

namespace tracepen {

enum FatalCode : int {
  kFatalOpen = 0,      // the data file cannot be opened
  kFatalFontDir = 1,   // the font directory question was abandoned
  kFatalRegister = 2,  // no font could be registered
  kFatalSetFont = 3,   // the font cannot be selected
  kFatalGraphics = 4,  // the graphics mode cannot be set
  kFatalProgram = 5,   // a pulse set cannot be reached, or a bad mode
};

// The report line of a code, with text in place of its %s (and, for code 0, detail after it).
std::string fatal_line(int code, const char* text, const char* detail);

[[noreturn]] void fatal(int code, const char* text, int line);

}  // namespace tracepen
