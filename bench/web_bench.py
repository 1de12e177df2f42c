#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page for web browsers against KORVEN.COM itself in DOSBox compiled to
WebAssembly (the npm package emulators 8.4.2), in its default, main-thread
form and, as a second row, in its worker form; all in one headless
Chromium, its cache and the page's service worker off.  Both sides are
measured the same way, by one script put into both pages:

- bytes: every file of each side's folder, raw and gzip-compressed;
- first screen: from navigation to the first animation frame whose canvas
  holds the full first screen (the red frame band on top, the intro's white
  prompt on the last text row), on a fast local link and over a throttled
  link (1.6 Mbit/s, 150 ms), from a plain static server and from one that
  sends the precompressed copies beside the files, and over that link with
  the CPU slowed 4x;
- key: from a real Enter key event (Chromium's input) to the first
  animation frame whose canvas pixels differ;
- idle: the CPU time of all of Chromium's processes (browser, renderer with
  its workers, GPU) in 10 s at the intro, from /proc.

The page alone is also audited by Lighthouse 12.2.3 (the npm package,
pinned in bench/lighthouse/), desktop and mobile, from the server that
sends the precompressed copies: its performance, accessibility, best
practices and SEO scores and its Cumulative Layout Shift; and its module
is taken apart: the code, Asyncify's share of it (the module linked again
without Asyncify), and the data.

    cmake --build build && sh ./web.sh && /usr/bin/python3 bench/web_bench.py
    /usr/bin/python3 bench/web_bench.py --page     # the page alone, no emulator
    /usr/bin/python3 bench/web_bench.py --page --build-web DIR   # another build's page

