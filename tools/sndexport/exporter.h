// The export run: the files to draw in input order, worker threads drawing them (at most -j at a
// time), the pictures renamed into place from their temporaries once a worker reports them
// whole, the listing, and the watch mode's folder, schedule and latest pictures.
#pragma once

#include <csignal>

#include "options.h"

namespace sndexport {

// Runs the export of options to its end; the exit status. stop is set (from a signal handler)
// to end the run, and stop_fd is the read end of a pipe that then becomes readable. After a stop
// the workers may still be running: the caller ends the process with std::_Exit.
int run_export(const Options& options, const volatile std::sig_atomic_t& stop, int stop_fd);

}  // namespace sndexport
