// SPDX-License-Identifier: MIT
// FEED.COM: runs a DOS program with a script of a person's actions, for the
// tests in DOSBox.
//
//     FEED [/N | /Z] [/B] [/M:mode] [/P:page] [/R] [/E:size] SCRIPT RESULT
//          PROGRAM [ARGUMENTS]
//
// SCRIPT holds tokens separated by blanks or line ends.  Keys are typed into
// the BIOS keyboard buffer one at a time, each only once the running program
// has taken the previous one and then polled the keyboard for a while with
// nothing to read (it waits for a person), so that no key is lost to a
// flush of the buffer.  Tokens:
//     Enter Esc LF Tab BS Space Up Down Left Right PgUp PgDn Home End Ins Del
//     F1 ... F10 AltF1 AltEnter CtrlC
//                               the key
//     x                         a single character types itself
//     0xNN / 0xNNNN             a character code / a whole BIOS key word
//     KEY+KEY...                those keys typed into the buffer at once
//     break                     Ctrl+Break: INT 1Bh and a zero key word
//     abort                     the program ends at once through DOS, as DOS
//                               ends it on an Abort answer to a critical
//                               error: none of its own code runs before
//                               the terminate address in its PSP
//     snap:FILE                 the screen into FILE (see below)
//     mouse:FILE                the mouse driver's limits into FILE (text)
//     checking:FILE             "on" or "off": DOS's Ctrl+C checking (text)
//     critical:FILE             the running program's critical-error
//                               handler (INT 24h) asked about a drive not
//                               ready with each set of allowed answers (AH
//                               00h, 08h, ... 38h); its answers into FILE
//                               (text), with any register it did not keep
// When the script is used up and the program waits again, the screen goes
// into RESULT with the state "running"; when the program ends, it goes into
// RESULT with its exit status.  RESULT appears complete (it is renamed into
// place).  /N hides the mouse driver: INT 33h points at an IRET meanwhile;
// /Z empties the INT 33h vector meanwhile.  /B turns DOS's Ctrl+C checking
// at every call on first, as the command BREAK ON does.  /M sets the video
// mode (hex), /P the display page and /R the 8 x 8 font (43 or 50 rows)
// before the program starts.  /E gives the program an environment block of
// exactly `size` bytes (hex, 5 to 2100h) in place of a copy of FEED's: one
// variable, P=xxx..., and the empty string that ends the block.
//
// A screen file: 2000 cells (character, attribute), then the video mode,
// cursor column and row (from 1), cursor start and end line, mouse pointer
// column and row (0 without a driver), the state ('S' a snap, 'R' running,
// 'E' ended, 'F' not started), the exit status (or DOS error) and the
// termination type, then 1 when the program left the Ctrl+Break vector (INT
// 1Bh) as it found it (in RESULT only), the number of bells so far (the
// BIOS teletype output of character 7), the number of columns, rows and the
// display page, 1 when DOS's Ctrl+C checking (BREAK) is on (in RESULT, as
// the program left it), 1 when the program left it as it found it (in
// RESULT only), the number of keys
// waiting in the BIOS keyboard buffer, and 1 when the terminate vector (INT
// 22h) points into FEED again once the program has ended (in RESULT only).
#include <string.h>

#include "harness/key_names.h"
#include "platform/dos/dos.h"
#include "platform/dos/rtlib.h"

extern "C" {
void feed_int16(void);
void feed_iret(void);
void feed_int10(void);
extern uint32_t feed_old_int16;
extern uint32_t feed_old_int10;
extern volatile uint16_t feed_bells;
extern volatile uint16_t feed_empty_polls;
extern volatile uint16_t feed_reads;
extern volatile uint16_t feed_caller_cs;
char feed_hook_stack[3072] __attribute__((aligned(4)));
void feed_poll(int blocking);
}

enum { SCREEN_FILE_SIZE = 4000 + 19 };

static char script[4096];
static unsigned script_length;
static unsigned script_at;
static int script_done;
static const char *result_name;
static int mouse_hidden_by_us;
static uint8_t screen_file[SCREEN_FILE_SIZE];
static char text[256];
static uint16_t last_reads;
static uint16_t last_key_tick;

