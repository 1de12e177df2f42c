#!/usr/bin/env python3
"""Runs korven, dialog --menu, whiptail --menu and less side by side, each on
an 80x25 pseudo-terminal of its own, and prints what each writes for the same
steps, how fast it starts, how much memory it takes, what it does while idle
and how long it takes to act on Esc.  For korven it also prints the lower
bound of every step: the fewest bytes that show the change (the changed
cells' glyphs with the shortest cursor moves and colour changes between them),
worked out from the emulated PC's screens (korven-sim).

    python3 bench/bench.py [BUILD_DIR]      (default: build)
"""
import fcntl, os, pty, select, signal, struct, subprocess, sys, termios, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
DISKETTE = os.path.join(ROOT, "diskette")
QUIET = 0.3      # seconds without output that end a step
IDLE = 10.0      # seconds of idleness measured

KEYS = {"Enter": b"\r", "Down": b"\033[B", "Up": b"\033[A", "PgDn": b"\033[6~",
        "Esc": b"\033", "q": b"q", "Space": b" "}


class Run:
    def __init__(self, argv, cwd, env=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            e = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
            e.pop("NO_COLOR", None)
            e.update(env or {})
            os.execvpe(argv[0], argv, e)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.start = time.monotonic()
        self.status = None

    def settle(self, first_byte_deadline=5.0):
        """Reads until the output has been quiet for QUIET seconds; returns
        (bytes, time of the first byte, time of the last byte)."""
        data, first, last = b"", None, None
        deadline = time.monotonic() + first_byte_deadline
        while True:
            wait = (last + QUIET - time.monotonic()) if last else (deadline - time.monotonic())
            if wait <= 0:
                break
            r, _, _ = select.select([self.fd], [], [], wait)
            if not r:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            t = time.monotonic()
            first = first or t
            last = t
            data += chunk
        return data, first, last

    def send(self, key):
        self.sent = time.monotonic()
        os.write(self.fd, KEYS[key])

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


def measure(argv, cwd, steps, idle_after=None, esc_step=None):
    """steps: list of (label or None, key or None); the first is the start."""
    run = Run(argv, cwd)
    figures = {}
    for n, (label, key) in enumerate(steps):
        if n == len(steps) - 1:
            figures["peak_mb"] = run.high_water()
        if key:
            run.send(key)
        data, first, last = run.settle()
        if label:
            figures[label] = len(data)
        if key is None:
            figures["start_ms"] = ((last or run.start) - run.start) * 1000
            if idle_after is None:
                figures["idle"] = run.idle()
        if key == "Esc" and esc_step:
            figures["esc_ms"] = ((last or time.monotonic()) - run.sent) * 1000
        if label == idle_after:
            figures["idle"] = run.idle()
    run.finish()
    return figures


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


def ansi(c):
    return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2)


def sgr_cost(old, new, blank):
    """Fewest bytes of an SGR that gives `new` (for a blank: its background)."""
    params = []
    if old is None:
        return len("\033[0;%d;%dm" % (30 + ansi(new & 7) + (60 if new & 8 else 0), 40 + ansi((new >> 4) & 7))) + (2 if new & 0x80 else 0)
    if not blank and (old & 15) != (new & 15):
        params.append(str((90 if new & 8 else 30) + ansi(new & 7)))
    if (old & 0x70) != (new & 0x70):
        params.append(str(40 + ansi((new >> 4) & 7)))
    if not blank and (old & 0x80) != (new & 0x80):
        params.append("5" if new & 0x80 else "25")
    return len("\033[" + ";".join(params) + "m") if params else 0


def move_cost(pos, r, c):
    if pos == (r, c):
        return 0
    cup = len("\033[%s%sH" % (str(r + 1) if r else "", (";%d" % (c + 1)) if c else ""))
    if pos is None:
        return cup
    pr, pc = pos
    def num(n):
        return "" if n == 1 else str(n)
    vertical = 0 if pr == r else min(len("\033[%sd" % (r + 1)),
                                     (r - pr) if r > pr else 99,
                                     len("\033[%sB" % num(r - pr)) if r > pr else len("\033[%sA" % num(pr - r)))
    if pc == c:
        horizontal = 0
    else:
        options = [1 if c == 0 else len("\033[%dG" % (c + 1))]
        if c > pc:
            options.append(len("\033[%sC" % num(c - pc)))
        else:
            options += [pc - c, len("\033[%sD" % num(pc - c))]
        horizontal = min(options)
    return min(cup, vertical + horizontal)


