// Routing, caching and the answers of the HTTP service.
#include "server.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "api.h"
#include "assets.h"
#include "bounded_queue.h"
#include "day_pictures.h"
#include "json_text.h"
#include "output.h"
#include "pages.h"
#include "url.h"

namespace sndserve {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr std::size_t kBytesPerMb = 1024 * 1024;
// Longest span /api/scaled gives at once.
constexpr int64_t kMaxScaledDays = 366;
// A listener hears at least this often (a comment line) so that a gone client is noticed.
constexpr std::chrono::seconds kEventKeepAlive{15};
constexpr std::chrono::milliseconds kEventPoll{250};
constexpr time_t kKeepAliveSeconds = 2, kReadTimeoutSeconds = 5, kWriteTimeoutSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 10000;
constexpr std::size_t kMaxBodyBytes = 4096;
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
constexpr const char* kStaticTag = "\"static-" SND_SUITE_VERSION "\"";

void fail(httplib::Response& res, int status, const std::string& reason, bool json) {
  res.status = status;
  if (json)
    res.set_content("{\"error\":" + json_string(reason) + "}\n", kJson);
  else
    res.set_content(error_page(status, reason), kHtml);
}

// The query of a route with only the keys it knows; nullopt after answering 400.
std::optional<Query> checked_query(const std::string& raw, std::initializer_list<const char*> known,
                                   httplib::Response& res, bool json) {
  std::string reason;
  auto q = parse_query(raw, reason);
  if (!q) {
    fail(res, 400, reason, json);
    return std::nullopt;
  }
  for (const auto& [k, v] : *q) {
    bool ok = false;
    for (const char* name : known) ok = ok || k == name;
    if (!ok) {
      fail(res, 400, "unknown query parameter '" + k + "'", json);
      return std::nullopt;
    }
  }
  return q;
}

// Whether the part=main value asks for the <main> part alone; nullopt after answering 400.
std::optional<bool> main_part(const Query& q, httplib::Response& res) {
  const auto part = query_value(q, "part");
  if (!part) return false;
  if (*part != "main") {
    fail(res, 400, "part is main", false);
    return std::nullopt;
  }
  return true;
}

bool not_modified(const httplib::Request& req, const std::string& etag) {
  const std::string have = req.get_header_value("If-None-Match");
  return !have.empty() && (have == "*" || have.find(etag) != std::string::npos);
}

// FNV-1a 64, hex: the disk cache's file names and the day pictures' validators.
std::string hash_hex(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

void no_store(httplib::Response& res) { res.set_header("Cache-Control", "no-cache"); }

}  // namespace

Service::Service(const Options& options, Archive& archive, PictureRenderer renderer)
    : options_(options),
      archive_(archive),
      renderer_(std::move(renderer)),
      pictures_(options.cache_mb * kBytesPerMb),
      events_(std::max<std::size_t>(1, std::size_t(options.threads) / 2)) {
  server_.new_task_queue = [this] {
    return new BoundedQueue(std::size_t(options_.threads), std::size_t(options_.queue));
  };
  server_.set_tcp_nodelay(true);  // small answers on kept-alive connections go at once
  server_.set_keep_alive_max_count(kKeepAliveRequests);
  server_.set_keep_alive_timeout(kKeepAliveSeconds);
  server_.set_read_timeout(kReadTimeoutSeconds);
  server_.set_write_timeout(kWriteTimeoutSeconds);
  server_.set_payload_max_length(kMaxBodyBytes);
  server_.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", "default-src 'self'"},
                               {"Referrer-Policy", "no-referrer"}});
  server_.Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
    handle(req, res);
  });
  const auto refuse = [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Allow", "GET, HEAD");
    fail(res, 405, "read-only: only GET and HEAD", false);
  };
  server_.Post(R"([\s\S]*)", refuse);
  server_.Put(R"([\s\S]*)", refuse);
  server_.Delete(R"([\s\S]*)", refuse);
  server_.Patch(R"([\s\S]*)", refuse);
  server_.Options(R"([\s\S]*)", refuse);
  server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty())
      fail(res, res.status, res.status == 404 ? "not found" : "bad request", false);
  });
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        fail(res, 500, "internal error", false);
      });
}

