// SPDX-License-Identifier: MIT
// The program's start-up from the address: ?arg=M&mode=7&VELDRIX=A: (also
// mouse=0 for a PC without a mouse driver, omit=NAME,... for files left off
// the diskette).  What MS-DOS could not hold is cut or refused, a character
// the PC has not refuses its setting, and every part of the address that is
// not taken as given is said on the page, above the screen, in two lines at
// most; the parameters that sharing a link adds (utm_source, fbclid...) are
// passed over in silence.  Written into index.html ahead of the loader, so
// that the notices are on the page's first picture and the command line is
// ready before the module arrives.
(function () {
    var KORVEN_TAIL_MAX = 126; // the characters of a command tail, before its CR
    var KORVEN_ARGUMENTS_MAX = 64; // the words the program's start-up takes
    var KORVEN_ENVIRONMENT_MAX = 122; // NAME=VALUE, as SET on a command line can make it
    var KORVEN_MODE_MAX = 255; // the video mode is a byte
    var KORVEN_SETTINGS = ["arg", "mode", "VELDRIX", "mouse", "omit"];
    // The settings that may be given more than once: each is one more of them.
    var KORVEN_REPEATABLE = { arg: true, omit: true };
    // The parameters that sites and mail add to a shared link.
    var KORVEN_TRACKING = /^(utm_.*|fbclid|gclid|msclkid|mc_cid|mc_eid|_ga|ref)$/i;
    // How many unknown names a notice lists before "and N more".
    var KORVEN_NAMES_SHOWN = 3;

    // The glyphs of code page 437 that are not ASCII's printable characters:
    // bytes 1 to 31, then 127 to 255 (byte 255 is the no-break space).
    var KORVEN_GLYPHS_LOW = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
    var KORVEN_GLYPHS_HIGH =
        "⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪" +
        "┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

    // The byte of the PC's character set that shows a character, or -1 for a
    // character the PC has not.
    function korvenPcByte(character) {
        var code = character.codePointAt(0);
        if (code >= 32 && code < 127) return code;
        var at = KORVEN_GLYPHS_LOW.indexOf(character);
        if (at >= 0) return at + 1;
        at = KORVEN_GLYPHS_HIGH.indexOf(character);
        return at >= 0 ? at + 127 : -1;
    }

    // The text of a value for a notice: its start only, when it is long.
    function korvenShown(value) {
        var chars = Array.from(value);
        return chars.length > 24 ? chars.slice(0, 24).join("") + "\u2026" : value;
    }

    // The first character of text that the PC's character set has not, or null.
    function korvenForeign(text) {
        var chars = Array.from(text);
        for (var i = 0; i < chars.length; i++) {
            if (korvenPcByte(chars[i]) < 0) return chars[i];
        }
        return null;
    }

    // Names for a notice: the first few, then how many more.
    function korvenNames(names) {
        var shown = names.slice(0, KORVEN_NAMES_SHOWN).map(korvenShown).join(", ");
        return names.length > KORVEN_NAMES_SHOWN
            ? shown + " and " + (names.length - KORVEN_NAMES_SHOWN) + " more"
            : shown;
    }

    // The module's command line from a query string, and the notices about the
    // parts of it that are not taken as given: {args, notices}.  `files` are the
    // diskette's file names.
    function korvenCommandLine(search, files) {
        var query = new URLSearchParams(search);
        var notices = [];
        var args = [];
        var unknown = [];
        var given = {};
        query.forEach(function (value, name) {
            if (KORVEN_TRACKING.test(name)) return;
            if (KORVEN_SETTINGS.indexOf(name) < 0) {
                if (unknown.indexOf(name) < 0) unknown.push(name);
                return;
            }
            given[name] = (given[name] || 0) + 1;
        });
        if (unknown.length)
            notices.push(
                korvenNames(unknown) +
                    (unknown.length === 1
                        ? ": the page takes no such setting (it takes "
                        : ": the page takes no such settings (it takes ") +
                    "arg, mode, VELDRIX, mouse and omit); " +
                    (unknown.length === 1 ? "it is" : "they are") +
                    " left out.",
            );
        KORVEN_SETTINGS.forEach(function (name) {
            if (given[name] > 1 && !KORVEN_REPEATABLE[name])
                notices.push(
                    name +
                        " is given " +
                        given[name] +
                        " times: the first, " +
                        name +
                        "=" +
                        korvenShown(query.get(name)) +
                        ", is taken.",
                );
        });
        var mode = query.get("mode");
        if (mode !== null) {
            if (/^[0-9]{1,3}$/.test(mode) && Number(mode) <= KORVEN_MODE_MAX)
                args.push("--mode", String(Number(mode)));
            else
                notices.push(
                    "mode=" +
                        korvenShown(mode) +
                        ": the video mode must be a number from 0 to " +
                        KORVEN_MODE_MAX +
                        " (3 colour, 2 and 7 monochrome); the program runs in mode 3.",
                );
        }
        var mouse = query.get("mouse");
        if (mouse === "0" || mouse === "no") args.push("--no-mouse");
        else if (mouse !== null && mouse !== "1" && mouse !== "yes")
            notices.push(
                "mouse=" +
                    korvenShown(mouse) +
                    ": the mouse must be 0 or no (a PC without a mouse driver) or 1 or yes; " +
                    "the PC has its mouse driver.",
            );
        var veldrix = query.get("VELDRIX");
        if (veldrix !== null) {
            var room = KORVEN_ENVIRONMENT_MAX - "VELDRIX=".length;
            var foreign = korvenForeign(veldrix);
            if (foreign)
                notices.push(
                    "VELDRIX=" +
                        korvenShown(veldrix) +
                        ": " +
                        foreign +
                        " is not a character of the PC (code page 437); VELDRIX is left unset.",
                );
            else if (Array.from(veldrix).length > room)
                notices.push(
                    "VELDRIX=" +
                        korvenShown(veldrix) +
                        ": longer than MS-DOS can hold (at most " +
                        room +
                        " characters); VELDRIX is left unset.",
                );
            else args.push("--env", "VELDRIX=" + veldrix);
        }
        var refused = [];
        query.getAll("omit").forEach(function (list) {
            list.split(",").forEach(function (name) {
                if (!name) return;
                var plain = !/[/\\]/.test(name) && name !== "." && name !== "..";
                var onDiskette = files.some(function (file) {
                    return file.toUpperCase() === name.toUpperCase();
                });
                if (plain && (onDiskette || !files.length)) args.push("--omit", name);
                else refused.push("omit=" + name);
            });
        });
        if (refused.length)
            notices.push(
                korvenNames(refused) +
                    ": not " +
                    (refused.length === 1 ? "a file" : "files") +
                    " of the diskette (" +
                    files.join(", ") +
                    "); nothing is left off for " +
                    (refused.length === 1 ? "it." : "them."),
            );
        args.push("--");
        // The arguments as MS-DOS passes them: each after a space in a command
        // tail of at most 126 characters.
        var tail = 0;
        var words = query.getAll("arg");
        for (var i = 0; i < words.length; i++) {
            if (i === KORVEN_ARGUMENTS_MAX) {
                notices.push(
                    "The program takes at most " +
                        KORVEN_ARGUMENTS_MAX +
                        " arguments; the others are left out.",
                );
                break;
            }
            var character = korvenForeign(words[i]);
            if (character) {
                notices.push(
                    "arg=" +
                        korvenShown(words[i]) +
                        ": " +
                        character +
                        " is not a character of the PC (code page 437); this argument and " +
                        "the ones after it are left out.",
                );
                break;
            }
            var chars = Array.from(words[i]);
            var left = KORVEN_TAIL_MAX - tail - 1;
            if (chars.length > left) {
                if (left > 0) args.push(chars.slice(0, left).join(""));
                notices.push(
                    "The arguments are longer than an MS-DOS command line can hold (" +
                        KORVEN_TAIL_MAX +
                        " characters): they are cut there.",
                );
                break;
            }
            args.push(words[i]);
            tail += 1 + chars.length;
        }
        return { args: args, notices: notices };
    }

    // The sentences of the notice above the screen.
    var korvenNoticeSentences = [];

    // Adds sentences to the notice above the screen and shows it: as much of
    // them as two lines hold, all of them behind "Details" when they need more.
    // The text is said once, politely.
    function korvenNotice(sentences) {
        if (!sentences.length) return;
        var box = document.getElementById("korven-notice");
        var text = document.getElementById("korven-notice-text");
        var details = document.getElementById("korven-notice-details");
        var list = document.getElementById("korven-notice-list");
        korvenNoticeSentences = korvenNoticeSentences.concat(sentences);
        sentences.forEach(function (sentence) {
            var item = document.createElement("li");
            item.textContent = sentence;
            list.appendChild(item);
        });
        details.open = false;
        text.textContent = korvenNoticeSentences.join(" ");
        box.hidden = false;
        korvenNoticeFits();
    }

    // "Details" is offered when the notice's text needs more than its two lines.
    function korvenNoticeFits() {
        var text = document.getElementById("korven-notice-text");
        var details = document.getElementById("korven-notice-details");
        if (!details.open) details.hidden = text.scrollHeight <= text.clientHeight + 1;
    }

    // The names the page's other scripts take.
    window.korvenPcByte = korvenPcByte;
    window.korvenNotice = korvenNotice;

    var Module = (window.Module = window.Module || {});
    var files = (typeof korvenBuild === "object" && korvenBuild.diskette) || [];
    var line = korvenCommandLine(window.location.search, files);
    // The command line the module's main is given (also for tests and tools).
    Module.arguments = line.args;
    korvenNotice(line.notices);
    window.addEventListener("resize", korvenNoticeFits);
    document.getElementById("korven-notice-close").addEventListener("click", function () {
        var notice = document.getElementById("korven-notice");
        var hadFocus = notice.contains(document.activeElement);
        notice.hidden = true;
        if (hadFocus) document.getElementById("korven-app").focus({ preventScroll: true });
    });
})();
