// The style sheet and the script of the pages, compiled into the program.
#pragma once

namespace sndserve {

extern const char* const kStyleSheet;
extern const char* const kScript;

}  // namespace sndserve
