# SPDX-License-Identifier: MIT
"""Makes the pictures of the page for web browsers in docs/web.md and the
README: the page built by web.sh, served from a local server, in Debian's
headless Chromium, once as a desktop window and once as a phone held
upright (touch, the bar of keys below the screen), both at the main menu.

usage: /usr/bin/python3 docs/web-screenshots.py [WEB_DIR [OUT_DIR]]
  WEB_DIR  the page (default: build-web/web, made by sh ./web.sh)
  OUT_DIR  where the pictures go (default: docs/)
"""
import base64
import functools
import http.server
import os
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import chromium  # noqa: E402

# The pictures: file, CSS width and height, device pixel ratio, a phone.
PICTURES = [("web-desktop.png", 1024, 640, 1, False), ("web-phone.png", 390, 844, 2, True)]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    web = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "web")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs")
    if not os.path.exists(os.path.join(web, "index.html")):
        sys.exit("web-screenshots.py: no page in %s (sh ./web.sh makes it)" % web)
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=web))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver = chromium.start()
    try:
        for name, width, height, ratio, phone in PICTURES:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone})
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": phone, "maxTouchPoints": 5})
            # The main menu at once, with the VGA adapter.
            driver.get("http://127.0.0.1:%d/?arg=M" % server.server_address[1])
            deadline = time.monotonic() + 10
            while not driver.execute_script("return window.korvenScreen() !== null;"):
                if time.monotonic() > deadline:
                    sys.exit("web-screenshots.py: the page drew no screen")
                time.sleep(0.05)
            # The focus ring of the screen is not part of the picture.
            driver.execute_script("document.activeElement.blur();")
            time.sleep(0.3)
            shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
            with open(os.path.join(out, name), "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            print(os.path.join(out, name))
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    main()
