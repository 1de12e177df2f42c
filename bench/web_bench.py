#!/usr/bin/python3
"""The page for web browsers against KORVEN.COM itself in DOSBox compiled to
WebAssembly (the npm package emulators 8.4.2, in its main-thread form),
side by side in one headless Chromium, the browser's cache off: the bytes
of the files each page loads, the time from navigation to the first full
KORVEN screen, the time from a key to the changed canvas, and the main
thread's busy time while the program waits for a key.

    cmake --build build && sh ./web.sh && /usr/bin/python3 bench/web_bench.py

The emulator package is installed with npm from bench/emulators/ (its
manifest and lock) into build-web/bench-emulators/, never into the tree.
"""
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import chromium  # noqa: E402
PAGE = os.path.join(ROOT, "build-web", "web")
WORK = os.path.join(ROOT, "build-web", "bench-emulators")
PROGRAM = os.path.join(ROOT, "build", "dos", "KORVEN.COM")
DISKETTE = ["CONV.DOC", "DEMO.BOM", "DEMO.DOC", "DEMO.DRC", "DEMO.NET", "DEMO.WRL",
            "ORDER.DOC", "KORVEN.MGR"]
ENGINE = ["emulators.js", "wdosbox.js", "wdosbox.wasm", "wlibzip.js", "wlibzip.wasm"]
RUNS = 5
IDLE = 10.0

DOSBOX_CONF = r"""[sdl]
autolock=false
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[autoexec]
mount c .
c:
KORVEN
"""

# The emulator's page: the engine, KORVEN.COM and the documents on drive C;
# each frame goes onto a canvas.  The first full KORVEN screen is the first
# frame with the red frame band at the top and the prompt's white text on
# the last text row.
EMULATOR_PAGE = r"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000"><canvas id="screen"></canvas>
<script src="emulators.js"></script>
<script>
window.bench = {frames: 0};
function korvenScreen(rgba, width, height) {
  var red = 0, white = 0;
  for (var y = 0; y < 16; y++)
    for (var x = 0; x < width; x++) {
      var p = (y * width + x) * 4;
      if (rgba[p] > 0x90 && rgba[p + 1] < 0x30 && rgba[p + 2] < 0x30) red++;
    }
  for (var y = height - 16; y < height; y++)
    for (var x = 0; x < width; x++) {
      var p = (y * width + x) * 4;
      if (rgba[p] > 0xF0 && rgba[p + 1] > 0xF0 && rgba[p + 2] > 0xF0) white++;
    }
  return red > width && white > 100;
}
(async function () {
  emulators.pathPrefix = "./";
  var entries = [{dosboxConf: DOSBOX_CONF, jsdosConf: {version: "8"}}];
  for (var name of FILES)
    entries.push({path: name,
                  contents: new Uint8Array(await (await fetch("disk/" + name)).arrayBuffer())});
  var ci = await emulators.dosboxDirect(entries);
  window.ci = ci;
  var canvas = document.getElementById("screen"), context = canvas.getContext("2d");
  var previous = null;
  ci.events().onFrame(function (rgb, rgba) {
    var width = ci.width(), height = ci.height();
    if (!rgba) {
      rgba = new Uint8ClampedArray(width * height * 4);
      for (var i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        rgba[j] = rgb[i]; rgba[j + 1] = rgb[i + 1]; rgba[j + 2] = rgb[i + 2]; rgba[j + 3] = 255;
      }
    }
    canvas.width = width; canvas.height = height;
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    var now = performance.now();
    bench.frames++;
    if (!bench.first && korvenScreen(rgba, width, height)) bench.first = now;
    if (bench.keyAt && !bench.changedAt && previous) {
      for (var k = 0; k < rgba.length; k += 4)
        if (rgba[k] !== previous[k] || rgba[k + 1] !== previous[k + 1]) {
          bench.changedAt = now;
          break;
        }
    }
    previous = new Uint8Array(rgba);
  });
})();
</script></body></html>
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def prepare_emulator():
    """The emulator's page folder: the engine's files, the program, the documents."""
    os.makedirs(WORK, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(ROOT, "bench", "emulators", name), WORK)
    if not os.path.exists(os.path.join(WORK, "node_modules", "emulators")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=WORK, check=True)
    site = os.path.join(WORK, "site")
    os.makedirs(os.path.join(site, "disk"), exist_ok=True)
    for name in ENGINE:
        shutil.copy(os.path.join(WORK, "node_modules", "emulators", "dist", name), site)
    shutil.copy(PROGRAM, os.path.join(site, "disk"))
    for name in DISKETTE:
        shutil.copy(os.path.join(ROOT, "diskette", name), os.path.join(site, "disk"))
    page = EMULATOR_PAGE.replace("DOSBOX_CONF", repr(DOSBOX_CONF)).replace(
        "FILES", repr(["KORVEN.COM"] + DISKETTE))
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page)
    return site


def browser():
    driver = chromium.start()
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.execute_cdp_cmd("Performance.enable", {})
    return driver


