// SPDX-License-Identifier: MIT
// The page around the module: keys, the pointer, the wheel, touches and
// the on-screen keys become the emulated PC's keyboard and mouse; the
// module's pictures go onto the canvas, fitted to the page, and what changes
// on the screen is said to screen readers; a hand-over or the end of the
// program is shown with a "Run again" button.  Bundled into the module's
// script ahead of the module's code; the build writes that script into
// index.html after the start-up script (query.js, the command line, and
// loader.js).

// The BIOS key words of the keys the program acts on that are not
// characters, by the browser's name of the key, after "Ctrl+", "Alt+" and
// "Shift+" for the modifiers held with it; the words come from the one key
// table (KORVEN_KEY_WORDS, written from platform/keys.h when the page is
// built).  The arrows Up and Down, PgUp, PgDn, Home and End give the same
// word alone or with Shift (as the PC's keyboard does), Ctrl+Enter is the
// line feed.  The on-screen keys are named the same way.
var KORVEN_BROWSER_KEYS = {
    ArrowUp: KORVEN_KEY_WORDS.Up,
    "Shift+ArrowUp": KORVEN_KEY_WORDS.Up,
    ArrowDown: KORVEN_KEY_WORDS.Down,
    "Shift+ArrowDown": KORVEN_KEY_WORDS.Down,
    Home: KORVEN_KEY_WORDS.Home,
    "Shift+Home": KORVEN_KEY_WORDS.Home,
    End: KORVEN_KEY_WORDS.End,
    "Shift+End": KORVEN_KEY_WORDS.End,
    PageUp: KORVEN_KEY_WORDS.PgUp,
    "Shift+PageUp": KORVEN_KEY_WORDS.PgUp,
    PageDown: KORVEN_KEY_WORDS.PgDn,
    "Shift+PageDown": KORVEN_KEY_WORDS.PgDn,
    Enter: KORVEN_KEY_WORDS.Enter,
    "Shift+Enter": KORVEN_KEY_WORDS.Enter,
    "Ctrl+Enter": KORVEN_KEY_WORDS.LF,
    "Ctrl+Shift+Enter": KORVEN_KEY_WORDS.LF,
    Escape: KORVEN_KEY_WORDS.Esc,
    "Alt+F1": KORVEN_KEY_WORDS.AltF1,
};

