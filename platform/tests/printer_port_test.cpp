// The BIOS printer calls over the LPT1 variable, and the printer device names.
#include "platform/printer_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

TEST(PrinterPort, FollowsLpt1BetweenPrints) {
  testsupport::ScratchDir dir("lpt1");
  const fs::path out = dir / "lpt1.prn";
  ::unsetenv("LPT1");
  EXPECT_EQ(dos::printer_status(), dos::kPrnTimeout);
  EXPECT_EQ(dos::printer_write('x'), dos::kPrnTimeout);
  EXPECT_EQ(dos::printer_stream(), nullptr);

  ::setenv("LPT1", out.c_str(), 1);
  EXPECT_EQ(dos::printer_status(), 0x90);
  std::fputs("report\n", dos::printer_stream());
  EXPECT_EQ(dos::printer_write('!'), 0x90);
  ::unsetenv("LPT1");  // a print in progress keeps its destination
  EXPECT_EQ(dos::printer_write('!'), 0x90);
  EXPECT_EQ(dos::printer_close(), 0x90);
  EXPECT_EQ(testsupport::read_file(out), "report\n!!");
  EXPECT_EQ(dos::printer_status(), dos::kPrnTimeout);
}

TEST(PrinterPort, DeviceNames) {
  const struct {
    const char* name;
    bool printer;
  } cases[] = {{"PRN", true},   {"prn", true}, {"Lpt1", true},
               {"LPT2", false}, {"", false},   {"priogram.txt", false}};
  for (const auto& c : cases) EXPECT_EQ(dos::is_printer_name(c.name), c.printer) << c.name;
  EXPECT_FALSE(dos::is_printer_name(nullptr));
}
