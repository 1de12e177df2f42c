#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs korven, dialog --menu, whiptail --menu and less side by side, each on
an 80x25 pseudo-terminal of its own (TERM given by --term, xterm-256color by
default; UTF-8), and prints what each writes for the same steps, how fast
it starts, how much memory it takes, what it does while idle and how long
it takes to act on Esc.  Each program gets the keys a terminal of that kind
sends, from its entry (kcud1, kcuu1, knp, kpp: the arrows in their
application form once a program asks for it, CSI ? 1 h); a step whose key
the entry has not (a VT100's PgDn) is not taken.  The first screen's bytes
are shown as the set-up (modes, alternate screen, cursor: what comes before
the entry's clear) and the drawing.  For korven it also prints the lower
bound of every step, twice: the fewest bytes that show the change as the
changed cells' glyphs with the shortest cursor moves and colour changes
between them that the entry's strings allow (the first change placed
absolutely, in the colours it needs), and the same where a run of like
cells on a row may be sent as one glyph and the entry's rep of it, where
the entry has rep; worked out from the emulated PC's screens (korven-sim)
with the entry's strings as the terminfo library makes them (eight colours:
bright as bold; no bce: the blanks written; 2^24 with RGB: the PC's RGB
values; in UTF-8 the shade and the single lines through the line-drawing
set where that is shorter and U8 does not rule it out).  Then korven alone
for each common kind of terminal, at 80x25, at 80x24 and in the C locale
(7-bit output: line drawing through the terminal's alternate set, ASCII
stand-ins): the bytes of the first screen (its drawing against the bound)
and of one Down against their bounds.  The time from an Esc to its effect
is taken to korven's next frame, and to the moment dialog and whiptail
leave their screen.

    python3 bench/bench.py [--term TERM] [BUILD_DIR]      (default: build)

