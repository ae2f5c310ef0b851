// A worker thread's drawing: the renderer draws the file from the screen and settings novareel's
// start-up leaves (so the picture depends on the file alone), and each picture is encoded with
// the sounding's metadata and written into its temporary, which the exporter renames or removes.
#include "draw.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"
#include "picture_text.h"
#include "sounding_facts.h"

namespace sndexport {

namespace {

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  // Runs of blanks (a line end after a blank) become one.
  text.erase(
      std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      text.end());
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Opens path without waiting (a FIFO's open would wait for a writer) to see what it is; "" for
// a regular file or one the loader will report it cannot open.
std::string not_a_regular_file(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) return "";
  struct stat st {};
  const bool regular = ::fstat(file, &st) != 0 || S_ISREG(st.st_mode);
  ::close(file);
  if (regular) return "";
  const char* what = S_ISFIFO(st.st_mode)   ? "a FIFO"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISDIR(st.st_mode)  ? "a folder"
                                            : "not a file";
  return std::string("not a regular file (") + what + "), not drawn";
}

// A drawn picture into its temporary; an error line when it cannot be.
bool write_picture_file(const nr::RenderedPicture& picture, const PictureText& text, int fd,
                        const std::string& name, DrawReport& report) {
  Palette rgb{};
  for (int i = 0; i < 16; ++i) rgb[std::size_t(i)] = picture.rgb(i);
  static thread_local std::vector<uint8_t> png;
  if (!encode_picture(picture.pixels, rgb, png, text)) {
    report.lines.push_back("cannot encode the picture " + name);
    return false;
  }
  std::string error;
  if (!write_png(fd, png, name, error)) {
    report.lines.push_back(one_line(error));
    return false;
  }
  return true;
}

}  // namespace

bool check_viewer_setup(const nr::RenderOptions& options, std::string& error) {
  nr::SoundingRenderer renderer(options);
  // No file of this name can be opened: only the set-up is tried.
  const nr::RenderResult r = renderer.render("", "", true, false);
  if (r.status != nr::RenderStatus::SetupFailed) return true;
  error = r.message;
  return false;
}

DrawReport draw_sounding(nr::SoundingRenderer& renderer, const Job& job,
                         const PictureFiles& files) {
  DrawReport report;
  const std::string path = job.dir + job.name;
  if (std::string refusal = not_a_regular_file(path); !refusal.empty()) {
    report.passed_over = true;
    report.lines.push_back(std::move(refusal));
    return report;
  }
  const nr::RenderResult r =
      renderer.render(job.dir, job.name, files.ionogram >= 0, files.map >= 0);
  switch (r.status) {
    case nr::RenderStatus::PassedOver:
      report.passed_over = true;
      report.lines.push_back(one_line(r.message));
      return report;
    case nr::RenderStatus::Fatal:
      report.failed = true;
      report.lines.push_back(r.message.empty() ? "the display ended with a fatal report"
                                               : one_line(r.message));
      return report;
    case nr::RenderStatus::SetupFailed:
      report.failed = true;
      report.lines.push_back(one_line(r.message));
      return report;
    case nr::RenderStatus::Drawn:
      break;
  }
  const SoundingFacts facts = inspect_sounding(path);
  auto text = [&](PictureKind kind) {
    return facts.sct ? picture_text(*facts.sct, job.name, kind) : PictureText{};
  };
  bool written = true;
  if (files.ionogram >= 0 && r.ionogram) {
    report.ionogram_written = write_picture_file(*r.ionogram, text(PictureKind::Ionogram),
                                                 files.ionogram, files.names.ionogram, report);
    written = report.ionogram_written;
  }
  if (files.map >= 0 && r.map) {
    report.map_written =
        write_picture_file(*r.map, text(PictureKind::Map), files.map, files.names.map, report);
    written = report.map_written && written;
  }
  for (const std::string& w : r.warnings) {
    const std::string line = one_line(w);
    report.lines.push_back(line.rfind("WARNING", 0) == 0 ? line : "warning: " + line);
  }
  report.whole = facts.whole;
  report.drawn = written;
  report.failed = !written;
  return report;
}

}  // namespace sndexport
