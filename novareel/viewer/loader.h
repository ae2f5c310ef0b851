// The sounding loader: opens the current file of the file list, checks its header, and hands
// the displays its pulse sets one by one. Problems become messages; the file is passed over.
#pragma once

#include <cstdint>
#include <span>

#include "sounding.h"

namespace nr {

// The loaded file's SCT, or nullptr when the file is passed over (message shown).
const snd::Sct* open_sounding();
// The next pulse set's PCT, or nullptr when it could not be read. After a PCT, echo_block()
// holds its echoes, or is empty-and-missing (has_echo_block() false) when they could not be
// read; the caller then stops reading this file.
const snd::Pct* read_pulse_set();
bool has_echo_block();
// Echo record e of the pulse set read last (words_per_echo() words).
std::span<const int16_t> echo_record(uint16_t e);
uint16_t words_per_echo();
uint16_t pulse_set_count();
const char* info_line();

}  // namespace nr