It first installs, with apt-get, the peers of bench/packages the machine
lacks, and prints its progress on standard error.
"""
import argparse, ctypes, ctypes.util, fcntl, os, pty, re, select, signal, struct, subprocess, sys, termios, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PARSER = argparse.ArgumentParser(description="korven against dialog, whiptail and less")
PARSER.add_argument("--term", default="xterm-256color", help="TERM for every program (default %(default)s)")
PARSER.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"), help="the build directory")
ARGS = PARSER.parse_args()
BUILD = os.path.abspath(ARGS.build)
TERM = ARGS.term
DISKETTE = os.path.join(ROOT, "diskette")
QUIET = 0.3      # seconds without output that end a step
IDLE = 10.0      # seconds of idleness measured

# The terminfo library itself, through which korven reads its entries:
# Python's curses module loads one entry a process, so the entry of each
# TERM measured is loaded here.
TINFO = ctypes.CDLL(ctypes.util.find_library("tinfo") or "libtinfo.so.6")
TINFO.tigetstr.restype = ctypes.c_void_p
TINFO.tigetstr.argtypes = [ctypes.c_char_p]
TINFO.tiparm.restype = ctypes.c_char_p


def load_entry(term):
    error = ctypes.c_int(0)
    return TINFO.setupterm(term.encode(), -1, ctypes.byref(error)) == 0


def entry_string(name):
    """A string of the loaded entry, or None."""
    value = TINFO.tigetstr(name.encode())
    if not value or value == ctypes.c_void_p(-1).value:
        return None
    return ctypes.string_at(value)


def instantiate(text, *params):
    return TINFO.tiparm(text, *[ctypes.c_long(p) for p in params]) or b""


# The keys that are the same on every terminal; the others are the entry's.
PLAIN_KEYS = {"Enter": b"\r", "Esc": b"\033", "q": b"q", "Space": b" "}
ENTRY_KEYS = {"Down": "kcud1", "Up": "kcuu1", "PgDn": "knp", "PgUp": "kpp"}


def entry_keys(term):
    """The keys a terminal of this kind sends, as its entry says: the
    arrows in the application form (DECCKM, CSI ? 1 h) where the entry
    gives that form, and the normal form (CSI) otherwise; None for a key
    the entry has not (a VT100 has no PgDn)."""
    out = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True).stdout
    keys = {}
    if not out:
        return {"Down": (b"\033[B", b"\033OB"), "Up": (b"\033[A", b"\033OA"),
                "PgDn": (b"\033[6~", b"\033[6~"), "PgUp": (b"\033[5~", b"\033[5~")}
    load_entry(term)
    for key, name in ENTRY_KEYS.items():
        text = entry_string(name)
        if not text:
            keys[key] = None
            continue
        normal = b"\033[" + text[2:] if text.startswith(b"\033O") else text
        keys[key] = (normal, text)
    return keys
PRIVATE_MODES = re.compile(rb"\033\[\?([0-9;]*)([hl])")
LEAVE_ALTERNATE = b"\033[?1049l"


def progress(text):
    print("bench: " + text, file=sys.stderr, flush=True)


class Run:
    def __init__(self, argv, cwd, env=None, rows=25):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            e = dict(os.environ, TERM=TERM, LC_ALL="C.UTF-8")
            e.pop("NO_COLOR", None)
            e.pop("ESCDELAY", None)  # each program's own default, unless the step says
            e.update(env or {})
            os.execvpe(argv[0], argv, e)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        self.start = time.monotonic()
        self.keys = entry_keys((env or {}).get("TERM", TERM))
        self.status = None
        self.application_keys = False
        self.ended = False

    def read(self, wait):
        """One read of what the program wrote, within `wait` seconds: the
        bytes, b"" when nothing came, None at its end.  Follows the modes
        that change what the keys send."""
        r, _, _ = select.select([self.fd], [], [], max(wait, 0))
        if not r:
            return b""
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            self.ended = True
            return None
        for params, final in PRIVATE_MODES.findall(chunk):
            if b"1" in params.split(b";"):
                self.application_keys = final == b"h"
        return chunk

    def settle(self, first_byte_deadline=5.0):
        """Reads until the output has been quiet for QUIET seconds; returns
        (bytes, time of the first byte, time of the last byte)."""
        data, first, last = b"", None, None
        deadline = time.monotonic() + first_byte_deadline
        while True:
            wait = (last + QUIET - time.monotonic()) if last else (deadline - time.monotonic())
            if wait <= 0 or self.ended:
                break
            chunk = self.read(wait)
            if not chunk:
                break
            t = time.monotonic()
            first = first or t
            last = t
            data += chunk
        return data, first, last

    def has_key(self, key):
        return key in PLAIN_KEYS or self.keys.get(key) is not None

    def send(self, key):
        sequence = PLAIN_KEYS.get(key) or self.keys[key][1 if self.application_keys else 0]
        self.sent = time.monotonic()
        os.write(self.fd, sequence)

    def effect(self, done, deadline=5.0):
        """Reads until done(bytes so far) or the program's end; returns the
        bytes and the time of that moment (None if it never came)."""
        data = b""
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            chunk = self.read(end - time.monotonic())
            if chunk is None:
                return data, time.monotonic()
            data += chunk
            if chunk and done(data):
                return data, time.monotonic()
        return data, None

    def idle(self):
        def sample():
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks = int(fields[11]) + int(fields[12])
            switches = 0
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            return ticks, switches
        t0, s0 = sample()
        time.sleep(IDLE)
        t1, s1 = sample()
        return (t1 - t0) * 1000.0 / os.sysconf("SC_CLK_TCK"), s1 - s0

    def high_water(self):
        """Peak resident memory of the program (after exec), in MB."""
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
        return None

    def finish(self):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                return usage.ru_maxrss / 1024.0
            try:
                os.read(self.fd, 65536)
            except OSError:
                pass
            time.sleep(0.02)
        os.kill(self.pid, signal.SIGKILL)
        return os.wait4(self.pid, 0)[2].ru_maxrss / 1024.0


def menu_program(name, items):
    argv = [name, "--menu", "Choose", "20", "60", "11"]
    for i in range(items):
        argv += ["%d" % (i + 1), "Item number %d" % (i + 1)]
    return argv


def measure(argv, cwd, steps, idle_after=None, esc_effect=None, env=None, rows=25, idle=True):
    """steps: list of (label or None, key or None); the first is the start.
    esc_effect(bytes) says when what an Esc does has been shown."""
    shown = dict({"TERM": TERM}, **(env or {}))
    progress("%s (%d rows, %s)" % (os.path.basename(argv[0]), rows,
                                   " ".join("%s=%s" % i for i in sorted(shown.items()))))
    run = Run(argv, cwd, env, rows)
    figures = {}
    for n, (label, key) in enumerate(steps):
        if n == len(steps) - 1:
            figures["peak_mb"] = run.high_water()
        if run.ended:
            sys.exit("%s ended before %s" % (argv[0], key))
        if key and not run.has_key(key):
            continue  # the terminal has no such key: the step is not taken
        if key:
            run.send(key)
        early = b""
        if key == "Esc" and esc_effect:
            early, when = run.effect(esc_effect)
            figures["esc_ms"] = None if when is None else (when - run.sent) * 1000
        data, first, last = run.settle()
        data = early + data
        if label:
            figures[label] = len(data)
        if key is None:
            figures["setup"] = setup_bytes(data, shown["TERM"])
            figures["start_ms"] = ((last or run.start) - run.start) * 1000
            if idle_after is None and idle:
                progress("  idle for %d s" % IDLE)
                figures["idle"] = run.idle()
        if label == idle_after and idle:
            progress("  idle for %d s" % IDLE)
            figures["idle"] = run.idle()
    run.finish()
    return figures


def setup_bytes(data, term):
    """The bytes of a first screen that set the terminal up (its modes,
    the alternate screen, the keypad, the cursor) before the drawing, which
    starts with the entry's clear (or its home); None where neither is
    sent."""
    load_entry(term)
    for name in ("clear", "home"):
        text = entry_string(name)
        if text:
            text = re.sub(rb"\$<[^>]*>", b"", text)
            at = data.find(text)
            if at >= 0:
                return at
    return None


def any_output(data):
    """korven writes only when the screen changes: its first byte is the
    effect."""
    return len(data) > 0


def left_screen(data):
    """Esc ends dialog and whiptail: the effect is leaving their screen."""
    return LEAVE_ALTERNATE in data


# ------------------------------------------------------------ lower bound

def sim_screen(keys):
    out = subprocess.run([os.path.join(BUILD, "korven-sim"), "--dir", DISKETTE, "--attrs",
                          "--keys", keys], capture_output=True, check=True).stdout.decode("utf-8")
    lines = out.split("\n")
    glyphs, attrs = lines[0:25], lines[25:50]
    cells = []
    for r in range(25):
        for c in range(80):
            cells.append((glyphs[r][c], int(attrs[r][2 * c:2 * c + 2], 16)))
    return cells


def describe(term):
    """What the terminal's description says, as korven reads it: colours,
    rep, bce, and the alternate set's strings."""
    out = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True).stdout
    caps = {}
    for line in out.splitlines()[1:]:
        item = line.strip().rstrip(",")
        if "=" in item:
            name, value = item.split("=", 1)
            caps[name] = value.replace("\\E", "\033").replace("^N", "\016").replace("^O", "\017")
        elif "#" in item:
            name, value = item.split("#", 1)
            caps[name] = int(value, 0)
        else:
            caps[item] = True
    strip = lambda v: re.sub(r"\$<[^>]*>", "", v or "")
    caps_of = None
    if out:
        # The strings instantiated by the terminfo library, as korven sends
        # them (padding left out); None where the entry has none.
        load_entry(term)

        def caps_of(name, *params):
            load_entry(term)  # the entry of this style, whatever was loaded since
            text = entry_string(name)
            if not text:
                return None
            if b"%" in text:
                text = instantiate(text, *params)
            return re.sub(rb"\$<[^>]*>", b"", text)
        if not (caps_of("setaf") and caps_of("setab")) and not (caps_of("setf") and caps_of("setb")):
            caps["colors"] = 0
    return {"known": bool(out), "cap": caps_of, "colours": caps.get("colors", 0) if out else 8,
            "bold": bool(out) and caps.get("colors", 0) < 16 and caps.get("RGB") is not True,
            "rep": "rep" in caps and caps["rep"].endswith("b") and "\033[" in caps["rep"],
            "bce": "bce" in caps or not out,
            "smacs": strip(caps.get("smacs")), "rmacs": strip(caps.get("rmacs")),
            "acsc": caps.get("acsc", "") if caps.get("smacs") and caps.get("rmacs") else "",
            "u8": caps.get("U8") == 1, "direct": caps.get("RGB") is True}


