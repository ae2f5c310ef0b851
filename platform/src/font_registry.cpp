// Registered fonts through FreeType: Windows .FON/.FNT and other bitmap faces (every fixed size
// is a font of its own), scalable faces at any height; selection rules and glyph rendering.
#include "font_registry.h"

#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "font_bytes.h"
#include "font_files.h"
#include "pcf_header.h"
#include "platform/font_paths.h"

namespace fonts {
namespace {

constexpr int kAnsiCharset = 0;    // Windows-1252
constexpr int kSymbolCharset = 2;  // glyphs by byte
constexpr int kOemCharset = 255;   // the PC's own code page
constexpr int kDefaultScalableHeight = 16;

// How the bytes of a text reach the glyphs of a face.
enum class CharMapping {
  Unicode,     // the face has a Unicode charmap
  Cp1252,      // Windows ANSI bitmap font: Unicode through Windows-1252
  RawBytes,    // OEM or symbol fonts, and faces with no known charmap: the byte itself
  AsciiBytes,  // other Windows character sets: only the ASCII bytes are the same
};

// A face from memory keeps the file's bytes alive as long as it lives.
struct FtFaceDeleter {
  FontBytes bytes;
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::shared_ptr<std::remove_pointer_t<FT_Face>>;

struct Entry {
  FaceInfo info;
  FacePtr face;     // null until first selected, for a face offered from its header alone
  int strike = -1;  // fixed size index, -1 for a scalable face
  CharMapping mapping = CharMapping::Unicode;
  bool good_charset = true;  // text of code page 437 maps onto it well
  bool broken = false;       // offered from its header, but the face would not open
};

// Selection indexes from here on name the stand-in faces of the X11 bitmap folders, so that
// registered fonts keep their numbers from 0 whatever is registered later.
constexpr int kStandInBase = 16384;

struct Glyph {
  int advance = 0;
  int left = 0;  // pixel offset of the bitmap from the pen
  int top = 0;   // row of the bitmap's first line below the top of the cell
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> bits;  // width * rows, 1 = set
};

// Windows-1252 byte of a Unicode character, -1 when it has none.
int unicode_to_cp1252(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
  static constexpr std::array<char16_t, 32> kHigh = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == ch) return static_cast<int>(0x80 + i);
  return -1;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Installed faces that stand in for the typefaces of the DOS library's own font files.
struct StandIn {
  const char* typeface;
  const char* bitmap_family;          // the X11 bitmap family of the same design
  std::vector<const char*> families;  // registered families tried in order without it
  bool any_proportional;              // when none is registered: the nearest proportional face
};

const std::vector<StandIn>& stand_ins() {
  static const std::vector<StandIn> table = {
      {"helv",
       "Helvetica",
       {"MS Sans Serif", "Helvetica", "Arial", "Nimbus Sans", "Nimbus Sans L", "Liberation Sans",
        "FreeSans", "DejaVu Sans"},
       false},
      {"tms rmn",
       "Times",
       {"MS Serif", "Times", "Times New Roman", "Nimbus Roman", "Nimbus Roman No9 L",
        "Liberation Serif", "FreeSerif", "DejaVu Serif"},
       true},
      {"courier",
       "Courier",
       {"Courier", "Courier New", "Nimbus Mono", "Nimbus Mono PS", "Nimbus Mono L",
        "Liberation Mono", "FreeMono", "Courier 10 Pitch"},
       false},
      {"modern", "Helvetica", {}, true},
      {"roman", "Times", {}, true},
      {"script", "Times", {}, true},
  };
  return table;
}

// The regular Helvetica, Times and Courier files of the X11 bitmap folders (the Unicode ones;
// "helvR10.pcf.gz", not "helvR10-ISO8859-1.pcf.gz"), each loaded when its family is first asked
// for.
struct StandInFiles {
  const char* family;
  const char* pattern;
};
constexpr StandInFiles kStandInFiles[] = {
    {"Helvetica", "helvR??.pcf.gz"}, {"Times", "timR??.pcf.gz"}, {"Courier", "courR??.pcf.gz"}};

}  // namespace

struct FontRegistry::Impl {
  char32_t (*to_unicode)(uint8_t);
  FT_Library library = nullptr;
  std::vector<Entry> entries;    // registered fonts
  std::vector<Entry> x11_faces;  // faces of the X11 bitmap folders, loaded at first need
  std::vector<std::string> x11_dirs = stand_in_font_directories();
  std::vector<std::vector<std::string>> x11_listings;  // each folder's files, listed once
  std::vector<std::string> x11_loaded;                 // families loaded
  // Registered files (by device and inode, so another path to one counts as the same file) and
  // their number of fonts.
  std::vector<std::pair<std::pair<dev_t, ino_t>, size_t>> files;
  int current = -1;
  int scalable_height = 0;  // height the selected scalable face was set to
  int ascent = 0;           // of the selected font
  // Rendered glyphs of every font and size selected so far, so that switching between the
  // fonts of one drawing renders nothing again; glyphs points at the selected font's set.
  using GlyphSet = std::array<std::optional<Glyph>, 256>;
  std::map<std::pair<int, int>, GlyphSet> glyph_sets;
  GlyphSet* glyphs = nullptr;
  static constexpr size_t kMaxGlyphSets = 64;  // a bound for programs trying many sizes

