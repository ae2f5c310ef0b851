// Manual scaling records in SAOXML 5.0: the writer (through the scaler's SAOXML writer), a small
// XML reader for the documents (elements, attributes, character references; a declaration and a
// document type are passed over) and the checks of the format's rules the viewer and sndscale
// rely on.
#include "manual_saoxml.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace snd::scaler {
namespace {

constexpr int kMaxDepth = 32;  // deeper nesting than the format's is refused, not recursed into

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  const std::string* attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return &v;
    return nullptr;
  }
};

// A reader over the document text; errors name what was expected and the line.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : s_(text) {}

  std::unique_ptr<Element> document(std::string& error) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    if (!prolog()) return fail(error);
    if (pos_ >= s_.size() || s_[pos_] != '<') {
      error_ = "no root element";
      return fail(error);
    }
    auto root = element(0);
    if (!root) return fail(error);
    if (!misc()) return fail(error);
    if (pos_ != s_.size()) {
      error_ = "text after the root element";
      return fail(error);
    }
    return root;
  }

 private:
  std::unique_ptr<Element> fail(std::string& error) {
    error = error_ + " (line " + std::to_string(line()) + ")";
    return nullptr;
  }
  int line() const { return 1 + int(std::count(s_.begin(), s_.begin() + long(pos_), '\n')); }
  bool starts(std::string_view t) const { return s_.substr(pos_, t.size()) == t; }
  void blanks() {
    while (pos_ < s_.size() && std::strchr(" \t\r\n", s_[pos_]) && s_[pos_] != 0) ++pos_;
  }
  bool skip_past(std::string_view end, const char* what) {
    const std::size_t at = s_.find(end, pos_);
    if (at == std::string_view::npos) {
      error_ = std::string("unterminated ") + what;
      return false;
    }
    pos_ = at + end.size();
    return true;
  }
  // Comments and processing instructions between elements.
  bool misc() {
    for (;;) {
      blanks();
      if (starts("<!--")) {
        if (!skip_past("-->", "comment")) return false;
      } else if (starts("<?")) {
        if (!skip_past("?>", "processing instruction")) return false;
      } else {
        return true;
      }
    }
  }
  bool prolog() {
    if (!misc()) return false;
    if (starts("<!DOCTYPE")) {
      // Passed over, with an internal subset in brackets; its declarations are not used.
      int depth = 0;
      for (pos_ += 9; pos_ < s_.size(); ++pos_) {
        if (s_[pos_] == '[') ++depth;
        if (s_[pos_] == ']') --depth;
        if (s_[pos_] == '>' && depth <= 0) break;
      }
      if (pos_ >= s_.size()) {
        error_ = "unterminated document type";
        return false;
      }
      ++pos_;
    }
    return misc();
  }
  static bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':' || static_cast<unsigned char>(c) >= 0x80;
  }
  bool name(std::string& out) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && name_char(s_[pos_])) ++pos_;
    if (pos_ == start || std::isdigit(static_cast<unsigned char>(s_[start]))) {
      error_ = "a name expected";
      return false;
    }
    out.assign(s_.substr(start, pos_ - start));
    return true;
  }
  // Text with its references replaced.
  bool unescape(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '<') {
        error_ = "'<' in an attribute value";
        return false;
      }
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const std::size_t end = raw.find(';', i);
      if (end == std::string_view::npos) {
        error_ = "unterminated reference";
        return false;
      }
      const std::string_view ref = raw.substr(i + 1, end - i - 1);
      if (ref == "amp") out += '&';
      else if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (ref.size() > 1 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        unsigned code = 0;
        const char* first = ref.data() + (hex ? 2 : 1);
        const auto [p, ec] = std::from_chars(first, ref.data() + ref.size(), code, hex ? 16 : 10);
        if (ec != std::errc() || p != ref.data() + ref.size() || code == 0 || code > 0x10FFFF) {
          error_ = "bad character reference";
          return false;
        }
        out += code < 0x80 ? char(code) : '?';
      } else {
        error_ = "unknown entity &" + std::string(ref) + ";";
        return false;
      }
      i = end;
    }
    return true;
  }
  std::unique_ptr<Element> element(int depth) {
    if (depth > kMaxDepth) {
      error_ = "elements nested too deep";
      return nullptr;
    }
    ++pos_;  // '<'
    auto e = std::make_unique<Element>();
    if (!name(e->name)) return nullptr;
    for (;;) {
      const std::size_t before = pos_;
      blanks();
      if (pos_ >= s_.size()) {
        error_ = "unterminated start tag <" + e->name + ">";
        return nullptr;
      }
      if (starts("/>")) {
        pos_ += 2;
        return e;
      }
      if (s_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (pos_ == before) {
        error_ = "blank expected in <" + e->name + ">";
        return nullptr;
      }
      std::string key, value;
      if (!name(key)) return nullptr;
      blanks();
      if (pos_ >= s_.size() || s_[pos_] != '=') {
        error_ = "'=' expected after " + key;
        return nullptr;
      }
      ++pos_;
      blanks();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
        error_ = "quoted value expected for " + key;
        return nullptr;
      }
      const char quote = s_[pos_++];
      const std::size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) {
        error_ = "unterminated value of " + key;
        return nullptr;
      }
      if (!unescape(s_.substr(pos_, end - pos_), value)) return nullptr;
      pos_ = end + 1;
      if (e->attribute(key)) {
        error_ = "attribute " + key + " given twice";
        return nullptr;
      }
      e->attributes.emplace_back(std::move(key), std::move(value));
    }
    // Content: text (kept nowhere: the values the reader needs are attributes), comments,
    // character data sections and child elements, up to the end tag.
    for (;;) {
      const std::size_t lt = s_.find('<', pos_);
      if (lt == std::string_view::npos) {
        error_ = "no end tag </" + e->name + ">";
        return nullptr;
      }
      std::string ignored;
      if (!unescape(s_.substr(pos_, lt - pos_), ignored)) return nullptr;
      pos_ = lt;
      if (starts("</")) {
        pos_ += 2;
        std::string end_name;
        if (!name(end_name)) return nullptr;
        blanks();
        if (end_name != e->name || pos_ >= s_.size() || s_[pos_] != '>') {
          error_ = "</" + e->name + "> expected";
          return nullptr;
        }
        ++pos_;
        return e;
      }
      if (starts("<!--")) {
        if (!skip_past("-->", "comment")) return nullptr;
      } else if (starts("<![CDATA[")) {
        if (!skip_past("]]>", "character data")) return nullptr;
      } else if (starts("<?")) {
        if (!skip_past("?>", "processing instruction")) return nullptr;
      } else {
        auto child = element(depth + 1);
        if (!child) return nullptr;
        e->children.push_back(std::move(child));
      }
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};

