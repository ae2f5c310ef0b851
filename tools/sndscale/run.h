// One run of sndscale: the input paths gathered, the soundings scaled by worker threads, the
// records sorted by time and written, the passed-over files listed.
#pragma once

#include <cstdio>

#include "options.h"

namespace sndscale {

// Returns the exit status: 0 all scaled, 1 some passed over (or the output failed).
int run(const Options& options, std::FILE* err);

}  // namespace sndscale