  void forget_glyphs() {
    glyph_sets.clear();
    glyphs = current >= 0 ? &glyph_sets[{current, scalable_height}] : nullptr;
  }

  explicit Impl(char32_t (*map)(uint8_t)) : to_unicode(map) {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Impl() {
    entries.clear();
    x11_faces.clear();
    if (library) FT_Done_FreeType(library);
  }

  FacePtr open_face(const FontBytes& bytes, FT_Long index) {
    FT_Face face = nullptr;
    if (!library || !bytes ||
        FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), index,
                           &face) != 0)
      return nullptr;
    return FacePtr(face, FtFaceDeleter{bytes});
  }

  Entry& entry(int i) {
    return i >= kStandInBase ? x11_faces[size_t(i - kStandInBase)] : entries[size_t(i)];
  }
  const Entry& entry(int i) const {
    return i >= kStandInBase ? x11_faces[size_t(i - kStandInBase)] : entries[size_t(i)];
  }

  // Chooses the charmap of a face and how text bytes reach it.
  static void map_characters(Entry& e, FT_Face face) {
    FT_WinFNT_HeaderRec fnt{};
    const bool is_fnt = FT_Get_WinFNT_Header(face, &fnt) == 0;
    e.good_charset = true;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      e.mapping = CharMapping::Unicode;
    } else {
      if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
      if (!is_fnt) {
        e.mapping = CharMapping::RawBytes;
        e.good_charset = false;
      } else if (fnt.charset == kAnsiCharset) {
        e.mapping = CharMapping::Cp1252;
      } else if (fnt.charset == kOemCharset || fnt.charset == kSymbolCharset) {
        e.mapping = CharMapping::RawBytes;
        e.good_charset = fnt.charset == kOemCharset;
      } else {
        e.mapping = CharMapping::AsciiBytes;
        e.good_charset = false;
      }
    }
  }

  // Adds the fonts of one face to list: one per fixed size, or one scalable font.
  size_t add_face(std::vector<Entry>& list, const std::string& path, FacePtr face) {
    Entry proto;
    proto.face = face;
    proto.info.family = face->family_name ? face->family_name : "";
    proto.info.file = path;
    proto.info.fixed = FT_IS_FIXED_WIDTH(face);
    FT_WinFNT_HeaderRec fnt{};
    const bool is_fnt = FT_Get_WinFNT_Header(face.get(), &fnt) == 0;
    map_characters(proto, face.get());
    size_t added = 0;
    if (face->num_fixed_sizes > 0) {
      for (int s = 0; s < face->num_fixed_sizes; ++s) {
        Entry e = proto;
        e.strike = s;
        e.info.height = face->available_sizes[s].height;
        e.info.width = face->available_sizes[s].width;
        if (is_fnt && face->num_fixed_sizes == 1) {
          e.info.height = fnt.pixel_height;
          e.info.width = fnt.avg_width;
        }
        if (e.info.height <= 0 || list.size() >= size_t(kStandInBase)) continue;
        list.push_back(std::move(e));
        ++added;
      }
    }
    if (FT_IS_SCALABLE(face) && list.size() < size_t(kStandInBase)) {
      // After its bitmap sizes, which exact heights find first.
      Entry e = proto;
      e.info.scalable = true;
      e.info.height = 0;
      list.push_back(std::move(e));
      ++added;
    }
    return added;
  }