def lower_bound(before, after):
    total, pos, attr = 0, None, None
    if before is None:   # the terminal is erased to blanks on black first
        total += len("\033[0;37;40m\033[2J")
        attr = 0x07
        before = [(" ", 0x07)] * 2000
    for i, (new, old) in enumerate(zip(after, before)):
        blank = new[0] == " "
        if new[0] == old[0] and ((old[1] & 0x70) == (new[1] & 0x70) if blank else old[1] == new[1]):
            continue
        r, c = divmod(i, 80)
        total += move_cost(pos, r, c) + sgr_cost(attr, new[1], blank) + len(new[0].encode("utf-8"))
        attr = new[1] if not blank or attr is None else (attr & ~0x70) | (new[1] & 0x70)
        pos = (r, c + 1) if c < 79 else None
    return total


def main():
    korven = os.path.join(BUILD, "korven")
    if not os.path.exists(korven):
        sys.exit("build korven first: cmake --build %s --target korven korven-sim" % BUILD)
    # korven: intro, adapter list, PgDn, main menu, Down, viewer page, Esc, QUIT.
    k_steps = [("first", None), (None, "Enter"), ("PgDn", "PgDn"), (None, "Enter"),
               ("Down", "Down"), (None, "Up"), (None, "Enter"), ("page", "Enter"),
               (None, "Esc"), ("esc", "Esc"), ("QUIT", "Enter")]
    sim_keys = ["", "Enter", "Enter PgDn", "Enter PgDn Enter", "Enter PgDn Enter Down",
                "Enter PgDn Enter Down Up Enter", "Enter PgDn Enter Down Up Enter Enter"]
    screens = [sim_screen(k) for k in sim_keys]
    bounds = {"first": lower_bound(None, screens[0]), "PgDn": lower_bound(screens[1], screens[2]),
              "Down": lower_bound(screens[3], screens[4]), "page": lower_bound(screens[5], screens[6])}
    results = {"korven": measure([korven], DISKETTE, k_steps, esc_step=True)}
    bounds["QUIT"] = None
    d11 = measure(menu_program("dialog", 11), ROOT, [("first", None), ("Down", "Down"), ("esc", "Esc")], esc_step=True)
    d32 = measure(menu_program("dialog", 32), ROOT, [("first", None), ("PgDn", "PgDn"), ("QUIT", "Esc")])
    d11["PgDn"] = d32["PgDn"]
    d11["QUIT"] = d11.get("esc")
    results["dialog"] = d11
    w11 = measure(menu_program("whiptail", 11), ROOT, [("first", None), ("Down", "Down"), ("esc", "Esc")], esc_step=True)
    w32 = measure(menu_program("whiptail", 32), ROOT, [("first", None), ("PgDn", "PgDn"), ("QUIT", "Esc")])
    w11["PgDn"] = w32["PgDn"]
    w11["QUIT"] = w11.get("esc")
    results["whiptail"] = w11
    results["less"] = measure(["less", os.path.join(DISKETTE, "DEMO.DOC")], ROOT,
                              [("first", None), ("Down", "Down"), ("PgDn", "PgDn"), ("page", "Space"),
                               ("QUIT", "q")])
    names = ["korven", "dialog", "whiptail", "less"]
    k = results["korven"]

    def cell(name, key, fmt="%d"):
        v = results[name].get(key)
        if v is None:
            return "-"
        text = fmt % v
        base = k.get(key)
        if name != "korven" and base:
            text += " (%.2fx)" % (v / base)
        return text

    print("| figure | korven | lower bound (korven / bound) | dialog | whiptail | less |")
    print("| --- | --- | --- | --- | --- | --- |")
    for key, what in [("first", "bytes, first full screen"), ("Down", "bytes, one Down"),
                      ("PgDn", "bytes, one PgDn"), ("page", "bytes, one viewer page"),
                      ("QUIT", "bytes, QUIT")]:
        b = bounds.get(key)
        bound = "%d (%.2f)" % (b, k[key] / b) if b else "-"
        print("| %s | %s | %s | %s |" % (what, cell("korven", key), bound,
                                          " | ".join(cell(n, key) for n in names[1:])))
    print("| ms to the first full screen | %s | - | %s |" % (cell("korven", "start_ms", "%.1f"),
          " | ".join(cell(n, "start_ms", "%.1f") for n in names[1:])))
    print("| peak memory, MB | %s | - | %s |" % (cell("korven", "peak_mb", "%.1f"),
          " | ".join(cell(n, "peak_mb", "%.1f") for n in names[1:])))
    for i, what in [(0, "CPU ms while idle %d s" % IDLE), (1, "wake-ups while idle %d s" % IDLE)]:
        row = []
        for n in names:
            v = results[n].get("idle")
            row.append("-" if v is None else ("%.0f" % v[i]))
        print("| %s | %s | - | %s |" % (what, row[0], " | ".join(row[1:])))
    print("| ms from Esc to its effect | %s | - | %s |" % (cell("korven", "esc_ms", "%.0f"),
          " | ".join(cell(n, "esc_ms", "%.0f") for n in names[1:])))


if __name__ == "__main__":
    main()
