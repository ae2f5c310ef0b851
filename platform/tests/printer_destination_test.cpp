// Printer destinations: a file, a command's standard input, a character device, and none.
#include "printer_destination.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/dos.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using printer::PrinterDestination;

namespace {

constexpr int kReady = dos::kPrnNotBusy | dos::kPrnSelected;
constexpr int kIoError = dos::kPrnIoError | dos::kPrnSelected;

struct TempDir {
  testsupport::ScratchDir scratch{"printer_test"};
  const fs::path& path = scratch.path();
  std::string file(const char* name) const { return (path / name).string(); }
};

void print(PrinterDestination& p, std::string_view bytes, int expected = kReady) {
  for (char c : bytes) ASSERT_EQ(p.write(static_cast<uint8_t>(c)), expected);
}

}  // namespace

TEST(Printer, NoPrinterReadsAsTimeOut) {
  for (const char* dest : {"", "|", "|  ", "/no/such/dir/out.prn"}) {
    SCOPED_TRACE(dest);
    PrinterDestination p(dest);
    EXPECT_EQ(p.status(), dos::kPrnTimeout);
    EXPECT_EQ(p.write('A'), dos::kPrnTimeout);
    EXPECT_EQ(p.stream(), nullptr);
    EXPECT_FALSE(p.is_open());
  }
}

TEST(Printer, FileGetsEachPrintReplacingTheLast) {
  TempDir dir;
  const std::string out = dir.file("out.prn");
  PrinterDestination p(out);
  EXPECT_EQ(p.status(), kReady);
  EXPECT_FALSE(fs::exists(out));  // asking the status starts no print
  print(p, std::string("\x1b*r0B\0ok", 8));
  EXPECT_EQ(p.close(), kReady);
  EXPECT_EQ(testsupport::read_file(out), std::string("\x1b*r0B\0ok", 8));
  // The stream and the byte writes reach the same print, in order.
  FILE* s = p.stream();
  ASSERT_NE(s, nullptr);
  std::fputs("line\n", s);
  print(p, "xy");
  EXPECT_EQ(p.close(), kReady);
  EXPECT_EQ(testsupport::read_file(out), "line\nxy");
  // A read-only file is no printer.
  fs::permissions(out, fs::perms::owner_read);
  if (::access(out.c_str(), W_OK) != 0) {
    EXPECT_EQ(p.status(), dos::kPrnTimeout);
    EXPECT_EQ(p.write('z'), dos::kPrnTimeout);
  }
}

TEST(Printer, PipeFeedsTheCommand) {
  TempDir dir;
  const std::string out = dir.file("piped.txt");
  PrinterDestination p("|cat > '" + out + "'");
  EXPECT_EQ(p.status(), kReady);
  print(p, "hello\n");
  EXPECT_EQ(p.close(), kReady);
  EXPECT_EQ(testsupport::read_file(out), "hello\n");
}

TEST(Printer, FailingOrVanishingCommandIsAnIoError) {
  {
    PrinterDestination p("|exit 3");
    for (char c : std::string("abc")) p.write(static_cast<uint8_t>(c));
    EXPECT_EQ(p.close(), kIoError);
    EXPECT_EQ(p.status(), kReady);  // the next print may go well
  }
  {
    // The command ends at once: the pipe breaks during the print, which must not end us.
    PrinterDestination p("|true");
    int status = kReady;
    for (int i = 0; i < 1 << 20 && status == kReady; ++i) status = p.write('x');
    EXPECT_EQ(status, kIoError);
    EXPECT_EQ(p.write('x'), kIoError);  // the print stays failed
    EXPECT_EQ(p.close(), kIoError);
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);  // restored after the print
  }
}

TEST(Printer, CharacterDeviceWithoutDriverStatusIsReady) {
  PrinterDestination p("/dev/null");
  EXPECT_EQ(p.status(), kReady);
  print(p, "abc");
  EXPECT_EQ(p.close(), kReady);
}

TEST(Printer, ChangingTheDestinationEndsThePrint) {
  TempDir dir;
  const std::string first = dir.file("first.prn");
  PrinterDestination p(first);
  print(p, "one");
  p.set_destination(dir.file("second.prn"));
  EXPECT_FALSE(p.is_open());
  EXPECT_EQ(testsupport::read_file(first), "one");
}