  size_t add_file(std::vector<Entry>& list, const std::string& path) {
    const FontBytes bytes = font_file_bytes(path);
    FacePtr first = open_face(bytes, 0);
    if (!first) return 0;
    const FT_Long faces = first->num_faces;
    size_t added = add_face(list, path, first);
    for (FT_Long i = 1; i < faces; ++i)
      if (FacePtr face = open_face(bytes, i)) added += add_face(list, path, face);
    return added;
  }

  // Offers a stand-in face of one size from its header alone (opened when first selected), or
  // opens it whole when its header cannot be read so.
  void add_stand_in(const std::string& path) {
    const std::optional<PcfHeader> h = read_pcf_header(path);
    if (!h || h->height <= 0) {
      add_file(x11_faces, path);
      return;
    }
    Entry e;
    e.info.family = h->family;
    e.info.file = path;
    e.info.height = h->height;
    e.info.width = h->width;
    e.info.fixed = h->fixed;
    e.strike = 0;
    e.mapping = h->unicode ? CharMapping::Unicode : CharMapping::RawBytes;
    e.good_charset = h->unicode;
    x11_faces.push_back(std::move(e));
  }

  // Opens the face of an entry offered from its header; false when it cannot be opened.
  bool open_entry(Entry& e) {
    if (e.face) return true;
    FacePtr face = open_face(font_file_bytes(e.info.file), 0);
    if (!face || face->num_fixed_sizes < 1) {
      e.broken = true;
      return false;
    }
    map_characters(e, face.get());
    e.face = std::move(face);
    return true;
  }

  // Loads the stand-in files of the bitmap family name, folder by folder.
  void load_stand_ins(std::string_view name) {
    for (const std::string& f : x11_loaded)
      if (same_name(f, name)) return;
    x11_loaded.emplace_back(name);
    if (x11_listings.empty())
      for (const std::string& dir : x11_dirs) x11_listings.push_back(find_font_files(dir + "*"));
    for (const StandInFiles& files : kStandInFiles) {
      if (!same_name(files.family, name)) continue;
      for (const std::vector<std::string>& listing : x11_listings)
        for (const std::string& path : listing) {
          const size_t slash = path.find_last_of('/');
          const std::string_view leaf =
              std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
          if (dos_wildcard_match(files.pattern, leaf)) add_stand_in(path);
        }
    }
  }

  std::vector<int> stand_in_family(std::string_view name) {
    load_stand_ins(name);
    std::vector<int> out;
    for (size_t i = 0; i < x11_faces.size(); ++i)
      if (!x11_faces[i].broken && same_name(x11_faces[i].info.family, name))
        out.push_back(kStandInBase + int(i));
    return out;
  }

  // Sets the face of entry i to its size; false when FreeType refuses.
  bool activate(int i, int height) {
    Entry& e = entry(i);
    if (!open_entry(e)) return false;
    FT_Face face = e.face.get();
    if (e.strike >= 0) {
      if (FT_Select_Size(face, e.strike) != 0) return false;
    } else {
      FT_Size_RequestRec req{};
      req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      req.height = static_cast<FT_Long>(height) * 64;
      if (FT_Request_Size(face, &req) != 0) return false;
    }
    current = i;
    scalable_height = e.strike >= 0 ? 0 : height;
    ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    FT_WinFNT_HeaderRec fnt{};
    if (FT_Get_WinFNT_Header(face, &fnt) == 0) ascent = fnt.ascent;
    const std::pair<int, int> key{i, scalable_height};
    if (glyph_sets.size() >= kMaxGlyphSets && !glyph_sets.count(key)) glyph_sets.clear();
    glyphs = &glyph_sets[key];
    return true;
  }

  int cell_height() const {
    if (current < 0) return 0;
    const Entry& e = entry(current);
    return e.strike >= 0 ? e.info.height : scalable_height;
  }

