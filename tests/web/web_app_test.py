# SPDX-License-Identifier: MIT
"""The page delivered: its loading state and its failures said in plain
sentences, the bounded query string, the build's hashed names, the manifest
and icons, offline use through the service worker and a new build taken,
and the user's own diskette; in a real headless Chromium, each screen
compared with the emulated PC (korven-web-expect).

usage: web_app_test.py WEB_DIR EXPECT_PROGRAM DISKETTE_DIR PUBLISH_SCRIPT
"""
import functools
import gzip
import hashlib
import http.server
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

WEB_DIR, EXPECT, DISKETTE, PUBLISH = sys.argv[1:5]
del sys.argv[1:5]

if not os.path.exists(os.path.join(WEB_DIR, "index.html")):
    print("no page in %s: build it with sh ./web.sh" % WEB_DIR)
    sys.exit(1 if os.environ.get("KORVEN_REQUIRE_WEB") else 77)

import chromium                                                 # noqa: E402
import static_server                                            # noqa: E402
from selenium.common.exceptions import WebDriverException      # noqa: E402
from selenium.webdriver.common.by import By                     # noqa: E402
from selenium.webdriver.common.keys import Keys                 # noqa: E402

# The adapter list down to "IBM VGA (or compatible)", then the main menu.
TO_MENU = ["Enter"] + ["Down"] * 12 + ["Enter"]
KEYS = {"Enter": Keys.ENTER, "Up": Keys.ARROW_UP, "Down": Keys.ARROW_DOWN, "PgDn": Keys.PAGE_DOWN,
        "Esc": Keys.ESCAPE}
# Words of the module's own tooling that a user must never be shown.
JARGON = re.compile(r"emscripten|abort|RuntimeError|wasm|instantiate|undefined|stack", re.I)


def expected(tokens, args=(), directory=DISKETTE):
    command = [EXPECT, "--dir", directory, "--keys", " ".join(tokens), "--"] + list(args)
    return json.loads(subprocess.run(command, check=True, capture_output=True,
                                     text=True).stdout)


def build_names(directory):
    """The build's id and the name of its module's code."""
    page = open(os.path.join(directory, "index.html"), encoding="utf-8").read()
    found = re.search(r'var korvenBuild = \{id: "(\w+)", wasm: "([^"]+)"', page)
    return found.groups()


def module_script(directory):
    """The module's script, as the build wrote it into the page."""
    page = open(os.path.join(directory, "index.html"), encoding="utf-8").read()
    return re.search(r'<script id="korven-module">\n(.*?)</script>', page, re.S).group(1)


def documents_name(directory):
    """The name of the file of the documents the page fetches."""
    page = open(os.path.join(directory, "index.html"), encoding="utf-8").read()
    return re.search(r'korvenBuild = \{[^}]*documents: "([^"]+)"', page).group(1)


def diskette_documents():
    """The documents as diskette/diskette.cmake lists them, in its order."""
    text = open(os.path.join(DISKETTE, "diskette.cmake"), encoding="utf-8").read()
    return re.search(r"set\(KORVEN_DISKETTE_DOCUMENTS\s+([^)]*)\)", text).group(1).split()


class SlowModuleHandler(static_server.Handler):
    """The static server, slow to send the module's files (every korven.*
    file): the page is there at once, the module a second and a half
    later."""

    def send_head(self):
        if os.path.basename(self.path.split("?")[0]).startswith("korven."):
            time.sleep(1.5)
        return super().send_head()


