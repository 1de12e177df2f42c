# SPDX-License-Identifier: MIT
"""The program in a real headless Chromium: the page served from the build
folder by a local server, driven with real key and pointer events, and each
screen compared cell for cell with what the emulated PC shows for the same
actions (korven-web-expect, korven-sim's runs).

usage: web_test.py WEB_DIR EXPECT_PROGRAM DISKETTE_DIR FONT_FILE WORK_DIR

WORK_DIR receives the accessibility checker (axe-core, installed with npm ci
from tests/web/package.json and its lock).
"""
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

WEB_DIR, EXPECT, DISKETTE, FONT, WORK = sys.argv[1:6]
del sys.argv[1:6]
HERE = os.path.dirname(os.path.abspath(__file__))

if not os.path.exists(os.path.join(WEB_DIR, "index.html")):
    print("no page in %s: build it with sh ./web.sh" % WEB_DIR)
    sys.exit(1 if os.environ.get("KORVEN_REQUIRE_WEB") else 77)

import chromium                                                 # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By                     # noqa: E402
from selenium.webdriver.common.keys import Keys                 # noqa: E402

# The keys of korven-sim's scripts as the browser types them.
KEYS = {
    "Enter": Keys.ENTER, "Esc": Keys.ESCAPE, "Up": Keys.ARROW_UP, "Down": Keys.ARROW_DOWN,
    "Left": Keys.ARROW_LEFT, "Right": Keys.ARROW_RIGHT, "PgUp": Keys.PAGE_UP,
    "PgDn": Keys.PAGE_DOWN, "Home": Keys.HOME, "End": Keys.END, "Ins": Keys.INSERT,
    "Del": Keys.DELETE,
}
for n in range(1, 11):
    KEYS["F%d" % n] = getattr(Keys, "F%d" % n)

# The PC's 16 text colours.
PALETTE = [(0, 0, 0), (0, 0, 0xAA), (0, 0xAA, 0), (0, 0xAA, 0xAA), (0xAA, 0, 0),
           (0xAA, 0, 0xAA), (0xAA, 0x55, 0), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
           (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF), (0xFF, 0x55, 0x55),
           (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]

# The adapter list down to "IBM VGA (or compatible)", row 13.
TO_VGA = ["Down"] * 12

# The screen's layout and the lines of the lists' rows (console/layout.h and
# the lists' tables), as the expectation program prints them.
LAYOUT = json.loads(subprocess.run([EXPECT, "--layout"], check=True, capture_output=True,
                                   text=True).stdout)
STATUS = LAYOUT["status_row"] - 1     # the status line, as an index of the rows
HEADING = LAYOUT["heading_row"] - 1   # the heading


def cell(column, line):
    """korven-sim's token that moves the pointer onto a cell."""
    return "mouse:%d,%d" % (column, line)



# The viewports of the typical run: width, height, device pixel ratio, and
# whether it is a phone (mobile emulation, touch, the bar of keys alone).
VIEWPORTS = [(1920, 1080, 1, False), (1280, 720, 2, False), (600, 500, 1, False),
             (390, 844, 3, True), (844, 390, 3, True)]

# The on-screen keys of korven-sim's key tokens.
BAR_KEYS = {"Esc": "Escape", "Up": "ArrowUp", "Down": "ArrowDown", "PgUp": "PageUp",
            "PgDn": "PageDown", "Home": "Home", "End": "End", "Enter": "Enter",
            "AltF1": "Alt+F1"}

# The typical run with real key events and pointer clicks at cell positions.
TYPICAL_RUN = [
    ["Enter"],                          # the intro acknowledged
    TO_VGA,                             # the adapter list down to the VGA row
    ["Enter"],                          # the main menu
    [cell(10, LAYOUT["main_running_the_demo"]), "click:left"],  # the information document
    ["PgDn"], ["PgUp"], ["Esc"],                                 # paged forth and back, left
    [cell(12, LAYOUT["main_samples"])], ["click:left"],          # the sample-outputs list
    ["Down"], ["click:right"],                                   # the right button: to its EXIT
    ["Enter"],                                                   # the main menu again
    [cell(10, LAYOUT["main_self_running"]), "click:left"],       # the speed list
    [cell(8, LAYOUT["speed_pc_at"]), "click:left"],              # "PC AT": the hand-over
]

# The typical run on a phone, with the bar of keys alone.
TYPICAL_RUN_BY_BAR = [["Enter"], TO_VGA, ["Enter"], ["Enter"], ["PgDn"], ["PgUp"], ["Esc"],
                      ["Enter"], ["Down"], ["Down"], ["Enter"]]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # Seconds the module's download is held back (the page still loading).
    wasm_delay = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.split("?")[0].endswith(".wasm") and QuietHandler.wasm_delay:
            time.sleep(QuietHandler.wasm_delay)
        super().do_GET()


def axe_source():
    """The accessibility checker's script, installed into WORK_DIR once."""
    os.makedirs(WORK, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(HERE, name), WORK)
    script = os.path.join(WORK, "node_modules", "axe-core", "axe.min.js")
    if not os.path.exists(script):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=WORK, check=True,
                       stdout=subprocess.DEVNULL)
    with open(script) as f:
        return f.read()


def expected(tokens, args=(), mode=None, env=(), launchable=("PLAYBACK.EXE", "INTERACT.EXE"),
             directory=DISKETTE, mouse=True):
    """The screen and outcome of the emulated PC after the tokens."""
    command = [EXPECT, "--dir", directory, "--keys", " ".join(tokens)]
    if not mouse:
        command.append("--no-mouse")
    if mode is not None:
        command += ["--mode", str(mode)]
    for e in env:
        command += ["--env", e]
    for path in launchable:
        command += ["--launchable", path]
    command += ["--"] + list(args)
    return json.loads(subprocess.run(command, check=True, capture_output=True,
                                     text=True).stdout)