# The screens' glyphs that the VT100 line-drawing set stands for in a 7-bit
# locale (every shade is its checkerboard).
LINE_DRAWING = dict(zip("░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌",
                        "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl"))


# The PC's 16 colours as RGB values, for a terminal that takes those.
PC_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]

# The glyphs the VT100 line-drawing set has as the PC has them.
EXACT_LINE_DRAWING = set("▒│┤┐└┴┬├─┼┘┌")


class Style:
    """How korven writes for a terminal in a locale."""
    def __init__(self, term, utf8=True):
        self.d = describe(term)
        self.utf8 = utf8
        acsc = self.d["acsc"]
        # In UTF-8 the set draws only the glyphs it has exactly (the shade
        # and the single lines), and only where "U8" does not rule it out.
        usable = self.d["smacs"] and (not utf8 or not self.d["u8"])
        self.acs = set(acsc[0::2]) if usable else set()

    def alternate(self, glyph):
        if self.utf8 and glyph not in EXACT_LINE_DRAWING:
            return False
        return LINE_DRAWING.get(glyph) in self.acs

    def glyph_bytes(self, glyph):
        return len(glyph.encode("utf-8")) if self.utf8 else 1

    def repeatable(self, glyph):
        return ord(glyph) < 0x80 if self.utf8 else not self.alternate(glyph)


