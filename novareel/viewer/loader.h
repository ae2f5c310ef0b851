// The sounding loader: opens the current file of the file list, checks its header, and hands
// the displays its pulse sets one by one. Problems become messages; the file is passed over.
#pragma once

#include <cstdint>
#include <span>

#include "sounding.h"

namespace nr {

// The loaded file's SCT, or nullptr when the file is passed over (message shown).
const snd::Sct* open_sounding();
// The next pulse set's PCT, or nullptr when it could not be read or pulse_set_count() sets
// have been read. After a PCT, echo_record() gives its echoes (a pulse set without echoes has an
// empty block), or has_echo_block() is false when they could not be held or read; the caller
// then stops reading this file.
const snd::Pct* read_pulse_set();
bool has_echo_block();
// Echo record e of the pulse set read last (words_per_echo() words).
std::span<const int16_t> echo_record(uint16_t e);
uint16_t words_per_echo();
uint16_t pulse_set_count();
const char* info_line();
// Echoes the kept echo block can hold (0 when there is none).
uint16_t echo_capacity();
// Closes the open file; the next open_sounding reads the header again.
void close_sounding();

}  // namespace nr