Service::~Service() { stop(); }

bool Service::bind(std::string& error) {
  if (options_.port == 0) {
    port_ = server_.bind_to_any_port(options_.host);
  } else {
    port_ = server_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
            std::strerror(errno);
    return false;
  }
  return true;
}

bool Service::run() { return server_.listen_after_bind(); }

void Service::stop() {
  events_.close();
  if (server_.is_running()) server_.stop();
}

std::shared_ptr<const CachedPicture> Service::cached(const std::string& key) {
  if (auto hit = pictures_.get(key)) return hit;
  if (options_.cache_dir.empty()) return nullptr;
  const auto file = read_whole(options_.cache_dir + "/" + hash_hex(key) + ".png.cache");
  if (!file || file->compare(0, key.size() + 1, key + "\n") != 0) return nullptr;
  auto p = std::make_shared<CachedPicture>(CachedPicture{file->substr(key.size() + 1)});
  pictures_.put(key, p, p->png.size());
  return p;
}

void Service::keep(const std::string& key, std::shared_ptr<const CachedPicture> p) {
  pictures_.put(key, p, p->png.size());
  if (options_.cache_dir.empty()) return;
  const std::string final_name = options_.cache_dir + "/" + hash_hex(key) + ".png.cache";
  TempFolder tmp(options_.cache_dir);
  if (!tmp.ok()) return;
  const std::string part = tmp.path() + "/picture";
  std::ofstream out(part, std::ios::binary);
  out << key << '\n' << p->png;
  out.close();
  if (out) std::rename(part.c_str(), final_name.c_str());
}

void Service::handle(const httplib::Request& req, httplib::Response& res) {
  const auto started = std::chrono::steady_clock::now();
  answer(req, res);
  // The server's own time for the answer (W3C Server-Timing), for clients and benchmarks.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              started).count();
  char timing[48];
  std::snprintf(timing, sizeof timing, "app;dur=%.3f", ms);
  res.set_header("Server-Timing", timing);
}

