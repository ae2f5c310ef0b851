// The files the worker threads are drawing, for the one message a crash or a sanitizer's report
// can still add: which soundings were being drawn when the process ended (a worker's own words go
// to standard error as they come; only this says which file they were about). Process-wide by
// necessity, since a signal handler reads it; each worker writes only its own slot.
#pragma once

#include <cstddef>

namespace sndexport::in_flight {

// Room for the given number of workers; called once, before they start.
void reserve(std::size_t slots);
// The path slot's worker is drawing (it must stay valid until the next call), nullptr when idle.
void set(std::size_t slot, const char* path);
// Installs the message: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and on a
// sanitizer's report, "sndexport: ended by signal N while drawing PATH" or "sndexport: the
// sanitizer's report above came while drawing PATH" on standard error.
void install();

}  // namespace sndexport::in_flight
