// The headless presenter: shows nothing, takes its input from the SNDKEYS script and keeps a
// virtual clock, so programs run their real loops deterministically at full speed.
#include "headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "mousedrv.h"
#include "png_writer.h"
#include "runtime.h"
#include "script.h"

namespace platform {

namespace {

// A program polling with the script used up ends after this much virtual time.
constexpr uint64_t kIdleLimitMs = 10 * 60 * 1000;

class Headless final : public Presenter {
 public:
  Headless(std::vector<script::Action> actions, bool mouse)
      : actions_(std::move(actions)), mouse_(mouse) {
    if (const char* shot = std::getenv("SNDSHOT")) last_shot_ = shot;
  }

  bool has_mouse() const override { return mouse_; }
  bool virtual_clock() const override { return true; }
  void present(const Screen& s) override { shown_ = &s; }
  uint32_t now_ms() override { return uint32_t(clock_); }

  // What wait_events with timeout 0, not reading, does while a script wait holds, or after the
  // script while the idle limit is still ahead: the clock moves one millisecond and nothing else
  // happens.
  bool quiet_poll() override {
    const bool waiting = holding_ && clock_ < hold_until_;
    const bool idle = next_ >= actions_.size() && clock_ - last_activity_ < kIdleLimitMs;
    if (!waiting && !idle) return false;
    ++clock_;
    return true;
  }

  void wait_events(const Wait& wait, std::vector<InputEvent>& out) override {
    const int timeout_ms = wait.timeout_ms;
    const bool reading = wait.reading;
    for (;;) {
      while (next_ < actions_.size()) {
        const script::Action& a = actions_[next_];
        if (a.kind == script::Action::Kind::Wait) {
          if (!holding_) {
            holding_ = true;
            hold_until_ = clock_ + a.ms;
          }
          if (clock_ < hold_until_) break;
          holding_ = false;
        } else if (a.kind == script::Action::Kind::Shot || a.kind == script::Action::Kind::Text) {
          if (!capture_due(wait.asking_for_input)) break;
          if (a.kind == script::Action::Kind::Shot)
            shot(a.path);
          else
            text(a.path);
        } else {
          out.push_back(a.event);
          ++next_;
          last_activity_ = clock_;
          return;
        }
        ++next_;
        last_activity_ = clock_;
      }
      const bool done = next_ >= actions_.size();
      if (done && (reading || clock_ - last_activity_ >= kIdleLimitMs)) {
        end_of_script(out);
        return;
      }
      uint64_t step = timeout_ms > 0 ? uint64_t(timeout_ms) : 1;
      if (holding_) step = reading ? hold_until_ - clock_ : std::min(step, hold_until_ - clock_);
      clock_ += step;
      if (!(reading && holding_)) return;
    }
  }

 private:
  // The screen last handed to present(); a blank one before the first.
  const Screen& screen_now() const {
    static const Screen kBlank = [] {
      Screen s;
      s.cells.assign(size_t(s.text_rows) * size_t(s.text_cols), Cell{});
      return s;
    }();
    return shown_ ? *shown_ : kBlank;
  }

  // A capture shows what the program made of every key before it: it is taken when the program
  // next asks for input with all those keys read, not while it waits out a tone or a delay or
  // reads the clock. A program that stops asking gets it after the idle limit all the same.
  bool capture_due(bool asking_for_input) const {
    return asking_for_input || clock_ - last_activity_ >= kIdleLimitMs;
  }

  void shot(const std::string& path) {
    std::string error;
    if (!write_screenshot(path, screen_now(), error))
      std::fprintf(stderr, "headless: cannot write screenshot %s\n", error.c_str());
  }

  void text(const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << screen_text(screen_now());
    if (!f) std::fprintf(stderr, "headless: cannot write %s\n", path.c_str());
  }

  // The script is used up: the program ends as when its window is closed.
  void end_of_script(std::vector<InputEvent>& out) {
    if (!last_shot_.empty()) shot(last_shot_);
    std::fprintf(stderr, "input script ended\n");
    InputEvent quit;
    quit.kind = InputEvent::Kind::Quit;
    out.push_back(quit);
  }

  std::vector<script::Action> actions_;
  size_t next_ = 0;
  bool mouse_;
  uint64_t clock_ = 0;
  bool holding_ = false;
  uint64_t hold_until_ = 0;
  uint64_t last_activity_ = 0;
  const Screen* shown_ = nullptr;
  std::string last_shot_;
};

}  // namespace

std::unique_ptr<Presenter> start_headless(const char* /*program_name*/, std::string& error) {
  std::string text;
  const char* keys = std::getenv("SNDKEYS");
  if (keys && keys[0] == '@') {
    std::ifstream f(keys + 1, std::ios::binary);
    std::ostringstream all;
    all << f.rdbuf();
    if (!f) {
      error = std::string("SNDKEYS: cannot read script file ") + (keys + 1);
      return nullptr;
    }
    text = all.str();
  } else if (keys) {
    text = keys;
  }
  auto actions = script::parse(text, error);
  if (!actions) {
    error = "SNDKEYS: " + error;
    return nullptr;
  }
  const char* m = std::getenv("SNDMOUSE");
  return make_headless(std::move(*actions), !(m && std::strcmp(m, "0") == 0));
}

std::unique_ptr<Presenter> make_headless(std::vector<script::Action> actions, bool mouse) {
  return std::make_unique<Headless>(std::move(actions), mouse);
}

bool install_headless(const char* script, bool mouse, std::string& error) {
  auto actions = script::parse(script, error);
  if (!actions) return false;
  runtime::install(make_headless(std::move(*actions), mouse));
  mousedrv::reset_state();
  return true;
}

}  // namespace platform

namespace platform {

bool save_screenshot(const std::string& path, std::string& error) {
  return write_screenshot(path, screen(), error);
}

}  // namespace platform