bool number(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  if (first < last && *first == '+') ++first;
  const auto [p, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && p == last && first != last && std::isfinite(out);
}

// The children of e in the order the format sets, each named once at most (or, with many, any
// number of times in its place).
bool children_in_order(const Element& e, std::initializer_list<std::pair<const char*, bool>> order,
                       std::string& error) {
  auto it = order.begin();
  for (const auto& child : e.children) {
    while (it != order.end() && child->name != it->first) ++it;
    if (it == order.end()) {
      error = "<" + child->name + "> not allowed (or out of order) in <" + e.name + ">";
      return false;
    }
    if (!it->second) ++it;  // one at most
  }
  return true;
}

std::string check_record(const Element& record, ManualScaling& m) {
  std::string error;
  if (const std::string* v = record.attribute("FormatVersion"); v && *v != "5.0")
    return "FormatVersion " + *v + ", not 5.0";
  for (const char* required :
       {"StartTimeUTC", "URSICode", "StationName", "GeoLatitude", "GeoLongitude", "SourceType",
        "ScalerType"})
    if (!record.attribute(required)) return std::string("SAORecord lacks ") + required;
  if (const std::string& t = *record.attribute("ScalerType"); t != "manual")
    return "ScalerType \"" + t + "\", not \"manual\"";
  if (const std::string* s = record.attribute("Source");
      s && *s != "Ionosonde" && *s != "Model" && *s != "ISR")
    return "Source \"" + *s + "\" unknown";
  if (!children_in_order(record,
                         {{"SystemInfo", false},
                          {"CharacteristicList", false},
                          {"TraceList", false},
                          {"ProfileList", false}},
                         error))
    return error;
  const Element* list = nullptr;
  for (const auto& c : record.children)
    if (c->name == "CharacteristicList") list = c.get();
  if (!list) return "SAORecord lacks its CharacteristicList";
  if (!children_in_order(*list, {{"URSI", true}, {"Custom", true}}, error)) return error;
  for (const auto& c : list->children) {
    if (!c->children.empty()) return "<" + c->name + "> must be empty";
    const std::string* id = c->attribute("ID");
    const std::string* val = c->attribute("Val");
    if (c->name == "Custom") {
      for (const char* required : {"Name", "Val", "Units", "Description"})
        if (!c->attribute(required)) return std::string("Custom lacks ") + required;
      continue;
    }
    if (!id || !val) return std::string("URSI lacks ") + (id ? "Val" : "ID");
    double value = 0;
    if (!number(*val, value)) return "URSI " + *id + ": Val \"" + *val + "\" is not a number";
    bool validated = false;
    if (const std::string* flag = c->attribute("Flag")) {
      if (*flag != "edited" && *flag != "validated")
        return "URSI " + *id + ": Flag \"" + *flag + "\" is neither edited nor validated";
      validated = *flag == "validated";
    }
    const auto known = std::find_if(characteristics().begin(), characteristics().end(),
                                    [&](const CharacteristicInfo& ci) { return *id == ci.ursi_code; });
    if (known == characteristics().end()) continue;  // a characteristic the suite does not keep
    ManualValue& slot = m[known->id];
    if (slot.has()) return "URSI " + *id + " given twice";
    slot.value = value;
    slot.validated = validated;
  }
  return {};
}

}  // namespace

