// SPDX-License-Identifier: MIT
// The checks of the page's JavaScript (tools/javascript/check.sh; the ctest
// conventions.js_lint): the recommended rules, strict equality, and the
// names each script may take from the others and from the module's glue.
// The scripts are classic scripts sharing the window: a name one of them
// defines for another is marked "exported" where it is defined.
import js from "@eslint/js";
import globals from "globals";

// What the module's glue gives the scripts bundled ahead of it.
const glue = {
    Module: "writable",
    HEAPU8: "readonly",
    HEAPU16: "readonly",
    runtimeInitialized: "readonly",
    _web_key: "readonly",
    _web_pointer: "readonly",
    _web_wheel: "readonly",
    _web_blink: "readonly",
    _web_blink_steady: "readonly",
    _web_shown: "readonly",
    _web_glyphs: "readonly",
    _web_picture: "readonly",
    _web_file_name: "readonly",
    _web_file_make: "readonly",
    _web_file_remove: "readonly",
    _web_fetched_waiting: "readonly",
    _web_fetched_room: "readonly",
    _web_fetched_arrived: "readonly",
};
// The build's names, written into the page ahead of its start-up script.
const build = { korvenBuild: "readonly" };
// The key words of the one key table, written ahead of page.js in the
// module's script.
const keys = { KORVEN_KEY_WORDS: "readonly" };
// What documents.js, bundled with page.js, defines for it.
const documents = { korvenDocuments: "readonly" };
// What the page's start-up script (query.js) defines for the others.
const start = { ...build, korvenPcByte: "readonly", korvenNotice: "readonly" };

export default [
    js.configs.recommended,
    {
        languageOptions: {
            ecmaVersion: 2020,
            sourceType: "script",
            globals: globals.browser,
        },
        rules: {
            eqeqeq: "error",
            "no-unused-vars": ["error", { caughtErrors: "none" }],
            "no-shadow": "error",
        },
    },
    {
        files: ["platform/web/page.js", "platform/web/own_diskette.js"],
        languageOptions: { globals: { ...glue, ...start, ...keys, ...documents } },
    },
    {
        files: ["platform/web/documents.js"],
        languageOptions: { globals: { ...glue, ...build } },
    },
    {
        files: ["platform/web/query.js"],
        languageOptions: { globals: build },
    },
    {
        files: ["platform/web/loader.js"],
        languageOptions: { globals: start },
    },
    {
        files: ["platform/web/sw.js"],
        languageOptions: { globals: globals.serviceworker },
    },
    {
        files: ["**/*.mjs"],
        languageOptions: { sourceType: "module", globals: globals.node },
    },
];
