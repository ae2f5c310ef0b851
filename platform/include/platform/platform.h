// Start and end of a program on the platform: picks and starts the presenter, installs the
// signal handling, and runs the program's exit routines at every end of the process.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Which presenter a program takes when SNDVIDEO is unset.
enum class Preference {
  WindowFirst,    // a window when a display opens, else the terminal when on one
  TerminalFirst,  // the terminal when on one, else a window
};

// Starts the platform for the named program. SNDVIDEO=window|terminal|headless forces a
// presenter. When no presenter can start, writes one line to stderr and exits with status 1.
// A malformed headless input script exits with status 2.
void init(const char* program_name, Preference preference);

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