STYLE = None   # the Style the bound is worked out for


def ansi(c):
    return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2)


def cap_len(name, *params):
    text = STYLE.d["cap"](name, *params)
    return None if text is None else len(text)


def described_sgr_cost(old, new, blank):
    """The same with the description's strings: where an attribute goes
    off, sgr0 (or sgr) and then what is to be on; else only what changes
    (setaf/setab or setf/setb, bold, blink)."""
    mono = STYLE.d["colours"] < 8
    bold_as_bright = mono or STYLE.d["bold"]
    def attributes(a):
        return (bool(a & 8) and bold_as_bright, mono and bool(a & 0x70), bool(a & 0x80))
    bold, reverse, blink = attributes(new)
    was = attributes(old) if old is not None else (False, False, False)
    if blank and old is not None:
        # A blank keeps the foreground and blink the terminal has.
        bold, blink = was[0], was[2]
        if not mono:
            new = (old & 0x8F) | (new & 0x70)
    if old == new:
        return 0
    total = 0
    known = old is not None
    if old is None or (was[0] and not bold) or (was[1] and not reverse) or (was[2] and not blink):
        total += cap_len("sgr0") or 0
        was, known = (False, False, False), False
    for on, before, name in zip((bold, reverse, blink), was, ("bold", "rev", "blink")):
        if on and not before:
            total += cap_len(name) or 0
    if not mono:
        mask = 7 if STYLE.d["bold"] else 15
        def colour(background, c):
            a = PC_RGB[c] if STYLE.d["direct"] else (c & 8) | ansi(c & 7)
            n = cap_len("setab" if background else "setaf", a)
            return n if n is not None else (cap_len("setb" if background else "setf", c) or 0)
        if not known or (old & mask) != (new & mask):
            total += colour(False, new & mask)
        if not known or (old & 0x70) != (new & 0x70):
            total += colour(True, (new >> 4) & 7)
    return total


def sgr_cost(old, new, blank):
    """Fewest bytes of an SGR that gives `new` (for a blank: its background)."""
    if STYLE.d["cap"]:
        return described_sgr_cost(old, new, blank)
    params = []
    bold = STYLE.d["bold"]
    if old is None:
        if bold:
            return len("\033[0;%d;%dm" % (30 + ansi(new & 7), 40 + ansi((new >> 4) & 7))) + \
                (2 if new & 8 else 0) + (2 if new & 0x80 else 0)
        return len("\033[0;%d;%dm" % (30 + ansi(new & 7) + (60 if new & 8 else 0), 40 + ansi((new >> 4) & 7))) + (2 if new & 0x80 else 0)
    if bold and not blank:
        if (old & 7) != (new & 7):
            params.append(str(30 + ansi(new & 7)))
        if (old & 8) != (new & 8):
            params.append("1" if new & 8 else "22")
    elif not blank and (old & 15) != (new & 15):
        params.append(str((90 if new & 8 else 30) + ansi(new & 7)))
    if (old & 0x70) != (new & 0x70):
        params.append(str(40 + ansi((new >> 4) & 7)))
    if not blank and (old & 0x80) != (new & 0x80):
        params.append("5" if new & 0x80 else "25")
    return len("\033[" + ";".join(params) + "m") if params else 0


def num(n):
    return "" if n == 1 else str(n)