class DocumentsHandler(static_server.Handler):
    """The static server, answering for the documents' file as `answer`
    says: "file" (the file), "missing" (404), "page" (the page itself, as a
    host that answers every unknown path with its index page), "kept page"
    (the page, to be kept an hour, as such a host may say of the hashed
    names), or "held" (the file once `released` is set)."""
    answer = "file"
    released = threading.Event()
    kept = False

    def send_head(self):
        if re.search(r"\.txt$", self.path.split("?")[0]):
            if self.answer == "missing":
                self.send_error(404)
                return None
            if self.answer in ("page", "kept page"):
                self.path = "/"
            if self.answer == "kept page":
                self.kept = True
                self.precompressed = False
            if self.answer == "held":
                self.released.wait(30)
        return super().send_head()

    def end_headers(self):
        if self.kept:
            self.send_header("Cache-Control", "max-age=3600")
        super().end_headers()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class AppTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp()
        cls.driver = chromium.start("--force-device-scale-factor=1")
        cls.driver.execute_cdp_cmd("Network.enable", {})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def serve(self, directory=WEB_DIR, precompressed=True, port=0, fallback=None, headers=None):
        server = static_server.serve(directory, precompressed, port, fallback, headers)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server

    def copy_of_page(self):
        directory = tempfile.mkdtemp(dir=self.root)
        shutil.rmtree(directory)
        shutil.copytree(WEB_DIR, directory)
        return directory

    def emulate(self, width, height, ratio, phone):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": phone, "maxTouchPoints": 5})

    def on_every_load(self, source):
        """A script run at the start of every page loaded in this test;
        returns a call that stops it."""
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": source})
        stopped = []

        def stop():
            if not stopped:
                stopped.append(True)
                self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": script["identifier"]})
        self.addCleanup(stop)
        return stop

    def command_line(self):
        """What the page handed the module as its command line, read back as
        the program's arguments, its environment and its options."""
        given = self.driver.execute_script("return Module.arguments.slice();")
        options, args = given[:given.index("--")], given[given.index("--") + 1:]
        found = {"args": args, "env": [], "mode": None, "mouse": True, "omit": []}
        i = 0
        while i < len(options):
            if options[i] == "--no-mouse":
                found["mouse"] = False
            elif options[i] == "--mode":
                i += 1
                found["mode"] = options[i]
            else:
                found[{"--env": "env", "--omit": "omit"}[options[i]]].append(options[i + 1])
                i += 1
            i += 1
        return found

    def url(self, server, query=""):
        return "http://127.0.0.1:%d/%s" % (server.server_address[1], query)

    def screen(self):
        return self.driver.execute_script("return window.korvenScreen && window.korvenScreen()")

    def status(self):
        return self.driver.execute_script(
            "var box = document.getElementById('korven-status');"
            "return box.hidden ? null : [document.getElementById('korven-status-text')"
            ".textContent, !document.getElementById('korven-try-again').hidden];")

    def notice(self):
        return self.driver.find_element(By.ID, "korven-notice").text

    def wait_for(self, condition, what, seconds=15):
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = condition()
            except WebDriverException:
                value = None   # the page is being loaded afresh
            if value:
                return value
            if time.monotonic() > deadline:
                self.fail("waited in vain for " + what)
            time.sleep(0.02)

    def assert_screen(self, machine, step):
        def same():
            page = self.screen()
            return page and page["rows"] == machine["rows"] and page["attrs"] == machine["attrs"]
        if not self.wait_for_quietly(same):
            self.fail("after %s the page shows:\n%s\nthe emulated PC:\n%s" % (
                step, "\n".join((self.screen() or {"rows": []})["rows"]),
                "\n".join(machine["rows"])))

    def wait_for_quietly(self, condition, seconds=10):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        return True

    def keys(self, tokens):
        # The keys go to the screen's application element, which takes the
        # focus; the canvas inside it is only its picture.  The user comes
        # back to the screen first: keys reach it only while it is in view.
        self.driver.execute_script("window.scrollTo(0, 0);")
        screen = self.driver.find_element(By.ID, "korven-app")
        for token in tokens:
            screen.send_keys(KEYS.get(token, token))

    def assert_failure(self, words):
        status = self.wait_for(lambda: (self.status() or [None, False])[1] and self.status(),
                               "a failure with Try again")
        self.assertIn(words, status[0])
        self.assertIsNone(JARGON.search(status[0]), status[0])
        return status

    # Loading and failure.

    def test_a_page_opened_as_a_file_says_how_to_serve_it(self):
        self.driver.get_log("browser")   # what earlier pages said
        self.driver.get("file://" + os.path.abspath(os.path.join(WEB_DIR, "index.html")))
        status = self.wait_for(self.status, "the sentence")
        self.assertIn("opened as a file", status[0])
        self.assertIn("python3 -m http.server", status[0])
        self.assertFalse(status[1], "no Try again: trying again cannot help")
        # The module's script, which runs after the start-up script, is
        # given no code: it does not try to run the program behind the
        # sentence (and fail at it).
        time.sleep(1)
        said = [e["message"] for e in self.driver.get_log("browser")]
        self.assertEqual([m for m in said if re.search(r"abort|RuntimeError|Uncaught", m)], [],
                         said)
        self.assertEqual(self.status(), status)

    def test_a_blocked_module_is_said_and_try_again_loads_it(self):
        server = self.serve()
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*.wasm"]})
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_failure("could not be downloaded")
        self.assertIsNone(self.screen())
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.driver.find_element(By.ID, "korven-try-again").click()
        self.assert_screen(expected([], ["M"]), "Try again")
        self.assertIsNone(self.status())

    def test_a_browser_without_download_streams_starts_the_program(self):
        # The code then arrives whole; the page still checks and starts it.
        self.on_every_load("delete window.ReadableStream;")
        server = self.serve()
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.assertIsNone(self.status())

    def test_a_missing_file_is_said(self):
        directory = self.copy_of_page()
        # The one file of the module's the page asks for; its script is in
        # the page.
        wasm = build_names(directory)[1]
        for name in (wasm,):
            with self.subTest(missing=name):
                kept = os.path.join(self.root, "kept")
                for suffix in ("", ".gz", ".br"):
                    if os.path.exists(os.path.join(directory, name + suffix)):
                        os.rename(os.path.join(directory, name + suffix), kept + suffix)
                server = self.serve(directory)
                self.driver.get(self.url(server))
                self.assert_failure("missing from this site")
                for suffix in ("", ".gz", ".br"):
                    if os.path.exists(kept + suffix):
                        os.rename(kept + suffix, os.path.join(directory, name + suffix))

    def test_a_fault_while_running_is_said(self):
        # A command line far beyond any bound, handed to the module behind
        # the page's back, makes the running program fault.
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "var Module = {preRun: [function () {"
                      " Module.arguments.push('M'.repeat(400000)); }]};"})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        server = self.serve()
        self.driver.get(self.url(server))
        self.assert_failure("internal fault")

    def test_loading_is_shown_on_a_slow_link(self):
        server = self.serve(precompressed=False)
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 150, "downloadThroughput": 100000,
            "uploadThroughput": 100000})
        # What the page says is noted from its start on, every few
        # milliseconds, until it has drawn its first screen.
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "window.korvenSeen = []; var korvenNoting = setInterval(function () {"
                      " var box = document.getElementById('korven-status');"
                      " if (!box) return;"
                      " var r = box.getBoundingClientRect();"
                      " korvenSeen.push([box.hidden, document.getElementById("
                      "'korven-status-text').textContent, !!(window.korvenScreen &&"
                      " window.korvenScreen()), [r.left, r.top, r.width, r.height]]);"
                      " if (korvenSeen[korvenSeen.length - 1][2]) clearInterval(korvenNoting);"
                      "}, 5);"})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        self.driver.get(self.url(server))
        self.assert_screen(expected([]), "the loading")
        seen = self.driver.execute_script("return korvenSeen")
        loading = [text for hidden, text, drawn, _ in seen if not hidden and not drawn]
        self.assertTrue(any(re.match(r"Loading\u2026 [1-9][0-9]? %", t) for t in loading), seen)
        # The sentence moves in tenths, so that a screen reader is not kept busy.
        for text in loading:
            self.assertRegex(text, r"^Loading\u2026( ([1-9]0|100) %)?$")
        self.assertEqual(len(loading), len([s for s in seen if not s[2]]),
                         "the loading state is shown until the first screen")
        # Its box stays where it is, of its size, while the share grows (the
        # text under it does not move).
        self.assertEqual(len({tuple(box) for hidden, _, drawn, box in seen
                              if not hidden and not drawn}), 1, seen)
        self.assertIsNone(self.status(), "the loading state ends with the first screen")

    def test_the_first_screen_waits_for_the_code_alone(self):
        # The module's script comes in the page: before its first screen the
        # page asks for nothing but the module's code (the browser's own
        # fetches of the manifest and its icons aside), and the page's head
        # asks for it at once, before the rest of the page has come over a
        # slow link.
        server = self.serve()
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 150, "downloadThroughput": 200000,
            "uploadThroughput": 200000})
        self.driver.get(self.url(server))
        self.assert_screen(expected([]), "the first screen")
        shown, page, asked = self.driver.execute_script(
            "var shown = performance.getEntriesByName('korven-first-screen')[0].startTime;"
            "return [shown, performance.getEntriesByType('navigation')[0].responseEnd,"
            " performance.getEntriesByType('resource').filter(function (e) {"
            "  return e.startTime < shown; }).map(function (e) {"
            "  return [e.name.replace(/^.*\\//, ''), e.startTime]; })];")
        asked = [(name, at) for name, at in asked
                 if not re.fullmatch(r"icon-[\w-]+\.png|korven\.webmanifest", name)]
        self.assertEqual([name for name, _ in asked],
                         [self.driver.execute_script("return korvenBuild.wasm;")], asked)
        self.assertLess(asked[0][1], page, "asked for while the page still comes")
        self.assertTrue(self.driver.execute_script(
            "return !!document.getElementById('korven-module') && typeof korvenPage"
            " === 'object';"))

    # Bounded input.

    def test_the_query_string_is_bounded_and_every_fault_said(self):
        server = self.serve()
        long = "M" * 400000
        cases = [
            ("?arg=" + long, ["M" * 125], "cut there"),
            ("?arg=" + "M" * 126, ["M" * 125], "cut there"),
            ("?" + "&".join(["arg=AB"] * 70), ["AB"] * 42, "cut there"),
            ("?" + "&".join(["arg="] * 70), [""] * 64, "at most 64 arguments"),
            ("?VELDRIX=" + "C" * 400000, [], "VELDRIX is left unset"),
            ("?VELDRIX=" + "C" * 115, [], "VELDRIX is left unset"),
            ("?mouse=abc", [], "mouse=abc: the mouse must be 0 or no"),
            ("?speed=3", [], "speed: the page takes no such setting"),
            ("?speed=3&speed=4", [], "speed: the page takes no such setting"),
            ("?omit=../KORVEN.MGR", [], "omit=../KORVEN.MGR: not a file of the diskette"),
            ("?mode=" + "9" * 100, [], "the video mode must be a number"),
        ]
        for query, args, words in cases:
            with self.subTest(query=query[:40]):
                # The address is set in the page itself, as a server may
                # refuse a request line this long before the page could.
                script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                    "source": "history.replaceState(null, '', %s);" % json.dumps(query)})
                self.driver.get(self.url(server, "?"))
                self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": script["identifier"]})
                self.assertEqual(self.driver.execute_script("return location.search"), query)
                self.assert_screen(expected([], args), "the start")
                self.assertIn(words, self.notice())
                self.assertLess(len(self.notice()), 400, "the value is not repeated whole")
                self.assertEqual(self.notice().count(words), 1, "said once")
                self.assertIsNone(self.status())
        # At the bounds, and in every form the page takes, nothing is said.
        quiet = [("?arg=" + "M" * 125, ["M" * 125]), ("?VELDRIX=" + "C" * 114, []),
                 ("?mouse=no", []), ("?mouse=0", []), ("?mouse=yes", [])]
        for query, args in quiet:
            with self.subTest(query=query[:40]):
                self.driver.get(self.url(server, query))
                self.assert_screen(expected([], args), "the start")
                self.assertEqual(self.notice(), "")

    def test_a_host_that_sends_its_page_for_every_path_is_said(self):
        # A host that answers every path it has no file for with the page
        # (the usual rewrite of single-page applications, or a deploy that
        # removed the old hashed files): the plain sentence within 10 s, no
        # progress, and Try again.
        directory = self.copy_of_page()
        wasm = build_names(directory)[1]
        # The second case: the code replaced by another module (an empty
        # one), which compiles; the third: by the host's page made as long
        # as the code (a copy spoiled on its way), which does not.
        size = os.path.getsize(os.path.join(directory, wasm))
        spoiled = b"<!doctype html><title>Welcome</title>".ljust(size, b" ")
        # Each also in a browser whose downloads come whole, not as a stream.
        cases = [(streams, [wasm], other) for streams in (True, False)
                 for other in (None, b"\0asm\1\0\0\0", spoiled)]
        for streams, missing, other in cases:
            with self.subTest(streams=streams, missing=missing, other=other and other[:16]):
                stop = self.on_every_load("" if streams else "delete window.ReadableStream;")
                kept = self.copy_of_page()
                for name in missing:
                    for suffix in ("", ".gz", ".br"):
                        if os.path.exists(os.path.join(kept, name + suffix)):
                            os.remove(os.path.join(kept, name + suffix))
                    if other:
                        with open(os.path.join(kept, name), "wb") as f:
                            f.write(other)
                server = self.serve(kept, fallback="index.html")
                self.driver.get(self.url(server))
                start = time.monotonic()
                status = self.assert_failure("sent something else")
                self.assertLess(time.monotonic() - start, 10)
                self.assertNotIn("%", status[0])
                self.assertFalse(self.driver.find_element(By.ID, "korven-progress").is_displayed())
                self.assertIsNone(self.screen())
                stop()

    def test_nothing_writes_progress_after_a_failure(self):
        # A failure while the module's code still arrives, slowly (here a
        # fault reported to the window once a tenth of it has come): once the
        # failure is said, nothing else is written in its place; also in a
        # browser that cannot stop a download (no AbortController).
        server = self.serve(precompressed=False)
        for stoppable in (True, False):
            with self.subTest(stoppable=stoppable):
                noting = self.on_every_load(
                    ("" if stoppable else "delete window.AbortController;") +
                    "window.statusSeen = []; new MutationObserver(function () {"
                    " var t = document.getElementById('korven-status-text');"
                    " if (t) statusSeen.push(t.textContent); }).observe(document,"
                    " {childList: true, characterData: true, subtree: true});"
                    "var faulting = setInterval(function () {"
                    " var t = document.getElementById('korven-status-text');"
                    " if (!t || t.textContent.indexOf('%') < 0) return;"
                    " clearInterval(faulting); window.dispatchEvent(new ErrorEvent('error',"
                    " {error: new WebAssembly.RuntimeError('unreachable')})); }, 5);")
                self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                    "offline": False, "latency": 50, "downloadThroughput": 30000,
                    "uploadThroughput": 30000})
                self.driver.get(self.url(server))
                failure = self.assert_failure("internal fault")[0]
                time.sleep(3)   # as long as the module's code takes to arrive
                seen = self.driver.execute_script("return statusSeen;")
                self.assertTrue(any("%" in text for text in seen[:seen.index(failure)]),
                                "the code was still arriving: %r" % seen)
                after = seen[seen.index(failure):]
                self.assertEqual(after, [failure] * len(after), seen)
                self.assertEqual(self.status(), [failure, True])
                self.assertIsNone(self.screen())
                noting()

    def test_without_javascript_the_page_says_it_needs_it(self):
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        server = self.serve()
        self.driver.get(self.url(server))
        box = self.driver.find_element(By.ID, "korven-status")
        self.assertIn("needs JavaScript", box.text)
        self.assertNotIn("Loading", box.text)
        self.assertFalse(self.driver.find_element(By.ID, "korven-progress").is_displayed(),
                         "no moving bar")

    # Where the page is put and how it is looked at.

    LAYOUT_SHIFT = (
        "window.shifted = 0; new PerformanceObserver(function (list) {"
        " list.getEntries().forEach(function (e) { if (!e.hadRecentInput) shifted += e.value; });"
        "}).observe({type: 'layout-shift', buffered: true});")

    # A host's policy that lets no script of the page's run (the browser's
    # own tools still run theirs).
    NO_SCRIPTS = {"Content-Security-Policy": "script-src 'none'"}

    def test_no_layout_shift_on_any_load(self):
        # Cumulative Layout Shift from the browser's own measure, from the
        # page's start to its first screen (or its failure) and a moment
        # after: on a fast and a slow link, with the page's scripts blocked
        # or its module's code blocked, on a phone, and with a notice above
        # the screen.
        self.on_every_load(self.LAYOUT_SHIFT)
        cases = [("fast", None, None, "", False),
                 ("slow link", (150, 200000), None, "", False),
                 ("scripts blocked", (150, 200000), "scripts", "", False),
                 ("code blocked", (150, 200000), "*korven.*.wasm", "", False),
                 ("phone, a notice", (150, 200000), None, "?arg=M&speed=3", True)]
        for what, link, blocked, query, phone in cases:
            with self.subTest(load=what):
                scripts = blocked == "scripts"
                server = self.serve(precompressed=False,
                                    headers=self.NO_SCRIPTS if scripts else None)
                if phone:
                    self.emulate(390, 844, 3, True)
                self.driver.execute_cdp_cmd("Network.setBlockedURLs",
                                            {"urls": [blocked] if blocked and not scripts
                                             else []})
                latency, throughput = link or (0, -1)
                self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                    "offline": False, "latency": latency, "downloadThroughput": throughput,
                    "uploadThroughput": throughput})
                self.driver.get(self.url(server, query))
                if scripts:
                    self.wait_for(lambda: self.driver.execute_script(
                        "return document.readyState === 'complete'"
                        " && typeof korvenBuild === 'undefined';"), "the page without scripts")
                else:
                    self.wait_for(lambda: self.screen() or (self.status() or [0, 0])[1],
                                  "the first screen or the failure")
                time.sleep(0.5)
                self.assertLess(self.driver.execute_script("return shifted;"), 0.01)
                self.setUp()

    def test_no_sideways_scroll_without_the_script(self):
        # The page is never wider than the window, before or without its
        # program: the module's code blocked (the failure said), the page's
        # scripts blocked by the host's policy, or JavaScript turned off.
        servers = {False: self.serve(), True: self.serve(headers=self.NO_SCRIPTS)}
        for how in ("code blocked", "scripts blocked", "JavaScript off"):
            server = servers[how == "scripts blocked"]
            for width, height, ratio, phone in ((320, 480, 1, False), (390, 844, 3, True),
                                                (844, 390, 3, True), (1024, 640, 1, False)):
                with self.subTest(how=how, viewport="%dx%d" % (width, height)):
                    self.emulate(width, height, ratio, phone)
                    self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled",
                                                {"value": how == "JavaScript off"})
                    self.driver.execute_cdp_cmd("Network.setBlockedURLs", {
                        "urls": ["*korven.*.wasm"] if how == "code blocked" else []})
                    self.driver.get(self.url(server))
                    if how == "code blocked":
                        self.assert_failure("could not be downloaded")
                    sizes = self.driver.execute_script(
                        "var root = document.documentElement;"
                        "return [root.scrollWidth, root.clientWidth, innerWidth];")
                    self.assertLessEqual(sizes[0], sizes[1], sizes)
                    self.assertEqual(sizes[2], width, sizes)
            self.setUp()

    # Shared links.

    def test_a_shared_links_tracking_is_passed_over_in_silence(self):
        server = self.serve()
        query = ("?utm_source=news&utm_medium=mail&utm_campaign=spring&fbclid=IwAR0x&gclid=Cj0"
                 "&msclkid=abc&mc_cid=1a&mc_eid=2b&_ga=2.1&ref=home&arg=M")
        self.driver.get(self.url(server, query))
        self.assert_screen(expected([], ["M"]), "the start")
        self.assertFalse(self.driver.find_element(By.ID, "korven-notice").is_displayed())
        self.assertEqual(self.command_line()["args"], ["M"])

    def notice_layout(self):
        return self.driver.execute_script(
            "function box(e) { return e.getBoundingClientRect().toJSON(); }"
            "var text = document.getElementById('korven-notice-text');"
            "return {notice: box(document.getElementById('korven-notice')),"
            " line: parseFloat(getComputedStyle(text).lineHeight), text: box(text),"
            " canvas: box(document.getElementById('korven-screen')),"
            " keys: Array.from(document.querySelectorAll('#korven-keybar .korven-key'))"
            "  .map(box), width: innerWidth, height: innerHeight,"
            " live: Array.from(document.querySelectorAll('#korven-notice [role], "
            "#korven-notice [aria-live]')).map(function (e) {"
            "  return e.id + ':' + e.getAttribute('role'); })};")

    def test_notices_take_two_lines_and_never_push_the_screen_out(self):
        server = self.serve()
        unknown = "&".join("setting%d=1" % i for i in range(300))
        cases = [(360, 640, 2, "?arg=M&" + unknown), (740, 300, 2, "?arg=M&speed=3"),
                 (320, 480, 2, "?arg=M&mode=9999&mouse=maybe&omit=X&" + unknown)]
        self.on_every_load(
            "window.noticeSaid = 0; new MutationObserver(function (m) {"
            " m.forEach(function (r) { if (r.target.closest &&"
            " r.target.closest('#korven-notice-text') || r.target.id ==="
            " 'korven-notice-text') noticeSaid++; }); }).observe(document,"
            " {childList: true, characterData: true, subtree: true});")
        for width, height, ratio, query in cases:
            with self.subTest(viewport="%dx%d" % (width, height)):
                self.emulate(width, height, ratio, True)
                self.driver.get(self.url(server, query))
                self.assert_screen(expected([], ["M"]), "the start")
                got = self.notice_layout()
                # Two lines of text at most, one polite announcement.
                self.assertLessEqual(got["text"]["height"], 2 * got["line"] + 1, got)
                self.assertLessEqual(got["notice"]["height"], 2 * got["line"] + 16, got)
                self.assertEqual(got["live"], ["korven-notice-text:status"], got)
                self.assertEqual(self.driver.execute_script("return noticeSaid;"), 1)
                # The screen and every key inside the window.
                for box in [got["canvas"]] + got["keys"]:
                    self.assertGreaterEqual(box["top"], got["notice"]["bottom"] - 0.01, box)
                    self.assertLessEqual(box["right"], got["width"] + 0.01, box)
                    self.assertLessEqual(box["bottom"], got["height"] + 0.01, box)
                if "setting299" in query:
                    # The rest behind "Details", which opens over the screen.
                    summary = self.driver.find_element(By.CSS_SELECTOR, "#korven-notice summary")
                    self.assertEqual(summary.text, "Details")
                    summary.click()
                    listed = self.driver.find_element(By.ID, "korven-notice-list").text
                    self.assertIn("setting0, setting1, setting2 and 297 more", listed)
                    self.assertEqual(self.notice_layout()["canvas"], got["canvas"])
                # Dismissed, the screen takes the room.
                self.driver.find_element(By.ID, "korven-notice-close").click()
                self.wait_for(lambda: not self.driver.find_element(
                    By.ID, "korven-notice").is_displayed(), "the notice dismissed")
                self.wait_for(lambda: self.notice_layout()["canvas"]["top"] <
                              got["canvas"]["top"] or self.notice_layout()["canvas"]["height"] >
                              got["canvas"]["height"], "the screen larger")
                self.setUp()

    # Exact values: the command line read back, at each limit and one past it.

    def test_every_value_is_taken_exactly_or_refused(self):
        server = self.serve()
        a = "A" * 125
        cases = [
            # The command tail: 126 characters, each argument after a space.
            ("?arg=" + a, dict(args=[a]), None),
            ("?arg=" + a + "B", dict(args=[a]), "cut there"),
            ("?arg=%s&arg=%s" % ("C" * 62, "D" * 62), dict(args=["C" * 62, "D" * 62]), None),
            ("?arg=%s&arg=%s" % ("C" * 62, "D" * 63), dict(args=["C" * 62, "D" * 62]),
             "cut there"),
            # 64 arguments.
            ("?" + "&".join(["arg="] * 64), dict(args=[""] * 64), None),
            ("?" + "&".join(["arg="] * 65), dict(args=[""] * 64), "at most 64 arguments"),
            # VELDRIX=VALUE: 122 characters.
            ("?VELDRIX=" + "V" * 114, dict(env=["VELDRIX=" + "V" * 114]), None),
            ("?VELDRIX=" + "V" * 115, dict(env=[]), "at most 114 characters"),
            # The video mode, a byte.
            ("?mode=0", dict(mode="0"), None),
            ("?mode=255", dict(mode="255"), None),
            ("?mode=256", dict(mode=None), "from 0 to 255"),
            # A character the PC has not refuses its setting.
            ("?VELDRIX=A:%5C%E2%82%ACX", dict(env=[]), "\u20ac is not a character of the PC"),
            ("?arg=%E2%82%ACM", dict(args=[]), "\u20ac is not a character of the PC"),
            ("?arg=M&arg=%E2%82%AC&arg=X", dict(args=["M"]), "and the ones after it"),
            ("?arg=M&VELDRIX=C:%5C%C3%9CBER", dict(args=["M"], env=["VELDRIX=C:\\\u00dcBER"]),
             None),
            # A setting given twice: said, the first taken.
            ("?mode=7&mode=2", dict(mode="7"), "mode is given 2 times: the first, mode=7"),
            ("?VELDRIX=A:&VELDRIX=B:", dict(env=["VELDRIX=A:"]), "VELDRIX is given 2 times"),
            ("?mouse=0&mouse=1", dict(mouse=False), "mouse is given 2 times"),
            ("?omit=DEMO.DOC&omit=CONV.DOC", dict(omit=["DEMO.DOC", "CONV.DOC"]), None),
            # An unknown setting given twice: named once.
            ("?colour=1&colour=2", dict(), "colour: the page takes no such setting (it takes"),
        ]
        for query, want, said in cases:
            with self.subTest(query=query[:60]):
                self.driver.get(self.url(server, query))
                self.wait_for(self.screen, "the first screen")
                got = self.command_line()
                for key, value in want.items():
                    self.assertEqual(got[key], value, key)
                if said:
                    self.assertIn(said, self.notice())
                else:
                    self.assertEqual(self.notice(), "")

    # The build's files.

    def test_the_hashed_names_are_the_files(self):
        # The build's id is the hash of the module's script (in the page),
        # its code and the documents, and names the two files.
        build, wasm = build_names(WEB_DIR)
        documents = documents_name(WEB_DIR)
        three = "".join(hashlib.sha256(data).hexdigest() for data in [
            module_script(WEB_DIR).encode("utf-8")] + [
                open(os.path.join(WEB_DIR, n), "rb").read() for n in (wasm, documents)])
        self.assertEqual(build, hashlib.sha256(three.encode()).hexdigest()[:12])
        self.assertEqual((wasm, documents), ("korven.%s.wasm" % build, "korven.%s.txt" % build))
        names = os.listdir(WEB_DIR)
        self.assertEqual(sorted(n for n in names if re.fullmatch(r"korven\..*\.(js|wasm|txt)", n)),
                         sorted([wasm, documents]), "one build's files only, no script of its own")
        self.assertNotIn("korven.js", names)
        # The documents come whole in their file, and not in the module.
        texts = [open(os.path.join(DISKETTE, n), "rb").read() for n in diskette_documents()]
        self.assertEqual(open(os.path.join(WEB_DIR, documents), "rb").read(), b"".join(texts))
        module = open(os.path.join(WEB_DIR, wasm), "rb").read()
        for text in texts:
            self.assertNotIn(text[:48], module)
        worker = open(os.path.join(WEB_DIR, "sw.js"), encoding="utf-8").read()
        for name in (wasm, documents):
            self.assertIn('"%s"' % name, worker)
        self.assertIn('"korven-" + BUILD', worker)
        self.assertIn('BUILD = "%s"' % build, worker)
        for name in ("index.html", wasm, documents, "sw.js"):
            with self.subTest(name=name):
                raw = open(os.path.join(WEB_DIR, name), "rb").read()
                self.assertEqual(gzip.decompress(open(os.path.join(WEB_DIR, name + ".gz"),
                                                      "rb").read()), raw)
                if shutil.which("brotli"):
                    unpacked = subprocess.run(["brotli", "-dc", os.path.join(WEB_DIR, name + ".br")],
                                              check=True, capture_output=True).stdout
                    self.assertEqual(unpacked, raw)

    def test_the_manifest_icons_and_head(self):
        manifest = json.load(open(os.path.join(WEB_DIR, "korven.webmanifest")))
        self.assertEqual(manifest["name"], "KORVEN III Demonstration Disk")
        self.assertEqual(manifest["start_url"], "./")
        sizes = set()
        for icon in manifest["icons"]:
            width, height = png_size(os.path.join(WEB_DIR, icon["src"]))
            self.assertEqual("%dx%d" % (width, height), icon["sizes"])
            sizes.add(width)
        self.assertTrue({192, 512} <= sizes)
        # An id of its own, on the start's origin, and an icon for masks
        # (the shapes a system cuts icons to): full bleed in the frame's
        # red, the letters inside the circle of 40 % of its size that every
        # mask keeps.
        self.assertEqual(manifest["id"], "korven-iii")
        maskable = [icon for icon in manifest["icons"] if icon.get("purpose") == "maskable"]
        self.assertEqual([icon["sizes"] for icon in maskable], ["512x512"])
        for icon in manifest["icons"]:
            self.assertIn(icon.get("purpose", "any"), ("any", "maskable"))
        server = self.serve()
        self.driver.get(self.url(server))
        self.wait_for(self.screen, "the first screen")
        head = self.driver.execute_script(
            "function of(s, a) { var e = document.querySelector(s); return e && e.getAttribute(a); }"
            "return {icon: of('link[rel=icon]', 'href'), manifest: of('link[rel=manifest]', 'href'),"
            " theme: of('meta[name=theme-color]', 'content'),"
            " description: of('meta[name=description]', 'content'),"
            " scheme: getComputedStyle(document.documentElement).colorScheme};")
        self.assertEqual(png_size(os.path.join(WEB_DIR, head["icon"])), (32, 32))
        self.assertEqual(head["manifest"], "korven.webmanifest")
        self.assertEqual(head["theme"], manifest["theme_color"])
        self.assertIn("KORVEN III", head["description"])
        self.assertEqual(head["scheme"], "dark")
        # The icon is the font's K in the frame's red and white.
        pixels = self.driver.execute_async_script(
            "var done = arguments[0], image = new Image();"
            "image.onload = function () { var c = document.createElement('canvas');"
            " c.width = c.height = 192; var g = c.getContext('2d'); g.drawImage(image, 0, 0);"
            " done(Array.from(g.getImageData(0, 0, 192, 192).data)); };"
            "image.src = 'icon-192.png';")
        colours = {tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 4)}
        self.assertEqual(colours, {(0xAA, 0, 0), (0xFF, 0xFF, 0xFF)})
        # Read in the browser: the colours, the white pixels, and the
        # farthest of them from the middle, in shares of the side.
        colours, white, farthest = self.driver.execute_async_script(
            "var done = arguments[1], image = new Image();"
            "image.onload = function () { var n = image.width, c = document.createElement("
            " 'canvas'); c.width = c.height = n; var g = c.getContext('2d');"
            " g.drawImage(image, 0, 0); var d = g.getImageData(0, 0, n, n).data;"
            " var colours = {}, white = 0, far = 0;"
            " for (var i = 0; i < d.length; i += 4) { var rgb = [d[i], d[i + 1], d[i + 2]];"
            "  colours[rgb.join()] = 1; if (rgb.join() === '255,255,255') { white++;"
            "   var x = (i / 4) % n + 0.5 - n / 2, y = Math.floor(i / 4 / n) + 0.5 - n / 2;"
            "   far = Math.max(far, Math.sqrt(x * x + y * y) / n); } }"
            " done([Object.keys(colours).sort(), white / (n * n), far]); };"
            "image.src = arguments[0];", maskable[0]["src"])
        self.assertEqual(colours, ["170,0,0", "255,255,255"])
        self.assertLessEqual(farthest, 0.4)
        self.assertGreater(white, 0.02, "the letters are there")

    # The documents, fetched after the first screen.

    def serve_documents(self, answer):
        """The page served with its documents' file answered as `answer`
        says (DocumentsHandler)."""
        handler = type("Handler", (DocumentsHandler,), {"answer": answer,
                                                        "released": threading.Event()})
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=WEB_DIR))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.addCleanup(handler.released.set)
        return server, handler

    def diskette_without(self, names):
        """A copy of the diskette's folder without the files named."""
        folder = tempfile.mkdtemp(dir=self.root)
        for name in os.listdir(DISKETTE):
            if name not in names:
                shutil.copy(os.path.join(DISKETTE, name), folder)
        return folder

    def documents_fetched(self):
        """The page's fetches of the documents' file that have ended:
        [start, end] in ms from the page's start, with the first screen's."""
        return self.driver.execute_script(
            "var shown = performance.getEntriesByName('korven-first-screen')[0];"
            "return [shown && shown.startTime, performance.getEntriesByType('resource')"
            ".filter(function (e) { return /korven\\.\\w+\\.txt$/.test(e.name); })"
            ".map(function (e) { return [e.startTime, e.responseEnd]; })];")

    def test_the_documents_come_after_the_first_screen(self):
        server = self.serve()
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        shown, fetched = self.wait_for(lambda: self.documents_fetched()[1] and
                                       self.documents_fetched(), "the documents fetched")
        self.assertEqual(len(fetched), 1, "fetched once")
        self.assertGreaterEqual(fetched[0][0], shown, "asked for only after the first screen")
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"]), "DEMO.DOC")

    def test_a_document_opened_before_they_come_waits_for_them(self):
        server, handler = self.serve_documents("held")
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        # DEMO.DOC opened, and paged on, while its bytes are on their way.
        self.keys(["Enter", "PgDn"])
        time.sleep(0.5)
        self.assertNotEqual(self.screen()["rows"], expected(["Enter"], ["M"])["rows"])
        self.assertIsNone(self.status(), "no failure said")
        handler.released.set()
        self.assert_screen(expected(["Enter", "PgDn"], ["M"]), "the documents come")
        # CONV.DOC, its bytes there by now.
        self.keys(["Esc", "Down", "Down", "Down", "Enter"])
        machine = expected(["Enter", "PgDn", "Esc", "Down", "Down", "Down", "Enter"], ["M"])
        self.assertIn("CONVERSION PROGRAMS", "".join(machine["rows"]))
        self.assert_screen(machine, "the next document")

    def test_documents_that_cannot_be_had_are_missing_as_on_a_diskette_without_them(self):
        without = self.diskette_without(diskette_documents())
        for answer in ("missing", "page", "kept page", "blocked"):
            with self.subTest(answer=answer):
                server, handler = self.serve_documents("file" if answer == "blocked" else answer)
                if answer == "blocked":
                    self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*.txt"]})
                self.driver.get(self.url(server, "?arg=M"))
                self.assert_screen(expected([], ["M"]), "the start")
                self.keys(["Enter"])
                machine = expected(["Enter"], ["M"], directory=without)
                self.assertIn("Unable to access DEMO.DOC", "".join(machine["rows"]))
                self.assert_screen(machine, "DEMO.DOC without its bytes")
                self.assertIsNone(self.status(), "the program goes on")
                # Once they can be had, the next document opened has them
                # (not the wrong answer the browser kept).
                handler.answer = "file"
                self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
                self.keys(["Enter", "Up", "Enter"])
                self.assert_screen(expected(["Enter"], ["M"]), "DEMO.DOC fetched again")

    def test_a_document_left_off_stays_off_when_the_others_come(self):
        server = self.serve()
        self.driver.get(self.url(server, "?arg=M&omit=DEMO.DOC"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.wait_for(lambda: self.documents_fetched()[1], "the documents fetched")
        without = self.diskette_without(["DEMO.DOC"])
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"], directory=without), "DEMO.DOC left off")
        self.keys(["Enter", "Down", "Down", "Down", "Enter"])
        machine = expected(["Enter", "Enter", "Down", "Down", "Down", "Enter"], ["M"],
                           directory=without)
        self.assertIn("CONVERSION PROGRAMS", "".join(machine["rows"]))
        self.assert_screen(machine, "CONV.DOC, there")

    # Offline, and a new build.

    def test_offline_after_the_first_visit_and_a_new_build_taken(self):
        directory = self.copy_of_page()
        server = self.serve(directory)
        port = server.server_address[1]
        page = self.url(server, "?arg=M")
        self.driver.get(page)
        self.assert_screen(expected([], ["M"]), "the first visit")
        self.wait_for(lambda: self.driver.execute_script(
            "return !!navigator.serviceWorker.controller;"), "the service worker")
        old = build_names(directory)[0]
        # No network and no server: the page comes from the worker's files.
        server.shutdown()
        server.server_close()
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.driver.get(page)
        self.assert_screen(expected([], ["M"]), "offline")
        self.keys(["Down", "Enter"])
        self.assert_screen(expected(["Down", "Enter"], ["M"]), "offline, a document")
        # A new build served: the next visit runs it whole.
        stage = os.path.join(self.root, "stage")
        os.makedirs(stage, exist_ok=True)
        with open(os.path.join(stage, "korven.js"), "w", encoding="utf-8") as f:
            f.write(module_script(directory) + "\n// rebuilt\n")
        shutil.copy(os.path.join(directory, "korven.%s.wasm" % old),
                    os.path.join(stage, "korven.wasm"))
        shutil.copy(os.path.join(directory, documents_name(directory)),
                    os.path.join(stage, "korven.txt"))
        source = os.path.dirname(PUBLISH)
        subprocess.run(["cmake", "-DSTAGE=" + stage, "-DSOURCE=" + source, "-DOUT=" + directory,
                        "-DFILES=" + ",".join(json.loads(re.search(
                            r"diskette: (\[[^\]]*\])", open(os.path.join(
                                directory, "index.html")).read()).group(1))),
                        "-DGZIP=gzip", "-DBROTLI=", "-P", PUBLISH], check=True)
        new = build_names(directory)[0]
        self.assertNotEqual(new, old)
        self.serve(directory, port=port)
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.driver.get(page)
        self.assert_screen(expected([], ["M"]), "the new build")
        loaded = self.driver.execute_script(
            "return [korvenBuild.id].concat(performance.getEntriesByType('resource')"
            ".map(function (e) { return e.name; }).filter(function (n) {"
            " return /korven\\.\\w+\\.(js|wasm)$/.test(n); }));")
        self.assertEqual(loaded[0], new)
        self.assertTrue(loaded[1:] and all(new in name for name in loaded[1:]), loaded)
        # Offline again: the new build's files were kept, the old ones dropped.
        self.wait_for(lambda: self.driver.execute_async_script(
            "var done = arguments[0]; caches.keys().then(function (k) {"
            " done(k.length === 1 && k[0] === 'korven-' + korvenBuild.id); });"),
            "the new build's files kept alone")
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.driver.get(page)
        self.assert_screen(expected([], ["M"]), "offline with the new build")
        self.assertEqual(self.driver.execute_script("return korvenBuild.id"), new)

    # The user's own diskette.

    def folder(self, name, files):
        """A folder of the user's with files (name: text)."""
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        for file, text in files.items():
            with open(os.path.join(path, file), "w") as f:
                f.write(text)
        return path

    def listed(self):
        """The page's list of the diskette it took, once it is there."""
        return self.wait_for(lambda: "your diskette" in self.driver.find_element(
            By.ID, "korven-diskette-status").text and self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the diskette listed")

    def test_a_folder_of_ones_own_is_the_diskette(self):
        server = self.serve()
        folder = self.folder("MYDISK", {
            "demo.doc": "OUR OWN DEMONSTRATION\r\nRead from a folder of the user's.\r\n",
            "notes.txt": "not of the diskette\r\n"})
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.listed()
        self.assertIn("demo.doc (", status)
        self.assertNotIn("notes.txt", status)
        self.assertIn("Not on it: CONV.DOC", status)
        self.keys(["Enter"])
        machine = expected(["Enter"], ["M"], directory=folder)
        self.assertIn("OUR OWN DEMONSTRATION", "".join(machine["rows"]))
        self.assert_screen(machine, "the own diskette's DEMO.DOC")
        # Back to the built-in diskette.
        self.driver.find_element(By.ID, "korven-built-in").click()
        self.wait_for(lambda: self.driver.find_element(By.ID, "korven-built-in").is_displayed()
                      is False and self.screen(), "the built-in diskette")
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"]), "the built-in DEMO.DOC")

    def test_each_file_of_ones_own_ends_where_it_ends(self):
        # Two documents without a line end or character 26 at their end, kept
        # one after the other: each shows up to its own last byte.
        server = self.serve()
        folder = os.path.join(self.root, "ENDS")
        os.makedirs(folder, exist_ok=True)
        for name, text in (("DEMO.DOC", "FIRST DOCUMENT"), ("ORDER.DOC", "SECOND DOCUMENT")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        self.wait_for(lambda: "your diskette" in self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the diskette listed")
        done = []
        for step in (["Enter"], ["Esc", "Down", "Down", "Down", "Down", "Enter"]):
            self.keys(step)
            done += step
            self.assert_screen(expected(done, ["M"], directory=folder), " ".join(done))

    def test_a_folder_dropped_on_the_page_is_the_diskette(self):
        server = self.serve()
        folder = self.folder("DROPPED", {"Demo.Doc": "A DROPPED DIAGRAM\r\n"})
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.drop(folder, 300, 300)
        self.assertIn("Demo.Doc (", self.listed())
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"], directory=folder), "the dropped DEMO.DOC")
        self.driver.find_element(By.ID, "korven-built-in").click()
        self.wait_for(lambda: not self.driver.find_element(By.ID, "korven-built-in")
                      .is_displayed() and self.screen(), "the built-in diskette")

    def test_files_dropped_while_the_page_loads_are_the_diskette(self):
        # The page's scripts come with the page: files dropped on the screen
        # as soon as the page's text is there, while the module's code is
        # still on its way, are taken, and the program starts on them.
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(SlowModuleHandler, directory=WEB_DIR))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        text = "DROPPED WHILE LOADING\r\n"
        folder = self.folder("EARLY", {"DEMO.DOC": text})
        stop = self.on_every_load(
            "document.addEventListener('DOMContentLoaded', function () {"
            " if (sessionStorage.getItem('droppedEarly')) return;"
            " sessionStorage.setItem('droppedEarly', !(window.korvenScreen && korvenScreen()));"
            " var files = new DataTransfer();"
            " files.items.add(new File([%s], 'DEMO.DOC'));"
            " document.getElementById('korven-app').dispatchEvent(new DragEvent('drop',"
            "  {dataTransfer: files, bubbles: true, cancelable: true})); });" % json.dumps(text))
        self.driver.get(self.url(server, "?arg=M"))
        said = self.wait_for(lambda: self.screen() and self.in_view("korven-notice-text"),
                             "the dropped files said above the screen")
        stop()
        self.assertEqual(self.driver.execute_script(
            "return sessionStorage.getItem('droppedEarly');"), "true",
            "dropped before the first screen")
        self.assertIn("The program runs on your diskette: DEMO.DOC (", said)
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"], directory=folder), "the dropped DEMO.DOC")
        self.driver.find_element(By.ID, "korven-built-in").click()
        self.wait_for(lambda: not self.driver.find_element(By.ID, "korven-built-in")
                      .is_displayed() and self.screen(), "the built-in diskette")

    def test_a_folder_without_the_diskettes_files_is_said(self):
        server = self.serve()
        folder = self.folder("PHOTOS", {"holiday.txt": "nothing of the diskette\n"})
        # A folder inside it is not the diskette's: its files are not taken.
        os.makedirs(os.path.join(folder, "OLD"), exist_ok=True)
        with open(os.path.join(folder, "OLD", "DEMO.DOC"), "w") as f:
            f.write("AN OLD DOCUMENT\r\n")
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.wait_for(lambda: self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the sentence")
        self.assertIn("Nothing was loaded: the folder holds none of the diskette's files", status)
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"]), "the built-in diskette kept")

    def test_a_folder_larger_than_a_diskette_is_said(self):
        server = self.serve()
        folder = os.path.join(self.root, "LARGE")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "DEMO.DOC"), "wb") as f:
            f.write(b"x" * (1474560 + 1))
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.wait_for(lambda: self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the sentence")
        self.assertIn("more than a 1.44 MB diskette holds", status)
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"]), "the built-in diskette kept")

    def drop(self, folder, x, y):
        """Drops a folder on the page at a point of the window, as the
        system's file manager would."""
        data = {"items": [], "files": [folder], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.driver.execute_cdp_cmd("Input.dispatchDragEvent", {
                "type": kind, "x": x, "y": y, "data": data})

    def in_view(self, element_id):
        return self.driver.execute_script(
            "var e = document.getElementById(arguments[0]), r = e.getBoundingClientRect();"
            "return !e.hidden && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight"
            " && e.textContent;", element_id)

    def test_the_outcome_is_shown_where_the_folder_was_given(self):
        # A folder with nothing of the diskette's dropped on the screen: said
        # above the screen, in view; dropped on "Your own diskette": said
        # there, in view.  A folder that loads, dropped on the screen: after
        # the new start, what was loaded is said above the screen.
        server = self.serve()
        empty = self.folder("NOTHING", {"readme.txt": "nothing of the diskette\n"})
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.drop(empty, 300, 300)
        said = self.wait_for(lambda: self.in_view("korven-notice-text"), "the outcome in view")
        self.assertIn("Nothing was loaded", said)
        section = self.driver.execute_script(
            "var s = document.getElementById('korven-diskette'); s.scrollIntoView();"
            "var r = s.getBoundingClientRect(); return [r.left + 20, r.top + 20];")
        self.driver.execute_script("document.getElementById('korven-diskette-status')"
                                   ".textContent = '';")
        self.drop(empty, *section)
        said = self.wait_for(lambda: self.in_view("korven-diskette-status"), "the outcome there")
        self.assertIn("Nothing was loaded", said)
        folder = self.folder("ONSCREEN", {"DEMO.DOC": "DROPPED ON THE SCREEN\r\n"})
        self.driver.execute_script("scrollTo(0, 0);")
        self.drop(folder, 300, 300)
        said = self.wait_for(lambda: self.screen() and self.in_view("korven-notice-text"),
                             "the loaded diskette said above the screen")
        self.assertIn("The program runs on your diskette: DEMO.DOC (", said)
        self.driver.find_element(By.ID, "korven-built-in").click()
        self.wait_for(lambda: not self.driver.find_element(By.ID, "korven-built-in")
                      .is_displayed() and self.screen(), "the built-in diskette")
        self.assertFalse(self.driver.find_element(By.ID, "korven-notice").is_displayed())

    def test_names_that_differ_only_in_case_are_one_file(self):
        # DEMO.DOC and demo.doc are one file to MS-DOS: the one named as
        # MS-DOS names it is taken, and the page says so.
        server = self.serve()
        folder = self.folder("TWOCASES", {
            "demo.doc": "THE LOWER-CASE ONE\r\n", "DEMO.DOC": "THE MS-DOS ONE\r\n",
            "Demo.Doc": "THE MIXED ONE\r\n", "conv.doc": "CONVERSIONS\r\n",
            "Conv.doc": "OTHER CONVERSIONS\r\n"})
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        # Chosen with the button, which the user scrolled to.
        self.driver.execute_script("document.getElementById('korven-diskette').scrollIntoView();")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.listed()
        self.assertIn("DEMO.DOC (", status)
        self.assertNotIn("demo.doc (", status)
        self.assertNotIn("Demo.Doc (", status)
        self.assertIn("DEMO.DOC is taken", status)
        self.assertIn("Conv.doc (", status)
        self.assertIn("Conv.doc is taken", status)
        self.assertTrue(self.in_view("korven-diskette-status"), "said beside the button")
        only = self.folder("ONECASE", {"DEMO.DOC": "THE MS-DOS ONE\r\n"})
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"], directory=only), "DEMO.DOC")


if __name__ == "__main__":
    unittest.main(verbosity=2)