def difference(page, machine):
    """The first cells in which the page and the emulated PC differ."""
    if page is None:
        return "the page has drawn no screen"
    lines = []
    for r in range(25):
        for c in range(80):
            if (page["rows"][r][c], page["attrs"][r][c]) != (machine["rows"][r][c],
                                                             machine["attrs"][r][c]):
                lines.append("row %d column %d: page %r %02X, emulated PC %r %02X" % (
                    r + 1, c + 1, page["rows"][r][c], page["attrs"][r][c],
                    machine["rows"][r][c], machine["attrs"][r][c]))
    if not lines:
        return None
    return "\n".join(lines[:8] + ["page:"] + page["rows"] + ["emulated PC:"] + machine["rows"])


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=WEB_DIR)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.driver = chromium.start("--force-device-scale-factor=1",
                                    "--autoplay-policy=no-user-gesture-required")
        # Every page load fetches the page's files (the one held back too).
        cls.driver.execute_cdp_cmd("Network.enable", {})
        cls.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()

    def open(self, query=""):
        self.driver.get("http://127.0.0.1:%d/%s" % (self.server.server_address[1], query))
        self.canvas = self.driver.find_element(By.ID, "korven-screen")
        self.wait_for(lambda: self.screen() is not None, "the first screen")

    def screen(self):
        return self.driver.execute_script("return window.korvenScreen()")

    def wait_for(self, condition, what, seconds=10):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                self.fail("waited in vain for " + what)
            time.sleep(0.02)

    def act(self, tokens):
        """Does in the browser what the tokens do in korven-sim's scripts."""
        for token in tokens:
            chain = ActionChains(self.driver, duration=0)
            if token in KEYS:
                chain.send_keys(KEYS[token])
            elif token == "LF":
                chain.key_down(Keys.CONTROL).send_keys(Keys.ENTER).key_up(Keys.CONTROL)
            elif token == "AltF1":
                chain.key_down(Keys.ALT).send_keys(Keys.F1).key_up(Keys.ALT)
            elif token.startswith("mouse:"):
                column, row = (int(v) for v in token[6:].split(","))
                size = self.canvas.size
                chain.move_to_element_with_offset(
                    self.canvas, int((column - 0.5) * size["width"] / 80 - size["width"] / 2),
                    int((row - 0.5) * size["height"] / 25 - size["height"] / 2))
            elif token == "click:left":
                chain.click()
            elif token == "click:right":
                chain.context_click()
            elif len(token) == 1:
                chain.send_keys(token)
            else:
                raise ValueError(token)
            chain.perform()

    def assert_same_screen(self, machine, step):
        found = [None]

        def same():
            found[0] = difference(self.screen(), machine)
            return found[0] is None
        deadline = time.monotonic() + 5
        while not same() and time.monotonic() < deadline:
            time.sleep(0.02)
        if found[0]:
            self.fail("after %s:\n%s" % (step, found[0]))

    def run_steps(self, steps, query="", act=None, check=None, **options):
        """Opens the page, does each step (by `act`, else keys and the mouse)
        and compares the screen after it; `check` is called after each."""
        self.open(query)
        done = []
        machine = expected(done, **options)
        self.assert_same_screen(machine, "the start")
        for step in steps:
            (act or self.act)(step)
            done += step
            machine = expected(done, **options)
            self.assert_same_screen(machine, " ".join(done))
            if check:
                check(" ".join(done))
        return machine

    def emulate(self, width, height, ratio, mobile):
        """The browser's viewport as a device's: CSS pixels, device pixel
        ratio, and for a phone touch as its primary pointer."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": mobile, "maxTouchPoints": 5})

    def stop_emulating(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def tap_bar(self, tokens):
        """Taps the on-screen keys of the tokens."""
        for token in tokens:
            box = self.driver.execute_script(
                "return document.querySelector('#korven-keybar [data-key=\"' + arguments[0] +"
                " '\"]').getBoundingClientRect().toJSON();", BAR_KEYS[token])
            self.tap(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2)

    def layout(self):
        return self.driver.execute_script(
            "var canvas = document.getElementById('korven-screen');"
            "var r = canvas.getBoundingClientRect();"
            "var app = document.getElementById('korven-app').getBoundingClientRect();"
            "var keys = Array.from(document.querySelectorAll('#korven-keybar .korven-key'))"
            "  .filter(function (k) { return k.offsetParent; })"
            "  .map(function (k) { return k.getBoundingClientRect().toJSON(); });"
            "var summary = document.getElementById('korven-keys').getBoundingClientRect();"
            "return {canvas: r.toJSON(), app: app.toJSON(), keys: keys, ratio: devicePixelRatio,"
            " copy: canvas.width / 720, smooth: getComputedStyle(canvas).imageRendering,"
            " width: innerWidth, height: innerHeight, pageWidth: document.documentElement.clientWidth,"
            " scrollWidth: document.documentElement.scrollWidth, scrollX: scrollX, scrollY: scrollY,"
            " summary: summary.toJSON(), summaryShown: summary.width > 1};")

    def assert_fits(self, step):
        """The whole screen inside the viewport, on whole device pixels, the
        page not wider than the window."""
        got = self.layout()
        box, ratio = got["canvas"], got["ratio"]
        where = "after %s: %r" % (step, got)
        self.assertEqual((got["scrollX"], got["scrollY"]), (0, 0), where)
        self.assertGreaterEqual(box["left"], 0, where)
        self.assertGreaterEqual(box["top"], 0, where)
        self.assertLessEqual(box["right"], got["pageWidth"] + 0.01, where)
        self.assertLessEqual(box["bottom"], got["height"] + 0.01, where)
        self.assertLessEqual(got["scrollWidth"], got["pageWidth"], where)
        # Whole device pixels, as near as the layout's unit of 1/64 CSS pixel
        # comes (the browser snaps the canvas to the device's pixels).
        for edge in ("left", "top", "width", "height"):
            device = box[edge] * ratio
            self.assertLessEqual(abs(device - round(device)), ratio / 64 + 1e-6,
                                 "%s %s" % (edge, where))
        self.assertLessEqual(abs(box["width"] * 5 - box["height"] * 9) * ratio, 9, where)
        self.assert_size_rule(got, where)
        return got

    def assert_size_rule(self, got, where=""):
        """The screen at the largest size that fits its box, or at a whole
        number of device pixels a picture pixel where that comes to 85 % of
        it (crisp); the largest size drawn from a copy scaled up by a whole
        number and smoothed down."""
        ratio = got["ratio"]
        device_width = int(got["app"]["width"] * ratio + 1e-6)
        device_height = int(got["app"]["height"] * ratio + 1e-6)
        largest = min(device_width, device_height * 9 // 5)
        whole = largest // 720
        width = round(got["canvas"]["width"] * ratio)
        if whole and whole * 720 >= 0.85 * largest:
            self.assertEqual(width, 720 * whole, "a whole scale " + where)
            self.assertEqual(got["copy"], 1, where)
            self.assertEqual(got["smooth"], "pixelated", where)
        else:
            self.assertAlmostEqual(width, largest, delta=1, msg="the largest size " + where)
            self.assertEqual(got["copy"], max(1, -(-largest // 720)), where)
            self.assertEqual(got["smooth"], "auto", where)

    def test_typical_run_on_every_viewport(self):
        self.addCleanup(self.stop_emulating)
        for width, height, ratio, phone in VIEWPORTS:
            with self.subTest(viewport="%dx%d@%d" % (width, height, ratio)):
                self.emulate(width, height, ratio, phone)
                if phone:
                    machine = self.run_steps(TYPICAL_RUN_BY_BAR, act=self.tap_bar,
                                             check=self.assert_fits)
                else:
                    machine = self.run_steps(TYPICAL_RUN, check=self.assert_fits)
                self.assertEqual(machine["outcome"], "replaced PLAYBACK.EXE PLAYBACK.EXE M VG C")
                self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
                got = self.assert_fits("the hand-over")
                box = got["canvas"]
                device_width = box["width"] * ratio
                if phone:
                    # No key of the mouse or the keyboard was used; each key
                    # of the bar can be hit with a finger, beside or below
                    # the screen, never over it; the screen takes the
                    # width upright, the height sideways.
                    self.assertEqual(len(got["keys"]), 10)
                    for key in got["keys"]:
                        self.assertGreaterEqual(min(key["width"], key["height"]), 44, key)
                        self.assertTrue(key["left"] >= box["right"] or key["top"] >= box["bottom"],
                                        key)
                        self.assertLessEqual(key["bottom"], got["height"] + 0.01, key)
                    if width < height:
                        self.assertAlmostEqual(box["width"], got["pageWidth"], delta=1)
                    else:
                        self.assertAlmostEqual(box["height"], got["height"], delta=1)
                    # Pinching still zooms the page.
                    meta = self.driver.execute_script(
                        "return document.querySelector('meta[name=viewport]').content;")
                    self.assertNotIn("user-scalable", meta)
                    self.assertNotIn("maximum-scale", meta)
                    self.assertEqual(self.canvas.value_of_css_property("touch-action"),
                                     "pinch-zoom")
                else:
                    self.assertEqual(got["keys"], [])
                    # The keys of the program are said on the first view.
                    self.assertTrue(got["summaryShown"])
                    self.assertLessEqual(got["summary"]["bottom"], got["height"])

    def test_the_screen_fits_every_window_and_fits_again(self):
        # The smallest and the largest windows, the ones the screen used to
        # be cut off in, a phone without touch; then, without a reload, a
        # window made smaller and a phone turned sideways and back.
        self.addCleanup(self.stop_emulating)
        for width, height, ratio, phone in [(320, 480, 1, False), (3840, 2160, 1, False),
                                            (1450, 1000, 1, False), (390, 844, 1, False),
                                            (320, 480, 3, True)]:
            with self.subTest(viewport="%dx%d@%d" % (width, height, ratio)):
                self.emulate(width, height, ratio, phone)
                self.open()
                got = self.assert_fits("the start")
                box = got["canvas"]
                if not got["copy"] == 1 or box["width"] * ratio < 720:
                    # As large as the space allows.
                    self.assertTrue(box["width"] >= got["pageWidth"] - 1 or
                                    box["bottom"] >= got["height"] - 1, got)
        for width, height, ratio, phone in [(1920, 1080, 1, False), (600, 500, 1, False),
                                            (390, 844, 3, True), (844, 390, 3, True),
                                            (390, 844, 3, True)]:
            with self.subTest(viewport="%dx%d@%d, no reload" % (width, height, ratio)):
                self.emulate(width, height, ratio, phone)
                self.wait_for(lambda: self.layout()["canvas"]["width"] <= width, "a new fit")
                time.sleep(0.1)
                got = self.assert_fits("the new size")
                if phone:
                    full = got["canvas"]["width"] if width < height else got["canvas"]["height"]
                    self.assertAlmostEqual(full, min(width, height), delta=1, msg=got)

    def test_a_new_pixel_ratio_fits_again_without_a_resize(self):
        # The window moves to a monitor of another pixel ratio and keeps its
        # size.  A browser then tells the page's media queries whose answer
        # changed; headless Chromium's emulation changes the ratio without
        # telling them, so the test does that part (the queries the page
        # made are noted as it makes them).
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "window.queries = []; var made = window.matchMedia;"
                      "window.matchMedia = function (q) { var m = made.call(window, q);"
                      " queries.push([m, m.matches]); return m; };"})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        self.addCleanup(self.stop_emulating)
        self.emulate(1280, 720, 2, False)
        self.open()
        self.driver.execute_script(
            "window.resizes = 0; addEventListener('resize', function () { resizes++; });")
        # 3 device pixels a picture pixel, crisp; at 1.5 the largest size,
        # smoothed down from a copy twice the picture's size.
        self.assertEqual(self.layout()["canvas"]["width"] * 2, 720 * 3)
        self.emulate(1280, 720, 1.5, False)
        self.driver.execute_script(
            "queries.forEach(function (q) { if (q[0].matches !== q[1]) {"
            " q[1] = q[0].matches; q[0].dispatchEvent(new Event('change')); } });")
        self.wait_for(lambda: self.layout()["copy"] > 1, "the screen fitted to the new ratio")
        self.assert_fits("the new pixel ratio")
        self.assertEqual(self.driver.execute_script("return resizes;"), 0)

    def while_loading(self, give):
        """Opens the page with its module's code held back by the server,
        calls `give` once the page's script runs, and waits for the first
        screen.  The code must come from the slow server, not from the copy
        the page's service worker kept at an earlier visit."""
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        self.addCleanup(self.driver.execute_cdp_cmd, "Network.setBypassServiceWorker",
                        {"bypass": False})
        QuietHandler.wasm_delay = 1.5
        try:
            self.driver.get("http://127.0.0.1:%d/" % self.server.server_address[1])
            self.canvas = self.driver.find_element(By.ID, "korven-screen")
            self.wait_for(lambda: self.driver.execute_script(
                "return typeof korvenPage === 'object';"), "the page's script")
            self.assertIsNone(self.screen(), "the module is still loading")
            give()
            self.assertIsNone(self.screen(), "given while loading")
        finally:
            QuietHandler.wasm_delay = 0
        self.wait_for(lambda: self.screen() is not None, "the first screen")

    def test_keys_typed_while_loading_are_kept(self):
        # Typed while the module downloads: given to the program in order
        # once it runs; the three letters at the adapter list are three
        # bells, rung before the page draws again, and three tones.
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "window.tones = 0; var create = AudioContext.prototype.createOscillator;"
                      "AudioContext.prototype.createOscillator = function () { tones++;"
                      " return create.call(this); };"})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        typed = ["Enter", "x", "y", "z", "Down", "Down"]
        self.while_loading(lambda: self.act(typed))
        machine = expected(typed)
        self.assert_same_screen(machine, " ".join(typed) + " typed early")
        self.assertEqual(machine["bells"], 3)
        self.wait_for(lambda: self.driver.execute_script("return tones;") == 3, "three tones")

    def test_focus_leaves_the_screen_with_tab_and_comes_back(self):
        self.run_steps([["Enter"]])
        active = "return document.activeElement.id;"
        self.assertEqual(self.driver.execute_script(active), "korven-app")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertNotEqual(self.driver.execute_script(active), "korven-app")
        chain = ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB)
        chain.key_up(Keys.SHIFT).perform()
        self.assertEqual(self.driver.execute_script(active), "korven-app")
        # The help, from the screen by keyboard: Shift+Tab to "Keys and
        # help" and Enter.
        chain = ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB)
        chain.key_up(Keys.SHIFT).perform()
        self.assertEqual(self.driver.switch_to.active_element.text, "Keys and help")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_for(lambda: self.driver.execute_script(active) == "korven-help", "the help")
        top = self.driver.execute_script(
            "return document.getElementById('korven-help').getBoundingClientRect().top;")
        self.assertLess(top, self.driver.execute_script("return innerHeight;"))
        # None of these keys reached the program.
        self.assert_same_screen(expected(["Enter"]), "Tab, Shift+Tab and Enter on the link")

    def test_a_press_outside_released_over_a_row_chooses_nothing(self):
        menu = [["Enter"], TO_VGA, ["Enter"]]
        self.run_steps(menu)
        header = self.driver.find_element(By.ID, "korven-header")
        chain = ActionChains(self.driver, duration=0).move_to_element(header).click_and_hold()
        size = self.canvas.size
        row = LAYOUT["main_self_running"]
        chain.move_to_element_with_offset(self.canvas, int(9.5 * size["width"] / 80 -
                                                           size["width"] / 2),
                                          int((row - 0.5) * size["height"] / 25 -
                                              size["height"] / 2))
        chain.release().perform()
        time.sleep(0.3)
        self.assert_same_screen(expected(sum(menu, []) + [cell(10, row)]),
                                "a press on the header released over the main menu's row 2")

    def test_the_wheel_is_up_and_down_and_does_not_scroll(self):
        # In a document: each notch is an arrow key where the pointer is (as
        # in the terminal), Down the next page, Up the one before.
        document = [["Enter"], TO_VGA, ["Enter"], ["Enter"]]
        self.run_steps(document)
        self.assertGreater(self.driver.execute_script(
            "return document.documentElement.scrollHeight - innerHeight;"), 0,
            "the page can scroll")
        box = self.canvas.rect
        x, y = box["x"] + 39.5 * box["width"] / 80, box["y"] + 9.5 * box["height"] / 25
        done = sum(document, [])
        for delta, key, page in ((120, "Down", 2), (120, "Down", 3), (-120, "Up", 2)):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": delta})
            done += ["mouse:40,10", key]
            machine = expected(done)
            self.assertIn("Page    %d" % page, machine["rows"][STATUS])
            self.assert_same_screen(machine, "the wheel: " + " ".join(done))
        # A touchpad's small steps add up to notches: two of 40 move nothing,
        # the third makes a notch.
        for delta, page in ((40, 2), (40, 2), (40, 3)):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": delta})
            if page == 3:
                done += ["mouse:40,10", "Down"]
            machine = expected(done)
            self.assertIn("Page    %d" % page, machine["rows"][22])
            self.assert_same_screen(machine, "the touchpad: " + " ".join(done))
        self.assertEqual(self.driver.execute_script("return scrollY;"), 0)

    def test_the_bar_of_keys_gives_alt_f1(self):
        # On a phone, the bar's Alt+F1 in the main menu moves the bar to QUIT.
        self.addCleanup(self.stop_emulating)
        self.emulate(390, 844, 3, True)
        self.run_steps([["Enter"], TO_VGA, ["Enter"], ["AltF1"]], act=self.tap_bar)

    def test_three_wheel_notches_over_a_row_are_three_steps(self):
        # The menu puts its pointer on the bar each notch moves; with the
        # user's pointer still over the row, the next notch goes on from
        # the bar instead of taking it back to that row.
        row = LAYOUT["main_self_running"]
        menu = [["Enter"], TO_VGA, ["Enter"], [cell(10, row)]]
        self.run_steps(menu)
        box = self.canvas.rect
        x, y = box["x"] + 9.5 * box["width"] / 80, box["y"] + (row - 0.5) * box["height"] / 25
        done = sum(menu, [])
        for notch in range(3):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": 120})
            done += ["Down"]
            self.assert_same_screen(expected(done),
                                    "notch %d over the main menu's row 2" % (notch + 1))

    def test_screen_readers_hear_the_changes(self):
        said = "return document.getElementById('korven-said').textContent;"
        app = self.driver.find_element(By.ID, "korven-app")
        self.assertEqual(app.get_attribute("role"), "application")
        self.assertTrue(app.get_attribute("aria-label"))
        description = self.driver.find_element(By.ID, app.get_attribute("aria-describedby"))
        self.assertIn("Enter", description.get_attribute("textContent"))
        self.run_steps([["Enter"], TO_VGA, ["Enter"]])
        # A new screen: its heading and body, the highlighted row last;
        # no frame characters.
        text = self.driver.execute_script(said)
        self.assertIn("MAIN MENU", text)
        self.assertTrue(text.endswith("INFORMATION ABOUT RUNNING THE DEMO, selected"), text)
        self.assertFalse([c for c in text if "\u2500" <= c <= "\u259f"], text)
        self.assertNotIn("KORVEN III Demonstration Disk", text, "the title row did not change")
        # The bar moved: only its row.
        self.act(["Down"])
        self.wait_for(lambda: self.driver.execute_script(said) ==
                      "SELF-RUNNING DEMONSTRATION PROGRAM, selected", "the moved bar said")
        # The viewer's pages: the status line's page number.
        self.act(["Up", "Enter"])
        self.wait_for(lambda: "Page 1" in self.driver.execute_script(said), "page 1 said")
        self.act(["PgDn"])
        self.wait_for(lambda: "Page 2" in self.driver.execute_script(said), "page 2 said")

    def assert_rested_after(self, tone):
        """The audio is put to rest only after the last tone."""
        for at in self.driver.execute_script("return suspends;"):
            self.assertGreaterEqual(at, tone["stop"] - 0.01)

    def test_three_bells_are_three_tones_and_three_flashes(self):
        menu = [["Enter"], TO_VGA, ["Enter"]]
        self.run_steps(menu)
        self.driver.execute_script("""
            window.tones = []; window.suspends = []; window.flashes = 0;
            document.getElementById('korven-stage').addEventListener('animationstart',
                function () { flashes++; });
            var create = AudioContext.prototype.createOscillator;
            AudioContext.prototype.createOscillator = function () {
                var node = create.call(this), tone = {};
                tones.push(tone);
                var start = node.start, stop = node.stop;
                node.start = function (t) { tone.start = t; return start.apply(node, arguments); };
                node.stop = function (t) { tone.stop = t; return stop.apply(node, arguments); };
                return node;
            };
            var suspend = AudioContext.prototype.suspend;
            AudioContext.prototype.suspend = function () {
                suspends.push(this.currentTime); return suspend.apply(this, arguments); };""")
        before = expected(sum(menu, []))["bells"]
        machine = expected(sum(menu, []) + ["x", "y", "z"])
        self.assertEqual(machine["bells"] - before, 3)
        ActionChains(self.driver, duration=0).send_keys("xyz").perform()
        self.assert_same_screen(machine, "x y z")
        self.wait_for(lambda: self.driver.execute_script("return flashes;") >= 3, "three flashes")
        time.sleep(0.3)
        tones = self.driver.execute_script("return tones;")
        self.assertEqual(len(tones), 3, tones)
        for tone in tones:
            self.assertIsNotNone(tone.get("start"), tones)
            self.assertGreater(tone["stop"], tone["start"], tones)
        for first, then in zip(tones, tones[1:]):
            self.assertGreaterEqual(then["start"], first["stop"], "one after the other: %r" % tones)
        self.assert_rested_after(tones[-1])
        # Three bells rung before the page draws again: three more tones.
        self.driver.execute_script(
            "suspends = []; ['x', 'y', 'z'].forEach(function (k) {"
            " window.dispatchEvent(new KeyboardEvent('keydown', {key: k})); });")
        self.wait_for(lambda: self.driver.execute_script("return flashes;") >= 6,
                      "three more flashes", seconds=3)
        time.sleep(0.3)
        tones = self.driver.execute_script("return tones;")
        self.assertEqual(len(tones), 6, tones)
        for first, then in zip(tones, tones[1:]):
            self.assertGreaterEqual(then["start"], first["stop"], "one after the other: %r" % tones)
        self.assert_rested_after(tones[-1])
        self.assertEqual(self.driver.execute_script("return flashes;"), 6)
        # The canvas itself does not flash: the page around it does.
        self.assertEqual(self.canvas.value_of_css_property("animation-name"), "none")
        # Asked for less motion: a still frame around the screen, no flash.
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                        {"features": []})
        self.driver.execute_script(
            "window.frames_seen = []; new MutationObserver(function () {"
            " var s = getComputedStyle(document.getElementById('korven-stage'));"
            " frames_seen.push([s.animationName, s.boxShadow]); }).observe("
            "document.getElementById('korven-stage'), {attributes: true});")
        ActionChains(self.driver, duration=0).send_keys("x").perform()
        self.wait_for(lambda: self.driver.execute_script("return frames_seen.length;") >= 2,
                      "the bell's frame")
        time.sleep(0.3)
        seen = self.driver.execute_script("return frames_seen;")
        self.assertTrue(all(name == "none" for name, shadow in seen), seen)
        self.assertTrue(any(shadow != "none" for name, shadow in seen), seen)
        self.assertEqual(self.driver.execute_script("return flashes;"), 6)

    def test_no_accessibility_violations(self):
        source = axe_source()

        def check(where):
            self.driver.execute_script(source)
            violations = self.driver.execute_async_script(
                "var done = arguments[arguments.length - 1];"
                "axe.run(document).then(function (r) { done(r.violations.map(function (v) {"
                "  return v.id + ': ' + v.help + ' ' + JSON.stringify(v.nodes.map("
                "    function (n) { return n.target; })); })); });")
            self.assertEqual(violations, [], where)
        self.open()
        # A heading of the first level and the page's landmarks.
        self.assertEqual(self.driver.execute_script(
            "return ['h1', 'header', 'main', 'aside'].map(function (s) {"
            " return document.querySelectorAll(s).length; });"), [1, 1, 1, 1])
        check("the intro")
        self.act(["Enter"] + TO_VGA + ["Enter"])
        self.assert_same_screen(expected(["Enter"] + TO_VGA + ["Enter"]), "the main menu")
        check("the main menu")
        self.act(["Enter"])
        check("a document")
        self.act(["Esc", "Enter", "Down", "Down", "Enter"])
        self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
        check("the hand-over page")

    def cell_pixels(self, column, row):
        """The canvas's 9 x 16 picture pixels of a cell, rows of (r, g, b).
        The canvas holds the picture scaled up by a whole number: each
        picture pixel is a square of one colour there."""
        copy, data = self.driver.execute_script(
            "var k = arguments[0].width / 720;"
            "return [k, Array.from(arguments[0].getContext('2d')"
            ".getImageData(arguments[1] * k, arguments[2] * k, 9 * k, 16 * k).data)];",
            self.canvas, (column - 1) * 9, (row - 1) * 16)
        copy = int(copy)

        def pixel(x, y):
            at = (y * 9 * copy + x) * 4
            return tuple(data[at:at + 3])
        picture = []
        for y in range(16):
            line = []
            for x in range(9):
                square = {pixel(x * copy + i, y * copy + j) for i in range(copy)
                          for j in range(copy)}
                self.assertEqual(len(square), 1, "picture pixel %d,%d of cell %d,%d" % (
                    x, y, column, row))
                line.append(square.pop())
            picture.append(line)
        return picture

    def outcome(self):
        panel = self.driver.find_element(By.ID, "korven-outcome")
        if not panel.is_displayed():
            return None
        return self.driver.find_element(By.ID, "korven-outcome-line").text

    def test_typical_run_with_keys_and_clicks(self):
        steps = TYPICAL_RUN
        machine = self.run_steps(steps)
        self.assertEqual(machine["outcome"], "replaced PLAYBACK.EXE PLAYBACK.EXE M VG C")
        self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
        self.assertEqual(self.outcome(), machine["outcome"])
        details = self.driver.find_element(By.ID, "korven-outcome-details").text
        self.assertIn("Arguments: M VG C", details)
        self.assertIn("PLAYBACK.EXE", self.driver.find_element(
            By.ID, "korven-outcome-heading").text)
        # The last screen, with "Wait...", stays on the page; keys do nothing more.
        self.act(["Esc"])
        self.assert_same_screen(machine, "the hand-over and Esc")
        # "Run again" starts the program afresh.
        self.driver.find_element(By.ID, "korven-again").click()
        self.wait_for(lambda: self.outcome() is None and self.screen() is not None,
                      "the program started again")
        self.assert_same_screen(expected([]), "Run again")

    def test_interactive_editor_gets_letter_and_code(self):
        machine = self.run_steps([["Enter"], TO_VGA, ["Enter"], ["Down", "Down", "Enter"]])
        self.assertEqual(machine["outcome"], "replaced INTERACT.EXE INTERACT.EXE M VG")
        self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
        self.assertEqual(self.outcome(), machine["outcome"])

    def test_quit_shows_the_exit_status(self):
        machine = self.run_steps([["Enter"], TO_VGA, ["Enter"],
                                  [cell(10, LAYOUT["main_quit"]), "click:left"]])
        self.assertEqual(machine["outcome"], "exit 0")
        self.wait_for(lambda: self.outcome() is not None, "the end page")
        self.assertEqual(self.outcome(), "exit 0")
        self.assertIn("exit status 0", self.driver.find_element(
            By.ID, "korven-outcome-heading").text)
        # The normal cursor is back, drawn as the PC's underline at the BIOS
        # cursor: the blank cell's last scan lines but two and one.
        cursor = machine["cursor"]
        self.assertEqual((cursor["start"], cursor["end"]), (6, 7))
        pixels = self.cell_pixels(cursor["column"] + 1, cursor["row"] + 1)
        for y in range(16):
            want = PALETTE[7] if y in (13, 14) else PALETTE[0]
            self.assertEqual(set(pixels[y]), {want}, "scan line %d of the cursor's cell" % y)

    def test_missing_launch_shows_error_2(self):
        # PLAYBACK.EXE left off the diskette: both places fail.
        query, options = "?arg=M&omit=PLAYBACK.EXE", dict(args=["M"], launchable=[])
        machine = self.run_steps([["Down", "Enter"], ["Down", "Down", "Enter"]], query, **options)
        self.assertIn("...self-running demonstration call failed...error 2",
                      machine["rows"][STATUS])
        self.assertIsNone(self.outcome())
        self.act(["Enter"])
        machine = expected(["Down", "Enter", "Down", "Down", "Enter", "Enter"], **options)
        self.assertIn("INTERACTIVE", "".join(machine["rows"]))
        self.assert_same_screen(machine, "the acknowledgement")

    def test_query_string(self):
        cases = [
            ("?arg=M", dict(args=["M"])),
            ("?mode=7", dict(mode=7)),
            ("?mode=2&arg=%5B", dict(mode=2, args=["["])),
            ("?arg=M&mode=7&VELDRIX=A:", dict(args=["M"], mode=7, env=["VELDRIX=A:"])),
        ]
        for query, options in cases:
            with self.subTest(query=query):
                self.run_steps([["Down"]], query, **options)
                self.assertEqual(self.driver.find_element(By.ID, "korven-notice").text, "")

    def test_environment_reaches_the_hand_over(self):
        machine = self.run_steps([["Down", "Down", "Enter"]], "?arg=M&VELDRIX=A:",
                                 args=["M"], env=["VELDRIX=A:"])
        self.assertEqual(machine["outcome"], "replaced INTERACT.EXE INTERACT.EXE M VG")
        self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
        self.assertIn("VELDRIX=A:",
                      self.driver.find_element(By.ID, "korven-outcome-details").text)

    def test_query_text_is_code_page_437(self):
        # "\u00dc" is byte 9Ah on the PC, "\u00fc" byte 81h.
        veldrix = "VELDRIX=C:\\" + os.fsdecode(b"\x9a") + "BER"
        machine = self.run_steps([["Down", "Down", "Enter"]],
                                 "?arg=M&VELDRIX=C:%5C%C3%9CBER", args=["M"], env=[veldrix])
        self.assertEqual(machine["outcome"], "replaced INTERACT.EXE INTERACT.EXE M VG")
        self.wait_for(lambda: self.outcome() is not None, "the hand-over page")
        self.assertIn("VELDRIX=C:\\\u00dcBER",
                      self.driver.find_element(By.ID, "korven-outcome-details").text)
        self.open("?arg=%C3%BC")   # byte 81h: no adapter letter, so the intro
        self.assert_same_screen(expected([], args=[os.fsdecode(b"\x81")]), "arg=\u00fc")

    def test_the_pages_character_set_is_the_pcs(self):
        # The page's own table of code page 437, which refuses a setting with
        # a character the PC has not, gives each glyph its byte, as the
        # emulated PC's font does (the blank glyph of byte 0 is the space's).
        self.open()
        got = self.driver.execute_script(
            "return arguments[0].map(function (c) { return korvenPcByte("
            "String.fromCodePoint(c)); });", GLYPHS + [0x20AC, 0x0101, 0x1F600, 0x09, 0x7F])
        want = [32] + list(range(1, 256)) + [-1] * 5
        self.assertEqual(got, want)

    def test_colours_from_veldrix_and_the_blink_bit(self):
        # A KORVEN.MGR whose text colour has the blink bit (143: white,
        # blinking), found through VELDRIX once the diskette's own is left
        # off.  The page's file system gets it before the program starts: the
        # module's buffer takes the path, then the file's bytes where it says.
        settings = "[KORVEN]\n1,14,143,3,4,4\n"
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "var Module = {preRun: [function () {"
            " function put(at, text) { for (var i = 0; i < text.length; i++)"
            " Module.HEAPU8[at + i] = text.charCodeAt(i); return at + i; }"
            " var text = %s; Module.HEAPU8[put(Module._web_file_name(), '/SETTINGS/KORVEN.MGR')] = 0;"
            " put(Module._web_file_make(text.length), text); }]};" % json.dumps(settings))})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        with tempfile.TemporaryDirectory() as root:
            disk, config = os.path.join(root, "disk"), os.path.join(root, "settings")
            shutil.copytree(DISKETTE, disk, ignore=shutil.ignore_patterns("KORVEN.MGR"))
            os.mkdir(config)
            with open(os.path.join(config, "KORVEN.MGR"), "w") as f:
                f.write(settings)
            machine = self.run_steps([["Enter"]], "?omit=KORVEN.MGR&VELDRIX=/SETTINGS",
                                     env=["VELDRIX=" + config], directory=disk)
        # The heading's first letter: white on blue, blinking.
        self.assertEqual(machine["attrs"][HEADING][3], 0x9F)
        self.assertEqual(machine["rows"][HEADING][3], "G")
        glyph = [self.cell_pixels(4, HEADING + 1)]
        self.wait_for(lambda: glyph.append(self.cell_pixels(4, HEADING + 1)) or
                      len({str(g) for g in glyph}) > 1, "the blink", seconds=3)
        looks = {str(g): g for g in glyph}.values()
        blank = [[PALETTE[1]] * 9 for _ in range(16)]
        self.assertIn(blank, list(looks), "the hidden phase shows the background only")
        self.assertTrue(any(PALETTE[15] in sum(g, []) for g in looks), "the shown phase")
        # Asked for less motion, the blinking letter stands still, shown.
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                        {"features": []})
        time.sleep(0.2)
        still = []
        for _ in range(6):
            still.append(self.cell_pixels(4, HEADING + 1))
            time.sleep(0.1)
        self.assertEqual(len({str(g) for g in still}), 1, "no blink")
        self.assertIn(PALETTE[15], sum(still[0], []), "the letter shown")
        # The blinking characters change at half the cursor's pace: one step
        # of the blink leaves the letter shown, the second hides it.
        self.driver.execute_script("Module._web_blink_steady(); Module._web_blink();")
        self.assertIn(PALETTE[15], sum(self.cell_pixels(4, 5), []), "shown after one step")
        self.driver.execute_script("Module._web_blink();")
        self.assertEqual(self.cell_pixels(4, 5), blank, "hidden after two steps")

    def test_the_pointer_outside_the_programs_range_does_nothing(self):
        # The program keeps the pointer to the list's rows; the page's pointer
        # along the status row turns no page and a click on the key legend
        # chooses nothing, as on the PC, where the pointer cannot go there.
        machine = self.run_steps([["Enter"]])
        self.act([cell(30, LAYOUT["status_row"]), cell(70, LAYOUT["status_row"]),
                  cell(30, LAYOUT["prompt_row"]), "click:left"])
        time.sleep(0.3)
        self.assert_same_screen(machine, "the pointer along the status and prompt lines and a "
                                "click there")

    def test_without_a_mouse_driver_clicks_do_nothing(self):
        machine = self.run_steps([[cell(10, LAYOUT["main_self_running"]), "click:left"]],
                                 "?arg=M&mouse=0", args=["M"], mouse=False)
        self.assertIn("MAIN MENU", machine["rows"][HEADING])

    def test_bad_mode_is_said_and_mode_3_used(self):
        self.run_steps([["Enter"]], "?mode=seven")
        self.assertIn("mode must be a number from 0 to 255",
                      self.driver.find_element(By.ID, "korven-notice").text)

    def test_canvas_pixels_are_the_font_in_the_cell_colours(self):
        self.open()
        with gzip.open(FONT) as f:
            font = f.read()
        glyphs = font[4:4 + 256 * 16]
        self.assert_size_rule(self.layout())
        screen = self.screen()
        # The frame's shade (177), a letter of the title, a blank of the body.
        for column, row in [(1, 1), (3, 2), (4, 2), (40, 12)]:
            with self.subTest(column=column, row=row):
                character = ord(screen["rows"][row - 1][column - 1])
                attribute = screen["attrs"][row - 1][column - 1]
                code = [c for c in range(256) if chr(GLYPHS[c]) == chr(character)][0]
                pixels = self.cell_pixels(column, row)
                foreground = PALETTE[attribute & 15]
                background = PALETTE[(attribute >> 4) & 7]
                for y in range(16):
                    bits = glyphs[code * 16 + y]
                    for x in range(9):
                        if x < 8:
                            lit = bits & (0x80 >> x)
                        else:
                            lit = 0xC0 <= code <= 0xDF and bits & 1
                        want = foreground if lit else background
                        self.assertEqual(pixels[y][x], want, "pixel %d,%d of cell %d,%d" % (
                            x, y, column, row))

    def test_only_the_changed_cells_are_drawn(self):
        self.run_steps([["Enter"]])
        self.driver.execute_script(
            "window.puts = [];"
            "var put = CanvasRenderingContext2D.prototype.putImageData;"
            "CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, left, top,"
            "    width, height) { puts.push([left, top, width, height]);"
            "  put.apply(this, arguments); };")
        before, after = expected(["Enter"]), expected(["Enter", "Down"])
        self.act(["Down"])
        self.assert_same_screen(after, "Enter Down")
        changed = [(r, c) for r in range(25) for c in range(80)
                   if (before["rows"][r][c], before["attrs"][r][c]) !=
                   (after["rows"][r][c], after["attrs"][r][c])]
        rows = [r for r, c in changed]
        columns = [c for r, c in changed]
        self.assertEqual(self.driver.execute_script("return puts;"), [[
            min(columns) * 9, min(rows) * 16, (max(columns) - min(columns) + 1) * 9,
            (max(rows) - min(rows) + 1) * 16]])

    def test_key_words(self):
        # The keys the program acts on, and the characters it answers with
        # its bell, go to the PC; the rest stay the browser's (-1).
        cases = [
            ({"key": "Enter"}, 0x1C0D), ({"key": "Enter", "ctrlKey": True}, 0x1C0A),
            ({"key": "Escape"}, 0x011B), ({"key": "ArrowUp"}, 0x4800),
            ({"key": "ArrowDown"}, 0x5000), ({"key": "ArrowDown", "shiftKey": True}, 0x5000),
            ({"key": "Home"}, 0x4700), ({"key": "End"}, 0x4F00),
            ({"key": "PageUp"}, 0x4900), ({"key": "PageDown"}, 0x5100),
            ({"key": "F1", "altKey": True}, 0x6800),
            ({"key": "a", "code": "KeyA"}, 0x61), ({"key": "7", "code": "Digit7"}, 0x37),
            ({"key": "\u00fc"}, 0x81), ({"key": " "}, 0x20),
            ({"key": "Tab"}, -1), ({"key": "Tab", "shiftKey": True}, -1),
            ({"key": "F1"}, -1), ({"key": "F5"}, -1), ({"key": "F5", "ctrlKey": True}, -1),
            ({"key": "F6"}, -1), ({"key": "F10"}, -1), ({"key": "F11"}, -1), ({"key": "F12"}, -1),
            ({"key": "ArrowLeft", "altKey": True}, -1), ({"key": "ArrowRight", "altKey": True}, -1),
            ({"key": "Home", "altKey": True}, -1), ({"key": "Home", "ctrlKey": True}, -1),
            ({"key": "d", "code": "KeyD", "altKey": True}, -1),
            ({"key": "f", "code": "KeyF", "altKey": True}, -1),
            ({"key": "c", "code": "KeyC", "ctrlKey": True}, -1),
            ({"key": "a", "code": "KeyA", "metaKey": True}, -1), ({"key": "Meta"}, -1),
            ({"key": "ArrowLeft"}, -1), ({"key": "Backspace"}, -1), ({"key": "Delete"}, -1),
            ({"key": "\u20ac"}, -1), ({"key": "Shift"}, -1),
            ({"key": "F1", "altKey": True, "ctrlKey": True}, -1),
            ({"key": "F1", "altKey": True, "shiftKey": True}, -1),
            ({"key": "+", "ctrlKey": True}, -1), ({"key": "-", "ctrlKey": True}, -1),
            ({"key": "=", "ctrlKey": True}, -1), ({"key": "0", "ctrlKey": True}, -1),
            ({"key": "PageDown", "shiftKey": True}, 0x5100),
            ({"key": "Enter", "ctrlKey": True, "shiftKey": True}, 0x1C0A),
            ({"key": "Escape", "shiftKey": True}, -1), ({"key": "Enter", "altKey": True}, -1),
            # Names of an object's own: no key words.
            ({"key": "constructor"}, -1), ({"key": "toString", "ctrlKey": True}, -1),
        ]
        self.open()
        for init, word in cases:
            with self.subTest(init=init):
                got = self.driver.execute_script(
                    "return korvenKeyWord(new KeyboardEvent('keydown', arguments[0]));", init)
                self.assertEqual(got, word)

    def test_browser_keys_are_left_to_the_browser(self):
        # The browser's own action is prevented for the program's keys
        # only: F5 still reloads, Tab still moves the focus.
        self.open()
        prevented = self.driver.execute_script(
            "return arguments[0].map(function (init) {"
            " init.cancelable = true; var e = new KeyboardEvent('keydown', init);"
            " window.dispatchEvent(e); return e.defaultPrevented; });",
            [{"key": "PageDown"}, {"key": "ArrowDown"}, {"key": " "}, {"key": "Enter"},
             {"key": "F5"}, {"key": "F5", "ctrlKey": True}, {"key": "Tab"}, {"key": "F6"},
             {"key": "ArrowLeft", "altKey": True}, {"key": "c", "ctrlKey": True},
             {"key": "F1", "altKey": True, "ctrlKey": True},
             {"key": "F1", "altKey": True, "shiftKey": True},
             {"key": "+", "ctrlKey": True}, {"key": "-", "ctrlKey": True}])
        self.assertEqual(prevented, [True] * 4 + [False] * 10)

    def test_touch_tap_and_two_finger_tap(self):
        steps = [["Enter"], TO_VGA, ["Enter"]]
        self.run_steps(steps)
        size = self.canvas.size
        origin = self.canvas.location

        def touch(kind, points):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                "type": kind, "touchPoints": [
                    {"x": origin["x"] + (c - 0.5) * size["width"] / 80,
                     "y": origin["y"] + (r - 0.5) * size["height"] / 25} for c, r in points]})
        # A tap on the sample-outputs row opens its list.
        samples = LAYOUT["main_samples"]
        touch("touchStart", [(12, samples)])
        touch("touchEnd", [])
        done = ["Enter"] + TO_VGA + ["Enter", cell(12, samples), "click:left"]
        self.assert_same_screen(expected(done), "a tap")
        # A tap of two fingers backs out.
        touch("touchStart", [(30, 12), (40, 12)])
        touch("touchEnd", [])
        done += ["mouse:30,12", "click:right"]
        self.assert_same_screen(expected(done), "a two-finger tap")

    def test_the_screens_text_is_there_to_read(self):
        self.open()
        self.act(["Enter"])
        machine = expected(["Enter"])
        self.assert_same_screen(machine, "Enter")
        rows = self.driver.execute_script(
            "return Array.from(document.getElementById('korven-text').children)"
            ".map(function (d) { return d.textContent; });")
        self.assertEqual(len(rows), 25)
        self.assertEqual(rows[4], "GRAPHICS ADAPTER SELECTION")
        self.assertEqual(rows[0], "", "a row of the frame alone is left out")


    def test_zoom_and_a_wide_window_make_the_screen_larger(self):
        # The browser zooms by changing the device pixel ratio and the
        # window's CSS size together.  A window of 1280 x 800 device pixels
        # from 25 % to 500 %: the screen stays the largest that fits (it
        # never falls back to the picture's own 720 device pixels), the text
        # of the page grows with the zoom.
        self.addCleanup(self.stop_emulating)
        for zoom in (0.25, 0.5, 1, 1.5, 2, 3, 4, 5):
            with self.subTest(zoom=zoom):
                self.emulate(round(1280 / zoom), round(800 / zoom), zoom, False)
                self.open("?arg=M")
                got = self.assert_fits("zoom %g" % zoom)
                self.assertGreaterEqual(got["canvas"]["width"] * zoom, 1100, got)
        # A common laptop's window, 1 device pixel a CSS pixel.
        self.emulate(1366, 768, 1, False)
        self.open("?arg=M")
        got = self.assert_fits("1366x768")
        self.assertGreaterEqual(got["canvas"]["width"], 1200, got)

    def test_the_smoothed_screen_is_a_whole_scaled_copy(self):
        # 1280 x 800: the largest size (1,265 px) is drawn from the picture
        # scaled by 2, every picture pixel a square of 2 x 2, and smoothed
        # down by the browser; its pixels are the font's in the cells' colours.
        self.addCleanup(self.stop_emulating)
        self.emulate(1280, 800, 1, False)
        self.test_canvas_pixels_are_the_font_in_the_cell_colours()
        got = self.layout()
        self.assertEqual((got["copy"], got["smooth"]), (2, "auto"), got)

    def test_ctrl_wheel_and_pinch_are_the_browsers(self):
        # Ctrl with the wheel (also what a touchpad's pinch sends) zooms the
        # page: it is not taken from the browser, nor given to the program.
        document = [["Enter"], TO_VGA, ["Enter"], ["Enter"]]
        machine = self.run_steps(document)
        prevented = self.driver.execute_script(
            "var canvas = arguments[0], r = canvas.getBoundingClientRect();"
            "return [true, false].map(function (ctrl) {"
            " var e = new WheelEvent('wheel', {deltaY: 120, ctrlKey: ctrl, cancelable: true,"
            "  bubbles: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2});"
            " canvas.dispatchEvent(e); return e.defaultPrevented; });", self.canvas)
        self.assertEqual(prevented, [False, True])
        time.sleep(0.3)
        # Only the plain wheel turned the page.
        turned = expected(sum(document, []) + ["mouse:41,13", "Down"])
        self.assertNotEqual(machine["rows"][22], turned["rows"][22])
        self.assert_same_screen(turned, "a Ctrl+wheel and a wheel")

    def test_keys_go_only_to_a_screen_in_view(self):
        menu = [["Enter"], TO_VGA, ["Enter"]]
        machine = self.run_steps(menu)
        active = "return document.activeElement.id;"
        # Scrolled down to the help, the screen keeping the focus: PgDn and
        # Space scroll the page, Down and Enter reach nothing.
        self.driver.execute_script("document.getElementById('korven-help').scrollIntoView();")
        self.assertEqual(self.driver.execute_script(active), "korven-app")
        for key in (Keys.PAGE_DOWN, Keys.SPACE):
            before = self.driver.execute_script("return scrollY;")
            ActionChains(self.driver).send_keys(key).perform()
            self.wait_for(lambda: self.driver.execute_script("return scrollY;") > before,
                          "the page scrolled by %r" % key)
        ActionChains(self.driver).send_keys(Keys.ARROW_DOWN, Keys.ENTER).perform()
        time.sleep(0.3)
        self.assert_same_screen(machine, "keys with the screen out of view")
        # Less than half of it in view: still the page's; more than half:
        # the program's.
        self.driver.execute_script(
            "var r = arguments[0].getBoundingClientRect();"
            "scrollTo(0, scrollY + r.top + r.height * 0.7);", self.canvas)
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        time.sleep(0.3)
        self.assert_same_screen(machine, "Enter with 30 % of the screen in view")
        self.driver.execute_script(
            "var r = arguments[0].getBoundingClientRect();"
            "scrollTo(0, scrollY + r.top + r.height * 0.4);", self.canvas)
        self.act(["Down"])
        self.assert_same_screen(expected(sum(menu, []) + ["Down"]), "Down, the screen in view")
        # A click on the page's text elsewhere gives the keys to the page.
        self.driver.execute_script("scrollTo(0, 0);")
        ActionChains(self.driver).click(self.driver.find_element(
            By.CSS_SELECTOR, "#korven-header h1")).perform()
        self.assertNotEqual(self.driver.execute_script(active), "korven-app")
        ActionChains(self.driver).send_keys(Keys.ARROW_DOWN, Keys.ENTER).perform()
        time.sleep(0.3)
        self.assert_same_screen(expected(sum(menu, []) + ["Down"]), "keys after a click on text")

    def test_the_focus_ring_survives_forced_colours(self):
        # Forced colours (a high-contrast theme) drop shadows; the screen's
        # focus indicator is an outline, which they keep.
        self.open()
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "forced-colors", "value": "active"}]})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                        {"features": []})
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        chain = ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB)
        chain.key_up(Keys.SHIFT).perform()
        got = self.driver.execute_script(
            "var app = document.getElementById('korven-app'), s = getComputedStyle(app);"
            "return [matchMedia('(forced-colors: active)').matches, document.activeElement === app,"
            " app.matches(':focus-visible'), s.outlineStyle, parseFloat(s.outlineWidth)];")
        self.assertEqual(got[:3], [True, True, True], got)
        self.assertNotEqual(got[3], "none", got)
        self.assertGreaterEqual(got[4], 2, got)

    def test_taps_while_loading_are_kept_in_order(self):
        # A phone: taps on the bar of keys while the module downloads are
        # given to the program in order once it runs, as typed keys are.
        self.addCleanup(self.stop_emulating)
        self.emulate(390, 844, 3, True)
        taps = ["Enter", "Down", "Down"]
        self.while_loading(lambda: self.tap_bar(taps))
        self.assert_same_screen(expected(taps), "taps while loading")

    def said_log(self):
        """Notes every text the live region is given, from now on."""
        self.driver.execute_script(
            "window.saidLog = []; if (!window.saidNoted) saidNoted = new MutationObserver("
            " function () { saidLog.push(document.getElementById('korven-said').textContent); });"
            "saidNoted.observe(document.getElementById('korven-said'),"
            " {childList: true, characterData: true, subtree: true});")

    def test_the_selected_row_is_said_after_every_change_of_the_screen(self):
        # Through the lists with keys: after each step that changes the
        # screen, what is said ends with the highlighted row, also when the
        # row's text is the same as the one highlighted before.
        steps = [["Enter"], ["PgDn"], ["PgUp"], ["Down"], ["Enter"],   # an adapter chosen
                 ["Down"] * 3 + ["Enter"], ["Enter"], ["Esc"],     # a sample output read
                 ["Esc"], ["Enter"],                               # its list's EXIT
                 ["Down"] * 2 + ["Enter"], ["Esc"]]                # the adapter list left
        self.open()
        self.said_log()
        done = []
        for step in steps:
            before = expected(done)
            done = done + step
            machine = expected(done)
            self.act(step)
            self.assert_same_screen(machine, " ".join(done))
            if (before["rows"], before["attrs"]) == (machine["rows"], machine["attrs"]):
                continue
            bar = highlighted(machine)
            if not bar:
                continue
            self.wait_for(lambda: (self.driver.execute_script("return saidLog;") or [""])[-1]
                          .endswith(bar + ", selected"), "%r said after %s" % (
                              bar, " ".join(done)), seconds=3)
            self.driver.execute_script("saidLog = [];")

    def test_a_sweep_of_the_pointer_says_only_where_it_rests(self):
        menu = [["Enter"], TO_VGA, ["Enter"]]
        self.run_steps(menu)
        self.said_log()
        for row in range(7, 16):
            self.act(["mouse:10,%d" % row])
            time.sleep(0.05)
        machine = expected(sum(menu, []) + ["mouse:10,15"])
        self.assert_same_screen(machine, "the sweep")
        time.sleep(1)
        self.assertEqual(self.driver.execute_script("return saidLog;"),
                         ["SELECT GRAPHICS ADAPTER TYPE, selected"])
        # A key is said at once.
        self.said_log()
        self.act(["Up"])
        self.wait_for(lambda: self.driver.execute_script("return saidLog;") ==
                      ["ORDERING INFORMATION, selected"], "the key's row said")


def highlighted(screen):
    """The text of the highlighted runs of a screen: cells whose background
    differs from the cells' on either side, as a sighted user sees a bar."""
    found = []
    for r in range(25):
        attrs, runs = screen["attrs"][r], []
        for c in range(80):
            if c and attrs[c] == attrs[c - 1]:
                runs[-1][1] = c + 1
            else:
                runs.append([c, c + 1, (attrs[c] >> 4) & 7])
        for i, (start, end, background) in enumerate(runs):
            before = runs[i - 1][2] if i else None
            after = runs[i + 1][2] if i + 1 < len(runs) else None
            if (before is None and after is None) or background in (before, after):
                continue
            text = " ".join(re.sub("[\u2500-\u259f]", " ", screen["rows"][r][start:end]).split())
            if text:
                found.append(text)
    return ", ".join(found)


GLYPHS = None


def main():
    global GLYPHS
    GLYPHS = json.loads(subprocess.run(
        [EXPECT, "--glyphs"], check=True, capture_output=True, text=True).stdout)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
