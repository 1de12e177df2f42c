// SPDX-License-Identifier: MIT
// The page's start: written into index.html by the build, after the
// build's names (korvenBuild) and the command line (query.js), and before
// the module's script, which the build writes into the page after it.  It
// shows "Loading..." with the download's progress until the program's
// first screen, fetches and compiles the module's code while it downloads,
// and turns every way the start can fail (a page opened as a file, a
// download that fails or is blocked, a missing file, a server that sends
// something else in its place, a fault of the running program) into a
// plain sentence with "Try again".  Once the first screen is there, it
// registers the service worker that keeps the page for offline use.
(function () {
    var box = document.getElementById("korven-status");
    var text = document.getElementById("korven-status-text");
    var bar = document.getElementById("korven-progress");
    var again = document.getElementById("korven-try-again");
    var over = false;
    // Stops the module's download once the start has failed.
    var stopping = typeof AbortController === "function" ? new AbortController() : null;
    // The module's script runs after this one, whatever this one found: a
    // start that cannot go on never gives it its code, so that it waits,
    // doing nothing, behind the sentence.
    var Module = (window.Module = window.Module || {});
    Module.instantiateWasm = function () {
        return {};
    };

    function say(sentence, canRetry) {
        text.textContent = sentence;
        bar.hidden = true;
        again.hidden = !canRetry;
        box.hidden = false;
        box.className = "korven-failed";
        if (canRetry) again.focus();
    }

    function fail(sentence) {
        if (over) return;
        over = true;
        if (stopping) stopping.abort();
        say(sentence, true);
        var panel = document.getElementById("korven-outcome");
        if (panel) panel.hidden = true;
    }

    window.korvenLoader = { fail: fail };

    // The screen has the focus from the start, unless the address names
    // another part of the page.
    if (!window.location.hash && document.activeElement === document.body)
        document.getElementById("korven-app").focus({ preventScroll: true });

    // The user's own diskette, taken before this load: what the page took
    // from it is said where the user chose it (beside the button) or, for a
    // folder dropped on the screen, once in the notice above the screen
    // (own_diskette.js keeps the sentence for the tab's session).
    try {
        var own = JSON.parse(sessionStorage.getItem("korven-own-diskette-said") || "null");
        if (own && typeof own.text === "string") {
            document.getElementById("korven-diskette-status").textContent = own.text;
            document.getElementById("korven-built-in").hidden = false;
            if (own.fresh) {
                if (own.where === "view") korvenNotice([own.text]);
                else
                    document.getElementById("korven-diskette").scrollIntoView({ block: "nearest" });
                // Later loads keep the place the user scrolled to again.
                window.addEventListener("load", function () {
                    setTimeout(function () {
                        history.scrollRestoration = "auto";
                    });
                });
                own.fresh = false;
                sessionStorage.setItem("korven-own-diskette-said", JSON.stringify(own));
            }
        }
    } catch (error) {
        // No storage: no diskette of the user's either.
    }
    again.addEventListener("click", function () {
        window.location.reload();
    });

    if (window.location.protocol === "file:") {
        over = true;
        say(
            "This page was opened as a file, and a browser runs the program only on a page " +
                "that a web server sends. Serve its folder, for example with the command " +
                "python3 -m http.server -d build-web/web run in the project's folder, " +
                "then open http://localhost:8000/ .",
            false,
        );
        return;
    }

    var BROKEN =
        "The program could not be downloaded: the connection failed or was blocked. " +
        "Check the connection, then try again.";
    var MISSING =
        "The program's files are missing from this site (the server answered " +
        '"not found"), perhaps because the site is being updated. Try again in a ' +
        "moment.";
    var WRONG =
        "The site sent something else in place of the program's files, perhaps " +
        "because the site is being updated. Try again in a moment.";
    var FAULT = "The program stopped because of an internal fault. Try again starts it afresh.";
    var OLD = "This browser cannot run the program: it lacks WebAssembly. A current browser can.";

    if (typeof WebAssembly !== "object") {
        fail(OLD);
        return;
    }

    box.hidden = false;
    // The sentence changes in steps of a tenth, so that a screen reader
    // reading the status is not kept busy; the bar moves smoothly.
    function progress(received) {
        if (over) return;
        var share = Math.min(1, received / korvenBuild.wasmBytes);
        bar.value = share;
        var said = "Loading\u2026 " + Math.floor(share * 10) * 10 + " %";
        if (share >= 0.1 && text.textContent !== said) text.textContent = said;
    }

    // The module's code, counted as it arrives and compiled while it does.
    // What arrives must be that file: something else (a server that answers
    // every unknown path with its own page sends that page instead) does
    // not compile, or has another size than the build's.
    var download = fetch(korvenBuild.wasm, {
        credentials: "same-origin",
        signal: stopping ? stopping.signal : undefined,
    }).then(function (response) {
        if (!response.ok) throw new Error(response.status === 404 ? "missing" : "broken");
        // A browser that gives the download only whole: the same check of
        // its size, and the code handed on as the module's code whatever
        // type the server gave it.
        if (!response.body || typeof ReadableStream !== "function")
            return response.arrayBuffer().then(function (bytes) {
                if (bytes.byteLength !== korvenBuild.wasmBytes) throw new Error("wrong");
                progress(bytes.byteLength);
                return new Response(bytes, { headers: { "Content-Type": "application/wasm" } });
            });
        var reader = response.body.getReader(),
            received = 0;
        var stream = new ReadableStream({
            pull: function (controller) {
                return reader
                    .read()
                    .then(function (part) {
                        if (part.done) {
                            if (received !== korvenBuild.wasmBytes) throw new Error("wrong");
                            controller.close();
                            return;
                        }
                        received += part.value.length;
                        progress(received);
                        controller.enqueue(part.value);
                    })
                    .catch(function (error) {
                        reader.cancel().catch(function () {});
                        failedDownload(error);
                        throw error;
                    });
            },
        });
        return new Response(stream, { headers: { "Content-Type": "application/wasm" } });
    });

    function failedDownload(error) {
        fail(
            error && error.message === "missing"
                ? MISSING
                : error && error.message === "wrong"
                  ? WRONG
                  : error instanceof WebAssembly.CompileError
                    ? WRONG
                    : BROKEN,
        );
    }

    Module.instantiateWasm = function (imports, done) {
        download
            .then(function (response) {
                return WebAssembly.instantiateStreaming
                    ? WebAssembly.instantiateStreaming(response, imports)
                    : response.arrayBuffer().then(function (bytes) {
                          return WebAssembly.instantiate(bytes, imports);
                      });
            })
            .then(function (result) {
                // After a failure the program is not started behind its sentence.
                if (!over) done(result.instance, result.module);
            }, failedDownload);
        return {};
    };
    Module.locateFile = function (name) {
        return name === "korven.wasm" ? korvenBuild.wasm : name;
    };
    Module.onAbort = function () {
        fail(FAULT);
    };
    // A fault of the running program reaches the window as an error.
    window.addEventListener("error", function (e) {
        if (
            e.error instanceof WebAssembly.RuntimeError ||
            (e.message || "").indexOf("RuntimeError") >= 0
        )
            fail(FAULT);
    });
    window.addEventListener("unhandledrejection", function (e) {
        if (e.reason instanceof WebAssembly.RuntimeError) fail(FAULT);
    });

    // Loading ends with the first screen.  Only then is the service worker
    // registered: it fetches the build's files again to keep them, which
    // would share the connection with the page's own downloads before.
    (function watch() {
        if (over) return;
        if (window.korvenScreen && window.korvenScreen()) {
            box.hidden = true;
            if ("serviceWorker" in navigator && window.isSecureContext)
                navigator.serviceWorker.register("sw.js").catch(function () {});
            return;
        }
        window.requestAnimationFrame(watch);
    })();
})();
