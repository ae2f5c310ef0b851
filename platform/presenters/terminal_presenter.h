// The terminal presenter: shows the text screen in the terminal the program runs in (ncurses
// for keys and the mouse, escape sequences for the picture).
#pragma once

#include <memory>
#include <string>

#include "platform/presenter.h"

namespace platform {

// Takes over the terminal; nullptr with error set when standard input and output are not a
// terminal or it is smaller than 80 x 25.
std::unique_ptr<Presenter> start_terminal_presenter(const char* program_name, std::string& error);

// What a terminal of cols x rows, too small for the program, is told: its size, the size needed
// and how much to enlarge it.
std::string terminal_size_message(const char* program, int cols, int rows);

}  // namespace platform
