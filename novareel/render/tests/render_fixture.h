// What the render tests share: the sample soundings written into a scratch folder, and the
// comparison of rendered pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog.h"
#include "render.h"
#include "support/scratch.h"

namespace nr::render_test {

// The sample soundings of the generator, written once into `dir`; their names.
inline std::vector<std::string> write_samples(const testsupport::ScratchDir& dir) {
  std::vector<std::string> names;
  for (const sndsynth::SampleFile& f : sndsynth::build_samples()) {
    std::FILE* out = std::fopen((dir / f.name).c_str(), "wb");
    if (out == nullptr) continue;
    std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    std::fclose(out);
    names.push_back(f.name);
  }
  return names;
}

// Whether two results are the same: status, message, warnings and every picture's pixels and
// palette.
inline ::testing::AssertionResult same(const RenderResult& a, const RenderResult& b) {
  if (a.status != b.status || a.message != b.message || a.warnings != b.warnings)
    return ::testing::AssertionFailure() << "status, message or warnings differ: \"" << a.message
                                         << "\" / \"" << b.message << "\"";
  for (RenderKind k : {RenderKind::Ionogram, RenderKind::Map}) {
    const RenderedPicture* pa = a.picture(k);
    const RenderedPicture* pb = b.picture(k);
    if ((pa == nullptr) != (pb == nullptr))
      return ::testing::AssertionFailure() << "a picture is missing";
    if (pa == nullptr) continue;
    if (pa->palette != pb->palette) return ::testing::AssertionFailure() << "palettes differ";
    if (pa->pixels != pb->pixels) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < pa->pixels.size(); ++i) n += pa->pixels[i] != pb->pixels[i];
      return ::testing::AssertionFailure() << n << " pixels differ";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace nr::render_test