  FT_UInt glyph_index(const Entry& e, uint8_t byte) const {
    FT_Face face = e.face.get();
    switch (e.mapping) {
      case CharMapping::Unicode:
        return FT_Get_Char_Index(face, to_unicode(byte));
      case CharMapping::Cp1252: {
        const int code = unicode_to_cp1252(to_unicode(byte));
        return code < 0 ? 0 : FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
      }
      case CharMapping::RawBytes:
        return FT_Get_Char_Index(face, byte);
      case CharMapping::AsciiBytes:
        return byte < 0x80 ? FT_Get_Char_Index(face, byte) : 0;
    }
    return 0;
  }

  const Glyph& glyph(uint8_t byte) {
    std::optional<Glyph>& slot = (*glyphs)[byte];
    if (slot) return *slot;
    slot.emplace();
    Glyph& g = *slot;
    const Entry& e = entry(current);
    FT_Face face = e.face.get();
    const FT_UInt index = glyph_index(e, byte);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    const FT_GlyphSlot slot_ft = face->glyph;
    const FT_Bitmap& bm = slot_ft->bitmap;
    g.advance = static_cast<int>((slot_ft->advance.x + 32) >> 6);
    g.left = slot_ft->bitmap_left;
    g.top = ascent - slot_ft->bitmap_top;
    if (bm.pitch < 0 || !bm.buffer) return g;  // upward bitmaps do not come from bitmap fonts
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int r = 0; r < g.rows; ++r) {
      const unsigned char* row = bm.buffer + static_cast<size_t>(r) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        const bool on = mono ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
        g.bits[static_cast<size_t>(r) * g.width + x] = on ? 1 : 0;
      }
    }
    return g;
  }

  // Index of the font whose sizes are nearest the request among candidates; -1 when empty.
  int nearest(const std::vector<int>& candidates, const FontRequest& req) const {
    long best_score = LONG_MAX;
    int best = -1;
    for (int i : candidates) {
      const FaceInfo& f = entry(i).info;
      long size_cost = 0;
      if (!f.scalable) {
        if (req.height) {
          const long dh = std::abs(*req.height - f.height);
          size_cost += dh * 8 + (f.height > *req.height ? 1 : 0);  // ties go to the smaller
        }
        if (req.width) size_cost += std::abs(*req.width - f.width) * 2;
      }
      long score = size_cost * 4;
      if (!entry(i).good_charset) score += 2;
      if (req.fixed && *req.fixed != f.fixed) score += 1'000'000;
      if (req.vector && *req.vector != f.scalable) score += 1'000'000;
      if (score < best_score) {
        best_score = score;
        best = i;
      }
    }
    return best;
  }

  // The first candidate that meets every stated requirement exactly, good charsets first.
  int exact(const std::vector<int>& candidates, const FontRequest& req) const {
    int fallback = -1;
    for (int i : candidates) {
      const FaceInfo& f = entry(i).info;
      if (req.height && !f.scalable && *req.height != f.height) continue;
      if (req.width && !f.scalable && *req.width != f.width) continue;
      if (req.fixed && *req.fixed != f.fixed) continue;
      if (req.vector && *req.vector != f.scalable) continue;
      if (entry(i).good_charset) return i;
      if (fallback < 0) fallback = i;
    }
    return fallback;
  }

  std::vector<int> family(std::string_view name) const {
    std::vector<int> out;
    for (size_t i = 0; i < entries.size(); ++i)
      if (same_name(entries[i].info.family, name)) out.push_back(int(i));
    return out;
  }

  std::vector<int> all() const {
    std::vector<int> out(entries.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = int(i);
    return out;
  }

  // Stand-ins for the scalable faces of the DOS library: proportional bitmap faces, else any.
  std::vector<int> proportional_bitmaps() const {
    std::vector<int> out;
    for (size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].info.fixed && !entries[i].info.scalable) out.push_back(int(i));
    return out.empty() ? all() : out;
  }

  int choose(const FontRequest& req) {
    if (req.number) {
      const int n = *req.number;
      return n >= 1 && static_cast<size_t>(n) <= entries.size() ? n - 1 : -1;
    }
    if (!req.typeface) return req.best_fit ? nearest(all(), req) : exact(all(), req);
    const std::vector<int> own = family(*req.typeface);
    const auto known = std::find_if(stand_ins().begin(), stand_ins().end(), [&](const StandIn& s) {
      return same_name(s.typeface, *req.typeface);
    });
    if (known != stand_ins().end()) {
      // A registered face of the typeface itself wins when it has the size asked for; else the
      // X11 bitmap face of the same design, which covers the whole original family, at its
      // nearest size.
      if (const int e = own.empty() ? -1 : exact(own, req); e >= 0) return e;
      const std::vector<int> bitmap = stand_in_family(known->bitmap_family);
      if (!bitmap.empty()) return nearest(bitmap, req);
    }
    if (!own.empty()) return req.best_fit ? nearest(own, req) : exact(own, req);
    if (entries.empty()) return -1;
    if (known != stand_ins().end()) {
      for (const char* fam : known->families) {
        const std::vector<int> c = family(fam);
        if (!c.empty()) return nearest(c, req);
      }
      if (known->any_proportional) return nearest(proportional_bitmaps(), req);
    }
    return req.best_fit ? nearest(all(), req) : -1;
  }
};

