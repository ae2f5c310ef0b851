// Slots of atomic pointers, read from a signal handler with write(2) only.
#include "in_flight.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>

// The sanitizers' runtime, when the program has one.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace sndexport::in_flight {

namespace {

std::unique_ptr<std::atomic<const char*>[]> slots;
std::size_t slot_count = 0;

void say(const char* text) {
  [[maybe_unused]] const ssize_t n = ::write(2, text, std::strlen(text));
}

void name_the_files(const char* head) {
  bool any = false;
  for (std::size_t k = 0; k < slot_count; ++k) {
    const char* path = slots[k].load(std::memory_order_acquire);
    if (path == nullptr) continue;
    say(any ? ", " : head);
    say(path);
    any = true;
  }
  if (any) say("\n");
}

extern "C" void on_fatal_signal(int sig) {
  char head[64] = "sndexport: ended by signal ";
  char number[8];
  int n = 0;
  for (int v = sig; v > 0 && n < 7; v /= 10) number[n++] = char('0' + v % 10);
  std::size_t at = std::strlen(head);
  while (n > 0) head[at++] = number[--n];
  std::strcpy(head + at, " while drawing ");
  name_the_files(head);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

extern "C" void on_sanitizer_death() {
  name_the_files("sndexport: the sanitizer's report above came while drawing ");
}

}  // namespace

void reserve(std::size_t count) {
  slots = std::make_unique<std::atomic<const char*>[]>(count);
  for (std::size_t k = 0; k < count; ++k) slots[k].store(nullptr);
  slot_count = count;
}

void set(std::size_t slot, const char* path) {
  if (slot < slot_count) slots[slot].store(path, std::memory_order_release);
}

void install() {
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(on_sanitizer_death);
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

}  // namespace sndexport::in_flight
