// sndday's work: the inputs gathered (read and scaled on threads), grouped into spans (a UT day
// each, or the span asked for), sharded, and each span's pictures drawn unless they are newer
// than all its soundings; and the watch mode that keeps today's and the last 24 hours'
// pictures up to date.
#pragma once

#include <cstdio>
#include <vector>

#include "options.h"
#include "pictures.h"

namespace sndday {

// The outcome of a batch run: exit status 0, 1 or 2.
int run_batch(const Options& o, const IonogramRenderer& render, std::FILE* out, std::FILE* err);
int run_watch(const Options& o, const IonogramRenderer& render, std::FILE* out, std::FILE* err);

// The sorted regular files of the inputs (folders listed, hidden files passed over); inputs
// that do not exist are reported in problems.
std::vector<std::string> expand_inputs(const std::vector<std::string>& inputs,
                                       std::vector<std::string>& problems);

// The spans of soundings: one per UT date, or the one span [from, to); soundings sorted by time.
std::vector<Span> spans_of(const std::vector<const Sounding*>& soundings,
                           const std::optional<int64_t>& from, const std::optional<int64_t>& to);

}  // namespace sndday