def looks_same(shown, wanted):
    """A cell written as `shown` shows `wanted`: the same glyph and colours
    (a blank: the same background)."""
    if shown[0] is None or shown[0] != wanted[0]:
        return False
    if wanted[0] == " ":
        return (shown[1] & 0x70) == (wanted[1] & 0x70)
    return shown[1] == wanted[1]


def glyph_bytes(cell):
    return STYLE.glyph_bytes(cell[0])


def described_move_cost(pos, r, c, row, attr):
    """The same with only the moves the description has: cup (home), vpa,
    cud/cuu or their one-step forms, cr, hpa, cuf/cub or theirs."""
    big = 10 ** 6
    absolute = cap_len("home") if (r, c) == (0, 0) and cap_len("home") else cap_len("cup", r, c)
    if pos is None:
        return absolute
    pr, pc = pos
    prefix = 0
    if pc is None:
        if cap_len("cr") is None:
            return absolute
        prefix, pc = cap_len("cr"), 0

    def by_one(name, n):
        one = cap_len(name)
        return one * n if one is not None and one * n <= 16 else big

    def either(*lengths):
        return min([n for n in lengths if n is not None] or [big])
    if pr == r:
        vertical = 0
    elif r > pr:
        vertical = either(cap_len("vpa", r), cap_len("cud", r - pr), by_one("cud1", r - pr))
    else:
        vertical = either(cap_len("vpa", r), cap_len("cuu", pr - r), by_one("cuu1", pr - r))
    if pc == c:
        horizontal = 0
    else:
        options = [cap_len("hpa", c)]
        if c == 0:
            options.append(cap_len("cr"))
        elif cap_len("cr") is not None:
            options.append(cap_len("cr") + either(cap_len("cuf", c), by_one("cuf1", c)))
        if c > pc:
            options += [cap_len("cuf", c - pc), by_one("cuf1", c - pc)]
            if attr is not None and c - pc < 8 and all(
                    looks_same((row[k][0], attr), row[k]) and looks_same(row[k], (row[k][0], attr))
                    for k in range(pc, c)):
                options.append(sum(glyph_bytes(row[k]) for k in range(pc, c)))
        else:
            options += [cap_len("cub", pc - c), by_one("cub1", pc - c)]
        horizontal = either(*options)
    return min(absolute, prefix + vertical + horizontal)


def move_cost(pos, r, c, row, attr):
    """Fewest bytes that take the cursor from pos to (r, c): an absolute
    move; or up or down (line feeds, CUD, CUU, VPA), then along the row
    (carriage return, CHA, CUF, CUB, backspaces, or writing again the cells
    between when they show the same in the current colours).  pos is None
    when unknown; its column is None when it waits to wrap after the last
    column (a carriage return makes it known)."""
    if pos == (r, c):
        return 0
    if STYLE.d["cap"]:
        return described_move_cost(pos, r, c, row, attr)
    cup = len("\033[%s%sH" % (str(r + 1) if r else "", (";%d" % (c + 1)) if c else ""))
    if pos is None:
        return cup
    pr, pc = pos
    prefix = 0
    if pc is None:
        prefix, pc = 1, 0
    vertical = 0 if pr == r else min(len("\033[%sd" % (r + 1)),
                                     (r - pr) if r > pr else 99,
                                     len("\033[%sB" % num(r - pr)) if r > pr else len("\033[%sA" % num(pr - r)))
    if pc == c:
        horizontal = 0
    else:
        options = [1 if c == 0 else len("\033[%dG" % (c + 1))]
        if c > 0:
            options.append(1 + len("\033[%sC" % num(c)))
        if c > pc:
            options.append(len("\033[%sC" % num(c - pc)))
            if attr is not None and all(looks_same((row[k][0], attr), row[k]) and
                                        looks_same(row[k], (row[k][0], attr)) for k in range(pc, c)):
                options.append(sum(glyph_bytes(row[k]) for k in range(pc, c)))
        else:
            options += [pc - c, len("\033[%sD" % num(pc - c))]
        horizontal = min(options)
    return min(cup, prefix + vertical + horizontal)