static uint16_t bios_ticks(void)
{
    return far_peek16(0x40, 0x6c);
}

static int mouse_driver_present(void)
{
    uint32_t v = dos_get_vector(0x33);
    if (v == 0 || far_peek8((uint16_t)(v >> 16), (uint16_t)v) == 0xcf)
        return 0;
    return 1;
}

static DosRegs mouse_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    DosRegs r = {ax, bx, cx, dx, 0, 0, dos_segment(), 0};
    dos_interrupt(0x33, &r);
    return r;
}

static int write_file(const char *name, const void *data, unsigned length)
{
    DosRegs c = dos_call(0x3c00, 0, 0, dos_offset(name));
    if (c.flags & DOS_CARRY)
        return 0;
    dos_call(0x4000, c.ax, (uint16_t)length, dos_offset(data));
    dos_call(0x3e00, c.ax);
    return 1;
}

static void take_screen(char state, uint8_t status, uint8_t type)
{
    int mouse = mouse_driver_present();
    uint16_t mouse_col = 0, mouse_row = 0;
    if (mouse) {
        DosRegs p = mouse_call(3);
        mouse_col = (uint16_t)(p.cx / 8 + 1);
        mouse_row = (uint16_t)(p.dx / 8 + 1);
        mouse_call(2);  // the pointer's own cell as the program wrote it
    }
    uint8_t mode = far_peek8(0x40, 0x49);
    uint16_t segment = mode == 7 ? 0xb000 : 0xb800;
    for (unsigned i = 0; i < 4000; i++)
        screen_file[i] = far_peek8(segment, (uint16_t)i);
    if (mouse)
        mouse_call(1);
    uint8_t *tail = screen_file + 4000;
    tail[0] = mode;
    tail[1] = (uint8_t)(far_peek8(0x40, 0x50) + 1);
    tail[2] = (uint8_t)(far_peek8(0x40, 0x51) + 1);
    tail[3] = far_peek8(0x40, 0x61);
    tail[4] = far_peek8(0x40, 0x60);
    tail[5] = (uint8_t)mouse_col;
    tail[6] = (uint8_t)mouse_row;
    tail[7] = (uint8_t)state;
    tail[8] = status;
    tail[9] = type;
    tail[10] = 0;
    tail[11] = (uint8_t)feed_bells;
    tail[12] = far_peek8(0x40, 0x4a);
    uint8_t last_row = far_peek8(0x40, 0x84);
    tail[13] = last_row ? (uint8_t)(last_row + 1) : 25;
    tail[14] = far_peek8(0x40, 0x62);
    tail[15] = (uint8_t)(dos_call(0x3300).dx & 0xff);
    tail[16] = 0;
    uint16_t head = far_peek16(0x40, 0x1a), end = far_peek16(0x40, 0x1c);
    uint16_t size = (uint16_t)(far_peek16(0x40, 0x82) - far_peek16(0x40, 0x80));
    if (size == 0 || size > 0x100)
        size = 0x20;
    tail[17] = (uint8_t)((uint16_t)(end - head + size) % size / 2);
    tail[18] = 0;
}

static int break_vector_restored;
static int break_checking_restored;
static int terminate_vector_restored;
// DOS's Ctrl+C checking as the program left it.
static uint8_t checking_left;

static void write_result(char state, uint8_t status, uint8_t type)
{
    take_screen(state, status, type);
    screen_file[4010] = (uint8_t)break_vector_restored;
    screen_file[4015] = checking_left;
    screen_file[4016] = (uint8_t)break_checking_restored;
    screen_file[4018] = (uint8_t)terminate_vector_restored;
    // Written beside RESULT, then renamed into place.
    static char temporary[80];
    size_t directory = 0;
    for (size_t i = 0; result_name[i]; i++)
        if (result_name[i] == '\\' || result_name[i] == ':')
            directory = i + 1;
    if (directory > sizeof temporary - 13)
        return;
    memcpy(temporary, result_name, directory);
    strcpy(temporary + directory, "FEEDTEMP.$$$");
    if (!write_file(temporary, screen_file, SCREEN_FILE_SIZE))
        return;
    dos_call(0x4100, 0, 0, dos_offset(result_name));
    dos_call(0x5600, 0, 0, dos_offset(temporary), 0, dos_offset(result_name));
}

