// The page around the module: the query string becomes the module's
// command line; keys, the pointer and touches become the emulated PC's
// keyboard and mouse; the module's pictures go onto the canvas, its text
// into a live region; a hand-over or the end of the program is shown with a
// "Run again" button.  Bundled into korven.js ahead of the module's code.

// Scan codes of the keys without a character: alone, with Shift, with Ctrl,
// with Alt, as the PC's keyboard BIOS gives them.
var KORVEN_SCAN_CODES = {
    ArrowUp: [0x48, 0x48, 0x8D, 0x98], ArrowDown: [0x50, 0x50, 0x91, 0xA0],
    ArrowRight: [0x4D, 0x4D, 0x74, 0x9D], ArrowLeft: [0x4B, 0x4B, 0x73, 0x9B],
    Home: [0x47, 0x47, 0x77, 0x97], End: [0x4F, 0x4F, 0x75, 0x9F],
    PageUp: [0x49, 0x49, 0x84, 0x99], PageDown: [0x51, 0x51, 0x76, 0xA1],
    Insert: [0x52, 0x52, 0x92, 0xA2], Delete: [0x53, 0x53, 0x93, 0xA3],
    F1: [0x3B, 0x54, 0x5E, 0x68], F2: [0x3C, 0x55, 0x5F, 0x69], F3: [0x3D, 0x56, 0x60, 0x6A],
    F4: [0x3E, 0x57, 0x61, 0x6B], F5: [0x3F, 0x58, 0x62, 0x6C], F6: [0x40, 0x59, 0x63, 0x6D],
    F7: [0x41, 0x5A, 0x64, 0x6E], F8: [0x42, 0x5B, 0x65, 0x6F], F9: [0x43, 0x5C, 0x66, 0x70],
    F10: [0x44, 0x5D, 0x67, 0x71]
};

// Scan codes of the PC's letter and digit keys by their place on the
// keyboard, for Alt with a letter or a digit.
var KORVEN_ALT_CODES = (function () {
    var codes = {};
    var rows = [["QWERTYUIOP", 0x10], ["ASDFGHJKL", 0x1E], ["ZXCVBNM", 0x2C]];
    rows.forEach(function (row) {
        for (var i = 0; i < row[0].length; i++)
            codes["Key" + row[0][i]] = row[1] + i;
    });
    for (var d = 1; d <= 9; d++)
        codes["Digit" + d] = 0x78 + d - 1;
    codes.Digit0 = 0x81;
    codes.Minus = 0x82;
    codes.Equal = 0x83;
    return codes;
})();

// The BIOS key word of a key event, or -1 for a key the PC is not given
// (the browser keeps those: Ctrl and a letter, Meta, F11, F12...).
function korvenKeyWord(e) {
    var altGraph = e.getModifierState && e.getModifierState("AltGraph");
    var alt = e.altKey && !altGraph, ctrl = e.ctrlKey && !altGraph;
    if (e.metaKey)
        return -1;
    var scan = KORVEN_SCAN_CODES[e.key];
    if (scan)
        return (alt ? scan[3] : ctrl ? scan[2] : e.shiftKey ? scan[1] : scan[0]) << 8;
    switch (e.key) {
    case "Enter": return ctrl ? 0x1C0A : 0x1C0D;
    case "Escape": return 0x011B;
    case "Backspace": return 0x0E08;
    case "Tab": return e.shiftKey ? 0x0F00 : 0x0F09;
    }
    if (alt) {
        var code = KORVEN_ALT_CODES[e.code];
        return code === undefined ? -1 : code << 8;
    }
    if (ctrl)
        return -1;
    var chars = Array.from(e.key || "");
    if (chars.length !== 1)
        return -1;
    var byte = _web_from_unicode(chars[0].codePointAt(0));
    return byte > 0 ? byte : -1;
}