def lower_bound(before, after, repeat=False, rows=25):
    """The fewest bytes that bring the terminal from `before` to `after`
    (None: an erase to blanks on black first): every changed cell's glyph,
    with the shortest cursor moves and colour changes between them.  With
    `repeat`, a run of like cells on a row may be its first glyph and a
    repeat of it (CSI count b) instead, where that is shorter.  After a
    step before it, the cursor and the colours are taken to be already where
    the first changed cell needs them, as they may be."""
    # At 24 rows the PC's first row is not shown.
    after = after[(25 - rows) * 80:]
    cells = len(after)
    total, pos, attr = 0, None, None
    first = before is not None
    if before is None:
        clear = (cap_len("clear") or (cap_len("home") or 0) + (cap_len("ed") or 0)) \
            if STYLE.d["cap"] else len("\033[2J")
        if STYLE.d["bce"]:
            total += sgr_cost(None, 0x07, False) + clear
            attr = 0x07
            before = [(" ", 0x07)] * cells
        else:
            # An erase paints the terminal's own colour: every cell written.
            total += (cap_len("sgr0") if STYLE.d["cap"] else 3) + clear
            before = [(None, None)] * cells
        if STYLE.d["cap"]:
            pos = (0, 0)  # the clear leaves the cursor at the top-left
            first = False
    else:
        before = before[(25 - rows) * 80:]
    alternate = False
    i = 0
    while i < cells:
        new, old = after[i], before[i]
        if looks_same(old, new):
            i += 1
            continue
        r, c = divmod(i, 80)
        row = after[r * 80:(r + 1) * 80]
        blank = new[0] == " "
        if first:
            # The cursor is where the step before left it, which the bound
            # does not follow: the first change is placed absolutely, in
            # the colours it needs.
            pos, attr, first = None, new[1], False
        wanted = STYLE.alternate(new[0])
        if wanted and not alternate and STYLE.utf8:
            # Into the set only where the glyphs to come pay for it.
            switches = len(STYLE.d["smacs"]) + len(STYLE.d["rmacs"])
            utf8, count = 0, 0
            for k in range(i, cells):
                if looks_same(before[k], after[k]):
                    continue
                if not STYLE.alternate(after[k][0]):
                    break
                utf8 += len(after[k][0].encode("utf-8"))
                count += 1
                if count + switches < utf8:
                    break
            wanted = count + switches < utf8
        if wanted != alternate:
            alternate = wanted
            total += len(STYLE.d["smacs"] if alternate else STYLE.d["rmacs"])
        total += move_cost(pos, r, c, row, attr) + sgr_cost(attr, new[1], blank) + \
            (1 if alternate else glyph_bytes(new))
        attr = new[1] if not blank or attr is None else (attr & ~0x70) | (new[1] & 0x70)
        last = i
        if repeat and STYLE.repeatable(new[0]):
            # The run: like cells after it on the row; the changed ones
            # written the usual way, or all of them by one repeat.
            written, k = (new[0], attr), i + 1
            while k < (r + 1) * 80 and looks_same(written, after[k]):
                if not looks_same(before[k], after[k]):
                    last = k
                k += 1
            usual, at = 0, c + 1
            for k in range(i + 1, last + 1):
                if not looks_same(before[k], after[k]):
                    usual += move_cost((r, at), r, k % 80, row, attr) + glyph_bytes(after[k])
                    at = k % 80 + 1
            cost = len("\033[%sb" % num(last - i))
            if STYLE.d["cap"]:
                cost = len(STYLE.d["cap"]("rep", ord("x"), last - i + 1)) - 1
            if last > i and cost < usual:
                total += cost
            else:
                last = i
        c = last % 80
        pos = (r, c + 1) if c < 79 else (r, None)
        i = last + 1
    if alternate:
        total += len(STYLE.d["rmacs"])
    return total


def install_peers():
    """The peers of bench/packages, installed as the build's own packages are."""
    progress("peers: installing what bench/packages lists and this machine lacks")
    subprocess.run(["sh", os.path.join(ROOT, ".ci", "install-packages"), os.path.join(ROOT, "bench", "packages")],
                   check=True)


