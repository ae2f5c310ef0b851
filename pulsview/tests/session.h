// Runs pulsview headless on a scratch data directory with a key script, and reads back the text
// dumps of its screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace pvtest {

// One text dump: the screen's rows as Unicode text.
struct Screen {
  std::vector<std::u32string> rows;
  // Text of the screen cells at (row, col), both from 1, len cells long (UTF-8).
  std::string at(int row, int col, int len) const;
  // Text of window 2's cells at (row, col) of its text area (the browse window of the full
  // 50-row screen).
  std::string page(int row, int col, int len) const { return at(row + 4, col + 1, len); }
  std::string row(int r) const;  // whole row, trailing blanks removed
  bool contains(const std::string& text) const;
};

class Session {
 public:
  Session();
  // The scratch directory (dumps, reports) and the data directory inside it, where pulsview runs.
  const std::string& dir() const { return dir_; }
  const std::string& data() const { return data_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string data_path(const std::string& name) const { return data_ + "/" + name; }
  // Key-script token that dumps the screen as name.
  std::string dump(const std::string& name) const { return "text(" + path(name + ".txt") + ")"; }
  Screen screen(const std::string& name) const;
  std::string read(const std::string& name) const;
  // Runs pulsview in the data directory (its working directory) with the script; returns the
  // exit status. env adds or (with an empty value) removes variables.
  int run(const std::string& keys, const std::map<std::string, std::string>& env = {});
  const std::string& errors() const { return errors_; }

 private:
  testsupport::ScratchDir scratch_;
  std::string dir_;
  std::string data_;
  std::string errors_;
};

}  // namespace pvtest
