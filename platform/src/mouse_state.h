// The mouse driver's records of one screen context.
#pragma once

#include <deque>

#include "platform/presenter.h"
#include "platform/screen.h"

namespace platform::mousedrv {

struct Driver {
  bool installed = false;
  int counter = -1;
  int x = 0, y = 0, buttons = 0;
  int xmin = 0, xmax = kGraphicsWidth - 1, ymin = 0, ymax = kGraphicsHeight - 1;
  // Events that arrived together are shown one button change per read of the driver, so a
  // press and its release in one batch are not lost: a button change waits while an earlier
  // change is unread, and every event after it waits in order.
  std::deque<InputEvent> held;
  bool changed_since_read = false;
  bool buttons_changed_since_read = false;
  // Host pointer in driver coordinates, and the driver pointer's offset from it. The offset stays
  // 0 where the presenter warps the host pointer; elsewhere setting the position moves the offset.
  int host_x = 0, host_y = 0;
  int offset_x = 0, offset_y = 0;
  bool relative = false;
};

}  // namespace platform::mousedrv
