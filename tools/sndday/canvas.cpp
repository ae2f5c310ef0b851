// Surfaces of the three formats; PNG through an image surface scaled to 150 dots per inch.
#include "canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sndday {

const char* extension(Format f) {
  switch (f) {
    case Format::Png: return "png";
    case Format::Svg: return "svg";
    case Format::Pdf: return "pdf";
  }
  return "png";
}

Canvas::Canvas(Format format, const std::string& path, double width_pt, double height_pt)
    : format_(format), path_(path), width_(width_pt), height_(height_pt) {
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  const std::string base = path.substr(path.find_last_of('/') + 1);
  temp_ = dir + "." + base + "." + std::to_string(::getpid()) + ".tmp";
  switch (format) {
    case Format::Png: {
      const double scale = kPngDotsPerInch / kPointsPerInch;
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(std::lround(width_pt * scale)),
                                            int(std::lround(height_pt * scale)));
      cr_ = cairo_create(surface_);
      cairo_scale(cr_, scale, scale);
      break;
    }
    case Format::Svg: surface_ = cairo_svg_surface_create(temp_.c_str(), width_pt, height_pt); break;
    case Format::Pdf: surface_ = cairo_pdf_surface_create(temp_.c_str(), width_pt, height_pt); break;
  }
  if (cr_ == nullptr) cr_ = cairo_create(surface_);
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
}

Canvas::~Canvas() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  if (!finished_) std::remove(temp_.c_str());
}

bool Canvas::finish(std::string& error) {
  finished_ = true;
  cairo_status_t st = cairo_status(cr_);
  if (st == CAIRO_STATUS_SUCCESS && format_ == Format::Png)
    st = cairo_surface_write_to_png(surface_, temp_.c_str());
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (st != CAIRO_STATUS_SUCCESS) {
    error = path_ + ": " + cairo_status_to_string(st);
    std::remove(temp_.c_str());
    return false;
  }
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = path_ + ": " + std::strerror(errno);
    std::remove(temp_.c_str());
    return false;
  }
  return true;
}

}  // namespace sndday
