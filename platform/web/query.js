// SPDX-License-Identifier: MIT
// The program's start-up from the query string: ?arg=M&mode=7&VELDRIX=A:
// (also mouse=0 for a PC without a mouse driver, omit=NAME,... for files
// left off the diskette).  What MS-DOS could not hold is cut or refused, and
// every part of the query that is not taken as given is said on the page.
// Bundled into korven.js ahead of the module's code; the command line is
// made once the module's code page table can be asked (before main runs).
var KORVEN_TAIL_MAX = 126;       // the characters of a command tail, before its CR
var KORVEN_ARGUMENTS_MAX = 64;   // the words the program's start-up takes
var KORVEN_ENVIRONMENT_MAX = 122;  // NAME=VALUE, as SET on a command line can make it

Module["arguments"] = [];

// The text of a value for a notice: its start only, when it is long.
function korvenShown(value) {
    var chars = Array.from(value);
    return chars.length > 24 ? chars.slice(0, 24).join("") + "\u2026" : value;
}

// The characters of text that the PC's character set has, at most `room`
// of them; `whole` says whether nothing was cut.
function korvenCodePage(text, room) {
    var kept = "", count = 0;
    for (var character of text) {
        var byte = _web_from_unicode(character.codePointAt(0));
        if (byte <= 0)
            continue;
        if (count === room)
            return {text: kept, bytes: count, whole: false};
        kept += character;
        count++;
    }
    return {text: kept, bytes: count, whole: true};
}

function korvenCommandLine() {
    var query = new URLSearchParams(window.location.search);
    var notices = [];
    var args = [];
    var known = {arg: 1, mode: 1, VELDRIX: 1, mouse: 1, omit: 1};
    var unknown = [];
    query.forEach(function (value, name) {
        if (!known[name] && unknown.indexOf(name) < 0)
            unknown.push(name);
    });
    unknown.forEach(function (name) {
        notices.push(korvenShown(name) + ": the page takes no such setting (it takes arg, " +
                     "mode, VELDRIX, mouse and omit); it is left out.");
    });
    var mode = query.get("mode");
    if (mode !== null) {
        if (/^[0-9]{1,3}$/.test(mode) && Number(mode) <= 255)
            args.push("--mode", String(Number(mode)));
        else
            notices.push("mode=" + korvenShown(mode) + ": the video mode must be a number " +
                         "from 0 to 255 (3 colour, 2 and 7 monochrome); the program runs in " +
                         "mode 3.");
    }
    var mouse = query.get("mouse");
    if (mouse === "0" || mouse === "no")
        args.push("--no-mouse");
    else if (mouse !== null && mouse !== "1" && mouse !== "yes")
        notices.push("mouse=" + korvenShown(mouse) + ": the mouse must be 0 or no (a PC " +
                     "without a mouse driver) or 1 or yes; the PC has its mouse driver.");
    var veldrix = query.get("VELDRIX");
    if (veldrix !== null) {
        var room = KORVEN_ENVIRONMENT_MAX - "VELDRIX=".length;
        var value = korvenCodePage(veldrix, room);
        if (value.whole)
            args.push("--env", "VELDRIX=" + value.text);
        else
            notices.push("VELDRIX=" + korvenShown(veldrix) + ": longer than MS-DOS can hold " +
                         "(at most " + room + " characters); VELDRIX is left unset.");
    }
    var files = (typeof korvenBuild === "object" && korvenBuild.diskette) || [];
    query.getAll("omit").forEach(function (list) {
        list.split(",").forEach(function (name) {
            if (!name)
                return;
            var plain = !/[\/\\]/.test(name) && name !== "." && name !== "..";
            var onDiskette = files.some(function (file) {
                return file.toUpperCase() === name.toUpperCase();
            });
            if (plain && (onDiskette || !files.length))
                args.push("--omit", name);
            else
                notices.push("omit=" + korvenShown(name) + ": not a file of the diskette " +
                             "(" + files.join(", ") + "); nothing is left off for it.");
        });
    });
    args.push("--");
    // The arguments as MS-DOS passes them: each after a space in a command
    // tail of at most 126 characters.
    var tail = 0, cut = false, words = query.getAll("arg");
    for (var i = 0; i < words.length; i++) {
        if (i === KORVEN_ARGUMENTS_MAX) {
            notices.push("The program takes at most " + KORVEN_ARGUMENTS_MAX +
                         " arguments; the others are left out.");
            break;
        }
        var room = KORVEN_TAIL_MAX - tail - 1;
        if (room <= 0) {
            cut = true;
            break;
        }
        var word = korvenCodePage(words[i], room);
        args.push(word.text);
        tail += 1 + word.bytes;
        if (!word.whole) {
            cut = true;
            break;
        }
    }
    if (cut)
        notices.push("The arguments are longer than an MS-DOS command line can hold (" +
                     KORVEN_TAIL_MAX + " characters): they are cut there.");
    var notice = document.getElementById("korven-notice");
    notice.textContent = notices.join(" ");
    window.dispatchEvent(new Event("resize"));
    return args;
}

Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
    Array.prototype.push.apply(Module["arguments"], korvenCommandLine());
}]);
