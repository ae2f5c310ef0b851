#!/usr/bin/python3
"""sndserve in a real browser: headless Chromium, driven through its DevTools protocol, opens a
model day's page, clicks a sounding, checks that the ionogram it shows has sndexport's pixels,
steps to the next sounding with the Down key, and sees a sounding copied into the archive
appear on the latest page without a reload. Screenshots and logs are kept in OUT on failure.

usage: browser_test.py BIN_DIR OUT_DIR
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket  # python3-websocket

DAY = "2024-03-21"
CLICKED = "2024-03-21/03210600.SND"
AFTER_CLICKED = "2024-03-21/03210615.SND"
NEW = "2024-03-22/03220000.SND"


class Failure(Exception):
    pass


class Page:
    """One page target of the browser over its DevTools web socket."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30, suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise Failure(f"timed out waiting for {what}")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def click(self, selector):
        box = self.evaluate(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " e.scrollIntoView({block: 'center'}); const r = e.getClientRects()[0];"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        if not box:
            raise Failure(f"nothing to click at {selector}")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code)

    def navigate(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete' && location.href === %s" % json.dumps(url),
                      url)


def start_server(bin_dir, archive):
    server = subprocess.Popen([os.path.join(bin_dir, "sndserve"), "--listen", "127.0.0.1:0",
                               "--watch", archive], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()  # "sndserve: serving DIR on http://127.0.0.1:PORT/"
    if "http://" not in line:
        server.kill()
        raise Failure(f"sndserve did not start: {line!r}")
    return server, line.strip().split(" on ")[-1].rstrip("/")


def start_browser(profile, log):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--remote-debugging-port=0", "--window-size=1000,900", "about:blank"]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    browser = subprocess.Popen(["chromium"] + flags, stdout=log, stderr=log,
                               stdin=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    end = time.monotonic() + 30
    while time.monotonic() < end:
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if lines:
                port = lines[0]
                targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
                pages = [t for t in targets if t.get("type") == "page"]
                if pages:
                    return browser, pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.1)
    browser.kill()
    raise Failure("chromium did not offer its DevTools port")


def rgb_of_png(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout


def main():
    bin_dir, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    work = tempfile.mkdtemp(prefix="sndserve_browser_")
    archive = os.path.join(work, "archive")
    staging = os.path.join(work, "staging")
    synth = os.path.join(bin_dir, "sndsynth")
    subprocess.run([synth, "--day", DAY, os.path.join(archive, DAY)], check=True,
                   stdout=subprocess.DEVNULL)
    os.remove(os.path.join(archive, DAY, "truth.json"))
    subprocess.run([synth, "--day", "2024-03-22", staging], check=True, stdout=subprocess.DEVNULL)
    exported = os.path.join(work, "exported")
    subprocess.run([os.path.join(bin_dir, "sndexport"), "-o", exported, CLICKED], cwd=archive,
                   check=True, stdout=subprocess.DEVNULL)
    expected = rgb_of_png(os.path.join(exported, os.path.basename(CLICKED) + ".png"))

    server, base = start_server(bin_dir, archive)
    log = open(os.path.join(out_dir, "chromium.log"), "w")
    browser, ws_url = start_browser(os.path.join(work, "profile"), log)
    page = None
    ok = False
    try:
        page = Page(ws_url)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.navigate(f"{base}/day/{DAY}")
        rows = page.evaluate("document.querySelectorAll('#soundings tbody tr').length")
        if rows != 96:
            raise Failure(f"the day page lists {rows} soundings, not 96")

        page.click(f'a[href="/sounding/{CLICKED}"]')
        page.wait_for("location.pathname === '/sounding/%s' && document.readyState === 'complete'"
                      % CLICKED, "the sounding page")
        page.wait_for("(() => { const i = document.getElementById('picture');"
                      " return i && i.complete && i.naturalWidth === 640; })()", "the ionogram")
        shown = page.evaluate(
            "(() => { const i = document.getElementById('picture');"
            " const c = document.createElement('canvas'); c.width = 640; c.height = 480;"
            " const g = c.getContext('2d'); g.drawImage(i, 0, 0);"
            " const d = g.getImageData(0, 0, 640, 480).data; let s = '';"
            " for (let p = 0; p < d.length; p += 4)"
            "   s += String.fromCharCode(d[p], d[p + 1], d[p + 2]);"
            " return btoa(s); })()")
        if base64.b64decode(shown) != expected:
            raise Failure("the ionogram shown differs from sndexport's picture")

        page.key("ArrowDown", "ArrowDown", 40)
        page.wait_for("location.pathname === '/sounding/%s'" % AFTER_CLICKED, "Down: next sounding")

        page.navigate(f"{base}/latest")
        page.evaluate("window.notReloaded = true")
        # The events stream is open once the page has asked for it.
        time.sleep(0.5)
        os.makedirs(os.path.join(archive, "2024-03-22"))
        shutil.copyfile(os.path.join(staging, os.path.basename(NEW)), os.path.join(archive, NEW))
        page.wait_for("document.getElementById('name').textContent === %s" % json.dumps(NEW),
                      "the new sounding on the latest page", timeout=5)
        if not page.evaluate("window.notReloaded === true"):
            raise Failure("the latest page was reloaded")
        page.wait_for("(() => { const i = document.getElementById('picture');"
                      " return i && i.complete && i.naturalWidth === 640; })()",
                      "the new ionogram")
        ok = True
        print("browser test passed")
    except Exception as e:  # any failure: keep what the browser showed
        print(f"FAILED: {e}", file=sys.stderr)
        if page:
            try:
                page.screenshot(os.path.join(out_dir, "failure.png"))
                html = page.evaluate("document.documentElement.outerHTML")
                open(os.path.join(out_dir, "failure.html"), "w").write(html or "")
            except Exception as shot:
                print(f"no screenshot: {shot}", file=sys.stderr)
        print(f"artefacts in {out_dir}", file=sys.stderr)
    finally:
        browser.terminate()
        server.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        server.wait(10)
        log.close()
        shutil.rmtree(work, ignore_errors=True)
        if ok:
            shutil.rmtree(out_dir, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
