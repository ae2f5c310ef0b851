// A Cairo drawing surface for one picture in PNG (150 dots per inch), SVG or PDF, drawn in
// points (1/72 inch) so that one drawing gives all three; written to a temporary file beside
// the final name and renamed into place, so a reader never sees half a picture.
#pragma once

#include <cairo.h>

#include <string>

namespace sndday {

enum class Format { Png, Svg, Pdf };
inline constexpr double kPngDotsPerInch = 150;
inline constexpr double kPointsPerInch = 72;

// "png", "svg", "pdf".
const char* extension(Format f);

class Canvas {
 public:
  // A picture of width x height points to be written to path.
  Canvas(Format format, const std::string& path, double width_pt, double height_pt);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  cairo_t* cr() const { return cr_; }
  double width() const { return width_; }
  double height() const { return height_; }
  // Finishes the picture and renames it into place; false with the reason in error.
  bool finish(std::string& error);

 private:
  Format format_;
  std::string path_, temp_;
  double width_, height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool finished_ = false;
};

}  // namespace sndday