def wait_for(driver, script, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise RuntimeError("waited in vain: " + script)


def busy_ms(driver, seconds):
    """Milliseconds the page's main thread ran tasks, and ran script, during
    `seconds`."""
    def metrics():
        found = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        found = {m["name"]: m["value"] for m in found}
        return found["TaskDuration"], found["ScriptDuration"]
    before = metrics()
    time.sleep(seconds)
    after = metrics()
    return [(a - b) * 1000 for a, b in zip(after, before)]


def loaded_bytes(driver):
    return driver.execute_script(
        "return performance.getEntriesByType('navigation').concat("
        "performance.getEntriesByType('resource')).reduce("
        "function (sum, e) { return sum + e.decodedBodySize; }, 0);")


def measure_page(driver, url, measure_idle):
    driver.get(url)
    first = wait_for(driver, "var m = performance.getEntriesByName('korven-first-screen');"
                             "return m.length ? m[0].startTime : 0;")
    size = loaded_bytes(driver)
    idle = busy_ms(driver, IDLE) if measure_idle else None
    # A real Enter at the intro; the time from its event to the canvas
    # holding the adapter list, and whether that was before the next frame.
    driver.execute_script(
        "window.benchKey = {puts: [], frames: []};"
        "var put = CanvasRenderingContext2D.prototype.putImageData;"
        "CanvasRenderingContext2D.prototype.putImageData = function () {"
        "  put.apply(this, arguments); benchKey.puts.push(performance.now()); };"
        "window.addEventListener('keydown', function (e) {"
        "  if (!benchKey.down) benchKey.down = e.timeStamp; }, true);"
        "requestAnimationFrame(function f(t) { benchKey.frames.push(t);"
        "  if (benchKey.frames.length < 60) requestAnimationFrame(f); });")
    time.sleep(0.1)
    for kind in ("rawKeyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})
    key = wait_for(driver, "return benchKey.down && benchKey.frames.length >= 60 && benchKey;")
    drawn = min(t for t in key["puts"] if t >= key["down"])
    shown = min(t for t in key["frames"] if t >= drawn)
    return {"first": first, "bytes": size, "idle": idle,
            "key": drawn - key["down"], "key_frame": shown - key["down"]}


def measure_emulator(driver, url, measure_idle):
    driver.get(url)
    first = wait_for(driver, "return window.bench && bench.first;", 60)
    size = loaded_bytes(driver)
    idle = busy_ms(driver, IDLE) if measure_idle else None
    # Any key leaves the intro; the time from handing the key to the
    # emulator to the first frame that differs.
    time.sleep(0.5)
    driver.execute_script("bench.keyAt = performance.now(); ci.simulateKeyPress(257);")
    changed = wait_for(driver, "return bench.changedAt && bench.changedAt - bench.keyAt;", 30)
    return {"first": first, "bytes": size, "idle": idle, "key": changed, "key_frame": None}


def main():
    if not os.path.exists(os.path.join(PAGE, "index.html")) or not os.path.exists(PROGRAM):
        sys.exit("build first: cmake --build build && sh ./web.sh")
    site = prepare_emulator()
    ours, theirs = serve(PAGE), serve(site)
    driver = browser()
    results = {"page": [], "emulator": []}
    try:
        for run in range(RUNS):
            idle = run == 0
            results["page"].append(measure_page(
                driver, "http://127.0.0.1:%d/" % ours.server_address[1], idle))
            results["emulator"].append(measure_emulator(
                driver, "http://127.0.0.1:%d/" % theirs.server_address[1], idle))
    finally:
        driver.quit()
    files = sum(os.path.getsize(os.path.join(PAGE, n)) for n in os.listdir(PAGE))
    engine = sum(os.path.getsize(os.path.join(site, n)) for n in ENGINE)
    print("files of build-web/web: %d bytes; the emulator's engine files: %d bytes (%.2fx)"
          % (files, engine, engine / files))
    print("%-44s %12s %12s %8s" % ("median of %d runs" % RUNS, "page", "emulator", "ratio"))
    rows = [("bytes loaded (decoded, all files)", "bytes", "%d"),
            ("ms from navigation to the first full screen", "first", "%.1f"),
            ("ms from a key to the changed canvas", "key", "%.1f")]
    for label, name, form in rows:
        page = statistics.median(r[name] for r in results["page"])
        emulator = statistics.median(r[name] for r in results["emulator"])
        print("%-44s %12s %12s %7.2fx" % (label, form % page, form % emulator,
                                         emulator / page if page else float("inf")))
    frame = statistics.median(r["key_frame"] for r in results["page"])
    print("%-44s %12.1f" % ("ms from a key to the frame that shows it", frame))
    for label, index in (("main-thread busy ms while idle %d s", 0),
                         ("script ms while idle %d s", 1)):
        print("%-44s %12.1f %12.1f" % (label % IDLE, results["page"][0]["idle"][index],
                                       results["emulator"][0]["idle"][index]))


if __name__ == "__main__":
    main()