static void probe_mouse(const char *name)
{
    if (!mouse_driver_present()) {
        write_file(name, "none\r\n", 6);
        return;
    }
    DosRegs saved = mouse_call(3);
    mouse_call(4, 0, 0, 0);
    DosRegs low = mouse_call(3);
    mouse_call(4, 0, 0x7fff, 0x7fff);
    DosRegs high = mouse_call(3);
    mouse_call(4, 0, saved.cx, saved.dx);
    DosRegs sensitivity = mouse_call(0x1b);
    int n = rt_snprintf(text, sizeof text, "x %d %d\r\ny %d %d\r\nsensitivity %d %d %d\r\n",
                        (int16_t)low.cx, (int16_t)high.cx, (int16_t)low.dx, (int16_t)high.dx,
                        sensitivity.bx, sensitivity.cx, sensitivity.dx);
    write_file(name, text, (unsigned)n);
}

static void probe_critical_error(const char *name)
{
    int n = 0;
    for (uint16_t ah = 0; ah < 0x40; ah += 8) {
        DosRegs r = {(uint16_t)(ah << 8), 0x1234, 0x5678, 0x9abc, 0, 2, dos_segment(), 0};
        dos_interrupt(0x24, &r);
        n += rt_snprintf(text + n, sizeof text - (size_t)n, "AH=%u AL=%u%s\r\n", ah, r.ax & 0xff,
                         r.bx != 0x1234 || r.cx != 0x5678 || r.dx != 0x9abc || r.di != 2
                             ? " registers changed"
                             : "");
    }
    write_file(name, text, (unsigned)n);
}

static void type_key(uint16_t word)
{
    asm volatile("cli");
    uint16_t tail = far_peek16(0x40, 0x1c);
    uint16_t next = bios_key_buffer_next(tail);
    if (next != far_peek16(0x40, 0x1a)) {
        far_poke16(0x40, tail, word);
        far_poke16(0x40, 0x1c, next);
    }
    asm volatile("sti");
}

static int hex_value(const char *s, uint16_t *out)
{
    uint16_t v = 0;
    if (!*s)
        return 0;
    for (; *s; s++) {
        int d;
        if (*s >= '0' && *s <= '9')
            d = *s - '0';
        else if (*s >= 'a' && *s <= 'f')
            d = *s - 'a' + 10;
        else if (*s >= 'A' && *s <= 'F')
            d = *s - 'A' + 10;
        else
            return 0;
        v = (uint16_t)(v * 16 + d);
    }
    *out = v;
    return 1;
}

// The key word of a token naming one key; 0 when it names none.
static int key_word(const char *token, uint16_t *word)
{
    if (token[0] == '0' && token[1] == 'x' && hex_value(token + 2, word))
        return 1;
    if (token[0] && token[1] == 0) {
        *word = (uint8_t)token[0];
        return 1;
    }
    return key_name_word(token, word);
}

// Types the keys of a token KEY+KEY... into the buffer at once; a part that
// names no key is skipped.
static void type_keys_together(char *token)
{
    char *part = token;
    for (;;) {
        char *plus = strchr(part, '+');
        if (plus)
            *plus = 0;
        uint16_t word = 0;
        if (key_word(part, &word))
            type_key(word);
        if (!plus)
            return;
        part = plus + 1;
    }
}

// The next token of the script, or null at its end.
static char *next_token(void)
{
    while (script_at < script_length && (script[script_at] == ' ' || script[script_at] == '\t' ||
                                         script[script_at] == '\r' || script[script_at] == '\n'))
        script[script_at++] = 0;
    if (script_at >= script_length)
        return 0;
    char *start = script + script_at;
    while (script_at < script_length && script[script_at] != ' ' && script[script_at] != '\t' &&
           script[script_at] != '\r' && script[script_at] != '\n')
        script_at++;
    if (script_at < script_length)
        script[script_at++] = 0;
    return start;
}

