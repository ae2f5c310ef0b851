// One sounding drawn as novareel draws it and written as pictures, in a process of its own.
#pragma once

#include <string>

#include "display.h"

namespace sndexport {

// The viewer context set_up_viewer sets up, which every worker draws with.
nr::ViewerContext& viewer();

// The viewer's screen in this process (headless, with or without the mouse's legend column)
// and its frame, set up once before the workers are forked; false with error set when it
// cannot be.
bool set_up_viewer(bool mouse, std::string& error);

struct Job {
  std::string dir;   // the sounding's folder as given, with its trailing '/'
  std::string name;  // its file name; the pictures are named after it
};

struct Pictures {
  std::string ionogram;  // path of NAME.png, empty for none
  std::string map;       // path of NAME-map.png, empty for none
};

// Draws job's sounding and writes its pictures, reporting on report_fd one line a record:
// "P\tmessage" passed over, "W\tmessage" a warning while drawing, "E\tmessage" a picture not
// written, "D" done; "F\tmessage" when the display ended the process with its fatal report.
// Ends the process.
[[noreturn]] void draw_and_exit(const Job& job, const Pictures& pictures, int report_fd);

}  // namespace sndexport
