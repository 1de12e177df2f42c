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
    """The build's id and the names of its module's two files."""
    page = open(os.path.join(directory, "index.html"), encoding="utf-8").read()
    found = re.search(r'var korvenBuild = \{id: "(\w+)", js: "([^"]+)", wasm: "([^"]+)"', page)
    return found.groups()


def documents_name(directory):
    """The name of the file of the documents the page fetches."""
    page = open(os.path.join(directory, "index.html"), encoding="utf-8").read()
    return re.search(r'korvenBuild = \{[^}]*documents: "([^"]+)"', page).group(1)


def diskette_documents():
    """The documents as diskette/diskette.cmake lists them, in its order."""
    text = open(os.path.join(DISKETTE, "diskette.cmake"), encoding="utf-8").read()
    return re.search(r"set\(KORVEN_DISKETTE_DOCUMENTS\s+([^)]*)\)", text).group(1).split()


class DocumentsHandler(static_server.Handler):
    """The static server, answering for the documents' file as `answer`
    says: "file" (the file), "missing" (404), "page" (the page itself, as a
    host that answers every unknown path with its index page), or "held"
    (the file once `released` is set)."""
    answer = "file"
    released = threading.Event()

    def send_head(self):
        if re.search(r"\.txt$", self.path.split("?")[0]):
            if self.answer == "missing":
                self.send_error(404)
                return None
            if self.answer == "page":
                self.path = "/"
            if self.answer == "held":
                self.released.wait(30)
        return super().send_head()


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
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def serve(self, directory=WEB_DIR, precompressed=True, port=0):
        server = static_server.serve(directory, precompressed, port)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server

    def copy_of_page(self):
        directory = tempfile.mkdtemp(dir=self.root)
        shutil.rmtree(directory)
        shutil.copytree(WEB_DIR, directory)
        return directory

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
        # focus; the canvas inside it is only its picture.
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
        self.driver.get("file://" + os.path.abspath(os.path.join(WEB_DIR, "index.html")))
        status = self.wait_for(self.status, "the sentence")
        self.assertIn("opened as a file", status[0])
        self.assertIn("python3 -m http.server", status[0])
        self.assertFalse(status[1], "no Try again: trying again cannot help")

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

    def test_a_missing_file_is_said(self):
        directory = self.copy_of_page()
        js, wasm = build_names(directory)[1:]
        for name in (js, wasm):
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
                      " korvenSeen.push([box.hidden, document.getElementById("
                      "'korven-status-text').textContent, !!(window.korvenScreen &&"
                      " window.korvenScreen())]);"
                      " if (korvenSeen[korvenSeen.length - 1][2]) clearInterval(korvenNoting);"
                      "}, 5);"})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        self.driver.get(self.url(server))
        self.assert_screen(expected([]), "the loading")
        seen = self.driver.execute_script("return korvenSeen")
        loading = [text for hidden, text, drawn in seen if not hidden and not drawn]
        self.assertTrue(any(re.match(r"Loading\u2026 [1-9][0-9]? %", t) for t in loading), seen)
        self.assertEqual(len(loading), len([s for s in seen if not s[2]]),
                         "the loading state is shown until the first screen")
        self.assertIsNone(self.status(), "the loading state ends with the first screen")

    # Bounded input.

    def test_the_query_string_is_bounded_and_every_fault_said(self):
        server = self.serve()
        long = "M" * 400000
        cases = [
            ("?arg=" + long, ["M" * 125], "cut there"),
            ("?" + "&".join(["arg=AB"] * 70), ["AB"] * 42, "cut there"),
            ("?" + "&".join(["arg="] * 70), [""] * 64, "at most 64 arguments"),
            ("?VELDRIX=" + "C" * 400000, [], "VELDRIX is left unset"),
            ("?mouse=abc", [], "mouse=abc: the mouse must be 0 or no"),
            ("?speed=3", [], "speed: the page takes no such setting"),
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
                self.assertIsNone(self.status())

    # The build's files.

    def test_the_hashed_names_are_the_files(self):
        build, js, wasm = build_names(WEB_DIR)
        documents = documents_name(WEB_DIR)
        three = "".join(hashlib.sha256(open(os.path.join(WEB_DIR, n), "rb").read()).hexdigest()
                        for n in (js, wasm, documents))
        self.assertEqual(build, hashlib.sha256(three.encode()).hexdigest()[:12])
        self.assertEqual((js, wasm, documents), ("korven.%s.js" % build, "korven.%s.wasm" % build,
                                                 "korven.%s.txt" % build))
        names = os.listdir(WEB_DIR)
        self.assertEqual(sorted(n for n in names if re.fullmatch(r"korven\..*\.(js|wasm|txt)", n)),
                         sorted([js, wasm, documents]), "one build's files only")
        self.assertNotIn("korven.js", names)
        # The documents come whole in their file, and not in the module.
        texts = [open(os.path.join(DISKETTE, n), "rb").read() for n in diskette_documents()]
        self.assertEqual(open(os.path.join(WEB_DIR, documents), "rb").read(), b"".join(texts))
        module = open(os.path.join(WEB_DIR, wasm), "rb").read()
        for text in texts:
            self.assertNotIn(text[:48], module)
        worker = open(os.path.join(WEB_DIR, "sw.js"), encoding="utf-8").read()
        for name in (js, wasm, documents):
            self.assertIn('"%s"' % name, worker)
        self.assertIn('"korven-" + BUILD', worker)
        self.assertIn('BUILD = "%s"' % build, worker)
        for name in ("index.html", js, wasm, documents, "sw.js"):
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
        for answer in ("missing", "page", "blocked"):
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
                # Once they can be had, the next document opened has them.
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
        with open(os.path.join(stage, "korven.js"), "w") as f:
            f.write(open(os.path.join(directory, "korven.%s.js" % old)).read() + "\n// rebuilt\n")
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

    def test_a_folder_of_ones_own_is_the_diskette(self):
        server = self.serve()
        folder = os.path.join(self.root, "MYDISK")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "demo.doc"), "w") as f:
            f.write("OUR OWN DEMONSTRATION\r\nRead from a folder of the user's.\r\n")
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not of the diskette\r\n")
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.wait_for(lambda: "your diskette" in self.driver.find_element(
            By.ID, "korven-diskette-status").text and self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the diskette listed")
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

    def test_a_folder_dropped_on_the_page_is_the_diskette(self):
        server = self.serve()
        folder = os.path.join(self.root, "DROPPED")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Demo.Doc"), "w") as f:
            f.write("A DROPPED DIAGRAM\r\n")
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        data = {"items": [], "files": [folder], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.driver.execute_cdp_cmd("Input.dispatchDragEvent", {
                "type": kind, "x": 300, "y": 300, "data": data})
        status = self.wait_for(lambda: "your diskette" in self.driver.find_element(
            By.ID, "korven-diskette-status").text and self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the diskette listed")
        self.assertIn("Demo.Doc (", status)
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"], directory=folder), "the dropped DEMO.DOC")
        self.driver.find_element(By.ID, "korven-built-in").click()
        self.wait_for(lambda: not self.driver.find_element(By.ID, "korven-built-in")
                      .is_displayed() and self.screen(), "the built-in diskette")

    def test_a_folder_without_the_diskettes_files_is_said(self):
        server = self.serve()
        folder = os.path.join(self.root, "PHOTOS")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "holiday.txt"), "w") as f:
            f.write("nothing of the diskette\n")
        self.driver.get(self.url(server, "?arg=M"))
        self.assert_screen(expected([], ["M"]), "the start")
        self.driver.find_element(By.ID, "korven-folder").send_keys(folder)
        status = self.wait_for(lambda: self.driver.find_element(
            By.ID, "korven-diskette-status").text, "the sentence")
        self.assertIn("Nothing was loaded: the folder holds none of the diskette's files", status)
        self.keys(["Enter"])
        self.assert_screen(expected(["Enter"], ["M"]), "the built-in diskette kept")


if __name__ == "__main__":
    unittest.main(verbosity=2)
