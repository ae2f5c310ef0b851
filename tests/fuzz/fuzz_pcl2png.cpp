// libFuzzer target: pcl2png's reader over one input taken as a whole PCL stream. A stream is
// either refused with a message naming a byte offset within it, or gives a whole A4 page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pcl_page.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto page = pcl::render(data, size, error);
  if (!page) {
    check(error.rfind("byte offset ", 0) == 0);
    check(std::stoull(error.substr(12)) < size);
    return 0;
  }
  check(page->dots_per_inch == 90 || page->dots_per_inch == 180);
  check(page->pixels.size() == size_t(page->width) * size_t(page->height));
  return 0;
}