The npm packages are installed with npm from bench/emulators/ and
bench/lighthouse/ (their manifests and locks) into build-web/, never into
the tree.  The diskette's files come from diskette/diskette.cmake, the one
list.
"""
import argparse
import gzip
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import chromium       # noqa: E402
import static_server  # noqa: E402

PAGE = os.path.join(ROOT, "build-web", "web")
WORK = os.path.join(ROOT, "build-web", "bench-emulators")
LIGHTHOUSE = os.path.join(ROOT, "build-web", "bench-lighthouse")
BUILD = os.path.join(ROOT, "build-web")
PROGRAM = os.path.join(ROOT, "build", "dos", "KORVEN.COM")
ENGINE = ["emulators.js", "wdosbox.js", "wdosbox.wasm", "wlibzip.js", "wlibzip.wasm"]
RUNS = 5
IDLE = 10.0
# Lighthouse's runs of each form; the one of the median performance counts.
AUDITS = 3
THROTTLED = {"offline": False, "latency": 150, "downloadThroughput": 1600000 / 8,
             "uploadThroughput": 1600000 / 8}
FAST = {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}


def diskette_files():
    """The diskette's texts as diskette/diskette.cmake lists them."""
    text = open(os.path.join(ROOT, "diskette", "diskette.cmake"), encoding="utf-8").read()
    lists = {}
    for name, items in re.findall(r"set\((KORVEN_DISKETTE_\w+)\s+([^)]*)\)", text):
        words = []
        for item in items.split():
            found = re.fullmatch(r"\$\{(\w+)\}", item)
            words += lists.get(found.group(1), []) if found else [item]
        lists[name] = words
    return lists["KORVEN_DISKETTE_TEXTS"]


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
# each frame goes onto a canvas; the Enter key is handed to the emulator.
EMULATOR_PAGE = r"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000"><canvas id="screen"></canvas>
<script src="emulators.js"></script>
<script>
(async function () {
  emulators.pathPrefix = "./";
  var entries = [{dosboxConf: DOSBOX_CONF, jsdosConf: {version: "8"}}];
  for (var name of FILES)
    entries.push({path: name,
                  contents: new Uint8Array(await (await fetch("disk/" + name)).arrayBuffer())});
  var worker = location.search.indexOf("worker") >= 0;
  var ci = await (worker ? emulators.dosboxWorker(entries) : emulators.dosboxDirect(entries));
  window.ci = ci;
  var canvas = document.getElementById("screen"), context = canvas.getContext("2d");
  ci.events().onFrame(function (rgb, rgba) {
    var width = ci.width(), height = ci.height();
    if (!rgba) {
      rgba = new Uint8ClampedArray(width * height * 4);
      for (var i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        rgba[j] = rgb[i]; rgba[j + 1] = rgb[i + 1]; rgba[j + 2] = rgb[i + 2]; rgba[j + 3] = 255;
      }
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width; canvas.height = height;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  });
  function key(down) {
    return function (e) { if (e.key === "Enter") { e.preventDefault(); ci.sendKeyEvent(257, down); } };
  }
  window.addEventListener("keydown", key(true));
  window.addEventListener("keyup", key(false));
})();
</script></body></html>
"""

# The measuring script, put into both pages before their own: it watches the
# first canvas of the page at every animation frame until it holds the full
# first screen, and after a key until its pixels change.
MEASURE = r"""
window.bench = {first: 0, keyAt: 0, changedAt: 0};
(function () {
  function pixels() {
    var canvas = document.querySelector("canvas");
    if (!canvas || canvas.width < 640 || canvas.height < 350)
      return null;
    return canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
  }
  function full(image) {
    var d = image.data, w = image.width, h = image.height, red = 0, white = 0;
    for (var y = 0; y < 16; y++)
      for (var x = 0; x < w; x++) {
        var p = (y * w + x) * 4;
        if (d[p] > 0x90 && d[p + 1] < 0x30 && d[p + 2] < 0x30) red++;
      }
    for (var y = h - 16; y < h; y++)
      for (var x = 0; x < w; x++) {
        var p = (y * w + x) * 4;
        if (d[p] > 0xA0 && d[p + 1] > 0xA0 && d[p + 2] > 0xA0) white++;
      }
    return red > w && white > 100;
  }
  // Only a page with a canvas is watched (an empty page runs nothing).
  document.addEventListener("DOMContentLoaded", function () {
    if (!document.querySelector("canvas"))
      return;
    requestAnimationFrame(function first() {
      var image = pixels();
      if (image && full(image)) {
        bench.first = performance.now();
        return;
      }
      requestAnimationFrame(first);
    });
  });
  var before = null;
  window.addEventListener("keydown", function (e) {
    if (bench.keyAt || !bench.first)
      return;
    bench.keyAt = e.timeStamp;
    before = pixels().data.slice();
    requestAnimationFrame(function changed() {
      var now = pixels().data;
      for (var i = 0; i < now.length; i += 4)
        if (now[i] !== before[i] || now[i + 1] !== before[i + 1] || now[i + 2] !== before[i + 2]) {
          bench.changedAt = performance.now();
          return;
        }
      requestAnimationFrame(changed);
    });
  }, true);
})();
"""


def prepare_emulator():
    """The emulator's folder: the engine's files, the program, the documents,
    and precompressed copies of each, as the page has."""
    os.makedirs(WORK, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(ROOT, "bench", "emulators", name), WORK)
    if not os.path.exists(os.path.join(WORK, "node_modules", "emulators")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=WORK, check=True)
    site = os.path.join(WORK, "site")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, "disk"))
    for name in ENGINE:
        shutil.copy(os.path.join(WORK, "node_modules", "emulators", "dist", name), site)
    shutil.copy(PROGRAM, os.path.join(site, "disk"))
    files = diskette_files()
    for name in files:
        shutil.copy(os.path.join(ROOT, "diskette", name), os.path.join(site, "disk"))
    page = EMULATOR_PAGE.replace("DOSBOX_CONF", repr(DOSBOX_CONF)).replace(
        "FILES", repr(["KORVEN.COM"] + files))
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page)
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            subprocess.run(["gzip", "-9", "-n", "-k", "-f", path], check=True)
            if shutil.which("brotli"):
                subprocess.run(["brotli", "-q", "11", "-k", "-f", path], check=True)
    return site


def folder_bytes(folder):
    """The raw and gzip-compressed bytes of a folder's files (not the copies)."""
    raw = packed = 0
    for base, _, names in os.walk(folder):
        for name in names:
            if name.endswith((".gz", ".br")):
                continue
            data = open(os.path.join(base, name), "rb").read()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
    return raw, packed


def browser():
    driver = chromium.start()
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": MEASURE})
    return driver


def chromium_cpu_ticks(driver):
    """The user and system CPU ticks of each process under the browser's
    driver, by process id."""
    children = {}
    ticks = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(pid))
        ticks[int(pid)] = int(fields[11]) + int(fields[12])
    found, todo = {}, [driver.service.process.pid]
    while todo:
        pid = todo.pop()
        found[pid] = ticks.get(pid, 0)
        todo += children.get(pid, [])
    return found