void Service::answer(const httplib::Request& req, httplib::Response& res) {
  const Target t = split_target(req.target);
  const std::string path(t.path), query(t.query);
  auto starts = [&](const char* prefix) { return path.rfind(prefix, 0) == 0; };
  auto rest = [&](const char* prefix) { return path.substr(std::strlen(prefix)); };
  if (path.find('\0') != std::string::npos) return fail(res, 404, "not found", false);
  if (path == "/") return page_index(query, res);
  if (path == "/latest") return page_sounding("", query, true, res);
  if (starts("/day/")) return page_day(rest("/day/"), query, req, res);
  if (starts("/sounding/")) return page_sounding(rest("/sounding/"), query, false, res);
  if (starts("/png/")) return picture(rest("/png/"), query, req, res);
  if (starts("/api/")) return api(rest("/api/"), query, res);
  if (path == "/events") {
    if (!checked_query(query, {}, res, false)) return;
    return event_stream(res);
  }
  if (path == "/static/sndserve.css" || path == "/static/sndserve.js") {
    if (!checked_query(query, {}, res, false)) return;
    res.set_header("ETag", kStaticTag);
    res.set_header("Cache-Control", "max-age=3600");
    if (not_modified(req, kStaticTag)) {
      res.status = 304;
      return;
    }
    const bool css = path.back() == 's' && path[path.size() - 2] == 's';
    res.set_content(css ? kStyleSheet : kScript,
                    css ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8");
    return;
  }
  fail(res, 404, "not found", false);
}

void Service::page_index(const std::string& query, httplib::Response& res) {
  const auto q = checked_query(query, {"part"}, res, false);
  if (!q) return;
  const auto part = main_part(*q, res);
  if (!part) return;
  no_store(res);
  res.set_content(index_page(*archive_.snapshot(), {options_.watch, *part}), kHtml);
}

void Service::page_day(const std::string& rest, const std::string& query,
                       const httplib::Request& req, httplib::Response& res) {
  const bool png = rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".png") == 0;
  const std::string date = png ? rest.substr(0, rest.size() - 4) : rest;
  const auto q = checked_query(query, png ? std::initializer_list<const char*>{"kind", "v"}
                                          : std::initializer_list<const char*>{"part"},
                               res, false);
  if (!q) return;
  std::string reason;
  const auto day = parse_date(date, reason);
  if (!day) return fail(res, 400, "bad date '" + date + "': " + reason, false);
  const auto snap = archive_.snapshot();
  const auto it = snap->days.find(*day);
  if (it == snap->days.end()) return fail(res, 404, "no soundings on " + date, false);
  std::vector<const Entry*> entries;
  for (const std::size_t i : it->second) entries.push_back(&snap->soundings[i]);

  if (!png) {
    const auto part = main_part(*q, res);
    if (!part) return;
    DayView v;
    v.day = *day;
    v.entries = entries;
    v.gathered = store_.get_all(entries, options_.threads);
    if (it != snap->days.begin()) v.previous_day = std::prev(it)->first;
    if (std::next(it) != snap->days.end()) v.next_day = std::next(it)->first;
    no_store(res);
    res.set_content(day_page(snap->station, v, {options_.watch, *part}), kHtml);
    return;
  }
  const std::string kind_text = query_value(*q, "kind").value_or("characteristics");
  DayKind kind;
  if (kind_text == "characteristics") kind = DayKind::Characteristics;
  else if (kind_text == "fti") kind = DayKind::Fti;
  else if (kind_text == "stacked") kind = DayKind::Stacked;
  else return fail(res, 400, "kind is characteristics, fti or stacked", false);
  std::string versions = kind_text;
  for (const Entry* e : entries) versions += "\n" + e->name + etag_of(e->size, e->mtime_ns);
  const std::string etag = "\"day-" + hash_hex(versions) + "\"";
  res.set_header("ETag", etag);
  no_store(res);
  if (not_modified(req, etag)) {
    res.status = 304;
    return;
  }
  const std::string key = "day\n" + date + "\n" + etag;
  auto p = cached(key);
  if (!p) {
    const auto gathered = store_.get_all(entries, options_.threads);
    std::vector<const sndday::Sounding*> soundings;
    for (const auto& g : gathered)
      if (g->sounding) soundings.push_back(&*g->sounding);
    std::string error;
    auto bytes = draw_day_picture(day_span(*day, soundings), kind, renderer_, archive_.root(), error);
    if (!bytes) return fail(res, 500, "the picture could not be drawn: " + error, false);
    p = std::make_shared<CachedPicture>(CachedPicture{std::move(*bytes)});
    keep(key, p);
  }
  res.set_content(p->png, "image/png");
}

void Service::page_sounding(const std::string& rest, const std::string& query, bool latest,
                            httplib::Response& res) {
  const auto q = checked_query(query, {"part"}, res, false);
  if (!q) return;
  const auto part = main_part(*q, res);
  if (!part) return;
  const auto snap = archive_.snapshot();
  std::string name;
  if (latest) {
    if (snap->soundings.empty()) return fail(res, 404, "no soundings in the archive yet", false);
    name = snap->soundings.back().name;
  } else {
    const auto n = archive_name(rest);
    if (!n) return fail(res, 404, "no such sounding", false);
    name = *n;
  }
  const auto found = archive_.stat_name(name);
  if (!found) return fail(res, 404, "no such sounding: " + name, false);
  const SoundingInfo info = read_sounding_info(found->path, name);
  SoundingView v;
  v.info = &info;
  v.latest = latest;
  v.entry = snap->find(name);
  std::shared_ptr<const Gathered> g;
  if (v.entry) {
    g = store_.get(*v.entry);
    v.gathered = g.get();
    const std::size_t i = snap->by_name.at(name);
    if (i > 0) v.previous = &snap->soundings[i - 1];
    if (i + 1 < snap->soundings.size()) v.next = &snap->soundings[i + 1];
  }
  no_store(res);
  res.set_content(sounding_page(snap->station, v, {options_.watch, *part}), kHtml);
}

