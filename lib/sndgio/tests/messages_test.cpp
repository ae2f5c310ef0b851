// Tests of the error table, fatal report, log device choice, log routines and clock-time text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "sndgio.h"

namespace {

std::string temp_path(const std::string& name) {
  return testing::TempDir() + "/msg_" + std::to_string(::getpid()) + "_" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogTest : public testing::Test {
 protected:
  void TearDown() override { ::unsetenv("LOGDEVICE"); }
};

TEST(ErrorTable, KeepsTheTextsAsTheyStand) {
  EXPECT_STREQ(snd::snderrmsg[0], "Memory allocation error");
  EXPECT_STREQ(snd::snderrmsg[12], "SKY program error ");
  EXPECT_STREQ(snd::snderrmsg[16], "Unable to install ^Brk handler");
}

TEST_F(LogTest, StandardDevicesAreChosenByNameInAnyCase) {
  struct Case {
    const char* value;
    FILE* expected;
  };
  const Case cases[] = {
      {nullptr, stderr}, {"STDOUT", stdout}, {"stdout", stdout}, {"StdErr", stderr}};
  for (const Case& c : cases) {
    if (c.value)
      ::setenv("LOGDEVICE", c.value, 1);
    else
      ::unsetenv("LOGDEVICE");
    FILE* f = snd::getlogdevice();
    EXPECT_EQ(f, c.expected) << (c.value ? c.value : "(unset)");
    EXPECT_TRUE(snd::is_standard_log_stream(f));
  }
}

TEST_F(LogTest, UnsetDeviceWritesEveryMessageToStandardError) {
  ::unsetenv("LOGDEVICE");
  testing::internal::CaptureStderr();
  EXPECT_EQ(snd::lprintf("one %d\n", 1), 6);
  EXPECT_EQ(snd::lprintf("two\n"), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one 1\ntwo\n");
}

TEST_F(LogTest, FileDeviceGetsEachMessageCompleteAndInOrder) {
  const std::string path = temp_path("log.txt");
  std::remove(path.c_str());
  ::setenv("LOGDEVICE", path.c_str(), 1);
  EXPECT_EQ(snd::lprintf("first %s\n", "line"), 11);
  EXPECT_EQ(read_file(path), "first line\n");  // already closed: all of it is there
  EXPECT_EQ(snd::lprintf("second\n"), 7);
  EXPECT_EQ(read_file(path), "first line\nsecond\n");
  std::remove(path.c_str());
}

TEST_F(LogTest, UnopenableFileFallsBackToStandardErrorEveryTime) {
  const std::string path = temp_path("no_such_dir/log.txt");
  ::setenv("LOGDEVICE", path.c_str(), 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  snd::lprintf("a\n");
  snd::lprintf("b\n");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Error setting " + path + " as logdevice\n";
  EXPECT_EQ(out, line + line);
  EXPECT_EQ(err, "a\nb\n");
}

TEST_F(LogTest, PrinterDeviceGoesToThePrinterPortOrFallsBack) {
  // No printer first: the port keeps its destination open once a print has started.
  ::setenv("LOGDEVICE", "stdprn", 1);
  ::unsetenv("LPT1");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  snd::lprintf("no printer\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error setting stdprn as logdevice\n");
  EXPECT_EQ(err, "no printer\n");

  const std::string path = temp_path("printer.txt");
  std::remove(path.c_str());
  ::setenv("LPT1", path.c_str(), 1);
  std::string expected;
  for (const char* device : {"StdPrn", "prn", "LPT1"}) {  // the device names too, not files
    ::setenv("LOGDEVICE", device, 1);
    EXPECT_EQ(snd::lprintf("to the printer\n"), 15) << device;
    expected += "to the printer\n";
    EXPECT_EQ(read_file(path), expected) << device;  // flushed; the stream stays the port's
    EXPECT_TRUE(snd::is_standard_log_stream(snd::getlogdevice())) << device;
  }
  std::remove(path.c_str());
  ::unsetenv("LPT1");
}

TEST_F(LogTest, TimeStampedMessagesCarryTheDateLineOnce) {
  const std::string path = temp_path("stamp.txt");
  std::remove(path.c_str());
  ::setenv("LOGDEVICE", path.c_str(), 1);
  const int first = snd::ltprintf("m1\n");
  const int second = snd::ltprintf("m2\n");
  const std::string log = read_file(path);
  std::remove(path.c_str());
  // "\nWww dd-Mmm-yy (jjj)\n" then "  hh:mm:ss  m1\n" then "  hh:mm:ss  m2\n".
  ASSERT_EQ(log.size(), 21u + 15u + 15u) << log;
  EXPECT_EQ(first, 21 + 15);
  EXPECT_EQ(second, 15);
  EXPECT_EQ(log[0], '\n');
  EXPECT_EQ(log[20], '\n');
  EXPECT_EQ(log.substr(14, 2), " (");
  EXPECT_EQ(log.substr(21, 2), "  ");
  EXPECT_EQ(log.substr(25, 1), ":");
  EXPECT_EQ(log.substr(31, 5), "  m1\n");
  EXPECT_EQ(log.substr(36, 2), "  ");
  EXPECT_EQ(log.substr(46, 5), "  m2\n");
}

TEST_F(LogTest, FatalReportNamesMessageModuleAndLineAndExitsWithOne) {
  struct Case {
    int16_t code;
    const char* module;
    const char* expected;
  };
  const Case cases[] = {
      {1, "sndgraf", "*** Error ***  File opening error  Sounding aborted  (sndgraf:122)\n"},
      {10, nullptr,
       "*** Error ***  Zero/neg value with log axis  Sounding aborted  (sndgio:122)\n"},
      {17, "x", "*** Error ***  Unknown error  Sounding aborted  (x:122)\n"},
      {-1, "x", "*** Error ***  Unknown error  Sounding aborted  (x:122)\n"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_path("fatal.txt");
    std::remove(path.c_str());
    ::setenv("LOGDEVICE", path.c_str(), 1);
    EXPECT_EXIT(snd::snderror(c.code, 122, c.module), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file(path), c.expected);
    std::remove(path.c_str());
  }
}

TEST(TimeText, LocalClockTimeWithTwoDigitFields) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_STREQ(snd::timestr(9 * 3600 + 7 * 60 + 5), "09:07:05");
  EXPECT_STREQ(snd::timestr(21 * 3600 + 7 * 60 + 5), "21:07:05");
  EXPECT_STREQ(snd::timestr(86400 + 59), "00:00:59");
}

}  // namespace