def idle_cpu_ms(driver, seconds):
    """The CPU milliseconds Chromium's processes used in `seconds`: what each
    process that still runs at the end used since the start (all of it, for
    one started meanwhile)."""
    before = chromium_cpu_ticks(driver)
    time.sleep(seconds)
    after = chromium_cpu_ticks(driver)
    used = sum(t - before.get(pid, 0) for pid, t in after.items())
    return used * 1000 / os.sysconf("SC_CLK_TCK")


def wait_for(driver, script, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise RuntimeError("waited in vain: " + script)


def measure(driver, url, idle=False):
    driver.get(url)
    first = wait_for(driver, "return bench.first;")
    result = {"first": first}
    if idle:
        time.sleep(1)
        result["idle"] = idle_cpu_ms(driver, IDLE)
    time.sleep(0.3)
    for kind in ("rawKeyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})
    result["key"] = wait_for(driver, "return bench.changedAt && bench.changedAt - bench.keyAt;")
    return result


def wasm_sections(path):
    """The sizes of a WebAssembly module's code and data sections."""
    data = open(path, "rb").read()
    sizes, at = {}, 8

    def number(at):
        value = shift = 0
        while True:
            byte = data[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value, at
    while at < len(data):
        kind = data[at]
        size, at = number(at + 1)
        sizes[{10: "code", 11: "data"}.get(kind, kind)] = size
        at += size
    return sizes


def module_parts():
    """The module's code and data, and Asyncify's share of the code: the
    module linked again as the build links it, but without Asyncify."""
    link = os.path.join(BUILD, "CMakeFiles", "korven_web.dir", "link.txt")
    command = shlex.split(open(link).read())
    out = os.path.join(BUILD, "bench-module")
    os.makedirs(out, exist_ok=True)
    command[command.index("-o") + 1] = os.path.join(out, "korven.js")
    plain = [a for a in command if a != "-sASYNCIFY" and not a.startswith("-sASYNCIFY_")]
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs" + (
        ":" + os.environ["NODE_PATH"] if os.environ.get("NODE_PATH") else ""))
    subprocess.run(plain, cwd=BUILD, env=env, check=True)
    built = [n for n in os.listdir(PAGE) if re.fullmatch(r"korven\.\w+\.wasm", n)][0]
    shipped = wasm_sections(os.path.join(PAGE, built))
    without = wasm_sections(os.path.join(out, "korven.wasm"))
    return {"code": shipped["code"], "asyncify": shipped["code"] - without["code"],
            "data": shipped.get("data", 0)}


CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]


