// libFuzzer target: sndserve's request-target parsing over one input taken as a target
// ("/png/NAME?kind=map&v=1"). A name it accepts can never leave the archive: no empty, "." or
// ".." or hidden component, no NUL, control character or backslash, no leading slash; a query
// it accepts has each key once and bounded values; dates and times it accepts print back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "url.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_name(const std::string& name) {
  check(!name.empty() && name.size() <= sndserve::kMaxNameBytes);
  check(name.front() != '/' && name.back() != '/');
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part =
        std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    check(!part.empty() && part.front() != '.');
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    check(u >= 0x20 && u != 0x7f && c != '\\');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const sndserve::Target t = sndserve::split_target(target);
  check(t.path.size() + (t.query.data() ? t.query.size() + 1 : 0) <= size + 1);
  for (const std::string_view prefix : {"/png/", "/sounding/", "/api/sounding/"}) {
    if (t.path.substr(0, prefix.size()) != prefix) continue;
    if (const auto name = sndserve::archive_name(t.path.substr(prefix.size()))) check_name(*name);
  }
  if (const auto name = sndserve::archive_name(t.path)) check_name(*name);
  std::string reason;
  const auto q = sndserve::parse_query(t.query, reason);
  if (!q) {
    check(!reason.empty());
    return 0;
  }
  check(q->size() <= sndserve::kMaxQueryParams);
  for (std::size_t i = 0; i < q->size(); ++i) {
    const auto& [key, value] = (*q)[i];
    check(key.size() <= sndserve::kMaxQueryValueBytes && value.size() <= sndserve::kMaxQueryValueBytes);
    check(key.find('\0') == std::string::npos && value.find('\0') == std::string::npos);
    for (std::size_t j = 0; j < i; ++j) check((*q)[j].first != key);
    if (const auto day = sndserve::parse_date(value, reason)) {
      check(sndserve::date_text(*day) == value);
    }
    if (const auto time = sndserve::parse_time(value, reason)) {
      check(sndserve::date_text(time->seconds) == value.substr(0, 10));
    }
  }
  return 0;
}