void feed_poll(int blocking)
{
    // Only the program's own calls: not DOS's nor the BIOS's, nor FEED's.
    if (feed_caller_cs <= dos_psp || feed_caller_cs >= 0xa000)
        return;
    if (script_done)
        return;
    if (!blocking) {
        // A key was taken since the last action: let a little time pass too.
        if (feed_reads != last_reads) {
            last_reads = feed_reads;
            last_key_tick = bios_ticks();
            return;
        }
        if ((uint16_t)(bios_ticks() - last_key_tick) < 2)
            return;
    }
    for (;;) {
        char *token = next_token();
        if (!token) {
            script_done = 1;
            write_result('R', 0, 0);
            return;
        }
        if (strncmp(token, "snap:", 5) == 0) {
            take_screen('S', 0, 0);
            write_file(token + 5, screen_file, SCREEN_FILE_SIZE);
            continue;
        }
        if (strncmp(token, "mouse:", 6) == 0) {
            probe_mouse(token + 6);
            continue;
        }
        if (strncmp(token, "critical:", 9) == 0) {
            probe_critical_error(token + 9);
            continue;
        }
        if (strcmp(token, "abort") == 0) {
            // Called from the program's own keyboard call, with the program
            // as DOS's current process.
            script_done = 1;
            dos_call(0x4c00);
        }
        if (strncmp(token, "checking:", 9) == 0) {
            // DOS's own Ctrl+C checking at every call, as the program left it.
            DosRegs r = dos_call(0x3300);
            write_file(token + 9, (r.dx & 0xff) ? "on\r\n" : "off\r\n", (r.dx & 0xff) ? 4 : 5);
            continue;
        }
        if (token[1] != 0 && strchr(token, '+')) {
            // Keys typed together: the program finds the later ones in the
            // buffer while it acts on the first.
            type_keys_together(token);
            last_reads = feed_reads;
            last_key_tick = bios_ticks();
            return;
        }
        uint16_t word = 0;
        if (strcmp(token, "break") == 0) {
            DosRegs r = {0, 0, 0, 0, 0, 0, dos_segment(), 0};
            dos_interrupt(0x1b, &r);
            word = 0;
        } else if (!key_word(token, &word)) {
            continue;  // not a key: skipped
        }
        type_key(word);
        last_reads = feed_reads;
        last_key_tick = bios_ticks();
        return;
    }
}

// The screen the program finds at start: a video mode, a display page, 43 or
// 50 rows (the 8 x 8 font in an 80-column text mode).
static void set_video(int mode, int page, int small_font)
{
    DosRegs r = {0, 0, 0, 0, 0, 0, dos_segment(), 0};
    if (mode >= 0) {
        r.ax = (uint16_t)mode;
        dos_interrupt(0x10, &r);
    }
    if (small_font) {
        r = {0x1112, 0, 0, 0, 0, 0, dos_segment(), 0};
        dos_interrupt(0x10, &r);
    }
    if (page >= 0) {
        r = {(uint16_t)(0x0500 | page), 0, 0, 0, 0, 0, dos_segment(), 0};
        dos_interrupt(0x10, &r);
    }
}

// The program to start.
static DosExecRequest request;

// The environment block of /E, on a paragraph of its own.
enum { ENVIRONMENT_MAX = 0x2100 };
static char environment_space[ENVIRONMENT_MAX + 16];

// Fills an environment block of `size` bytes and returns its segment.
static uint16_t make_environment(uint16_t size)
{
    unsigned skip = (16u - (dos_offset(environment_space) & 15u)) & 15u;
    char *block = environment_space + skip;
    block[0] = 'P';
    block[1] = '=';
    for (unsigned i = 2; i + 2 < size; i++)
        block[i] = 'x';
    block[size - 2] = 0;
    block[size - 1] = 0;
    return (uint16_t)(dos_segment() + dos_offset(block) / 16u);
}

