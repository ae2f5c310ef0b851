// Writes a rendered page as an 8-bit RGB PNG file: to standard output, to a device or FIFO as it
// is, or to a regular file through a temporary renamed once whole, so that a failed write (a full
// disk) leaves no truncated picture under the final name.
#pragma once

#include <string>

#include "pcl_page.h"

namespace pcl {

// path "-" is standard output. False with error set ("PATH: reason") when the picture cannot be
// written; a regular file's old contents then stay as they were.
bool write_png(const std::string& path, const Page& page, std::string& error);

}  // namespace pcl