FontRegistry::FontRegistry(char32_t (*to_unicode)(uint8_t))
    : impl_(std::make_unique<Impl>(to_unicode)) {}
FontRegistry::~FontRegistry() = default;

int FontRegistry::register_pattern(const std::string& pattern) {
  size_t count = 0;
  for (const std::string& path : find_font_files(pattern)) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    auto known = std::find_if(impl_->files.begin(), impl_->files.end(),
                              [&](const auto& f) { return f.first == key; });
    if (known != impl_->files.end()) {
      count += known->second;
      continue;
    }
    const size_t added = impl_->add_file(impl_->entries, path);
    if (added > 0) impl_->files.emplace_back(key, added);
    count += added;
  }
  return count > 0 ? static_cast<int>(std::min<size_t>(count, SHRT_MAX)) : -1;
}

void FontRegistry::clear() {
  impl_->current = -1;
  impl_->forget_glyphs();
  impl_->entries.clear();
  impl_->files.clear();
}

int FontRegistry::select(const FontRequest& request) {
  int height = kDefaultScalableHeight;
  if (request.height && *request.height > 0) height = std::min(*request.height, 480);
  // A stand-in whose face turns out damaged when first opened is passed over, and the choice
  // made again without it.
  for (;;) {
    const int i = impl_->choose(request);
    if (i < 0) return -1;
    if (impl_->activate(i, height)) return i;
    if (!impl_->entry(i).broken) return -1;
  }
}

size_t FontRegistry::size() const {
  return impl_->entries.size();
}
const FaceInfo& FontRegistry::info(size_t index) const {
  if (index >= size_t(kStandInBase)) return impl_->x11_faces.at(index - kStandInBase).info;
  return impl_->entries.at(index).info;
}

void FontRegistry::set_stand_in_directories(std::vector<std::string> dirs) {
  if (impl_->current >= kStandInBase) impl_->current = -1;
  impl_->forget_glyphs();
  impl_->x11_faces.clear();
  impl_->x11_loaded.clear();
  impl_->x11_listings.clear();
  impl_->x11_dirs = std::move(dirs);
}
bool FontRegistry::has_selection() const {
  return impl_->current >= 0;
}
int FontRegistry::selected_height() const {
  return impl_->cell_height();
}

int FontRegistry::text_width(std::string_view text) {
  if (impl_->current < 0) return 0;
  int width = 0;
  for (char c : text) width += impl_->glyph(static_cast<uint8_t>(c)).advance;
  return width;
}

int FontRegistry::draw(std::string_view text, const std::function<void(int, int)>& plot) {
  if (impl_->current < 0) return 0;
  int pen = 0;
  for (char c : text) {
    const Glyph& g = impl_->glyph(static_cast<uint8_t>(c));
    for (int r = 0; r < g.rows; ++r)
      for (int x = 0; x < g.width; ++x)
        if (g.bits[static_cast<size_t>(r) * g.width + x]) plot(pen + g.left + x, g.top + r);
    pen += g.advance;
  }
  return pen;
}

}  // namespace fonts
