# SPDX-License-Identifier: MIT
"""A plain static file server for the page's tests and its bench: files of
one folder, .wasm as application/wasm, and the precompressed copy beside a
file (NAME.br, else NAME.gz) sent when the browser accepts that encoding, as
servers that serve precompressed files do.  Given a fallback page, it answers
every path it has no file for with that page (200, text/html), as a host of
single-page applications does; given headers, it sends them with every
answer (a host's Content-Security-Policy, say)."""

import functools
import http.server
import os
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json"})
    precompressed = True
    fallback = None
    answer_headers = {}

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if self.fallback and not os.path.isfile(path):
            body = open(os.path.join(self.directory, self.fallback), "rb")
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
            self.end_headers()
            return body
        accepted = self.headers.get("Accept-Encoding", "")
        if self.precompressed and os.path.isfile(path):
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(path + suffix):
                    body = open(path + suffix, "rb")
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", encoding)
                    self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
                    self.send_header("Vary", "Accept-Encoding")
                    self.send_header("Cache-Control", "no-cache")
                    self.end_headers()
                    return body
        return super().send_head()

    def end_headers(self):
        if not self._headers_buffer or b"Cache-Control" not in b"".join(self._headers_buffer):
            self.send_header("Cache-Control", "no-cache")
        for name, value in self.answer_headers.items():
            self.send_header(name, value)
        super().end_headers()


def serve(directory, precompressed=True, port=0, fallback=None, headers=None):
    """A server of the folder on a free port of 127.0.0.1, in a thread;
    `fallback` names the page sent for every path without a file, `headers`
    are sent with every answer."""
    handler = type("Handler", (Handler,), {"precompressed": precompressed,
                                           "fallback": fallback,
                                           "answer_headers": dict(headers or {})})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             functools.partial(handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
