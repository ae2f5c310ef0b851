// One sounding drawn as novareel draws it, on the calling thread with its own screen and viewer
// contexts (novareel's renderer), and its pictures written into their temporaries; what happened
// comes back as a value for the exporter to list.
#pragma once

#include <string>
#include <vector>

#include "render.h"

namespace sndexport {

struct Job {
  std::string dir;   // the sounding's folder as given, with its trailing '/'
  std::string name;  // its file name; the pictures are named after it
};

struct Pictures {
  std::string ionogram;  // path of NAME.png, empty for none
  std::string map;       // path of NAME-map.png, empty for none
};

// Where the pictures go: descriptors of their temporaries, -1 for a picture not wanted.
struct PictureFiles {
  int ionogram = -1;
  int map = -1;
  Pictures names;  // their final names, for messages
};

struct DrawReport {
  bool drawn = false;        // every picture asked for was written whole
  bool passed_over = false;  // the file was passed over (the loader's message, or not a file)
  bool failed = false;       // a fatal report, or a picture that could not be written
  bool whole = false;        // the sounding's chain is whole
  bool ionogram_written = false;
  bool map_written = false;
  std::vector<std::string> lines;  // messages to list under the file's name, one line each
};

// Whether the viewer's screen can be set up with these options (its fonts found); false with
// error set.
bool check_viewer_setup(const nr::RenderOptions& options, std::string& error);

// Draws job's sounding with renderer and writes the pictures wanted into files. An input that is
// not a regular file is passed over without being opened for more than a look (a FIFO's open
// would wait for a writer).
DrawReport draw_sounding(nr::SoundingRenderer& renderer, const Job& job, const PictureFiles& files);

}  // namespace sndexport
