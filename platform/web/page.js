// SPDX-License-Identifier: MIT
// The page around the module: the query string becomes the module's
// command line; keys, the pointer, the wheel, touches and the on-screen
// keys become the emulated PC's keyboard and mouse; the module's pictures
// go onto the canvas, fitted to the page, and what changes on the screen is
// said to screen readers; a hand-over or the end of the program is shown
// with a "Run again" button.  Bundled into korven.js ahead of the module's
// code.

// Scan codes of the keys without a character that the program acts on,
// alone or with Shift (the PC's keyboard gives the same code for both).
var KORVEN_SCAN_CODES = {
    ArrowUp: 0x48, ArrowDown: 0x50, Home: 0x47, End: 0x4F, PageUp: 0x49, PageDown: 0x51
};

// What a key event gives the PC: a BIOS key word, a character still to be
// put into the PC's character set, or -1 for a key that stays the
// browser's.  Only the keys the program acts on go to it: the arrows Up
// and Down, PgUp, PgDn, Home, End, Enter (Ctrl+Enter the line feed), Esc,
// Alt+F1, and the characters, which it answers with its bell.  Tab, the
// function keys, Alt and Ctrl with anything else, and Meta keep their
// meaning for the browser and the system: focus moves, reload, history.
function korvenKeyOf(e) {
    var altGraph = e.getModifierState && e.getModifierState("AltGraph");
    var alt = e.altKey && !altGraph, ctrl = e.ctrlKey && !altGraph;
    if (e.metaKey)
        return -1;
    var scan = KORVEN_SCAN_CODES[e.key];
    if (scan)
        return alt || ctrl ? -1 : scan << 8;
    switch (e.key) {
    case "Enter":
        return alt ? -1 : ctrl ? 0x1C0A : 0x1C0D;
    case "Escape":
        return alt || ctrl || e.shiftKey ? -1 : 0x011B;
    case "F1":
        return alt && !ctrl && !e.shiftKey ? 0x6800 : -1;
    }
    if (alt || ctrl)
        return -1;
    var chars = Array.from(e.key || "");
    return chars.length === 1 && chars[0] >= " " ? chars[0] : -1;
}

// The PC's key word of a typed character, or -1 for one it has not.
function korvenCharacterWord(character) {
    var byte = _web_from_unicode(character.codePointAt(0));
    return byte > 0 ? byte : -1;
}

// The BIOS key word of a key event, or -1 for a key the PC is not given
// (also for tests and tools).
window.korvenKeyWord = function (e) {
    var key = korvenKeyOf(e);
    return typeof key === "string" ? korvenCharacterWord(key) : key;
};

// The key words of the on-screen keys.
var KORVEN_BAR_KEYS = {
    Escape: 0x011B, ArrowUp: 0x4800, ArrowDown: 0x5000, PageUp: 0x4900, PageDown: 0x5100,
    Home: 0x4700, End: 0x4F00, Enter: 0x1C0D, AltF1: 0x6800
};