// The BIOS key word a key event gives the PC, or -1 for a key that stays
// the browser's (also for tests and tools).  Besides the keys above, the
// characters go to the program (every character of code page 437 as its
// byte), which answers them with its bell.  Tab, the function keys, Alt and
// Ctrl with anything else, and Meta keep their meaning for the browser and
// the system: focus moves, reload, history, zoom.
function korvenKeyWord(e) {
    if (e.metaKey) return -1;
    var altGraph = e.getModifierState && e.getModifierState("AltGraph");
    var alt = e.altKey && !altGraph,
        ctrl = e.ctrlKey && !altGraph;
    var name = (ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (e.shiftKey ? "Shift+" : "") + e.key;
    if (Object.prototype.hasOwnProperty.call(KORVEN_BROWSER_KEYS, name))
        return KORVEN_BROWSER_KEYS[name];
    if (alt || ctrl) return -1;
    var chars = Array.from(e.key || "");
    if (chars.length !== 1 || chars[0] < " ") return -1;
    var byte = korvenPcByte(chars[0]);
    return byte > 0 ? byte : -1;
}
window.korvenKeyWord = korvenKeyWord;

// The share of the largest size that a whole number of device pixels a
// picture pixel must reach to be taken instead of it.
var KORVEN_WHOLE_SHARE = 0.85;
// How long the pointer rests before what it highlighted is said, in ms.
var KORVEN_POINTER_REST = 300;

var korvenPage = (function () {
    var canvas = document.getElementById("korven-screen");
    var app = document.getElementById("korven-app");
    var stage = document.getElementById("korven-stage");
    var keybar = document.getElementById("korven-keybar");
    var context = canvas.getContext("2d", { alpha: false });
    var textRows = document.getElementById("korven-text");
    var said = document.getElementById("korven-said");
    var panel = document.getElementById("korven-outcome");
    var coarse = window.matchMedia("(pointer: coarse)");
    var still = window.matchMedia("(prefers-reduced-motion: reduce)");
    var state = "loading"; // "running", "stopped"
    var wake = null;
    var picture = null; // the module's picture, 720 x 400
    // The picture as the program drew it, and how many pixels of the shown
    // canvas a pixel of it takes (a whole number: the canvas is a scaled
    // copy of it, which the browser smooths down to the size shown).
    var drawn = document.createElement("canvas");
    drawn.width = 720;
    drawn.height = 400;
    var drawnContext = drawn.getContext("2d", { alpha: false });
    var copy = 1;
    var blinkTimer = 0;
    var blinking = false;
    var audio = null;
    var touch = null;
    var pendingKeys = []; // key words given before the module runs
    var owned = 0; // buttons pressed on the screen and not released
    var lastCell = [0, 0];
    var wheelRest = 0;
    var tonesPlaying = 0,
        toneFree = 0,
        flashFree = 0,
        flashTimer = 0;
    var shownRows = []; // the text of the visually hidden rows
    var announced = null; // the screen as last said: {text, attrs}
    var pointerMoving = false; // the last thing given to the program was the pointer's motion
    var restTimer = 0;

    while (textRows.children.length < 25) textRows.appendChild(document.createElement("div"));

    // The screen fitted to the box the page's style sheet gives it: the
    // largest size that fits, or a whole number of device pixels a picture
    // pixel (crisp) where that comes to at least 85 % of it.  The largest
    // size is drawn from a copy scaled up by a whole number and smoothed down
    // by the browser, so that no stroke comes out thicker than its
    // neighbour.  The canvas is put on whole device pixels.
    function fit() {
        var ratio = window.devicePixelRatio || 1;
        var box = app.getBoundingClientRect();
        var deviceWidth = Math.floor(box.width * ratio);
        var deviceHeight = Math.floor(box.height * ratio);
        var largest = Math.max(9, Math.min(deviceWidth, Math.floor((deviceHeight * 9) / 5)));
        var whole = Math.floor(largest / 720);
        var width = largest,
            height = Math.floor((largest * 5) / 9);
        var scale = Math.max(1, Math.ceil(largest / 720));
        var crisp = whole >= 1 && whole * 720 >= KORVEN_WHOLE_SHARE * largest;
        if (crisp) {
            width = 720 * whole;
            height = 400 * whole;
            scale = 1;
        }
        if (scale !== copy) {
            copy = scale;
            canvas.width = 720 * copy;
            canvas.height = 400 * copy;
            show(0, 0, 720, 400);
        }
        canvas.classList.toggle("korven-smooth", !crisp);
        canvas.style.width = width / ratio + "px";
        canvas.style.height = height / ratio + "px";
        var x = box.left * ratio,
            y = box.top * ratio;
        var atX = Math.round(x + (deviceWidth - width) / 2);
        var atY = Math.round(y + (deviceHeight - height) / 2);
        canvas.style.left = (atX - x) / ratio + "px";
        canvas.style.top = (atY - y) / ratio + "px";
        canvas.style.visibility = "visible";
    }
    // Puts a rectangle of the drawn picture on the shown canvas.
    function show(left, top, width, height) {
        context.imageSmoothingEnabled = false;
        context.drawImage(
            drawn,
            left,
            top,
            width,
            height,
            left * copy,
            top * copy,
            width * copy,
            height * copy,
        );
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
    if (window.ResizeObserver)
        new ResizeObserver(function () {
            fit();
        }).observe(app);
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
        return [
            Math.floor(((clientX - rect.left) * 80) / rect.width),
            Math.floor(((clientY - rect.top) * 25) / rect.height),
        ];
    }

    // The pointer over a cell with the buttons held: motion alone (the
    // buttons as they were) is said only once the pointer rests.
    var lastButtons = 0;
    function pointer(cell, buttons) {
        if (state !== "running") return;
        lastCell = cell;
        pointerMoving = buttons === lastButtons;
        lastButtons = buttons;
        _web_pointer(cell[0], cell[1], buttons);
        wakeProgram();
    }

    // One key word for the program; before the module runs it is kept, in
    // order, and handed over before the program starts.
    function giveKey(word) {
        if (state === "stopped") return;
        if (typeof runtimeInitialized === "undefined" || !runtimeInitialized) {
            pendingKeys.push(word);
            return;
        }
        pointerMoving = false;
        _web_key(word);
        wakeProgram();
    }
    function takePendingKeys() {
        pendingKeys.forEach(function (word) {
            _web_key(word);
        });
        pendingKeys = [];
    }

    // Keys go to the program only while the screen has the focus and at
    // least half of it is in view; otherwise they are the page's own (PgDn
    // and Space scroll it).  A focused link or button keeps its own keys,
    // and a click on the page's text leaves the focus on the page.
    function screenInUse() {
        var focused = document.activeElement;
        if (focused !== app && focused !== canvas) return false;
        var r = canvas.getBoundingClientRect();
        var view = window.visualViewport;
        var left = view ? view.offsetLeft : 0,
            top = view ? view.offsetTop : 0;
        var right = left + (view ? view.width : document.documentElement.clientWidth);
        var bottom = top + (view ? view.height : document.documentElement.clientHeight);
        var seen =
            Math.max(0, Math.min(r.right, right) - Math.max(r.left, left)) *
            Math.max(0, Math.min(r.bottom, bottom) - Math.max(r.top, top));
        return seen >= 0.5 * r.width * r.height;
    }

    window.addEventListener(
        "keydown",
        function (e) {
            if (state === "stopped" || !screenInUse()) return;
            var word = korvenKeyWord(e);
            if (word < 0) return;
            giveKey(word);
            e.preventDefault();
            e.stopPropagation();
        },
        true,
    );

    // The on-screen keys: the same key words as the keyboard's, kept in
    // order while the module loads.  The focus stays where it was (on the
    // screen).
    Array.prototype.forEach.call(keybar.querySelectorAll("button"), function (button) {
        button.addEventListener("pointerdown", function (e) {
            e.preventDefault();
        });
        button.addEventListener("click", function () {
            giveKey(KORVEN_BROWSER_KEYS[button.getAttribute("data-key")]);
        });
    });

    // The mouse.  Only buttons pressed on the screen are the program's: a
    // press that began elsewhere and is released over a row chooses
    // nothing, and a button let go anywhere is let go for the program too.
    var BUTTON_BITS = [1, 4, 2]; // the browser's left, middle, right
    function onPointer(e) {
        if (e.pointerType === "touch") return;
        var bit = BUTTON_BITS[e.button] || 0;
        if (e.type === "pointerdown") {
            app.focus({ preventScroll: true });
            canvas.setPointerCapture(e.pointerId);
            owned |= bit;
        } else if (e.type === "pointermove" && bit && e.buttons & bit) {
            owned |= bit; // another button pressed while one is held here
        }
        if (e.type !== "pointermove") e.preventDefault();
        owned &= e.buttons;
        pointer(cellOf(e.clientX, e.clientY), e.buttons & owned & 7);
    }
    ["pointerdown", "pointerup", "pointermove", "pointerover", "pointercancel"].forEach(
        function (type) {
            canvas.addEventListener(type, onPointer);
        },
    );
    window.addEventListener("blur", function () {
        if (owned) {
            owned = 0;
            pointer(lastCell, 0);
        }
    });
    canvas.addEventListener("contextmenu", function (e) {
        e.preventDefault();
    });
    canvas.addEventListener("auxclick", function (e) {
        e.preventDefault();
    });

    // The wheel over the screen is Up and Down for the program, one key a
    // notch, and never scrolls the page; with Ctrl (also what a touchpad's
    // pinch sends) it zooms the page, as on any page.
    canvas.addEventListener(
        "wheel",
        function (e) {
            if (state === "stopped" || e.ctrlKey) return;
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
            if (!notches || state !== "running") return;
            var cell = cellOf(e.clientX, e.clientY);
            lastCell = cell;
            pointerMoving = false;
            for (var i = 0; i < Math.abs(notches); i++)
                _web_wheel(
                    cell[0],
                    cell[1],
                    e.buttons & owned & 7,
                    notches > 0 ? KORVEN_KEY_WORDS.Down : KORVEN_KEY_WORDS.Up,
                );
            wakeProgram();
        },
        { passive: false },
    );

    // Touch: one finger moves the pointer and a short tap is a left click;
    // a tap of two fingers is a right click.  Pinching zooms the page.
    canvas.addEventListener(
        "touchstart",
        function (e) {
            var t = e.touches[0];
            if (!touch)
                touch = { fingers: 0, x: t.clientX, y: t.clientY, time: Date.now(), moved: false };
            touch.fingers = Math.max(touch.fingers, e.touches.length);
            if (e.touches.length === 1) pointer(cellOf(t.clientX, t.clientY), 0);
            else touch.moved = touch.moved || e.touches.length > 2;
        },
        { passive: true },
    );
    canvas.addEventListener(
        "touchmove",
        function (e) {
            if (!touch) return;
            var t = e.touches[0];
            if (Math.abs(t.clientX - touch.x) > 10 || Math.abs(t.clientY - touch.y) > 10)
                touch.moved = true;
            if (e.touches.length !== 1) return;
            touch.x = t.clientX;
            touch.y = t.clientY;
            pointer(cellOf(t.clientX, t.clientY), 0);
        },
        { passive: true },
    );
    canvas.addEventListener(
        "touchend",
        function (e) {
            if (!touch || e.touches.length > 0) return;
            var gesture = touch;
            touch = null;
            if (gesture.moved || Date.now() - gesture.time > 500) return;
            e.preventDefault();
            app.focus({ preventScroll: true });
            var cell = cellOf(gesture.x, gesture.y);
            var button = gesture.fingers >= 2 ? 2 : 1;
            pointer(cell, 0);
            pointer(cell, button);
            pointer(cell, 0);
        },
        { passive: false },
    );
    canvas.addEventListener("touchcancel", function () {
        touch = null;
    });

    // What a screen reader says: the rows whose text changed (a new
    // screen's heading and body, the status line), and the highlighted row
    // after any change of the screen, with the frame's characters left
    // out.  The highlighted
    // row is found in the attributes: a run of cells whose background
    // differs from the cells' on either side.
    function readable(row) {
        return row
            .replace(/[\u2500-\u259f]/g, " ")
            .replace(/\s+/g, " ")
            .trim();
    }
    function barOf(screen) {
        var found = [];
        for (var r = 0; r < 25; r++) {
            var attrs = screen.attrs[r],
                runs = [];
            for (var c = 0; c < 80; c++) {
                if (c === 0 || attrs[c] !== attrs[c - 1])
                    runs.push({ start: c, end: c + 1, background: (attrs[c] >> 4) & 7 });
                else runs[runs.length - 1].end = c + 1;
            }
            for (var i = 0; i < runs.length; i++) {
                var before = runs[i - 1],
                    after = runs[i + 1];
                if (
                    (!before && !after) ||
                    (before && before.background === runs[i].background) ||
                    (after && after.background === runs[i].background)
                )
                    continue;
                var text = readable(screen.rows[r].slice(runs[i].start, runs[i].end));
                if (text) found.push(text);
            }
        }
        return found.join(", ");
    }
    // The visually hidden rows follow the screen at once; the live region
    // says what changed since it last spoke, at once after a key or a click,
    // and for the pointer's motion only once it rests (a sweep over the rows
    // says the row it stops on, not every row it crossed).
    function speak() {
        var screen = window.korvenScreen();
        if (!screen) return;
        var text = screen.rows.map(readable);
        for (var r = 0; r < 25; r++) {
            if (text[r] !== shownRows[r]) textRows.children[r].textContent = text[r];
        }
        shownRows = text;
        clearTimeout(restTimer);
        if (pointerMoving) restTimer = setTimeout(announce, KORVEN_POINTER_REST);
        else announce();
    }
    // Says the rows whose text changed and, after any change of the screen,
    // the highlighted row followed by ", selected".
    function announce() {
        var screen = window.korvenScreen();
        if (!screen) return;
        var text = screen.rows.map(readable);
        var attrs = screen.attrs.join();
        var parts = [];
        for (var r = 0; r < 25; r++) {
            if (text[r] && (!announced || text[r] !== announced.text[r])) parts.push(text[r]);
        }
        var changed =
            !announced ||
            parts.length ||
            attrs !== announced.attrs ||
            text.join() !== announced.text.join();
        var bar = barOf(screen);
        if (bar && changed) parts.push(bar + ", selected");
        announced = { text: text, attrs: attrs };
        if (parts.length) said.textContent = parts.join("\n");
    }

    // The bell: each ring its own short tone, after the ones before it, and
    // a flash of the page around the screen (a still frame for a user who
    // asked for less motion).
    function ringOnce() {
        try {
            var AudioContext = window.AudioContext || window.webkitAudioContext;
            if (!audio) audio = new AudioContext();
            if (audio.state !== "running") audio.resume().catch(function () {});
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
                if (--tonesPlaying === 0) audio.suspend();
            };
        } catch (error) {
            // No sound on this browser: the flash alone.
        }
        var now = performance.now(),
            at = Math.max(now, flashFree);
        flashFree = at + 180;
        setTimeout(flash, at - now);
    }
    function flash() {
        stage.classList.remove("korven-bell");
        void stage.offsetWidth;
        stage.classList.add("korven-bell");
        clearTimeout(flashTimer);
        flashTimer = setTimeout(function () {
            stage.classList.remove("korven-bell");
        }, 170);
    }

    // The blink of the cursor and of the cells with the blink bit, held
    // still for a user who asked for less motion.
    function setBlink() {
        var moving = blinking && !still.matches && state !== "stopped";
        if (moving && !blinkTimer) {
            blinkTimer = setInterval(function () {
                _web_blink();
            }, 114);
        } else if (!moving && blinkTimer) {
            clearInterval(blinkTimer);
            blinkTimer = 0;
            if (state !== "stopped") _web_blink_steady();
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
            help.focus({ preventScroll: true });
        });
    });
    document.getElementById("korven-back").addEventListener("click", function (e) {
        e.preventDefault();
        window.scrollTo(0, 0);
        app.focus({ preventScroll: true });
    });

    return {
        fit: fit,
        started: takePendingKeys,
        sleeping: function (w) {
            wake = w;
        },
        frame: function (left, top, width, height, rows, blink) {
            if (state === "stopped") return;
            if (!picture)
                picture = new ImageData(
                    new Uint8ClampedArray(HEAPU8.buffer, _web_picture(), 720 * 400 * 4),
                    720,
                    400,
                );
            if (width > 0) {
                drawnContext.putImageData(picture, 0, 0, left, top, width, height);
                show(left, top, width, height);
            }
            if (width > 0 || rows) speak();
            if (state === "loading") {
                state = "running";
                if (window.performance && performance.mark) performance.mark("korven-first-screen");
                korvenDocuments.start();
            }
            blinking = !!blink;
            setBlink();
        },
        bell: function (count) {
            for (var i = 0; i < count; i++) ringOnce();
        },
        handedOver: function (report, environment) {
            var words = report.split(" ");
            showOutcome(
                "The front program handed the machine over to " + words[1] + ".",
                report,
                "Arguments: " +
                    words.slice(3).join(" ") +
                    "\nEnvironment:" +
                    (environment ? "\n" + environment : " (empty)\n"),
            );
        },
        ended: function (status) {
            showOutcome("The program ended with exit status " + status + ".", "exit " + status, "");
        },
    };
})();

// The screen the program has drawn: 25 rows of 80 glyphs and their
// attribute bytes, without the mouse pointer; null before the first screen.
window.korvenScreen = function () {
    if (typeof _web_shown !== "function" || !runtimeInitialized) return null;
    var at = _web_shown();
    if (!at) return null;
    var cells = HEAPU16.subarray(at >> 1, (at >> 1) + 2000);
    var glyphs = HEAPU16.subarray(_web_glyphs() >> 1, (_web_glyphs() >> 1) + 256);
    var rows = [],
        attrs = [];
    for (var r = 0; r < 25; r++) {
        var text = "",
            bytes = [];
        for (var c = 0; c < 80; c++) {
            var cell = cells[r * 80 + c];
            text += String.fromCharCode(glyphs[cell & 0xff]);
            bytes.push(cell >> 8);
        }
        rows.push(text);
        attrs.push(bytes);
    }
    return { rows: rows, attrs: attrs };
};

Module["onRuntimeInitialized"] = function () {
    korvenPage.started();
};
Module["print"] = function (text) {
    console.log(text);
};
Module["printErr"] = function (text) {
    console.warn(text);
};
// A failure to load or run: the page's loader says it.
