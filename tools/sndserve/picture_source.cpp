// Pictures drawn by novareel's render module and encoded as sndexport encodes them; the helpers
// of pictures made through files.
#include "picture_source.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "picture.h"
#include "picture_text.h"
#include "render.h"
#include "sounding_facts.h"

namespace sndserve {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& root) {
  std::string pattern = root + "/sndserve.XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(s).str();
}

std::vector<uint8_t> png_to_rgb(const std::string& png, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  if (int(image.width) != width || int(image.height) != height) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

namespace {

// Renderers kept for the next picture; one is made when none is free.
class RendererPool {
 public:
  explicit RendererPool(nr::MouseLayout mouse) : mouse_(mouse) {}
  std::unique_ptr<nr::SoundingRenderer> take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto r = std::move(free_.back());
        free_.pop_back();
        return r;
      }
    }
    nr::RenderOptions options;
    options.mouse = mouse_;
    return std::make_unique<nr::SoundingRenderer>(options);
  }
  void give_back(std::unique_ptr<nr::SoundingRenderer> r) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(r));
  }

 private:
  nr::MouseLayout mouse_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<nr::SoundingRenderer>> free_;
};

}  // namespace

std::optional<PictureRenderer> novareel_renderer(std::size_t ready, std::string& error) {
  // One pool per layout: the layout is a renderer's own setting.
  auto plain = std::make_shared<RendererPool>(nr::MouseLayout::None);
  auto legend = std::make_shared<RendererPool>(nr::MouseLayout::Legend);
  std::vector<std::unique_ptr<nr::SoundingRenderer>> made;
  for (std::size_t i = 0; i < std::max<std::size_t>(ready, 1); ++i) {
    made.push_back(plain->take());
    // No file has an empty name: only the set-up is done.
    const nr::RenderResult r = made.back()->render("", "", true, false);
    if (r.status == nr::RenderStatus::SetupFailed) {
      error = r.message;
      return std::nullopt;
    }
  }
  for (auto& r : made) plain->give_back(std::move(r));
  return [plain, legend](const PictureRequest& r, std::string& error) -> std::optional<std::string> {
    const bool inside = r.path.size() > r.root.size() + 1 &&
                        r.path.compare(0, r.root.size(), r.root) == 0 && r.path[r.root.size()] == '/';
    if (!inside) {
      error = "not inside the archive";
      return std::nullopt;
    }
    // As sndexport splits the path it is given: the folder with its '/', or "./".
    const std::string relative = r.path.substr(r.root.size() + 1);
    const std::size_t slash = relative.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : relative.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const bool map = r.kind == PictureKind::Map;
    RendererPool& pool = r.mouse ? *legend : *plain;
    auto renderer = pool.take();
    const nr::RenderResult result = renderer->render(dir, name, !map, map);
    pool.give_back(std::move(renderer));
    const nr::RenderedPicture* picture =
        result.picture(map ? nr::RenderKind::Map : nr::RenderKind::Ionogram);
    if (!result.drawn() || !picture) {
      error = result.message.empty() ? "the sounding could not be drawn" : result.message;
      for (char& c : error)
        if (c == '\n') c = ' ';
      return std::nullopt;
    }
    sndexport::Palette rgb{};
    for (int i = 0; i < 16; ++i) rgb[std::size_t(i)] = picture->rgb(i);
    const sndexport::SoundingFacts facts = sndexport::inspect_sounding(r.path);
    const auto text = facts.sct ? sndexport::picture_text(*facts.sct, name,
                                                          map ? sndexport::PictureKind::Map
                                                              : sndexport::PictureKind::Ionogram)
                                : sndexport::PictureText{};
    std::vector<uint8_t> png;
    if (!sndexport::encode_picture(picture->pixels, rgb, png, text)) {
      error = "the picture could not be encoded";
      return std::nullopt;
    }
    return std::string(png.begin(), png.end());
  };
}

}  // namespace sndserve