var korvenPage = (function () {
    var canvas = document.getElementById("korven-screen");
    var app = document.getElementById("korven-app");
    var stage = document.getElementById("korven-stage");
    var keybar = document.getElementById("korven-keybar");
    var context = canvas.getContext("2d", {alpha: false});
    var textRows = document.getElementById("korven-text");
    var said = document.getElementById("korven-said");
    var panel = document.getElementById("korven-outcome");
    var coarse = window.matchMedia("(pointer: coarse)");
    var still = window.matchMedia("(prefers-reduced-motion: reduce)");
    var state = "loading";   // "running", "stopped"
    var wake = null;
    var picture = null;
    var blinkTimer = 0;
    var blinking = false;
    var audio = null;
    var touch = null;
    var pendingKeys = [];    // typed before the module runs
    var owned = 0;           // buttons pressed on the screen and not released
    var lastCell = [0, 0];
    var wheelRest = 0;
    var tonesPlaying = 0, toneFree = 0, flashFree = 0, flashTimer = 0;
    var spoken = null, spokenBar = "";

    for (var r = 0; r < 25; r++)
        textRows.appendChild(document.createElement("div"));

    // The screen fitted to the space the page gives it: the largest whole
    // number of device pixels a picture pixel where one fits (crisp), the
    // largest size that fits below that; on a touch device the screen takes
    // the whole width (upright) or height (sideways), the bar of keys the
    // rest.  The canvas is put on whole device pixels.
    function fit() {
        var ratio = window.devicePixelRatio || 1;
        var root = document.documentElement;
        var width = root.clientWidth, height = root.clientHeight;
        var touchDevice = coarse.matches, side = touchDevice && width > height;
        document.body.classList.toggle("korven-touch", touchDevice);
        document.body.classList.toggle("korven-side", side);
        keybar.hidden = !touchDevice;
        var top = stage.getBoundingClientRect().top + window.scrollY;
        keybar.style.height = side ? height - top + "px" : "";
        var boxWidth = Math.max(width - (side ? keybar.offsetWidth : 0), 32);
        var boxHeight = height - top;
        if (touchDevice && !side)
            boxHeight = Math.min(boxWidth * 400 / 720, boxHeight - keybar.offsetHeight);
        boxHeight = Math.max(boxHeight, 18);
        var deviceWidth = Math.floor(boxWidth * ratio), deviceHeight = Math.floor(boxHeight * ratio);
        var scale = Math.floor(Math.min(deviceWidth / 720, deviceHeight / 400));
        var pictureWidth = 720 * scale, pictureHeight = 400 * scale;
        if (scale < 1 || touchDevice) {
            pictureWidth = Math.min(deviceWidth, Math.floor(deviceHeight * 9 / 5));
            pictureHeight = Math.floor(pictureWidth * 5 / 9);
        }
        canvas.classList.toggle("korven-smooth", pictureWidth < 720);
        canvas.style.width = pictureWidth / ratio + "px";
        canvas.style.height = pictureHeight / ratio + "px";
        app.style.width = boxWidth + "px";
        app.style.height = (touchDevice && !side ? pictureHeight / ratio : boxHeight) + "px";
        var box = app.getBoundingClientRect();
        var x = box.left * ratio, y = box.top * ratio;
        var atX = Math.round(x + (Math.floor(box.width * ratio) - pictureWidth) / 2);
        var atY = Math.round(y + (Math.floor(box.height * ratio) - pictureHeight) / 2);
        canvas.style.left = (atX - x) / ratio + "px";
        canvas.style.top = (atY - y) / ratio + "px";
    }
    // A change of the device pixel ratio (the window moved to another
    // monitor, the page zoomed) fits the screen again.
    function watchRatio() {
        var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        query.addEventListener("change", function changed() {
            query.removeEventListener("change", changed);
            fit();
            watchRatio();
        });
    }
    window.addEventListener("resize", fit);
    window.addEventListener("orientationchange", fit);
    coarse.addEventListener("change", fit);
    if (window.ResizeObserver) {
        var observer = new ResizeObserver(function () { fit(); });
        observer.observe(document.getElementById("korven-header"));
        observer.observe(document.getElementById("korven-notice"));
        observer.observe(keybar);
    }
    watchRatio();
    fit();

    function wakeProgram() {
        if (wake) {
            var w = wake;
            wake = null;
            w();
        }
    }

    function cellOf(clientX, clientY) {
        var rect = canvas.getBoundingClientRect();
        return [Math.floor((clientX - rect.left) * 80 / rect.width),
                Math.floor((clientY - rect.top) * 25 / rect.height)];
    }

    function pointer(cell, buttons) {
        if (state !== "running")
            return;
        lastCell = cell;
        _web_pointer(cell[0], cell[1], buttons);
        wakeProgram();
    }

    function giveKey(word) {
        if (state === "running") {
            _web_key(word);
            wakeProgram();
        }
    }

    // Keys go to the program while the screen has the focus, or nothing
    // has; a focused link or button keeps its own keys.
    function programHasFocus() {
        var focused = document.activeElement;
        return !focused || focused === app || focused === canvas || focused === document.body ||
               focused === document.documentElement;
    }

    window.addEventListener("keydown", function (e) {
        if (state === "stopped" || !programHasFocus())
            return;
        var key = korvenKeyOf(e);
        if (key === -1)
            return;
        if (state === "loading" && typeof runtimeInitialized !== "undefined" &&
            !runtimeInitialized) {
            // Kept, in order, until the module runs.
            pendingKeys.push(key);
        } else {
            var word = typeof key === "string" ? korvenCharacterWord(key) : key;
            if (word < 0)
                return;
            if (state === "loading")
                _web_key(word);
            else
                giveKey(word);
        }
        e.preventDefault();
        e.stopPropagation();
    }, true);

    // The keys typed while the module was loading, handed to it before the
    // program starts.
    function takePendingKeys() {
        pendingKeys.forEach(function (key) {
            var word = typeof key === "string" ? korvenCharacterWord(key) : key;
            if (word >= 0)
                _web_key(word);
        });
        pendingKeys = [];
    }

    // The on-screen keys: the same key words as the keyboard's.  The focus
    // stays where it was (on the screen).
    Array.prototype.forEach.call(keybar.querySelectorAll("button"), function (button) {
        button.addEventListener("pointerdown", function (e) { e.preventDefault(); });
        button.addEventListener("click", function () {
            giveKey(KORVEN_BAR_KEYS[button.getAttribute("data-key")]);
        });
    });

    // The mouse.  Only buttons pressed on the screen are the program's: a
    // press that began elsewhere and is released over a row chooses
    // nothing, and a button let go anywhere is let go for the program too.
    var BUTTON_BITS = [1, 4, 2];   // the browser's left, middle, right
    function onPointer(e) {
        if (e.pointerType === "touch")
            return;
        var bit = BUTTON_BITS[e.button] || 0;
        if (e.type === "pointerdown") {
            app.focus({preventScroll: true});
            canvas.setPointerCapture(e.pointerId);
            owned |= bit;
        } else if (e.type === "pointermove" && bit && (e.buttons & bit)) {
            owned |= bit;   // another button pressed while one is held here
        }
        if (e.type !== "pointermove")
            e.preventDefault();
        owned &= e.buttons;
        pointer(cellOf(e.clientX, e.clientY), e.buttons & owned & 7);
    }
    ["pointerdown", "pointerup", "pointermove", "pointerover", "pointercancel"].forEach(
        function (type) { canvas.addEventListener(type, onPointer); });
    window.addEventListener("blur", function () {
        if (owned) {
            owned = 0;
            pointer(lastCell, 0);
        }
    });
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    canvas.addEventListener("auxclick", function (e) { e.preventDefault(); });

    // The wheel over the screen is Up and Down for the program, one key a
    // notch, and never scrolls the page.
    canvas.addEventListener("wheel", function (e) {
        if (state === "stopped")
            return;
        e.preventDefault();
        var notches;
        if (e.deltaMode !== 0 || Math.abs(e.deltaY) >= 50) {
            var size = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
            notches = Math.sign(e.deltaY) * Math.max(1, Math.round(Math.abs(e.deltaY) / size));
            wheelRest = 0;
        } else {
            // A touchpad's small steps add up to notches.
            wheelRest += e.deltaY;
            notches = Math.trunc(wheelRest / 100);
            wheelRest -= notches * 100;
        }
        if (!notches || state !== "running")
            return;
        var cell = cellOf(e.clientX, e.clientY);
        lastCell = cell;
        for (var i = 0; i < Math.abs(notches); i++)
            _web_wheel(cell[0], cell[1], e.buttons & owned & 7, notches > 0 ? 0x5000 : 0x4800);
        wakeProgram();
    }, {passive: false});

    // Touch: one finger moves the pointer and a short tap is a left click;
    // a tap of two fingers is a right click.  Pinching zooms the page.
    canvas.addEventListener("touchstart", function (e) {
        var t = e.touches[0];
        if (!touch)
            touch = {fingers: 0, x: t.clientX, y: t.clientY, time: Date.now(), moved: false};
        touch.fingers = Math.max(touch.fingers, e.touches.length);
        if (e.touches.length === 1)
            pointer(cellOf(t.clientX, t.clientY), 0);
        else
            touch.moved = touch.moved || e.touches.length > 2;
    }, {passive: true});
    canvas.addEventListener("touchmove", function (e) {
        if (!touch)
            return;
        var t = e.touches[0];
        if (Math.abs(t.clientX - touch.x) > 10 || Math.abs(t.clientY - touch.y) > 10)
            touch.moved = true;
        if (e.touches.length !== 1)
            return;
        touch.x = t.clientX;
        touch.y = t.clientY;
        pointer(cellOf(t.clientX, t.clientY), 0);
    }, {passive: true});
    canvas.addEventListener("touchend", function (e) {
        if (!touch || e.touches.length > 0)
            return;
        var gesture = touch;
        touch = null;
        if (gesture.moved || Date.now() - gesture.time > 500)
            return;
        e.preventDefault();
        app.focus({preventScroll: true});
        var cell = cellOf(gesture.x, gesture.y);
        var button = gesture.fingers >= 2 ? 2 : 1;
        pointer(cell, 0);
        pointer(cell, button);
        pointer(cell, 0);
    }, {passive: false});
    canvas.addEventListener("touchcancel", function () { touch = null; });

    // What a screen reader says: the rows whose text changed (a new
    // screen's heading and body, the status line), and the highlighted row
    // when it moved, with the frame's characters left out.  The highlighted
    // row is found in the attributes: a run of cells whose background
    // differs from the cells' on either side.
    function readable(row) {
        return row.replace(/[\u2500-\u259f]/g, " ").replace(/\s+/g, " ").trim();
    }
    function barOf(screen) {
        var found = [];
        for (var r = 0; r < 25; r++) {
            var attrs = screen.attrs[r], runs = [];
            for (var c = 0; c < 80; c++) {
                if (c === 0 || attrs[c] !== attrs[c - 1])
                    runs.push({start: c, end: c + 1, background: (attrs[c] >> 4) & 7});
                else
                    runs[runs.length - 1].end = c + 1;
            }
            for (var i = 0; i < runs.length; i++) {
                var before = runs[i - 1], after = runs[i + 1];
                if ((!before && !after) ||
                    (before && before.background === runs[i].background) ||
                    (after && after.background === runs[i].background))
                    continue;
                var text = readable(screen.rows[r].slice(runs[i].start, runs[i].end));
                if (text)
                    found.push(text);
            }
        }
        return found.join(", ");
    }
    function speak() {
        var screen = window.korvenScreen();
        if (!screen)
            return;
        var text = screen.rows.map(readable);
        var bar = barOf(screen);
        var parts = [];
        for (var r = 0; r < 25; r++) {
            if (spoken && text[r] === spoken[r])
                continue;
            textRows.children[r].textContent = text[r];
            if (text[r])
                parts.push(text[r]);
        }
        if (bar && (bar !== spokenBar || parts.length))
            parts.push(bar + ", selected");
        spoken = text;
        spokenBar = bar;
        if (parts.length)
            said.textContent = parts.join("\n");
    }

    // The bell: each ring its own short tone, after the ones before it, and
    // a flash of the page around the screen (a still frame for a user who
    // asked for less motion).
    function ringOnce() {
        try {
            var AudioContext = window.AudioContext || window.webkitAudioContext;
            if (!audio)
                audio = new AudioContext();
            if (audio.state !== "running")
                audio.resume().catch(function () {});
            var start = Math.max(audio.currentTime, toneFree);
            var tone = audio.createOscillator();
            var level = audio.createGain();
            tone.type = "square";
            tone.frequency.value = 800;
            level.gain.value = 0.05;
            tone.connect(level).connect(audio.destination);
            tone.start(start);
            tone.stop(start + 0.12);
            toneFree = start + 0.18;
            tonesPlaying++;
            tone.onended = function () {
                // Silent again once the last queued tone is over.
                if (--tonesPlaying === 0)
                    audio.suspend();
            };
        } catch (error) {
            // No sound on this browser: the flash alone.
        }
        var now = performance.now(), at = Math.max(now, flashFree);
        flashFree = at + 180;
        setTimeout(flash, at - now);
    }
    function flash() {
        stage.classList.remove("korven-bell");
        void stage.offsetWidth;
        stage.classList.add("korven-bell");
        clearTimeout(flashTimer);
        flashTimer = setTimeout(function () { stage.classList.remove("korven-bell"); }, 170);
    }

    // The blink of the cursor and of the cells with the blink bit, held
    // still for a user who asked for less motion.
    function setBlink() {
        var moving = blinking && !still.matches && state !== "stopped";
        if (moving && !blinkTimer) {
            blinkTimer = setInterval(function () { _web_blink(); }, 114);
        } else if (!moving && blinkTimer) {
            clearInterval(blinkTimer);
            blinkTimer = 0;
            if (state !== "stopped")
                _web_blink_steady();
        }
    }
    still.addEventListener("change", function () {
        if (state === "running") {
            setBlink();
            _web_blink_steady();
        }
    });

    function showOutcome(heading, line, details) {
        state = "stopped";
        wake = null;
        setBlink();
        document.getElementById("korven-outcome-heading").textContent = heading;
        document.getElementById("korven-outcome-line").textContent = line;
        document.getElementById("korven-outcome-details").textContent = details;
        panel.hidden = false;
        document.getElementById("korven-again").focus();
    }

    document.getElementById("korven-again").addEventListener("click", function () {
        window.location.reload();
    });
    // The help's links move the focus: to the help, and back to the screen.
    document.querySelectorAll("a[href='#korven-help']").forEach(function (link) {
        link.addEventListener("click", function (e) {
            e.preventDefault();
            var help = document.getElementById("korven-help");
            help.scrollIntoView();
            help.focus({preventScroll: true});
        });
    });
    document.getElementById("korven-back").addEventListener("click", function (e) {
        e.preventDefault();
        window.scrollTo(0, 0);
        app.focus({preventScroll: true});
    });

    return {
        fit: fit,
        started: takePendingKeys,
        sleeping: function (w) {
            wake = w;
        },
        frame: function (left, top, width, height, rows, blink) {
            if (state === "stopped")
                return;
            if (!picture)
                picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, _web_picture(),
                                                              720 * 400 * 4), 720, 400);
            if (width > 0)
                context.putImageData(picture, 0, 0, left, top, width, height);
            if (width > 0 || rows)
                speak();
            if (state === "loading") {
                state = "running";
                if (programHasFocus())
                    app.focus({preventScroll: true});
                if (window.performance && performance.mark)
                    performance.mark("korven-first-screen");
                korvenDocuments.start();
            }
            blinking = !!blink;
            setBlink();
        },
        bell: function (count) {
            for (var i = 0; i < count; i++)
                ringOnce();
        },
        handedOver: function (report, environment) {
            var words = report.split(" ");
            showOutcome("The front program handed the machine over to " + words[1] + ".",
                        report, "Arguments: " + words.slice(3).join(" ") + "\nEnvironment:" +
                        (environment ? "\n" + environment : " (empty)\n"));
        },
        ended: function (status) {
            showOutcome("The program ended with exit status " + status + ".", "exit " + status, "");
        }
    };
})();

// The screen the program has drawn: 25 rows of 80 glyphs and their
// attribute bytes, without the mouse pointer; null before the first screen.
window.korvenScreen = function () {
    if (typeof _web_shown !== "function" || !runtimeInitialized)
        return null;
    var at = _web_shown();
    if (!at)
        return null;
    var cells = HEAPU16.subarray(at >> 1, (at >> 1) + 2000);
    var glyphs = HEAPU16.subarray(_web_glyphs() >> 1, (_web_glyphs() >> 1) + 256);
    var rows = [], attrs = [];
    for (var r = 0; r < 25; r++) {
        var text = "", bytes = [];
        for (var c = 0; c < 80; c++) {
            var cell = cells[r * 80 + c];
            text += String.fromCharCode(glyphs[cell & 0xFF]);
            bytes.push(cell >> 8);
        }
        rows.push(text);
        attrs.push(bytes);
    }
    return {rows: rows, attrs: attrs};
};

// The command line from the query string: query.js.

Module["onRuntimeInitialized"] = function () { korvenPage.started(); };
Module["print"] = function (text) { console.log(text); };
Module["printErr"] = function (text) { console.warn(text); };
// A failure to load or run: the page's loader says it.
