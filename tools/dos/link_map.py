#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Where the bytes of an MS-DOS program go, from its link map.

    python3 tools/dos/link_map.py [--check] [--data-limit BYTES] build/dos/KORVEN.COM.map

Prints a Markdown table: for each object (named by its source file) the
bytes of its code, constants and initialised data, which together are its
bytes in the program file, and of its uninitialised data, which the program
takes in memory only; then the padding the link puts between them, the
stack (in memory only too), and the totals.  The file's bytes are the image from offset 100h to
its end.  With --check it also compares that total with the size of the
program file beside the map (the map's name without ".map") and ends with
status 1 when they differ.  With --data-limit it ends with status 1 when
an object holds more initialised data than that: a variable that starts
zeroed (a buffer) belongs with the uninitialised data, which takes no room
in the file, and one given a value in its definition, even zeroes, does not.
"""
import os
import re
import sys

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The output sections of a tiny-model program, by the column they count in.
COLUMNS = {".text": "code", ".rodata": "constants", ".data": "data", ".bss": "uninitialised"}
IN_FILE = ("code", "constants", "data")
IMAGE_START = 0x100

OUTPUT_SECTION = re.compile(r"^(\.[\w.]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
INPUT_SECTION = re.compile(r"^ (\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+))?\s*$")
ADDRESS_SIZE_FILE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)\s*$")
FILL = re.compile(r"^ \*fill\*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(__\w+) = ")


def source_name(object_path):
    """The source file an object was compiled from: the build names each
    object after its source's path with '/' written as '_'."""
    name = os.path.basename(object_path)
    if name.endswith(".o"):
        name = name[:-2]
    parts = name.split("_")
    # Every way of joining the parts with '/' or '_'; the one that names a
    # file of the source tree wins, else the object's own name stands.
    for mask in range(1 << (len(parts) - 1)):
        path = parts[0]
        for i, part in enumerate(parts[1:]):
            path += ("/" if mask >> i & 1 else "_") + part
        if "/" in path and os.path.isfile(os.path.join(SOURCE_DIR, path)):
            return path
    return name


def read_map(path):
    """Bytes by source and column, the padding by column, and the link's
    symbols (__image_end, __stack_bottom, ...)."""
    objects = {}
    padding = {column: 0 for column in COLUMNS.values()}
    symbols = {}
    sections = {}
    column = None
    pending = False  # an input section's address and size are on the next line
    in_memory_map = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_memory_map = True
                continue
            if not in_memory_map:
                continue
            m = OUTPUT_SECTION.match(line)
            if m:
                column = COLUMNS.get(m.group(1))
                sections[m.group(1)] = (int(m.group(2), 16), int(m.group(3), 16))
                pending = False
                continue
            if line and not line.startswith(" "):
                # An output section whose address is on the next line.
                column = COLUMNS.get(line.strip())
                pending = False
                continue
            m = SYMBOL.match(line)
            if m:
                symbols[m.group(2)] = int(m.group(1), 16)
                continue
            if column is None:
                continue
            m = FILL.match(line)
            if m:
                padding[column] += int(m.group(2), 16)
                continue
            size = None
            if pending:
                m = ADDRESS_SIZE_FILE.match(line)
                pending = False
                if m:
                    size, owner = int(m.group(2), 16), m.group(3)
            else:
                m = INPUT_SECTION.match(line)
                if m and not m.group(1).startswith("*"):
                    if m.group(2) is None:
                        pending = True
                    else:
                        size, owner = int(m.group(3), 16), m.group(4)
            if size:
                row = objects.setdefault(source_name(owner), {c: 0 for c in COLUMNS.values()})
                row[column] += size
    return objects, padding, symbols, sections


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    data_limit = None
    if "--data-limit" in paths:
        at = paths.index("--data-limit")
        value = paths[at + 1] if at + 1 < len(paths) else ""
        del paths[at:at + 2]
        if not value.isdigit():
            paths = []
        else:
            data_limit = int(value)
    if len(paths) != 1 or paths[0].startswith("-"):
        print("usage: python3 tools/dos/link_map.py [--check] [--data-limit BYTES] PROGRAM.map",
              file=sys.stderr)
        return 2
    map_path = paths[0]
    try:
        objects, padding, symbols, sections = read_map(map_path)
    except OSError as e:
        print(f"link_map.py: {map_path}: {e.strerror}", file=sys.stderr)
        return 1
    for needed in ("__image_end", "__stack_bottom", "__stack_top"):
        if needed not in symbols:
            print(f"link_map.py: {map_path} names no {needed}: not a map of an MS-DOS program",
                  file=sys.stderr)
            return 1
    file_bytes = symbols["__image_end"] - IMAGE_START
    objects_in_file = sum(row[c] for row in objects.values() for c in IN_FILE)
    bss_end = symbols.get("__bss_end", symbols["__stack_bottom"])
    bss_start = symbols.get("__bss_start", symbols["__image_end"])
    uninitialised = sum(row["uninitialised"] for row in objects.values())
    # Padding in the file: the fill between input sections and the gaps
    # between output sections, both made for alignment.
    file_padding = file_bytes - objects_in_file
    end = IMAGE_START
    gaps = 0
    unknown = []
    for start, size, name in sorted((a, n, name) for name, (a, n) in sections.items() if n):
        if start >= symbols["__image_end"]:
            break
        if COLUMNS.get(name) not in IN_FILE:
            unknown.append(name)
        gaps += start - end
        end = start + size
    gaps += symbols["__image_end"] - end
    counted_padding = gaps + sum(padding[c] for c in IN_FILE)
    memory_padding = (bss_end - bss_start) - uninitialised + (bss_start - symbols["__image_end"]) \
        + (symbols["__stack_bottom"] - bss_end)
    stack = symbols["__stack_top"] - symbols["__stack_bottom"]

    def number(n):
        return f"{n:,}"

    print("| Object | Code | Constants | Data | In the file | In memory only |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    rows = sorted(objects.items(), key=lambda kv: (-sum(kv[1][c] for c in IN_FILE), kv[0]))
    totals = {c: 0 for c in COLUMNS.values()}
    for name, row in rows:
        for c in COLUMNS.values():
            totals[c] += row[c]
        in_file = sum(row[c] for c in IN_FILE)
        print(f"| `{name}` | {number(row['code'])} | {number(row['constants'])} | "
              f"{number(row['data'])} | {number(in_file)} | {number(row['uninitialised'])} |")
    print(f"| alignment | | | | {number(file_padding)} | {number(memory_padding)} |")
    print(f"| stack | | | | | {number(stack)} |")
    print(f"| total | {number(totals['code'])} | {number(totals['constants'])} | "
          f"{number(totals['data'])} | {number(file_bytes)} | "
          f"{number(symbols['__stack_top'] - symbols['__image_end'])} |")
    if data_limit is not None:
        large = [(name, row["data"]) for name, row in rows if row["data"] > data_limit]
        for name, data in large:
            print(f"link_map.py: {name} holds {number(data)} bytes of initialised data, more "
                  f"than {number(data_limit)}: a variable that starts zeroed needs no value in "
                  f"its definition, and then takes no room in the file", file=sys.stderr)
        if large:
            return 1
    if check:
        program = map_path[:-4] if map_path.endswith(".map") else map_path
        try:
            actual = os.path.getsize(program)
        except OSError as e:
            print(f"link_map.py: {program}: {e.strerror}", file=sys.stderr)
            return 1
        if actual != file_bytes:
            print(f"link_map.py: the map gives {file_bytes} bytes in the file, {program} has "
                  f"{actual}", file=sys.stderr)
            return 1
        if unknown:
            print(f"link_map.py: the image holds sections it cannot tell: {', '.join(unknown)}",
                  file=sys.stderr)
            return 1
        if file_padding != counted_padding:
            print(f"link_map.py: the objects' sections and the padding make "
                  f"{objects_in_file + counted_padding} bytes, the map's image {file_bytes}",
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