bool hand_scaled(Characteristic c) {
  return std::find(std::begin(kManualCharacteristics), std::end(kManualCharacteristics), c) !=
         std::end(kManualCharacteristics);
}

bool is_manual_file_name(std::string_view name) {
  return name.size() > kManualSuffix.size() &&
         name.substr(name.size() - kManualSuffix.size()) == kManualSuffix;
}

std::string manual_path(const std::string& sounding_path, const std::string& dir) {
  const std::filesystem::path p(sounding_path);
  const std::string name = p.filename().string() + std::string(kManualSuffix);
  if (dir.empty()) return (p.parent_path() / name).string();
  return (std::filesystem::path(dir) / name).string();
}

std::string manual_saoxml_document(const Record& header, const ManualScaling& m) {
  Record r;
  r.file = header.file;
  r.time = header.time;
  r.station = header.station;
  r.mode = header.mode;
  r.result.stepping = header.result.stepping;
  r.manual_scaler = kManualScalerName;
  for (const CharacteristicInfo& ci : characteristics()) {
    const ManualValue& v = m[ci.id];
    if (!v.has()) continue;
    r.result[ci.id].value = v.value;
    r.origin[static_cast<std::size_t>(ci.id)] =
        v.validated ? ValueOrigin::Validated : ValueOrigin::Edited;
  }
  return saoxml_document(std::span<const Record>(&r, 1));
}

ManualParse parse_manual_saoxml(std::string_view text) {
  ManualParse out;
  XmlReader reader(text);
  const auto root = reader.document(out.error);
  if (!root) return out;
  if (root->name != "SAORecordList") {
    out.error = "root element <" + root->name + ">, not <SAORecordList>";
    return out;
  }
  if (root->children.empty()) {
    out.error = "no SAORecord";
    return out;
  }
  if (root->children.size() > 1) {
    out.error = "more than one SAORecord";
    return out;
  }
  if (root->children[0]->name != "SAORecord") {
    out.error = "<" + root->children[0]->name + "> not allowed in <SAORecordList>";
    return out;
  }
  ManualScaling m;
  out.error = check_record(*root->children[0], m);
  if (out.error.empty()) out.scaling = m;
  return out;
}

ManualFile read_manual_file(const std::string& path) {
  ManualFile out;
  out.path = path;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return out;
  out.status = ManualFileStatus::Invalid;
  if (!std::filesystem::is_regular_file(path, ec)) {
    out.error = "not a regular file";
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    out.error = std::string("cannot read: ") + std::strerror(errno);
    return out;
  }
  ManualParse parsed = parse_manual_saoxml(text.str());
  if (!parsed.scaling) {
    out.error = parsed.error;
    return out;
  }
  out.status = ManualFileStatus::Read;
  out.scaling = *parsed.scaling;
  return out;
}

ManualFile find_manual_file(const std::string& sounding_path, const std::string& dir) {
  if (!dir.empty()) {
    ManualFile in_dir = read_manual_file(manual_path(sounding_path, dir));
    if (in_dir.status != ManualFileStatus::Absent) return in_dir;
  }
  return read_manual_file(manual_path(sounding_path, ""));
}

std::string write_text_file(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return std::strerror(errno);
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !wrote) {
    std::remove(temporary.c_str());
    return std::strerror(wrote ? errno : write_errno);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string e = std::strerror(errno);
    std::remove(temporary.c_str());
    return e;
  }
  return {};
}

std::array<bool, kCharacteristicCount> apply_manual(ScaleResult& result, const ManualScaling& m) {
  std::array<bool, kCharacteristicCount> manual{};
  for (const CharacteristicInfo& ci : characteristics()) {
    const ManualValue& v = m[ci.id];
    if (!v.has() && !hand_scaled(ci.id)) continue;
    Value& out = result[ci.id];
    out = Value{};
    if (v.has()) {
      out.value = v.value;
      out.confidence = 1.0;
      out.reason = v.validated ? "validated by the operator" : "scaled by the operator";
      manual[static_cast<std::size_t>(ci.id)] = true;
    } else {
      out.reason = "not given by the manual scaling";
    }
  }
  return manual;
}

std::string use_manual_scaling(Record& r, const std::string& dir) {
  const ManualFile manual = find_manual_file(r.file, dir);
  if (manual.status == ManualFileStatus::Invalid)
    return manual.path + ": manual scaling not used: " + manual.error;
  if (manual.status == ManualFileStatus::Read) {
    const auto is_manual = apply_manual(r.result, manual.scaling);
    for (std::size_t k = 0; k < is_manual.size(); ++k)
      if (is_manual[k])
        r.origin[k] = manual.scaling.values[k].validated ? ValueOrigin::Validated : ValueOrigin::Edited;
  }
  return {};
}

}  // namespace snd::scaler
