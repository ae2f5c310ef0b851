// The bytes of font files, read (and gzip-inflated) once per process and shared by every font
// registry and thread: faces open from memory instead of inflating a compressed file at every
// seek.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fonts {

using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The whole content of the file at path, inflated when it is gzip-compressed; nullptr when it
// cannot be read. Read once; later calls (from any thread) share the same bytes.
FontBytes font_file_bytes(const std::string& path);

}  // namespace fonts
