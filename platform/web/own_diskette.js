// SPDX-License-Identifier: MIT
// The user's own diskette: a folder (chosen with "Open a diskette folder..."
// or dropped on the page), or files dropped on it, replace the built-in
// diskette.  Its files of the diskette's names (DEMO.DOC ... KORVEN.MGR,
// PLAYBACK.EXE, INTERACT.EXE, in any case, as MS-DOS does not tell case
// apart) are kept for this tab's session and the page starts afresh on them;
// the program then finds them as the terminal build finds a diskette's.
// Bundled into korven.js ahead of the module's code.
var KORVEN_OWN_KEY = "korven-own-diskette";
var KORVEN_DISKETTE_BYTES = 1474560;   // a 1.44 MB diskette

var korvenOwn = (function () {
    var input = document.getElementById("korven-folder");
    var builtIn = document.getElementById("korven-built-in");
    var status = document.getElementById("korven-diskette-status");
    if (!input || !status)
        return {};
    var names = (typeof korvenBuild === "object" && korvenBuild.diskette) || [];

    function say(text) {
        status.textContent = text;
    }

    function isDisketteFile(name) {
        return names.some(function (file) { return file.toUpperCase() === name.toUpperCase(); });
    }

    function toText(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }

    // Keeps the files (File objects of one folder's top level) and starts
    // the page afresh on them.
    function take(files) {
        var chosen = files.filter(function (file) { return isDisketteFile(file.name); });
        if (!chosen.length) {
            say("Nothing was loaded: " + (files.length ? "the folder holds none" : "no files came") +
                " of the diskette's files (" + names.join(", ") + "). The program goes on " +
                "with the diskette it has.");
            return;
        }
        var total = chosen.reduce(function (sum, file) { return sum + file.size; }, 0);
        if (total > KORVEN_DISKETTE_BYTES) {
            say("Nothing was loaded: the diskette's files come to " + total.toLocaleString("en") +
                " bytes, more than a 1.44 MB diskette holds.");
            return;
        }
        Promise.all(chosen.map(function (file) {
            return file.arrayBuffer().then(function (data) {
                return {name: file.name, data: toText(new Uint8Array(data))};
            });
        })).then(function (kept) {
            try {
                sessionStorage.setItem(KORVEN_OWN_KEY, JSON.stringify(kept));
            } catch (error) {
                say("Nothing was loaded: this browser does not let the page keep the files.");
                return;
            }
            window.location.reload();
        }, function () {
            say("Nothing was loaded: the files could not be read.");
        });
    }

    input.addEventListener("change", function () {
        // A folder's own files only, not those of folders inside it.
        var files = Array.from(input.files).filter(function (file) {
            return (file.webkitRelativePath || file.name).split("/").length <= 2;
        });
        input.value = "";
        take(files);
    });

    function entryFiles(entry) {
        if (entry.isFile)
            return new Promise(function (resolve) { entry.file(function (f) { resolve([f]); },
                                                               function () { resolve([]); }); });
        return new Promise(function (resolve) {
            var reader = entry.createReader(), found = [];
            (function more() {
                reader.readEntries(function (entries) {
                    if (!entries.length) {
                        Promise.all(found).then(function (lists) { resolve([].concat.apply([], lists)); });
                        return;
                    }
                    entries.forEach(function (e) { if (e.isFile) found.push(entryFiles(e)); });
                    more();
                }, function () { resolve([]); });
            })();
        });
    }

    window.addEventListener("dragover", function (e) {
        if (e.dataTransfer && Array.from(e.dataTransfer.types).indexOf("Files") >= 0) {
            e.preventDefault();
            e.dataTransfer.dropEffect = "copy";
        }
    });
    window.addEventListener("drop", function (e) {
        if (!e.dataTransfer || !e.dataTransfer.files.length)
            return;
        e.preventDefault();
        var items = Array.from(e.dataTransfer.items || []).map(function (item) {
            return item.webkitGetAsEntry && item.webkitGetAsEntry();
        }).filter(Boolean);
        if (!items.length) {
            take(Array.from(e.dataTransfer.files));
            return;
        }
        Promise.all(items.map(entryFiles)).then(function (lists) {
            take([].concat.apply([], lists));
        });
    });

    builtIn.addEventListener("click", function () {
        sessionStorage.removeItem(KORVEN_OWN_KEY);
        window.location.reload();
    });

    // Before the program starts: the kept diskette in place of the built-in one.
    function install() {
        var kept = null;
        try {
            kept = JSON.parse(sessionStorage.getItem(KORVEN_OWN_KEY) || "null");
        } catch (error) {
            kept = null;
        }
        if (!Array.isArray(kept) || !kept.length)
            return;
        // The module's file system takes a name in its buffer, then the
        // file's bytes where it says.
        function named(name) {
            var at = _web_file_name();
            for (var i = 0; i < name.length && i < 63; i++)
                HEAPU8[at + i] = name.charCodeAt(i) & 0xFF;
            HEAPU8[at + i] = 0;
        }
        names.forEach(function (name) {
            named(name);
            _web_file_remove();
        });
        var listed = [];
        kept.forEach(function (file) {
            var text = atob(file.data);
            named(file.name);
            var at = _web_file_make(text.length);
            if (!at)
                return;
            for (var i = 0; i < text.length; i++)
                HEAPU8[at + i] = text.charCodeAt(i);
            listed.push(file.name + " (" + text.length.toLocaleString("en") + " bytes)");
        });
        var missing = names.filter(function (name) {
            return !kept.some(function (file) { return file.name.toUpperCase() === name; });
        });
        say("The program runs on your diskette: " + listed.join(", ") + "." +
            (missing.length ? " Not on it: " + missing.join(", ") + "." : ""));
        builtIn.hidden = false;
    }

    // Before the program starts, once the module is there.
    Module["preRun"] = [install].concat(Module["preRun"] || []);
    return {take: take};
})();
