#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Mutation testing: does a test notice when a rule of the program breaks?

Each mutant of the list (tools/mutants.txt) names a file, a piece of its
text (a comparison, a constant, a condition) and what to put in its place,
and the behaviour that change breaks.  The mutants are applied one at a time
to a copy of the tree in a build tree of its own (build-mutants/), which is
rebuilt; then the tests that matter for the file run, and stop at the first
failure.  A mutant no test notices is a survivor: a missing test, or a
fault in the code.  Usage:

  python3 tools/mutants.py [options] [MUTANT|PATH ...]

MUTANT is a mutant's name or a shell pattern of names (config.*); PATH a
file or folder of the tree (platform/dos/): only those mutants run.

  --check             only check the list: every pattern matches its file
                      once, every mutant has its fields and its tests
  --with-equivalent   also run the mutants marked equivalent (each should
                      survive)
  -j N                the build's and the tests' jobs (8, or fewer
                      processors)
  --timeout S         the longest a test may run (120 s), over which the
                      mutant counts as caught: the program hung
  --list FILE         another list

A pattern matches whatever blanks and line ends the file has where it has
blanks, so a re-laid-out line still matches; a pattern that no longer
matches, or matches more than once (give `after`, a text before it, or a
longer pattern), is an error, so the list is kept up to date with the code.
The status is 0 when every mutant run was caught, 1 when one survived, 2 on
an error (the list, a baseline that fails, a mutant that does not build).
"""

import argparse
import configparser
import fnmatch
import json
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build-mutants")
COPY = os.path.join(WORK, "tree")
BUILD = os.path.join(COPY, "build")
LOGS = os.path.join(WORK, "logs")
MANIFEST = os.path.join(WORK, "manifest.txt")
FIELDS = {"file", "find", "replace", "breaks", "after", "tests", "equivalent"}
SELECTION_FIELDS = {"files", "build", "programs", "run"}


class ListError(Exception):
    pass


def flexible(text):
    """A regular expression of text in which each run of blanks matches any
    run of blanks and line ends."""
    words = text.split()
    if not words:
        raise ListError("an empty pattern")
    return re.compile(r"\s+".join(re.escape(w) for w in words))


def read_list(path):
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=("#",),
                                       inline_comment_prefixes=None, strict=True,
                                       empty_lines_in_values=False)
    parser.optionxform = str
    try:
        with open(path, encoding="utf-8") as f:
            parser.read_file(f)
    except (OSError, configparser.Error) as e:
        raise ListError(str(e)) from e
    selections, mutants = {}, []
    for section in parser.sections():
        fields = dict(parser[section])
        if section.startswith("tests "):
            name = section[len("tests "):].strip()
            unknown = set(fields) - SELECTION_FIELDS
            if unknown or "build" not in fields or not ({"programs", "run"} & set(fields)):
                raise ListError("[%s]: needs build, and programs or run; knows only %s" %
                                (section, ", ".join(sorted(SELECTION_FIELDS))))
            selections[name] = {
                "name": name,
                "files": fields.get("files", "").split(),
                "build": fields["build"].split(),
                "programs": fields.get("programs", "").split(),
                "run": fields.get("run", "").strip(),
            }
            continue
        unknown = set(fields) - FIELDS
        if unknown:
            raise ListError("[%s]: unknown field %s" % (section, ", ".join(sorted(unknown))))
        for needed in ("file", "find", "replace", "breaks"):
            if needed not in fields:
                raise ListError("[%s]: no %s" % (section, needed))
        fields["name"] = section
        mutants.append(fields)
    return selections, mutants


def selection_of(mutant, selections):
    if "tests" in mutant:
        if mutant["tests"] not in selections:
            raise ListError("[%s]: no tests named %s" % (mutant["name"], mutant["tests"]))
        return mutant["tests"]
    best = None
    for name, selection in selections.items():
        for prefix in selection["files"]:
            if mutant["file"].startswith(prefix) and (best is None or len(prefix) > best[0]):
                best = (len(prefix), name)
    if best is None:
        raise ListError("[%s]: no tests for %s" % (mutant["name"], mutant["file"]))
    return best[1]


def locate(mutant, text):
    """The span of the mutant's pattern in the text."""
    start = 0
    if "after" in mutant:
        anchors = list(flexible(mutant["after"]).finditer(text))
        if len(anchors) != 1:
            raise ListError("[%s]: `after` matches %d times in %s" %
                            (mutant["name"], len(anchors), mutant["file"]))
        start = anchors[0].end()
        match = flexible(mutant["find"]).search(text, start)
        if not match:
            raise ListError("[%s]: the pattern no longer matches in %s after `%s`" %
                            (mutant["name"], mutant["file"], mutant["after"]))
        return match.span()
    matches = list(flexible(mutant["find"]).finditer(text))
    if not matches:
        raise ListError("[%s]: the pattern no longer matches in %s" %
                        (mutant["name"], mutant["file"]))
    if len(matches) > 1:
        raise ListError("[%s]: the pattern matches %d times in %s (give `after` or more text)" %
                        (mutant["name"], len(matches), mutant["file"]))
    return matches[0].span()


