// The sounding loader: opens the current file of the file list through the sounding reader,
// checks its header, and hands the displays its pulse sets one by one, each with all its echo
// records as one span. The reader's findings become the viewer's messages; the file is passed
// over. Its state is the ViewerCore's `loader`.
#pragma once

#include <cstdint>
#include <span>

#include "sounding.h"
#include "viewer.h"

namespace nr {

// The loaded file's SCT, or nullptr when the file is passed over (message shown).
const snd::Sct* open_sounding(ViewerCore& v);
// The next pulse set's PCT, or nullptr when it could not be read or pulse_set_count() sets
// have been read. After a PCT, echo_block() gives its echoes (a pulse set without echoes has an
// empty block), or has_echo_block() is false when they could not be held or read; the caller
// then stops reading this file. A PCT's n_echoes is 0 when the file's records hold no words.
const snd::Pct* read_pulse_set(ViewerCore& v);
bool has_echo_block(const ViewerCore& v);
// Every echo record of the pulse set read last, back to back (n_echoes x words_per_echo()
// words, record e at e x W); valid until the next read.
std::span<const int16_t> echo_block(const ViewerCore& v);
// Echo record e of the pulse set read last (words_per_echo() words), empty past the last.
std::span<const int16_t> echo_record(const ViewerCore& v, uint16_t e);
uint16_t words_per_echo(const ViewerCore& v);
uint16_t pulse_set_count(const ViewerCore& v);
const char* info_line(const ViewerCore& v);
// Echoes the echo block can hold: the most of any pulse set read since the last failure (the
// block only grows); 0 when there is none.
uint16_t echo_capacity(const ViewerCore& v);
// Closes the open file; the next open_sounding reads the header again.
void close_sounding(ViewerCore& v);

}  // namespace nr