void Service::picture(const std::string& rest, const std::string& query,
                      const httplib::Request& req, httplib::Response& res) {
  const auto q = checked_query(query, {"kind", "mouse", "v"}, res, false);
  if (!q) return;
  const auto name = archive_name(rest);
  if (!name) return fail(res, 404, "no such sounding", false);
  const std::string kind = query_value(*q, "kind").value_or("ionogram");
  if (kind != "ionogram" && kind != "map") return fail(res, 400, "kind is ionogram or map", false);
  const std::string mouse = query_value(*q, "mouse").value_or("0");
  if (mouse != "0" && mouse != "1") return fail(res, 400, "mouse is 0 or 1", false);
  const auto e = archive_.stat_name(*name);
  if (!e) return fail(res, 404, "no such sounding: " + *name, false);
  const std::string etag = "\"" + std::to_string(e->size) + "-" + std::to_string(e->mtime_ns) +
                           "-" + kind + "-" + mouse + "\"";
  res.set_header("ETag", etag);
  no_store(res);
  if (not_modified(req, etag)) {
    res.status = 304;
    return;
  }
  const std::string key = e->path + "\n" + etag;
  auto p = cached(key);
  if (!p) {
    std::string error;
    auto png = renderer_(
        PictureRequest{archive_.root(), e->path, kind == "map" ? PictureKind::Map : PictureKind::Ionogram, mouse == "1"},
        error);
    if (!png) return fail(res, 422, *name + ": " + error, false);
    p = std::make_shared<CachedPicture>(CachedPicture{std::move(*png)});
    keep(key, p);
  }
  res.set_content(p->png, "image/png");
}

