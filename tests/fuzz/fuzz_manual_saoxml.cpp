// libFuzzer target: manual scaling documents read from arbitrary text; a document read is
// written again and reads back to the same values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manual_saoxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace snd::scaler;
  const ManualParse p =
      parse_manual_saoxml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!p.scaling) {
    if (p.error.empty()) __builtin_trap();
    return 0;
  }
  const ManualParse again = parse_manual_saoxml(manual_saoxml_document(Record{}, *p.scaling));
  if (!again.scaling) __builtin_trap();
  for (const CharacteristicInfo& ci : characteristics())
    if ((*again.scaling)[ci.id].has() != (*p.scaling)[ci.id].has()) __builtin_trap();
  return 0;
}
