// The screen written as a 16-colour palette PNG, under a temporary name in the target's folder
// and then renamed, so that a picture is either whole or not there at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct Screen;
}

namespace sndexport {

// A screen as a PNG file's bytes; false when it cannot be encoded.
bool encode_picture(const platform::Screen& screen, std::vector<uint8_t>& png);

// The screen of this process as a PNG file's bytes; false when it cannot be encoded.
bool encode_screen(std::vector<uint8_t>& png);

// Writes the screen of this process to path; false with error set when it cannot.
bool write_picture(const std::string& path, std::string& error);

// Makes link_path name the same picture as path, replacing what it named in one step.
bool replace_link(const std::string& path, const std::string& link_path, std::string& error);

// Prefix of the temporary names (in the output folder) that finished pictures are renamed from.
extern const char* const kTemporaryPrefix;

}  // namespace sndexport
