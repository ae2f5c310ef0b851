// Registered bitmap fonts (placeholder until the FreeType renderer lands).
#include "gfx.h"

namespace gfx {
int16_t registerfonts(const char*) { return -1; }
void unregisterfonts() {}
int16_t setfont(const char*) { return -1; }
void outgtext(const char*) {}
int16_t getgtextextent(const char*) { return 0; }
XY setgtextvector(int16_t, int16_t) { return {1, 0}; }
}  // namespace gfx