var korvenPage = (function () {
    var canvas = document.getElementById("korven-screen");
    var context = canvas.getContext("2d", {alpha: false});
    var textRows = document.getElementById("korven-text");
    var panel = document.getElementById("korven-outcome");
    var state = "loading";   // "running", "stopped"
    var wake = null;
    var picture = null;
    var blinkTimer = 0;
    var audio = null;
    var touch = null;

    for (var r = 0; r < 25; r++)
        textRows.appendChild(document.createElement("div"));

    // Crisp integer scaling: the largest whole number of device pixels a
    // picture pixel that fits the window.
    function fit() {
        var ratio = window.devicePixelRatio || 1;
        var height = window.innerHeight - document.getElementById("korven-notice").offsetHeight;
        var scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / 720,
                                                    height * ratio / 400)));
        canvas.style.width = (720 * scale / ratio) + "px";
        canvas.style.height = (400 * scale / ratio) + "px";
    }
    window.addEventListener("resize", fit);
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
        _web_pointer(cell[0], cell[1], buttons);
        wakeProgram();
    }

    window.addEventListener("keydown", function (e) {
        if (state !== "running")
            return;
        var word = korvenKeyWord(e);
        if (word < 0)
            return;
        e.preventDefault();
        e.stopPropagation();
        _web_key(word);
        wakeProgram();
    }, true);

    function onPointer(e) {
        if (e.pointerType === "touch")
            return;
        if (e.type === "pointerdown") {
            canvas.focus();
            canvas.setPointerCapture(e.pointerId);
        }
        if (e.type !== "pointermove")
            e.preventDefault();
        pointer(cellOf(e.clientX, e.clientY), e.buttons & 7);
    }
    ["pointerdown", "pointerup", "pointermove"].forEach(function (type) {
        canvas.addEventListener(type, onPointer);
    });
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    canvas.addEventListener("auxclick", function (e) { e.preventDefault(); });

    // Touch: one finger moves the pointer and a short tap is a left click;
    // a tap of two fingers is a right click.
    canvas.addEventListener("touchstart", function (e) {
        e.preventDefault();
        var t = e.touches[0];
        if (!touch)
            touch = {fingers: 0, x: t.clientX, y: t.clientY, time: Date.now(), moved: false};
        touch.fingers = Math.max(touch.fingers, e.touches.length);
        if (e.touches.length === 1)
            pointer(cellOf(t.clientX, t.clientY), 0);
    }, {passive: false});
    canvas.addEventListener("touchmove", function (e) {
        e.preventDefault();
        if (!touch || e.touches.length !== 1)
            return;
        var t = e.touches[0];
        if (Math.abs(t.clientX - touch.x) > 10 || Math.abs(t.clientY - touch.y) > 10)
            touch.moved = true;
        touch.x = t.clientX;
        touch.y = t.clientY;
        pointer(cellOf(t.clientX, t.clientY), 0);
    }, {passive: false});
    canvas.addEventListener("touchend", function (e) {
        e.preventDefault();
        if (!touch || e.touches.length > 0)
            return;
        var gesture = touch;
        touch = null;
        if (gesture.moved || Date.now() - gesture.time > 500)
            return;
        var cell = cellOf(gesture.x, gesture.y);
        var button = gesture.fingers >= 2 ? 2 : 1;
        pointer(cell, 0);
        pointer(cell, button);
        pointer(cell, 0);
    }, {passive: false});
    canvas.addEventListener("touchcancel", function () { touch = null; });

    function showOutcome(heading, line, details) {
        state = "stopped";
        wake = null;
        if (blinkTimer) {
            clearInterval(blinkTimer);
            blinkTimer = 0;
        }
        document.getElementById("korven-outcome-heading").textContent = heading;
        document.getElementById("korven-outcome-line").textContent = line;
        document.getElementById("korven-outcome-details").textContent = details;
        panel.hidden = false;
        document.getElementById("korven-again").focus();
    }

    document.getElementById("korven-again").addEventListener("click", function () {
        window.location.reload();
    });

    return {
        fit: fit,
        sleeping: function (w) {
            wake = w;
        },
        frame: function (left, top, width, height, rows, blinking) {
            if (state === "stopped")
                return;
            if (!picture)
                picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, _web_picture(),
                                                              720 * 400 * 4), 720, 400);
            if (width > 0)
                context.putImageData(picture, 0, 0, left, top, width, height);
            if (rows) {
                var screen = window.korvenScreen();
                for (var r = 0; r < 25; r++) {
                    if (rows & (1 << r))
                        textRows.children[r].textContent = screen.rows[r];
                }
            }
            if (state === "loading") {
                state = "running";
                canvas.focus();
                if (window.performance && performance.mark)
                    performance.mark("korven-first-screen");
            }
            if (blinking && !blinkTimer)
                blinkTimer = setInterval(function () { _web_blink(); }, 114);
            else if (!blinking && blinkTimer) {
                clearInterval(blinkTimer);
                blinkTimer = 0;
            }
        },
        bell: function () {
            try {
                var AudioContext = window.AudioContext || window.webkitAudioContext;
                if (!audio)
                    audio = new AudioContext();
                audio.resume();
                var tone = audio.createOscillator();
                var level = audio.createGain();
                tone.type = "square";
                tone.frequency.value = 800;
                level.gain.value = 0.05;
                tone.connect(level).connect(audio.destination);
                tone.start();
                tone.stop(audio.currentTime + 0.12);
                tone.onended = function () { audio.suspend(); };
            } catch (error) {
                // No sound on this browser: the bell stays silent.
            }
        },
        handedOver: function (report, environment) {
            var words = report.split(" ");
            showOutcome("The front program handed the machine over to " + words[1] + ".",
                        report, "Arguments: " + words.slice(3).join(" ") + "\nEnvironment:" +
                        (environment ? "\n" + environment : " (empty)\n"));
        },
        ended: function (status) {
            showOutcome("The program ended with exit status " + status + ".", "exit " + status, "");
        },
        failed: function (text) {
            showOutcome("The program cannot run here.", text, "");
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

Module["print"] = function (text) { console.log(text); };
Module["printErr"] = function (text) { console.warn(text); };
// A failure to load or run: the page's loader says it.