int dos_program_main(int argc, char **argv)
{
    int first = 1;
    int hide_mouse = 0;
    int break_checking = 0;
    int video_mode = -1, video_page = -1, small_font = 0;
    uint16_t environment_size = 0;
    for (; first < argc && argv[first][0] == '/'; first++) {
        const char *option = argv[first];
        char letter = (char)(option[1] & ~0x20);
        uint16_t value = 0;
        int has_value = option[2] == ':' && hex_value(option + 3, &value);
        if (letter == 'N' && option[2] == 0)
            hide_mouse = 1;
        else if (letter == 'Z' && option[2] == 0)
            hide_mouse = 2;
        else if (letter == 'M' && has_value)
            video_mode = value;
        else if (letter == 'P' && has_value)
            video_page = value;
        else if (letter == 'R' && option[2] == 0)
            small_font = 1;
        else if (letter == 'B' && option[2] == 0)
            break_checking = 1;
        else if (letter == 'E' && has_value && value >= 5 && value <= ENVIRONMENT_MAX)
            environment_size = value;
        else
            break;
    }
    if (argc - first < 3) {
        dos_write("usage: FEED [/N | /Z] [/B] [/M:mode] [/P:page] [/R] [/E:size] SCRIPT RESULT "
                  "PROGRAM [ARGUMENTS]\r\n");
        return 2;
    }
    uint8_t checking_before = (uint8_t)dos_call(0x3300).dx;
    if (break_checking)
        dos_call(0x3301, 0, 0, 1);
    DosRegs o = dos_call(0x3d00, 0, 0, dos_offset(argv[first]));
    if (o.flags & DOS_CARRY) {
        dos_write("FEED: cannot open the script\r\n");
        return 2;
    }
    DosRegs r = dos_call(0x3f00, o.ax, sizeof script - 1, dos_offset(script));
    dos_call(0x3e00, o.ax);
    script_length = (r.flags & DOS_CARRY) ? 0 : r.ax;
    result_name = argv[first + 1];
    dos_call(0x4100, 0, 0, dos_offset(result_name));

    const char *program = argv[first + 2];
    // The program's arguments: the words after its name.
    dos_prepare_exec((const char *const *)(argv + first + 2), &request);
    if (environment_size)
        request.block.environment = make_environment(environment_size);
    uint16_t segment = dos_segment();

    uint32_t own = ((uint32_t)segment << 16);
    feed_old_int16 = dos_get_vector(0x16);
    uint32_t old_mouse = dos_get_vector(0x33);
    if (hide_mouse) {
        dos_set_vector(0x33, hide_mouse == 1 ? own | dos_offset((const void *)feed_iret) : 0);
        mouse_hidden_by_us = 1;
    }
    last_key_tick = bios_ticks();
    feed_old_int10 = dos_get_vector(0x10);
    dos_set_vector(0x10, own | dos_offset((const void *)feed_int10));
    dos_set_vector(0x16, own | dos_offset((const void *)feed_int16));
    set_video(video_mode, video_page, small_font);
    uint32_t break_vector = dos_get_vector(0x1b);
    uint8_t checking_at_start = (uint8_t)dos_call(0x3300).dx;
    int error = dos_exec(program, &request.block);
    dos_set_vector(0x16, feed_old_int16);
    dos_set_vector(0x10, feed_old_int10);
    break_vector_restored = dos_get_vector(0x1b) == break_vector;
    checking_left = (uint8_t)dos_call(0x3300).dx;
    break_checking_restored = checking_left == checking_at_start;
    // DOS sets the vector from the ended program's segment prefix: FEED's
    // own return address when the program left its prefix's copy alone.
    terminate_vector_restored = (dos_get_vector(0x22) >> 16) == segment;
    dos_call(0x3301, 0, 0, checking_before);
    script_done = 1;
    if (error) {
        if (mouse_hidden_by_us)
            dos_set_vector(0x33, old_mouse);
        write_result('F', (uint8_t)error, 0);
        return 3;
    }
    DosRegs code = dos_call(0x4d00);
    write_result('E', (uint8_t)code.ax, (uint8_t)(code.ax >> 8));
    if (mouse_hidden_by_us)
        dos_set_vector(0x33, old_mouse);
    return 0;
}
