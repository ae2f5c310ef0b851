// The screen written as a 16-colour palette PNG, under a temporary name in the target's folder
// and then renamed, so that a picture is either whole or not there at all. The temporary can be
// made by one process or thread and written by another, which only gets its descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture_text.h"

namespace platform {
struct Screen;
}

namespace sndexport {

// 16 palette entries as 0xRRGGBB.
using Palette = std::array<uint32_t, 16>;

// 640 x 480 palette indices (row by row; missing rows black) and their palette as a PNG file's
// bytes, text as its tEXt chunks; false when it cannot be encoded.
bool encode_picture(std::span<const uint8_t> pixels, const Palette& rgb, std::vector<uint8_t>& png,
                    const PictureText& text = {});

// A screen as a PNG file's bytes, text as its tEXt chunks; false when it cannot be encoded.
bool encode_picture(const platform::Screen& screen, std::vector<uint8_t>& png,
                    const PictureText& text = {});

// The screen of this process as a PNG file's bytes; false when it cannot be encoded.
bool encode_screen(std::vector<uint8_t>& png, const PictureText& text = {});

// Writes the screen of this process to path; false with error set when it cannot.
bool write_picture(const std::string& path, std::string& error);

// Makes link_path name the same picture as path, replacing what it named in one step; leaves no
// temporary, also where link_path already names that picture.
bool replace_link(const std::string& path, const std::string& link_path, std::string& error);

// A picture being made: a temporary file beside final_path, open on fd until written.
struct TemporaryPicture {
  std::string path;
  std::string final_path;
  int fd = -1;
};

// Creates the temporary of final_path; false with error set ("cannot create a picture in ...").
bool create_temporary(const std::string& final_path, TemporaryPicture& t, std::string& error);
// Writes png to fd whole; false with error naming final_path and why.
bool write_png(int fd, const std::vector<uint8_t>& png, const std::string& final_path,
               std::string& error);
// Renames a written temporary onto its final name; false with error set (the temporary goes).
bool commit_temporary(TemporaryPicture& t, std::string& error);
// Closes and removes a temporary that will not be finished.
void discard_temporary(TemporaryPicture& t);
// Removes a temporary's name only, leaving its descriptor open for a writer still using it.
void forget_temporary(TemporaryPicture& t);

// Prefix of the temporary names (in the output folder) that finished pictures are renamed from.
extern const char* const kTemporaryPrefix;

}  // namespace sndexport
