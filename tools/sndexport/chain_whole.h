// Whether a sounding file is whole: the watch mode makes only whole soundings the latest picture,
// since a file still being written is drawn with what it holds so far.
#pragma once

#include <string>

namespace sndexport {

// True when the pulse-set records, walked by their length words from the end of the SCT as the
// viewer walks them, end exactly at the end of the file, and their number is the SCT's count of
// PCTs (where it gives one). False for a file that cannot be read.
bool chain_is_whole(const std::string& path);

}  // namespace sndexport
