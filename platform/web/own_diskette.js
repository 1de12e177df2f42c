// SPDX-License-Identifier: MIT
// The user's own diskette: a folder (chosen with "Open a diskette folder..."
// or dropped on the page), or files dropped on it, replace the built-in
// diskette.  Its files of the diskette's names (DEMO.DOC ... KORVEN.MGR,
// PLAYBACK.EXE, INTERACT.EXE, in any case, as MS-DOS does not tell case
// apart) are kept for this tab's session and the page starts afresh on them;
// the program then finds them as the terminal build finds a diskette's.
// Bundled into the module's script ahead of the module's code.
var KORVEN_OWN_KEY = "korven-own-diskette";
// What the page took from the user's diskette, and where it was said:
// {text, where: "view" or "section", fresh: not yet said above the screen}.
var KORVEN_OWN_SAID_KEY = "korven-own-diskette-said";
var KORVEN_DISKETTE_BYTES = 1474560; // a 1.44 MB diskette

(function () {
    var input = document.getElementById("korven-folder");
    var builtIn = document.getElementById("korven-built-in");
    var status = document.getElementById("korven-diskette-status");
    var view = document.getElementById("korven-view");
    if (!input || !status) return;
    var names = (typeof korvenBuild === "object" && korvenBuild.diskette) || [];

    // An outcome said where the user is: above the screen for a folder
    // dropped on it, else beside the button, brought into view.
    function say(text, where) {
        if (where === "view") {
            korvenNotice([text]);
            return;
        }
        status.textContent = text;
        var box = status.getBoundingClientRect();
        if (box.top < 0 || box.bottom > document.documentElement.clientHeight)
            status.scrollIntoView({ block: "nearest" });
    }

    function diskName(name) {
        for (var i = 0; i < names.length; i++) {
            if (names[i].toUpperCase() === name.toUpperCase()) return names[i];
        }
        return null;
    }

    function toText(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }

    // Of files whose names differ only in case, one is taken: the first in
    // the order of the names' characters, which puts the name as MS-DOS
    // names it (in capitals) first.  Returns {chosen, sentences} (the
    // sentences say which was taken).
    function oneOfEach(files) {
        var byName = {};
        files.forEach(function (file) {
            var name = diskName(file.name);
            if (name) (byName[name] = byName[name] || []).push(file);
        });
        var chosen = [];
        var sentences = [];
        names.forEach(function (name) {
            var group = byName[name];
            if (!group) return;
            group.sort(function (a, b) {
                return a.name < b.name ? -1 : 1;
            });
            chosen.push(group[0]);
            if (group.length > 1)
                sentences.push(
                    group
                        .map(function (file) {
                            return file.name;
                        })
                        .join(", ") +
                        ": names that differ only in case, which MS-DOS takes for one; " +
                        group[0].name +
                        " is taken.",
                );
        });
        return { chosen: chosen, sentences: sentences };
    }

    // Keeps the files (File objects of one folder's top level) and starts
    // the page afresh on them; `where` the user gave them ("view": dropped
    // on the screen's part of the page).
    function take(files, where) {
        var picked = oneOfEach(files);
        var chosen = picked.chosen;
        if (!chosen.length) {
            say(
                "Nothing was loaded: " +
                    (files.length ? "the folder holds none" : "no files came") +
                    " of the diskette's files (" +
                    names.join(", ") +
                    "). The program goes on with the diskette it has.",
                where,
            );
            return;
        }
        var total = chosen.reduce(function (sum, file) {
            return sum + file.size;
        }, 0);
        if (total > KORVEN_DISKETTE_BYTES) {
            say(
                "Nothing was loaded: the diskette's files come to " +
                    total.toLocaleString("en") +
                    " bytes, more than a 1.44 MB diskette holds.",
                where,
            );
            return;
        }
        var missing = names.filter(function (name) {
            return !chosen.some(function (file) {
                return file.name.toUpperCase() === name.toUpperCase();
            });
        });
        var text =
            "The program runs on your diskette: " +
            chosen
                .map(function (file) {
                    return file.name + " (" + file.size.toLocaleString("en") + " bytes)";
                })
                .join(", ") +
            "." +
            (missing.length ? " Not on it: " + missing.join(", ") + "." : "") +
            (picked.sentences.length ? " " + picked.sentences.join(" ") : "");
        Promise.all(
            chosen.map(function (file) {
                return file.arrayBuffer().then(function (data) {
                    return { name: file.name, data: toText(new Uint8Array(data)) };
                });
            }),
        ).then(
            function (kept) {
                try {
                    sessionStorage.setItem(KORVEN_OWN_KEY, JSON.stringify(kept));
                    sessionStorage.setItem(
                        KORVEN_OWN_SAID_KEY,
                        JSON.stringify({ text: text, where: where, fresh: true }),
                    );
                } catch (error) {
                    sessionStorage.removeItem(KORVEN_OWN_KEY);
                    say(
                        "Nothing was loaded: this browser does not let the page keep the files.",
                        where,
                    );
                    return;
                }
                // The new start shows the outcome where the user gave the
                // folder, rather than where the page was scrolled to.
                history.scrollRestoration = "manual";
                window.location.reload();
            },
            function () {
                say("Nothing was loaded: the files could not be read.", where);
            },
        );
    }

    input.addEventListener("change", function () {
        // A folder's own files only, not those of folders inside it.
        var files = Array.from(input.files).filter(function (file) {
            return (file.webkitRelativePath || file.name).split("/").length <= 2;
        });
        input.value = "";
        take(files, "section");
    });

    function entryFiles(entry) {
        if (entry.isFile)
            return new Promise(function (resolve) {
                entry.file(
                    function (f) {
                        resolve([f]);
                    },
                    function () {
                        resolve([]);
                    },
                );
            });
        return new Promise(function (resolve) {
            var reader = entry.createReader(),
                found = [];
            (function more() {
                reader.readEntries(
                    function (entries) {
                        if (!entries.length) {
                            Promise.all(found).then(function (lists) {
                                resolve([].concat.apply([], lists));
                            });
                            return;
                        }
                        entries.forEach(function (e) {
                            if (e.isFile) found.push(entryFiles(e));
                        });
                        more();
                    },
                    function () {
                        resolve([]);
                    },
                );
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
        if (!e.dataTransfer || !e.dataTransfer.files.length) return;
        e.preventDefault();
        var where = view && view.contains(e.target) ? "view" : "section";
        var items = Array.from(e.dataTransfer.items || [])
            .map(function (item) {
                return item.webkitGetAsEntry && item.webkitGetAsEntry();
            })
            .filter(Boolean);
        if (!items.length) {
            take(Array.from(e.dataTransfer.files), where);
            return;
        }
        Promise.all(items.map(entryFiles)).then(function (lists) {
            take([].concat.apply([], lists), where);
        });
    });

    builtIn.addEventListener("click", function () {
        sessionStorage.removeItem(KORVEN_OWN_KEY);
        sessionStorage.removeItem(KORVEN_OWN_SAID_KEY);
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
        if (!Array.isArray(kept) || !kept.length) return;
        // The module's file system takes a name in its buffer, then the
        // file's bytes where it says.
        function named(name) {
            var at = _web_file_name();
            for (var i = 0; i < name.length && i < 63; i++)
                HEAPU8[at + i] = name.charCodeAt(i) & 0xff;
            HEAPU8[at + i] = 0;
        }
        names.forEach(function (name) {
            named(name);
            _web_file_remove();
        });
        kept.forEach(function (file) {
            var text = atob(file.data);
            named(file.name);
            var at = _web_file_make(text.length);
            if (!at) return;
            for (var i = 0; i < text.length; i++) HEAPU8[at + i] = text.charCodeAt(i);
        });
    }

    // Before the program starts, once the module is there.
    Module["preRun"] = [install].concat(Module["preRun"] || []);
})();
