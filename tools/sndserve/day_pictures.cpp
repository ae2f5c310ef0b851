// sndday's pictures drawn to a temporary file and read back.
#include "day_pictures.h"

#include "url.h"

namespace sndserve {

namespace {
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kIonogramWidth = 640, kIonogramHeight = 480;
}  // namespace

sndday::Span day_span(int64_t day, const std::vector<const sndday::Sounding*>& soundings) {
  sndday::Span span;
  span.start = day;
  span.end = day + kSecondsPerDay;
  span.title_date = date_text(day);
  for (const sndday::Sounding* s : soundings) {
    if (!s->scaled) continue;
    span.soundings.push_back(s);
    span.series.push_back(sndday::series_point(*s->scaled));
    if (span.station.empty()) span.station = s->scaled->station.name;
  }
  return span;
}

std::optional<std::string> draw_day_picture(const sndday::Span& span, DayKind kind,
                                            const PictureRenderer& render, const std::string& archive_root,
                                            std::string& error) {
  TempFolder dir(temp_root());
  if (!dir.ok()) {
    error = "cannot make a temporary folder";
    return std::nullopt;
  }
  const std::string out = dir.path() + "/day.png";
  bool ok = false;
  switch (kind) {
    case DayKind::Characteristics:
      ok = sndday::draw_characteristics(span, sndday::Format::Png, out, error);
      break;
    case DayKind::Fti: ok = sndday::draw_fti(span, sndday::Format::Png, out, error); break;
    case DayKind::Stacked: {
      const sndday::IonogramRenderer rgb = [&, root = archive_root](const std::string& path) {
        std::string why;
        const auto png = render(PictureRequest{root, path, PictureKind::Ionogram, false}, why);
        return png ? png_to_rgb(*png, kIonogramWidth, kIonogramHeight) : std::vector<uint8_t>{};
      };
      ok = sndday::draw_stacked(span, kStackedEvery, rgb, sndday::Format::Png, out, error);
      break;
    }
  }
  if (!ok) return std::nullopt;
  auto bytes = read_whole(out);
  if (!bytes) error = "the picture could not be read back";
  return bytes;
}

}  // namespace sndserve
