// The viewer's echo physics: the sounding library's (echo_physics.h) with the codes of the
// sounding being shown held by phase_setup, so each call names only the echo.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "echo_physics.h"
#include "sounding.h"

namespace nr {

using snd::iq_phase;
using snd::kMuxTR1;
using snd::kMuxTR2;
using snd::kSiteBL;
using snd::kSiteTR;
using snd::make_mux_code;
using snd::make_site_letters;
using snd::PhaseBaseline;
using snd::Position;
using snd::wrap_phase;

// Takes the site letters and the multiplexing code of a sounding; they stay in force for every
// echo processed until the next call.
void phase_setup(const snd::Sct& sct);
uint16_t site_letters();
uint32_t mux_code();
// Sets the codes directly (for tools that have no SCT at hand).
void set_phase_codes(uint16_t letters, uint32_t mux);

double colour_phase(std::span<const int16_t> echo);
PhaseBaseline east_phase(std::span<const int16_t> echo);
PhaseBaseline north_phase(std::span<const int16_t> echo);
double k_phase(std::span<const int16_t> echo);
int echo_colour(std::span<const int16_t> echo);
Position echo_position(double range_km, double freq_hz, std::span<const int16_t> echo);
int32_t echo_doppler(uint16_t tx_rate, double freq_hz, std::span<const int16_t> echo);

// Every quantity above of one echo, from one pass over its samples: each field is bit for bit
// what the function of its name gives for the same arguments.
using EchoPhysics = snd::EchoQuantities;
EchoPhysics echo_physics(uint16_t tx_rate, double range_km, double freq_hz,
                         std::span<const int16_t> echo);

}  // namespace nr
