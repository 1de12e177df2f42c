// SPDX-License-Identifier: MIT
// The diskette's documents, which the module does not carry, so that the
// first screen comes sooner: fetched once that screen is there, from one
// file of the build (korvenBuild.documents, the documents one after
// another), which the service worker keeps with the build's other files
// for use without a network; the bytes go into the room the module's file
// system keeps for them.  A document the program opens before they are
// there waits for them; one opened after a fetch that failed (no
// connection, a server without the file, or one that answers with
// something else) has them fetched again and, failing again, cannot be
// opened, as on a diskette without it.  Bundled into the module's script
// ahead of the module's code.
/* exported korvenDocuments */
var korvenDocuments = (function () {
    // A fetch that brings nothing in this time has failed.
    var TIMEOUT_MS = 10000;
    var underWay = null;
    var failed = false;

    // One fetch of the documents (or the one under way); it ends in true
    // when their bytes are in place.
    function fetchOnce() {
        if (underWay) return underWay;
        var file = typeof korvenBuild === "object" && korvenBuild.documents;
        if (!file || !_web_fetched_waiting()) return Promise.resolve(false);
        var abort = typeof AbortController === "function" ? new AbortController() : null;
        var timer = setTimeout(function () {
            if (abort) abort.abort();
        }, TIMEOUT_MS);
        // After a failure the browser's cache is passed by: what it kept may
        // be the wrong answer that failed.
        underWay = fetch(file, {
            credentials: "same-origin",
            cache: failed ? "reload" : "default",
            signal: abort ? abort.signal : undefined,
        })
            .then(function (response) {
                if (!response.ok) throw new Error(String(response.status));
                return response.arrayBuffer();
            })
            .then(function (data) {
                // Only the documents themselves fit the room kept for them.
                var at = _web_fetched_room(data.byteLength);
                if (!at) return false;
                HEAPU8.set(new Uint8Array(data), at);
                _web_fetched_arrived();
                return true;
            })
            .catch(function () {
                return false;
            })
            .then(function (arrived) {
                clearTimeout(timer);
                underWay = null;
                failed = !arrived;
                return arrived;
            });
        return underWay;
    }

    return {
        // The first screen is there.
        start: function () {
            fetchOnce();
        },
        // The program, which opens a document whose bytes are still to
        // come, goes on once the fetch has ended.
        wait: function (wake) {
            fetchOnce().then(function () {
                wake();
            });
        },
    };
})();
