// The metadata a picture carries as PNG tEXt chunks: what it shows (the standard keywords
// Title, Description, Source, Software, Creation Time) and the sounding's station, UT time, mode
// and file name under keywords of their own, so that a folder of pictures can be searched and
// sorted without the soundings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sounding.h"

namespace sndexport {

// Keyword and Latin-1 text of each chunk, in file order.
using PictureText = std::vector<std::pair<std::string, std::string>>;

enum class PictureKind { Ionogram, Map };

// The chunks of a picture of the sounding sct read from the file file_name.
PictureText picture_text(const snd::Sct& sct, const std::string& file_name, PictureKind kind);

}  // namespace sndexport
