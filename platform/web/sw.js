// SPDX-License-Identifier: MIT
// The page's service worker: it keeps one build's files (the build writes
// their names and the build's id in here) so that the page opens without a
// network after the first visit.  The page itself is asked of the network
// first, so a new build is taken as soon as it is served; its files have
// names of their own, fetched and kept apart from the old ones, so a page
// (which holds its build's module's script) never runs with another
// build's korven.wasm.  Once a new build's files are kept, the old build's
// are dropped.  The module's code and the documents are kept only as they
// are (of their size): a server that answers a file it lacks with another
// page never has that kept.
var BUILD = "@KORVEN_BUILD@";
var FILES = [/* @KORVEN_FILES@ */];
var SIZES = {/* @KORVEN_SIZES@ */};
var CACHE = "korven-" + BUILD;

self.addEventListener("install", function (event) {
    event.waitUntil(
        caches
            .open(CACHE)
            .then(function (cache) {
                return Promise.all(
                    FILES.map(function (name) {
                        return fetch(new Request(name, { cache: "no-cache" })).then(
                            function (response) {
                                if (!response.ok) throw new Error(name + ": " + response.status);
                                if (!(name in SIZES)) return cache.put(name, response);
                                return response
                                    .clone()
                                    .arrayBuffer()
                                    .then(function (data) {
                                        if (data.byteLength !== SIZES[name])
                                            throw new Error(name + ": not this build's");
                                        return cache.put(name, response);
                                    });
                            },
                        );
                    }),
                );
            })
            .then(function () {
                return self.skipWaiting();
            }),
    );
});

self.addEventListener("activate", function (event) {
    event.waitUntil(
        caches
            .keys()
            .then(function (names) {
                return Promise.all(
                    names
                        .filter(function (name) {
                            return name.indexOf("korven-") === 0 && name !== CACHE;
                        })
                        .map(function (name) {
                            return caches.delete(name);
                        }),
                );
            })
            .then(function () {
                return self.clients.claim();
            }),
    );
});

self.addEventListener("fetch", function (event) {
    var request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === "navigate") {
        event.respondWith(
            fetch(request, { cache: "no-cache" }).catch(function () {
                return caches
                    .open(CACHE)
                    .then(function (cache) {
                        return cache.match("index.html");
                    })
                    .then(function (page) {
                        return page || Response.error();
                    });
            }),
        );
        return;
    }
    event.respondWith(
        caches
            .open(CACHE)
            .then(function (cache) {
                return cache.match(request, { ignoreSearch: true });
            })
            .then(function (kept) {
                return kept || fetch(request);
            }),
    );
});