def lighthouse(url):
    """Lighthouse's four scores and the Cumulative Layout Shift of the page,
    desktop and mobile (its own throttling for each), each of the run of
    the median performance among AUDITS, with the audits that did not
    pass."""
    os.makedirs(LIGHTHOUSE, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(ROOT, "bench", "lighthouse", name), LIGHTHOUSE)
    cli = os.path.join(LIGHTHOUSE, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.exists(cli):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=LIGHTHOUSE, check=True)
    flags = ["--headless=new", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    env = dict(os.environ, CHROME_PATH=chromium.find("CHROMIUM", ["chromium", "chromium-browser"]))
    report_path = os.path.join(LIGHTHOUSE, "report.json")
    found = {}
    for form in ("desktop", "mobile"):
        runs = []
        for _ in range(AUDITS):
            command = ["node", cli, url, "--output=json", "--output-path=" + report_path,
                       "--quiet", "--chrome-flags=" + " ".join(flags)]
            if form == "desktop":
                command.append("--preset=desktop")
            subprocess.run(command, env=env, check=True)
            report = json.load(open(report_path))
            run = {c: report["categories"][c]["score"] for c in CATEGORIES}
            run["cls"] = report["audits"]["cumulative-layout-shift"]["numericValue"]
            run["failed"] = sorted(
                name for name, audit in report["audits"].items()
                if audit.get("score") is not None and audit["score"] < 0.9 and
                audit.get("scoreDisplayMode") in ("binary", "numeric", "metricSavings"))
            runs.append(run)
        runs.sort(key=lambda r: r["performance"])
        found[form] = runs[len(runs) // 2]
    return found


def thousands(value):
    return "{:,}".format(int(round(value)))


def main():
    global PAGE, BUILD
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", action="store_true",
                        help="the page alone: no emulator rows (nor its npm package)")
    parser.add_argument("--build-web", metavar="DIR", default=BUILD,
                        help="the page's build tree, whose web/ folder is measured "
                             "(default: build-web/)")
    options = parser.parse_args()
    BUILD = os.path.abspath(options.build_web)
    PAGE = os.path.join(BUILD, "web")
    if not os.path.exists(os.path.join(PAGE, "index.html")) or (
            not options.page and not os.path.exists(PROGRAM)):
        sys.exit("build first: cmake --build build && sh ./web.sh")
    folders = [PAGE] if options.page else [PAGE, prepare_emulator()]
    servers = {"precompressed": [static_server.serve(f) for f in folders],
               "plain": [static_server.serve(f, False) for f in folders]}
    sides = [("page", 0, "")]
    if not options.page:
        sides += [("emulator, main thread (its default)", 1, ""), ("emulator, worker", 1, "?worker")]

    def url(kind, index, query):
        return "http://127.0.0.1:%d/%s" % (servers[kind][index].server_address[1], query)
    parts = module_parts()
    driver = browser()
    results = {side: [] for side, _, _ in sides}
    kinds = ("precompressed", "plain")
    throttled = {(side, kind, cpu): [] for side, _, _ in sides for kind in kinds for cpu in (1, 4)}
    try:
        # The browser's own housekeeping: the same 10 s on an empty page,
        # once the new browser has settled.
        driver.get("about:blank")
        time.sleep(5)
        blank = idle_cpu_ms(driver, IDLE)
        for run in range(RUNS):
            for side, index, query in sides:
                results[side].append(measure(driver, url("plain", index, query), run == 0))
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", THROTTLED)
        for cpu in (1, 4):
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": cpu})
            for run in range(RUNS):
                for side, index, query in sides:
                    for kind in kinds:
                        throttled[(side, kind, cpu)].append(
                            measure(driver, url(kind, index, query))["first"])
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", FAST)
    finally:
        driver.quit()
    audits = lighthouse(url("precompressed", 0, ""))
    files = {"page": folder_bytes(PAGE)}
    if not options.page:
        files["emulator, main thread (its default)"] = files["emulator, worker"] = \
            folder_bytes(folders[1])

    def median(values):
        return statistics.median(values)
    rows = {}
    for side, _, _ in sides:
        runs = results[side]
        rows[side] = [files[side][0], files[side][1], median(r["first"] for r in runs),
                      median(r["key"] for r in runs), runs[0]["idle"]] + [
                          median(throttled[(side, kind, cpu)]) for cpu in (1, 4) for kind in kinds]
    print("| Row | bytes raw | gzip | ms to the first screen | ms from a key to its frame | "
          "CPU ms while idle 10 s | ms to the first screen, throttled, precompressed | "
          "the same, plain server | the same, the CPU slowed 4x, precompressed | "
          "the same, the CPU slowed 4x, plain server |")
    print("| --- |" + " --- |" * 9)
    page = rows["page"]
    for side, _, _ in sides:
        cells = []
        for column, value in enumerate(rows[side]):
            text = "%.1f" % value if column == 3 else thousands(value)
            if side != "page" and column in (0, 1, 2, 5, 6, 7, 8):
                text += " (%.1fx)" % (value / page[column])
            cells.append(text)
        print("| %s | %s |" % (side, " | ".join(cells)))
    print("\nmedians of %d runs; idle CPU of one run of %d s (an empty page: %s ms); first "
          "screen and key at animation frames; throttled: 1.6 Mbit/s, 150 ms" % (
              RUNS, IDLE, thousands(blank)))
    print("\n| File of the page | raw | gzip | brotli |\n| --- | --- | --- | --- |")
    for name in sorted(os.listdir(PAGE)):
        if re.fullmatch(r"index\.html|korven\.\w+\.(js|wasm|txt)", name):
            raw = os.path.getsize(os.path.join(PAGE, name))
            packed = [os.path.getsize(os.path.join(PAGE, name + suffix))
                      if os.path.exists(os.path.join(PAGE, name + suffix)) else 0
                      for suffix in (".gz", ".br")]
            print("| `%s` | %s | %s | %s |" % (re.sub(r"\.\w{12}\.", ".HASH.", name),
                                              thousands(raw), thousands(packed[0]),
                                              thousands(packed[1])))
    print("\n| The module's code | of it Asyncify's | its data |\n| --- | --- | --- |")
    print("| %s | %s (%.0f %%) | %s |" % (thousands(parts["code"]), thousands(parts["asyncify"]),
                                          100.0 * parts["asyncify"] / parts["code"],
                                          thousands(parts["data"])))
    print("\n| Lighthouse 12.2.3 | performance | accessibility | best practices | SEO | CLS |")
    print("| --- | --- | --- | --- | --- | --- |")
    for form, run in audits.items():
        print("| %s | %s | %.3f |" % (form, " | ".join("%.2f" % run[c] for c in CATEGORIES),
                                      run["cls"]))
    for form, run in audits.items():
        if run["failed"]:
            print("%s: below 0.9: %s" % (form, ", ".join(run["failed"])))
    # The page's targets, each with its figure.
    targets = [
        ("first screen, throttled, plain server <= 750 ms", page[6], page[6] <= 750),
        ("first screen, throttled, precompressed <= 450 ms", page[5], page[5] <= 450),
        ("the same with the CPU slowed 4x <= 1,000 ms (precompressed, plain)",
         max(page[7], page[8]), max(page[7], page[8]) <= 1000)]
    for form, run in audits.items():
        targets += [("Lighthouse %s performance >= 0.95" % form, run["performance"],
                     run["performance"] >= 0.95),
                    ("Lighthouse %s accessibility, best practices, SEO 1.0" % form,
                     min(run[c] for c in CATEGORIES[1:]), min(run[c] for c in CATEGORIES[1:]) >= 1),
                    ("Lighthouse %s Cumulative Layout Shift < 0.01" % form, run["cls"],
                     run["cls"] < 0.01)]
    print("\nTargets:")
    for what, figure, met in targets:
        print("  %-6s %s: %s" % ("met" if met else "MISSED", what,
                                 ("%.3f" % figure) if figure < 10 else thousands(figure)))


if __name__ == "__main__":
    main()