void Service::api(const std::string& what, const std::string& query, httplib::Response& res) {
  no_store(res);
  std::string reason;
  if (what == "days") {
    if (!checked_query(query, {}, res, true)) return;
    res.set_content(days_json(*archive_.snapshot()), kJson);
    return;
  }
  if (what == "status") {
    if (!checked_query(query, {}, res, true)) return;
    const auto c = pictures_.stats();
    const auto snap = archive_.snapshot();
    res.set_content("{\"soundings\":" + std::to_string(snap->soundings.size()) +
                        ",\"days\":" + std::to_string(snap->days.size()) +
                        ",\"watching\":" + (options_.watch ? "true" : "false") +
                        ",\"threads\":" + std::to_string(options_.threads) +
                        ",\"cache\":{\"entries\":" + std::to_string(c.entries) +
                        ",\"bytes\":" + std::to_string(c.used) +
                        ",\"budget\":" + std::to_string(c.budget) +
                        ",\"hits\":" + std::to_string(c.hits) +
                        ",\"misses\":" + std::to_string(c.misses) + "}}\n",
                    kJson);
    return;
  }
  if (what == "soundings") {
    const auto q = checked_query(query, {"day"}, res, true);
    if (!q) return;
    const auto text = query_value(*q, "day");
    if (!text) return fail(res, 400, "day is required (YYYY-MM-DD)", true);
    const auto day = parse_date(*text, reason);
    if (!day) return fail(res, 400, "bad day '" + *text + "': " + reason, true);
    const auto snap = archive_.snapshot();
    std::vector<const Entry*> entries;
    if (const auto it = snap->days.find(*day); it != snap->days.end())
      for (const std::size_t i : it->second) entries.push_back(&snap->soundings[i]);
    res.set_content(soundings_json(*day, entries, store_.get_all(entries, options_.threads)), kJson);
    return;
  }
  if (what == "scaled") {
    const auto q = checked_query(query, {"from", "to", "format"}, res, true);
    if (!q) return;
    const auto from_text = query_value(*q, "from"), to_text = query_value(*q, "to");
    if (!from_text || !to_text) return fail(res, 400, "from and to are required", true);
    const auto from = parse_time(*from_text, reason);
    if (!from) return fail(res, 400, "bad from '" + *from_text + "': " + reason, true);
    const auto to = parse_time(*to_text, reason);
    if (!to) return fail(res, 400, "bad to '" + *to_text + "': " + reason, true);
    const int64_t end = to->seconds + (to->whole_day ? kSecondsPerDay : 1);
    if (end <= from->seconds) return fail(res, 400, "to is before from", true);
    if (end - from->seconds > kMaxScaledDays * kSecondsPerDay)
      return fail(res, 400, "at most " + std::to_string(kMaxScaledDays) + " days at once", true);
    const std::string format = query_value(*q, "format").value_or("json");
    if (format != "json" && format != "csv" && format != "saoxml")
      return fail(res, 400, "format is json, csv or saoxml", true);
    const auto snap = archive_.snapshot();
    std::vector<const Entry*> entries;
    for (const Entry& e : snap->soundings)
      if (e.time >= from->seconds && e.time < end) entries.push_back(&e);
    const auto gathered = store_.get_all(entries, options_.threads);
    std::vector<snd::scaler::Record> records;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!gathered[i]->sounding || !gathered[i]->sounding->scaled) continue;
      records.push_back(*gathered[i]->sounding->scaled);
      records.back().file = entries[i]->name;
    }
    if (format == "csv") {
      std::string text = snd::scaler::csv_header();
      for (const auto& r : records) text += snd::scaler::csv_row(r);
      res.set_content(text, "text/csv; charset=utf-8");
    } else if (format == "saoxml") {
      res.set_content(snd::scaler::saoxml_document(records), "application/xml");
    } else {
      res.set_content(snd::scaler::json_document(records), kJson);
    }
    return;
  }
  if (what.rfind("sounding/", 0) == 0) {
    if (!checked_query(query, {}, res, true)) return;
    const auto name = archive_name(what.substr(std::strlen("sounding/")));
    const auto found = name ? archive_.stat_name(*name) : std::nullopt;
    if (!found) return fail(res, 404, "no such sounding", true);
    const auto snap = archive_.snapshot();
    const Entry* entry = snap->find(*name);
    std::shared_ptr<const Gathered> g = entry ? store_.get(*entry) : nullptr;
    res.set_content(sounding_json(read_sounding_info(found->path, *name), entry, g.get()), kJson);
    return;
  }
  fail(res, 404, "no such API: /api/" + what, true);
}

void Service::event_stream(httplib::Response& res) {
  if (!options_.watch) return fail(res, 404, "not watching the archive (start with --watch)", false);
  if (!events_.join()) return fail(res, 503, "too many listeners", false);
  res.set_header("Cache-Control", "no-cache");
  auto last = std::make_shared<uint64_t>(events_.last());
  auto quiet_since = std::make_shared<std::chrono::steady_clock::time_point>(
      std::chrono::steady_clock::now());
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, last, quiet_since, started = false](std::size_t, httplib::DataSink& sink) mutable {
        if (!started) {
          started = true;
          const std::string hello = "retry: 1000\n: listening\n\n";
          return sink.write(hello.data(), hello.size());
        }
        // Short waits, so that a listener that went away frees its thread within a moment.
        const auto e = events_.wait_after(*last, kEventPoll);
        if (events_.closed()) {
          sink.done();
          return true;
        }
        if (!e) {
          if (!sink.is_writable()) return false;
          if (std::chrono::steady_clock::now() - *quiet_since < kEventKeepAlive) return true;
          *quiet_since = std::chrono::steady_clock::now();
          const std::string ping = ": keep-alive\n\n";
          return sink.write(ping.data(), ping.size());
        }
        *quiet_since = std::chrono::steady_clock::now();
        *last = e->first;
        return sink.write(e->second.data(), e->second.size());
      },
      [this](bool) { events_.leave(); });
}

}  // namespace sndserve