def main():
    global STYLE
    korven = os.path.join(BUILD, "korven")
    if not os.path.exists(korven):
        sys.exit("build korven first: cmake --build %s --target korven korven-sim" % BUILD)
    install_peers()
    STYLE = Style(TERM)
    # korven: intro, adapter list, PgDn, main menu, Down, viewer page, Esc, QUIT.
    k_steps = [("first", None), (None, "Enter"), ("PgDn", "PgDn"), (None, "Enter"),
               ("Down", "Down"), (None, "Up"), ("open", "Enter"), ("page", "Enter"),
               (None, "Esc"), ("esc", "Esc"), ("QUIT", "Enter")]
    sim_keys = ["", "Enter", "Enter PgDn", "Enter PgDn Enter", "Enter PgDn Enter Down",
                "Enter PgDn Enter Down Up Enter", "Enter PgDn Enter Down Up Enter Enter"]
    screens = [sim_screen(k) for k in sim_keys]
    steps = {"first": (None, screens[0]), "PgDn": (screens[1], screens[2]),
             "Down": (screens[3], screens[4]), "page": (screens[5], screens[6])}
    bounds = {key: lower_bound(*screens) for key, screens in steps.items()}
    # With repeats only where the entry has them in the form korven sends.
    repeat_bounds = {key: lower_bound(*screens, repeat=True) for key, screens in steps.items()} \
        if STYLE.d["rep"] else {}
    repeats = STYLE.d["rep"]
    results = {"korven": measure([korven], DISKETTE, k_steps, esc_effect=any_output)}
    d11 = measure(menu_program("dialog", 11), ROOT, [("first", None), ("Down", "Down"), ("esc", "Esc")],
                  esc_effect=left_screen)
    d32 = measure(menu_program("dialog", 32), ROOT, [("first", None), ("PgDn", "PgDn"), ("QUIT", "Esc")])
    d11["PgDn"] = d32["PgDn"]
    d11["QUIT"] = d11.get("esc")
    results["dialog"] = d11
    w11 = measure(menu_program("whiptail", 11), ROOT, [("first", None), ("Down", "Down"), ("esc", "Esc")],
                  esc_effect=left_screen)
    w32 = measure(menu_program("whiptail", 32), ROOT, [("first", None), ("PgDn", "PgDn"), ("QUIT", "Esc")])
    w11["PgDn"] = w32["PgDn"]
    w11["QUIT"] = w11.get("esc")
    results["whiptail"] = w11
    # Esc at the same ESCDELAY for every program (the wait that tells a lone
    # Esc from a key's sequence), korven's default.
    same = {"ESCDELAY": "100"}
    k_same = measure([korven], DISKETTE, [("first", None), (None, "Enter"), ("esc", "Esc")],
                     esc_effect=any_output, env=same, idle=False)
    d_same = measure(menu_program("dialog", 11), ROOT, [("first", None), ("esc", "Esc")],
                     esc_effect=left_screen, env=same, idle=False)
    w_same = measure(menu_program("whiptail", 11), ROOT, [("first", None), ("esc", "Esc")],
                     esc_effect=left_screen, env=same, idle=False)
    results["korven"]["esc_same_ms"] = k_same.get("esc_ms")
    results["dialog"]["esc_same_ms"] = d_same.get("esc_ms")
    results["whiptail"]["esc_same_ms"] = w_same.get("esc_ms")
    results["less"] = measure(["less", os.path.join(DISKETTE, "DEMO.DOC")], ROOT,
                              [("first", None), ("Down", "Down"), ("PgDn", "PgDn"), ("page", "Space"),
                               ("QUIT", "q")])
    # The same content on both: DEMO.DOC's first page, in korven's viewer
    # (opened from the main menu) and as less starts with it.
    results["korven"]["doc_page"] = results["korven"].get("open")
    results["less"]["doc_page"] = results["less"].get("first")
    names = ["korven", "dialog", "whiptail", "less"]
    k = results["korven"]

    def cell(name, key, fmt="%d"):
        v = results[name].get(key)
        if v is None:
            return "-"
        text = fmt % v
        setup = results[name].get("setup")
        if key == "first" and setup is not None:
            text += " (%d + %d)" % (setup, v - setup)
        base = k.get(key)
        if name != "korven" and base:
            text += " (%.2fx)" % (v / base)
        return text

    def bound(table, key, figures=None):
        """The bound and korven's figure against it: for the first screen,
        its drawing bytes (the bound counts no set-up)."""
        figures = figures or k
        b, v = table.get(key), figures.get(key)
        if not b or v is None:
            return "-"
        if key == "first" and figures.get("setup") is not None:
            v -= figures["setup"]
        return "%d (%.2f)" % (b, v / b)

    print("TERM=%s (%s), 80 x 25, UTF-8" % (TERM, "repeats" if repeats else "no repeats"))
    print()
    print("| figure | korven | bound, glyphs (korven / bound) | bound, with repeats (korven / bound) "
          "| dialog | whiptail | less |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    for key, what in [("first", "bytes, first full screen, (set-up + drawing) (korven: the intro; "
                                "dialog, whiptail: a menu of 11; less: DEMO.DOC's first page)"),
                      ("Down", "bytes, one Down (korven: the main menu; dialog, whiptail: their "
                               "menu; less: one line on)"),
                      ("PgDn", "bytes, one PgDn (korven: the adapter list's page 2; dialog, whiptail: "
                               "a menu of 32; less: a page on)"),
                      ("page", "bytes, one document page (korven: the viewer opened; less: Space, "
                               "the next page)"),
                      ("doc_page", "bytes, the same page: DEMO.DOC's first at 80 x 25 (korven: "
                                   "the viewer opened from the main menu; less started)"),
                      ("QUIT", "bytes, QUIT (korven: QUIT; dialog, whiptail: Esc; less: q)")]:
        print("| %s | %s | %s | %s | %s |" % (what, cell("korven", key), bound(bounds, key),
                                               bound(repeat_bounds, key),
                                               " | ".join(cell(n, key) for n in names[1:])))
    print("| ms to the first full screen | %s | - | - | %s |" % (cell("korven", "start_ms", "%.1f"),
          " | ".join(cell(n, "start_ms", "%.1f") for n in names[1:])))
    print("| peak memory, MB | %s | - | - | %s |" % (cell("korven", "peak_mb", "%.1f"),
          " | ".join(cell(n, "peak_mb", "%.1f") for n in names[1:])))
    for i, what in [(0, "CPU ms while idle %d s" % IDLE), (1, "wake-ups while idle %d s" % IDLE)]:
        row = []
        for n in names:
            v = results[n].get("idle")
            row.append("-" if v is None else ("%.0f" % v[i]))
        print("| %s | %s | - | - | %s |" % (what, row[0], " | ".join(row[1:])))
    print("| ms from Esc to its effect, each at its default ESCDELAY (korven 100; dialog: "
          "ncurses' 1000; whiptail: its library's own) | %s | - | - | %s |" % (
              cell("korven", "esc_ms", "%.0f"), " | ".join(cell(n, "esc_ms", "%.0f") for n in names[1:])))
    print("| ms from Esc to its effect, ESCDELAY=100 for every program | %s | - | - | %s |" % (
        cell("korven", "esc_same_ms", "%.0f"), " | ".join(cell(n, "esc_same_ms", "%.0f") for n in names[1:])))

    # korven alone for each kind of terminal, at 80 x 25 and 80 x 24 and in
    # the C locale: the first screen and one Down, against the bound of that
    # terminal in that case.
    short_steps = [("first", None), (None, "Enter"), (None, "PgDn"), (None, "Enter"), ("Down", "Down"),
                   (None, "Esc"), (None, "Enter")]
    print()
    print("| korven | case | bytes, first screen (set-up + drawing) | bound (drawing / bound) | bytes, one Down "
          "| bound (korven / bound) |")
    print("| --- | --- | --- | --- | --- | --- |")
    terms = [TERM] + [t for t in ("xterm-256color", "xterm", "xterm-direct", "tmux-256color", "screen",
                                  "linux", "vt100", "vt220", "ansi")
                     if t != TERM]
    for term in terms:
        for what, rows, locale in [("80 x 25, UTF-8", 25, "C.UTF-8"), ("80 x 24, UTF-8", 24, "C.UTF-8"),
                                   ("80 x 25, C locale", 25, "C")]:
            STYLE = Style(term, utf8=locale != "C")
            figures = measure([korven], DISKETTE, short_steps, env={"LC_ALL": locale, "TERM": term},
                              rows=rows, idle=False)
            table = {key: lower_bound(*steps[key], repeat=STYLE.d["rep"], rows=rows) for key in ("first", "Down")}
            first = "%d (%s + %d)" % (figures["first"], figures.get("setup"),
                                       figures["first"] - (figures.get("setup") or 0))
            print("| TERM=%s | %s | %s | %s | %s | %s |" % (term, what, first,
                                                         bound(table, "first", figures),
                                                         figures.get("Down", "-"),
                                                         bound(table, "Down", figures)))


if __name__ == "__main__":
    main()
