// The pages' CSS (readable on a phone: fluid pictures, tables that scroll) and JavaScript
// (keys as in novareel: Down next, Up previous, F3 ionogram/map; live updates by server-sent
// events).
#include "assets.h"

namespace sndserve {

const char* const kStyleSheet = R"css(
:root { color-scheme: light dark; --accent: #2a6db0; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.4 system-ui, sans-serif; }
header { display: flex; gap: 1.5em; padding: .6em 1em; background: var(--accent); }
header a { color: #fff; font-weight: 600; text-decoration: none; }
main { padding: .5em 1em 2em; max-width: 1100px; }
h1 { font-size: 1.4em; margin: .4em 0; }
h2 { font-size: 1.15em; }
nav { display: flex; flex-wrap: wrap; gap: 1em; align-items: center; margin: .4em 0; }
img { max-width: 100%; height: auto; image-rendering: pixelated; }
.pictures img { border: 1px solid #8886; }
.scroll { overflow-x: auto; }
table.values { border-collapse: collapse; font-variant-numeric: tabular-nums; }
table.values td, table.values th { padding: .15em .5em; border-bottom: 1px solid #8884; text-align: right; }
table.values td:nth-child(2) { text-align: left; white-space: nowrap; }
td.none { color: #888; text-align: center; }
table.notes td:last-child { text-align: left; min-width: 12em; }
@media (max-width: 600px) { main { padding: .4em .5em 2em; } body { font-size: 15px; } }
td.faint { opacity: .55; }
.warning { color: #b00; font-weight: 600; }
table.calendar { display: inline-table; margin: 0 1em 1em 0; border-collapse: collapse; }
table.calendar caption { font-weight: 600; }
table.calendar td, table.calendar th { width: 2.2em; height: 2em; text-align: center; }
table.calendar td.has a { display: block; background: var(--accent); color: #fff; border-radius: 4px; text-decoration: none; }
button { font: inherit; }
)css";

const char* const kScript = R"js(
(function () {
  'use strict';
  var body = document.body;
  function go(id) {
    var a = document.getElementById(id);
    if (a) location.href = a.href;
  }
  function toggle() {
    var img = document.getElementById('picture');
    if (!img) return;
    var showingMap = img.dataset.showing === 'map';
    img.src = showingMap ? img.dataset.ionogram : img.dataset.map;
    img.dataset.showing = showingMap ? 'ionogram' : 'map';
  }
  document.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'ArrowDown') { go('next'); e.preventDefault(); }
    else if (e.key === 'ArrowUp') { go('prev'); e.preventDefault(); }
    else if (e.key === 'F3') { toggle(); e.preventDefault(); }
  });
  document.addEventListener('click', function (e) {
    if (e.target && e.target.id === 'toggle') toggle();
  });
  if (body.dataset.live && window.EventSource) {
    var page = body.dataset.page;
    var events = new EventSource('/events');
    events.addEventListener('sounding', function (ev) {
      var d;
      try { d = JSON.parse(ev.data); } catch (x) { return; }
      var url = null;
      if (page === 'latest') url = '/latest?part=main';
      else if (page === 'day' && d.date === body.dataset.date) url = '/day/' + d.date + '?part=main';
      else if (page === 'index') url = '/?part=main';
      if (!url) return;
      fetch(url, { cache: 'no-store' })
        .then(function (r) { return r.ok ? r.text() : null; })
        .then(function (t) {
          if (t === null) return;
          document.getElementById('main').innerHTML = t;
          body.dataset.updated = d.name;
        });
    });
  }
})();
)js";

}  // namespace sndserve
