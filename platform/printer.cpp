// The printer port (placeholder: no printer).
#include <strings.h>

#include "dos.h"

namespace dos {
int printer_write(uint8_t) { return kPrnTimeout; }
int printer_status() { return kPrnTimeout; }
FILE* printer_stream() { return nullptr; }
bool is_printer_name(const char* name) {
  return name && (strcasecmp(name, "PRN") == 0 || strcasecmp(name, "LPT1") == 0);
}
}  // namespace dos
