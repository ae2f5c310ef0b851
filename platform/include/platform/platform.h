// Start and end of a program on the platform: picks and starts the presenter, installs the
// signal handling, and runs the program's exit routines at every end of the process.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Which presenter a program takes when SNDVIDEO is unset.
enum class Preference {
  WindowFirst,    // a window when a display opens, else the terminal when on one
  TerminalFirst,  // the terminal when on one, else a window
};

// Why the platform could not start, and the status the program ends with.
struct StartFailure {
  int status = 1;       // 1: no presenter could start; 2: a malformed headless input script
  std::string message;  // for standard error: one line, the program's name first, "\n" at the end
};

// Starts the platform for the named program: picks and starts the presenter (SNDVIDEO=window|
// terminal|headless forces one), installs the exit hooks and sets text mode. Returns why it
// could not, having changed nothing the program must undo.
[[nodiscard]] std::optional<StartFailure> start(const char* program_name, Preference preference);

// start() for programs with nothing to do when it fails: writes the message to standard error
// and ends the process with its status.
void init(const char* program_name, Preference preference);

// Why the last request for the graphics mode failed, "" when graphics can be shown: no display
// to open a window on, a terminal without sixel images, a terminal too small (with its size).
// The platform writes it to standard error too, once, when the process ends and the screen is
// given back; a program shows it on its screen with its own message.
std::string why_no_graphics();

// Registers an exit routine; routines run in reverse order at exit(), at std::exit, after a
// Ctrl-C/SIGTERM/SIGHUP and when the window is closed. The presenter is restored after them.
void at_exit(std::function<void()> routine);

// Keeps a text to be written to stream at the end of the process, after the exit routines and
// once the screen is given back (so a terminal's restore does not wipe it): the message that
// ends a program.
void say_after_restore(std::FILE* stream, std::string text);

// Ends the process with status after running the exit routines.
[[noreturn]] void exit(int status);

// Ends the program as exit(128 + signal) does when a SIGINT, SIGTERM or SIGHUP has arrived.
// Every poll point (kbhit, getch, mouse reads, waits) does this already; a long loop that does
// not poll calls it once per pass. It costs one load of a flag when no signal is pending.
void check_stop();

}  // namespace platform