def check(selections, mutants, root):
    """Every error of the list, as sentences."""
    errors = []
    names = set()
    for mutant in mutants:
        try:
            if mutant["name"] in names:
                raise ListError("[%s]: named twice" % mutant["name"])
            names.add(mutant["name"])
            selection_of(mutant, selections)
            if " ".join(mutant["find"].split()) == " ".join(mutant["replace"].split()):
                raise ListError("[%s]: the replacement is the pattern" % mutant["name"])
            path = os.path.join(root, mutant["file"])
            if not os.path.isfile(path):
                raise ListError("[%s]: no file %s" % (mutant["name"], mutant["file"]))
            with open(path, encoding="utf-8") as f:
                locate(mutant, f.read())
        except ListError as e:
            errors.append(str(e))
    return errors


def tree_files():
    listing = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], capture_output=True)
    if listing.returncode != 0:
        raise ListError("the tree's files are listed by git, and %s is no git checkout: %s" %
                        (ROOT, listing.stderr.decode(errors="replace").strip()))
    out = listing.stdout
    names = out.decode().split("\0")
    return sorted(p for p in names if p and os.path.isfile(os.path.join(ROOT, p)))


def sync_copy():
    """Brings the copy up to date with the tree, rewriting only the files that
    differ so that the copy's build stays incremental."""
    files = tree_files()
    old = []
    if os.path.exists(MANIFEST):
        with open(MANIFEST, encoding="utf-8") as f:
            old = f.read().split("\n")
    for path in set(old) - set(files):
        target = os.path.join(COPY, path)
        if path and os.path.isfile(target):
            os.remove(target)
    for path in files:
        source, target = os.path.join(ROOT, path), os.path.join(COPY, path)
        with open(source, "rb") as f:
            data = f.read()
        try:
            with open(target, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
        shutil.copymode(source, target)
    with open(MANIFEST, "w", encoding="utf-8") as f:
        f.write("\n".join(files))


def run(command, log, timeout, cwd=COPY):
    started = time.monotonic()
    with open(log, "ab") as out:
        out.write(("$ %s\n" % " ".join(command)).encode())
        out.flush()
        try:
            status = subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            out.write(b"\n(over the time allowed)\n")
            status = -1
    return status, time.monotonic() - started


def build(selection, jobs, log):
    status, seconds = run(["cmake", "--build", BUILD, "-j%d" % jobs, "--target"] +
                          selection["build"], log, 3600)
    return status == 0, seconds


def test_names(selection):
    """The ctest names of the selection's tests: every test of its test
    programs (as the build registers them, so a new test is in at once) and
    the tests its `run` expression names."""
    listing = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    names = []
    pattern = re.compile(selection["run"]) if selection["run"] else None
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or [""]
        if os.path.basename(command[0]) in selection["programs"] or \
                (pattern and pattern.search(test["name"])):
            names.append(test["name"])
    return names


def ctest(names, jobs, timeout, log):
    """Runs the tests of those names, stopping at the first failure; whether
    all passed, the seconds taken and the names of those that failed."""
    expression = "^(%s)$" % "|".join(re.sub(r"([.^$|()\[\]*+?\\])", r"\\\1", n) for n in names)
    start = os.path.getsize(log) if os.path.exists(log) else 0
    status, seconds = run(["ctest", "--test-dir", BUILD, "-R", expression, "-j%d" % jobs,
                           "--timeout", str(timeout), "--stop-on-failure",
                           "--no-tests=error", "--output-on-failure"], log, 4 * 3600)
    failed, took = [], {}
    with open(log, encoding="utf-8", errors="replace") as f:
        f.seek(start)
        for line in f:
            m = re.match(r"\s*\d+ - (.+) \((Failed|Timeout|Not Run|SEGFAULT|Subprocess.*)\)$", line)
            if m and m.group(1) not in failed:
                failed.append(m.group(1))
            m = re.match(r"\s*\d+/\d+ Test\s+#\d+: (.+?) \.{3,}\s+Passed\s+([0-9.]+) sec", line)
            if m:
                took[m.group(1)] = float(m.group(2))
    return status == 0, seconds, failed, took


def run_tests(selection, jobs, timeout, log):
    """Runs the selection's tests: those that took under two seconds in the
    run without a mutant first, so that a mutant they catch is known at
    once, then the others."""
    names = selection.setdefault("names", test_names(selection))
    if not names:
        with open(log, "a", encoding="utf-8") as out:
            out.write("no test of %s is registered in the build\n" % selection["name"])
        return False, 0, []
    took = selection.get("took")
    if took is None:
        passed, seconds, failed, selection["took"] = ctest(names, jobs, timeout, log)
        return passed, seconds, failed
    quick = [n for n in names if took.get(n, 1000) < 2]
    slow = [n for n in names if n not in quick]
    total = 0.0
    for part in (quick, slow):
        if not part:
            continue
        passed, seconds, failed, _ = ctest(part, jobs, timeout, log)
        total += seconds
        if not passed:
            return False, total, failed
    return True, total, []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("only", nargs="*")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--with-equivalent", action="store_true")
    parser.add_argument("-j", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--list", default=os.path.join(ROOT, "tools", "mutants.txt"))
    args = parser.parse_args()

    try:
        selections, mutants = read_list(args.list)
    except ListError as e:
        print("mutants.py: %s: %s" % (args.list, e), file=sys.stderr)
        return 2
    errors = check(selections, mutants, ROOT)
    if errors:
        for e in errors:
            print("mutants.py: %s" % e, file=sys.stderr)
        return 2
    if args.check:
        equivalent = sum(1 for m in mutants if "equivalent" in m)
        print("%d mutants (%d marked equivalent), every pattern found" %
              (len(mutants), equivalent))
        return 0

    def chosen(m):
        if not args.only:
            return True
        for o in args.only:
            if fnmatch.fnmatchcase(m["name"], o) or m["file"] == o or \
                    (o.endswith("/") and m["file"].startswith(o)):
                return True
        return False

    picked = [m for m in mutants if chosen(m)]
    if not picked:
        print("mutants.py: no mutant is named by %s" % " ".join(args.only), file=sys.stderr)
        return 2
    skipped = [m for m in picked if "equivalent" in m and not args.with_equivalent]
    picked = [m for m in picked if m not in skipped]

    os.makedirs(LOGS, exist_ok=True)
    try:
        sync_copy()
    except ListError as e:
        print("mutants.py: %s" % e, file=sys.stderr)
        return 2
    setup_log = os.path.join(LOGS, "setup.log")
    open(setup_log, "w").close()
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        print("configuring build-mutants/tree/build (the first run builds everything it needs)")
        if run(["cmake", "--preset", "release"], setup_log, 600)[0] != 0:
            print("mutants.py: the copy does not configure; see %s" % setup_log, file=sys.stderr)
            return 2

    started = time.monotonic()
    status = 0
    results = {"caught": [], "survived": [], "error": []}
    healthy = {}
    for mutant in picked:
        name = selection_of(mutant, selections)
        selection = selections[name]
        if name not in healthy:
            log = os.path.join(LOGS, "baseline-%s.log" % name)
            open(log, "w").close()
            built, _ = build(selection, args.j, log)
            passed = built and run_tests(selection, args.j, args.timeout, log)[0]
            healthy[name] = passed
            if not passed:
                print("mutants.py: the tests %s %s without any mutant; see %s" %
                      (name, "do not build" if not built else "fail", log), file=sys.stderr)
        if not healthy[name]:
            results["error"].append(mutant)
            continue
        path = os.path.join(COPY, mutant["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        begin, end = locate(mutant, original)
        log = os.path.join(LOGS, "%s.log" % mutant["name"])
        with open(log, "w", encoding="utf-8") as f:
            f.write("%s: %s -> %s\n" % (mutant["file"], original[begin:end], mutant["replace"]))
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original[:begin] + mutant["replace"] + original[end:])
            built, build_seconds = build(selection, args.j, log)
            if not built:
                outcome, detail = "error", "does not build (see %s)" % os.path.relpath(log, ROOT)
            else:
                passed, test_seconds, failed = run_tests(selection, args.j, args.timeout, log)
                if passed:
                    outcome, detail = "survived", "breaks: %s" % " ".join(mutant["breaks"].split())
                else:
                    outcome = "caught"
                    detail = "by %s" % (", ".join(failed[:3]) if failed else "the tests")
                detail += " (%.0f s build, %.0f s tests)" % (build_seconds, test_seconds)
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        if "equivalent" in mutant and outcome == "caught":
            detail += "; marked equivalent, yet caught: drop the mark"
        results[outcome].append(mutant)
        print("%-9s %s  %s" % (outcome, mutant["name"], detail), flush=True)

    minutes = (time.monotonic() - started) / 60
    print("\n%d mutants run in %.1f min: %d caught, %d survived, %d errors; "
          "%d marked equivalent, not run" % (len(picked), minutes, len(results["caught"]),
                                             len(results["survived"]), len(results["error"]),
                                             len(skipped)))
    for mutant in results["survived"]:
        print("SURVIVED %s: %s, `%s` -> `%s`\n  breaks: %s" %
              (mutant["name"], mutant["file"], " ".join(mutant["find"].split()),
               mutant["replace"], " ".join(mutant["breaks"].split())))
    if results["error"]:
        status = 2
    elif any("equivalent" not in m for m in results["survived"]):
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
