// The current file and the skip list (filled in with the file list).
#include "viewer.h"

namespace nr {

bool on_skip_list(const std::string&) {
  return false;
}

}  // namespace nr
