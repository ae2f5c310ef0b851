// Reading a PCF face's properties and accelerators from the front of the file.
#include "pcf_header.h"

#include <strings.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace fonts {
namespace {

constexpr uint32_t kPcfMagic = 0x70636601;  // "\1fcp"
constexpr uint32_t kProperties = 1u << 0;
constexpr uint32_t kAccelerators = 1u << 1;
constexpr uint32_t kBdfAccelerators = 1u << 8;
constexpr uint32_t kByteMask = 1u << 2;  // format bit: most significant byte first
constexpr uint32_t kMaxTables = 64;
constexpr size_t kMaxHeaderBytes = size_t(4) << 20;

// The decompressed front of a file, grown on demand.
class Front {
 public:
  explicit Front(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      raw_.insert(raw_.end(), buf, buf + n);
      if (raw_.size() > kMaxHeaderBytes) break;
    }
    std::fclose(f);
    compressed_ = raw_.size() >= 2 && raw_[0] == 0x1F && raw_[1] == 0x8B;
    if (compressed_) {
      zs_.next_in = raw_.data();
      zs_.avail_in = static_cast<uInt>(raw_.size());
      ok_ = inflateInit2(&zs_, 16 + MAX_WBITS) == Z_OK;
      zinit_ = ok_;
    } else {
      out_ = raw_;
      ok_ = true;
    }
  }
  ~Front() {
    if (zinit_) inflateEnd(&zs_);
  }
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

  // True when the first n bytes are at hand.
  bool have(size_t n) {
    if (!ok_ || n > kMaxHeaderBytes) return false;
    while (out_.size() < n && compressed_ && !ended_) {
      const size_t old = out_.size();
      const size_t want = std::max<size_t>(n - old, 4096);
      out_.resize(old + want);
      zs_.next_out = out_.data() + old;
      zs_.avail_out = static_cast<uInt>(want);
      const int r = inflate(&zs_, Z_NO_FLUSH);
      out_.resize(old + (want - zs_.avail_out));
      if (r == Z_STREAM_END)
        ended_ = true;
      else if (r != Z_OK)
        return false;
      if (out_.size() == old) return false;
    }
    return out_.size() >= n;
  }
  const uint8_t* at(size_t offset) const { return out_.data() + offset; }

 private:
  std::vector<uint8_t> raw_, out_;
  z_stream zs_{};
  bool compressed_ = false, ok_ = false, zinit_ = false, ended_ = false;
};

uint32_t u32(const uint8_t* p, bool msb) {
  return msb ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct Table {
  uint32_t type = 0, format = 0, size = 0, offset = 0;
};

struct Property {
  std::string name;
  bool is_string = false;
  int32_t value = 0;
  std::string text;
};

std::optional<std::vector<Property>> properties(Front& f, const Table& t) {
  if (!f.have(size_t(t.offset) + 8)) return std::nullopt;
  const uint32_t format = u32(f.at(t.offset), false);
  const bool msb = format & kByteMask;
  const uint32_t count = u32(f.at(t.offset + 4), msb);
  if (count > 4096) return std::nullopt;
  const size_t entries = size_t(t.offset) + 8;
  const size_t padded = entries + size_t(count) * 9 + ((count & 3) ? 4 - (count & 3) : 0);
  if (!f.have(padded + 4)) return std::nullopt;
  const uint32_t string_size = u32(f.at(padded), msb);
  const size_t strings = padded + 4;
  if (string_size > kMaxHeaderBytes || !f.have(strings + string_size)) return std::nullopt;
  auto text_at = [&](uint32_t offset) -> std::optional<std::string> {
    if (offset >= string_size) return std::nullopt;
    const char* s = reinterpret_cast<const char*>(f.at(strings + offset));
    size_t n = 0;
    while (offset + n < string_size && s[n] != 0) ++n;
    return std::string(s, n);
  };
  std::vector<Property> out;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = f.at(entries + size_t(i) * 9);
    Property p;
    auto name = text_at(u32(e, msb));
    if (!name) return std::nullopt;
    p.name = *name;
    p.is_string = e[4] != 0;
    p.value = static_cast<int32_t>(u32(e + 5, msb));
    if (p.is_string) {
      auto text = text_at(uint32_t(p.value));
      if (!text) return std::nullopt;
      p.text = *text;
    }
    out.push_back(std::move(p));
  }
  return out;
}

const Property* find(const std::vector<Property>& props, const char* name) {
  for (const Property& p : props)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

std::optional<PcfHeader> read_pcf_header(const std::string& path) {
  Front f(path);
  if (!f.have(8) || u32(f.at(0), false) != kPcfMagic) return std::nullopt;
  const uint32_t count = u32(f.at(4), false);
  if (count == 0 || count > kMaxTables || !f.have(8 + size_t(count) * 16)) return std::nullopt;
  std::optional<Table> props_table, accel, bdf_accel;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = f.at(8 + size_t(i) * 16);
    const Table t{u32(e, false), u32(e + 4, false), u32(e + 8, false), u32(e + 12, false)};
    if (t.type == kProperties) props_table = t;
    if (t.type == kAccelerators) accel = t;
    if (t.type == kBdfAccelerators) bdf_accel = t;
  }
  // The old accelerators stand at the front; the BDF ones (which FreeType reads when both are
  // there) at the end, and tell the same ascent, descent and pitch.
  const std::optional<Table> a = accel ? accel : bdf_accel;
  if (!props_table || !a) return std::nullopt;
  const auto props = properties(f, *props_table);
  if (!props) return std::nullopt;
  // Format word, eight flag bytes, then ascent and descent.
  if (!f.have(size_t(a->offset) + 20)) return std::nullopt;
  const bool msb = u32(f.at(a->offset), false) & kByteMask;
  const int32_t ascent = static_cast<int32_t>(u32(f.at(a->offset + 12), msb));
  const int32_t descent = static_cast<int32_t>(u32(f.at(a->offset + 16), msb));

  PcfHeader h;
  const Property* family = find(*props, "FAMILY_NAME");
  if (!family || !family->is_string) return std::nullopt;
  h.family = family->text;
  h.height = std::abs(static_cast<int16_t>(ascent + descent));
  const Property* width = find(*props, "AVERAGE_WIDTH");
  if (!width) return std::nullopt;  // FreeType guesses a width then; open the face instead
  h.width = std::abs(static_cast<int16_t>((width->value + 5) / 10));
  // The accelerators' constant-width flag, not SPACING (courR08 says M, yet is not).
  constexpr size_t kConstantWidthFlag = 4 + 3;
  h.fixed = *f.at(a->offset + kConstantWidthFlag) != 0;
  const Property* registry = find(*props, "CHARSET_REGISTRY");
  const Property* encoding = find(*props, "CHARSET_ENCODING");
  if (registry && registry->is_string && encoding && encoding->is_string) {
    std::string r = registry->text;
    if (r.size() >= 3 && strncasecmp(r.c_str(), "iso", 3) == 0) r = r.substr(3);
    h.unicode = r == "10646" || (r == "8859" && encoding->text == "1");
  }
  return h;
}

}  // namespace fonts
