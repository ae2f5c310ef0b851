// Writes a rendered page as an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "pcl_page.h"

namespace pcl {

// False with error set when the file cannot be written.
bool write_png(const std::string& path, const Page& page, std::string& error);

}  // namespace pcl
