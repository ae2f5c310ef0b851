// The HTTP service: routes every GET by its raw target (so encoded slashes and NUL never reach
// a path), answers pages, API documents and pictures, caches pictures (LRU in memory, and on
// disk with --cache) validated by ETag, and streams live events.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <httplib.h>

#include "archive.h"
#include "event_hub.h"
#include "lru_cache.h"
#include "options.h"
#include "picture_source.h"
#include "sounding_store.h"

namespace sndserve {

struct CachedPicture {
  std::string png;
};

class Service {
 public:
  Service(const Options& options, Archive& archive, PictureRenderer renderer);
  ~Service();

  // Binds the address (a free port when the options' port is 0); false with the reason.
  bool bind(std::string& error);
  int port() const { return port_; }
  // Serves until stop().
  bool run();
  void stop();
  EventHub& events() { return events_; }

  // The answer to one GET of target (the raw request target), for the handler and for tests.
  void handle(const httplib::Request& req, httplib::Response& res);

 private:
  void answer(const httplib::Request& req, httplib::Response& res);
  void page_index(const std::string& query, httplib::Response& res);
  void page_day(const std::string& rest, const std::string& query, const httplib::Request& req,
                httplib::Response& res);
  void page_sounding(const std::string& rest, const std::string& query, bool latest,
                     httplib::Response& res);
  void picture(const std::string& rest, const std::string& query, const httplib::Request& req,
               httplib::Response& res);
  void api(const std::string& what, const std::string& query, httplib::Response& res);
  void event_stream(httplib::Response& res);
  std::shared_ptr<const CachedPicture> cached(const std::string& key);
  void keep(const std::string& key, std::shared_ptr<const CachedPicture> p);

  Options options_;
  Archive& archive_;
  PictureRenderer renderer_;
  SoundingStore store_;
  LruCache<CachedPicture> pictures_;
  EventHub events_;
  httplib::Server server_;
  int port_ = 0;
};

}  // namespace sndserve
