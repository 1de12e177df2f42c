// SPDX-License-Identifier: MIT
// The page's start: written into index.html by the build, after the
// build's names (korvenBuild).  It shows "Loading..." with the download's
// progress until the program's first screen, fetches and compiles the
// module while it downloads, and turns every way the start can fail (a page
// opened as a file, a download that fails or is blocked, a missing file, a
// fault of the running program) into a plain sentence with "Try again".
// Once the first screen is there, it registers the service worker that
// keeps the page for offline use.
(function () {
    var box = document.getElementById("korven-status");
    var text = document.getElementById("korven-status-text");
    var bar = document.getElementById("korven-progress");
    var again = document.getElementById("korven-try-again");
    var over = false;

    function say(sentence, canRetry) {
        text.textContent = sentence;
        bar.hidden = true;
        again.hidden = !canRetry;
        box.hidden = false;
        box.className = "korven-failed";
        if (canRetry)
            again.focus();
    }

    function fail(sentence) {
        if (over)
            return;
        over = true;
        say(sentence, true);
        var panel = document.getElementById("korven-outcome");
        if (panel)
            panel.hidden = true;
    }

    window.korvenLoader = {fail: fail};
    again.addEventListener("click", function () { window.location.reload(); });

    if (window.location.protocol === "file:") {
        over = true;
        say("This page was opened as a file, and a browser runs the program only on a page " +
            "that a web server sends. Serve its folder, for example with the command " +
            "python3 -m http.server -d build-web/web run in the project's folder, " +
            "then open http://localhost:8000/ .", false);
        return;
    }

    var BROKEN = "The program could not be downloaded: the connection failed or was blocked. " +
                 "Check the connection, then try again.";
    var MISSING = "The program's files are missing from this site (the server answered " +
                  "\"not found\"), perhaps because the site is being updated. Try again in a " +
                  "moment.";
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
        var share = Math.min(1, received / korvenBuild.wasmBytes);
        bar.value = share;
        var said = "Loading\u2026 " + Math.floor(share * 10) * 10 + " %";
        if (share >= 0.1 && text.textContent !== said)
            text.textContent = said;
    }

    // The module's code, counted as it arrives and compiled while it does.
    var download = fetch(korvenBuild.wasm, {credentials: "same-origin"}).then(function (response) {
        if (!response.ok)
            throw new Error(response.status === 404 ? "missing" : "broken");
        if (!response.body || typeof ReadableStream !== "function")
            return response;
        var reader = response.body.getReader(), received = 0;
        var stream = new ReadableStream({pull: function (controller) {
            return reader.read().then(function (part) {
                if (part.done) {
                    controller.close();
                    return;
                }
                received += part.value.length;
                progress(received);
                controller.enqueue(part.value);
            });
        }});
        return new Response(stream, {headers: {"Content-Type": "application/wasm"}});
    });

    function failedDownload(error) {
        fail(error && error.message === "missing" ? MISSING :
             error instanceof WebAssembly.CompileError ? MISSING : BROKEN);
    }

    var Module = window.Module = window.Module || {};
    Module.instantiateWasm = function (imports, done) {
        download.then(function (response) {
            return WebAssembly.instantiateStreaming
                ? WebAssembly.instantiateStreaming(response, imports)
                : response.arrayBuffer().then(function (bytes) {
                    return WebAssembly.instantiate(bytes, imports);
                });
        }).then(function (result) {
            done(result.instance, result.module);
        }, failedDownload);
        return {};
    };
    Module.locateFile = function (name) {
        return name === "korven.wasm" ? korvenBuild.wasm : name;
    };
    Module.onAbort = function () { fail(FAULT); };
    // A fault of the running program reaches the window as an error.
    window.addEventListener("error", function (e) {
        if (e.error instanceof WebAssembly.RuntimeError || (e.message || "").indexOf("RuntimeError") >= 0)
            fail(FAULT);
    });
    window.addEventListener("unhandledrejection", function (e) {
        if (e.reason instanceof WebAssembly.RuntimeError)
            fail(FAULT);
    });

    // Loading ends with the first screen.  Only then is the service worker
    // registered: it fetches the build's files again to keep them, which
    // would share the connection with the page's own downloads before.
    (function watch() {
        if (over)
            return;
        if (window.korvenScreen && window.korvenScreen()) {
            box.hidden = true;
            if ("serviceWorker" in navigator && window.isSecureContext)
                navigator.serviceWorker.register("sw.js").catch(function () {});
            return;
        }
        window.requestAnimationFrame(watch);
    })();

    var script = document.createElement("script");
    script.src = korvenBuild.js;
    script.onerror = function () {
        // Tell a missing file from a broken connection.
        fetch(korvenBuild.js, {method: "HEAD", cache: "no-store"}).then(function (response) {
            failedDownload(new Error(response.status === 404 ? "missing" : "broken"));
        }, failedDownload);
    };
    document.body.appendChild(script);

})();
