// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_input.h"

#include <string.h>
#include <wchar.h>

#include "platform/keys.h"
#include "platform/pc/cp437.h"

enum {
    GROUND,
    ESCAPE,  // Esc seen
    CSI,  // Esc [
    SS3,  // Esc O
    LINUX_FUNCTION,  // Esc [ [, the Linux console's F1 to F5
    UTF8,
    STRING,  // Esc ], P, _, ^ or X: a string up to ST (Esc \) or BEL
    STRING_ESCAPE,  // Esc inside such a string
    PASTE,  // between the marks of a bracketed paste
    LATE_REST  // a lone Esc was delivered; the rest of its sequence may follow
};

enum { SHIFT = 1, ALT = 2, CTRL = 4, META = 8 };

// No key of the special keys' table.
enum { SPECIAL_NONE = SPECIAL_KEY_COUNT };

// The key of CSI n ~ (and rxvt's CSI n ^, $, @), by n.
static int tilde_key(int n)
{
    switch (n) {
    case 1:
    case 7:
        return SPECIAL_HOME;
    case 2:
        return SPECIAL_INSERT;
    case 3:
        return SPECIAL_DELETE;
    case 4:
    case 8:
        return SPECIAL_END;
    case 5:
        return SPECIAL_PAGE_UP;
    case 6:
        return SPECIAL_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return SPECIAL_F1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return SPECIAL_F6 + n - 17;
    case 23:
        return SPECIAL_F11;
    case 24:
        return SPECIAL_F12;
    default:
        return SPECIAL_NONE;
    }
}

// The key of a final byte of CSI or SS3: arrows, Home, End, F1 to F4.
static int final_key(char final)
{
    switch (final) {
    case 'A':
        return SPECIAL_UP;
    case 'B':
        return SPECIAL_DOWN;
    case 'C':
        return SPECIAL_RIGHT;
    case 'D':
        return SPECIAL_LEFT;
    case 'H':
        return SPECIAL_HOME;
    case 'F':
        return SPECIAL_END;
    case 'P':
        return SPECIAL_F1;
    case 'Q':
        return SPECIAL_F2;
    case 'R':
        return SPECIAL_F3;
    case 'S':
        return SPECIAL_F4;
    default:
        return SPECIAL_NONE;
    }
}

// The BIOS word of a key without a character, with modifier bits; Alt
// wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
static uint16_t special_word(int key, int modifiers)
{
    const SpecialScans &s = SPECIAL_SCANS[key];
    int scan = s.alone;
    if (modifiers & (ALT | META))
        scan = s.alt;
    else if (modifiers & CTRL)
        scan = s.ctrl;
    else if (modifiers & SHIFT)
        scan = s.shift;
    return (uint16_t)(scan << 8);
}

// The BIOS word of Alt with the key that types c, as the PC keyboard gives
// it: the key's own scan code and no character (Alt+Space keeps its space);
// -1 for a byte no key types with Alt.  Shifted characters are their key's.
static int alt_word(uint8_t c)
{
    static const char rows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t first[3] = {0x10, 0x1E, 0x2C};
    static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
    static const char unshifted[] = "1234567890-=[];'`\\,./";
    struct Punctuation {
        char c;
        uint16_t word;
    };
    static const Punctuation punctuation[] = {
        {'-', 0x8200},
        {'=', 0x8300},
        {'[', 0x1A00},
        {']', 0x1B00},
        {';', 0x2700},
        {'\'', 0x2800},
        {'`', 0x2900},
        {'\\', 0x2B00},
        {',', 0x3300},
        {'.', 0x3400},
        {'/', 0x3500},
        {' ', KEY_WORD_SPACE},
        {'\r', KEY_WORD_ALT_ENTER},
        {'\t', 0xA500},
        {0x7F, KEY_WORD_ALT_BACKSPACE},
        {'\b', KEY_WORD_ALT_BACKSPACE},
    };
    if (c >= 'A' && c <= 'Z')
        c = (uint8_t)(c - 'A' + 'a');
    const char *shift = c ? strchr(shifted, c) : 0;
    if (shift)
        c = (uint8_t)unshifted[shift - shifted];
    for (int r = 0; r < 3; r++) {
        const char *at = strchr(rows[r], c);
        if (c && at)
            return (first[r] + (int)(at - rows[r])) << 8;
    }
    if (c >= '1' && c <= '9')
        return (0x78 + c - '1') << 8;
    if (c == '0')
        return 0x8100;
    for (const Punctuation &p : punctuation)
        if (p.c == (char)c)
            return p.word;
    return -1;
}

// The BIOS word of a byte below 128 typed on its own.
static uint16_t ascii_word(uint8_t c)
{
    switch (c) {
    case 0x00:
        return KEY_WORD_CTRL_AT;
    case 0x08:
    case 0x7F:
        return KEY_WORD_BACKSPACE;
    case 0x09:
        return KEY_WORD_TAB;
    case 0x0A:
        return KEY_WORD_LINE_FEED;
    case 0x0D:
        return KEY_WORD_ENTER;
    case 0x1B:
        return KEY_WORD_ESCAPE;
    default:
        return c;
    }
}

static int key_event(InputEvent *out, uint16_t word)
{
    memset(out, 0, sizeof *out);
    out->kind = INPUT_KEY;
    out->key = word;
    return 1;
}

void decoder_start(InputDecoder *decoder)
{
    memset(decoder, 0, sizeof *decoder);
    decoder->state = GROUND;
}

void decoder_use_locale(InputDecoder *decoder)
{
    decoder->locale_bytes = 1;
    memset(&decoder->locale_state, 0, sizeof decoder->locale_state);
}

// Up to four numeric parameters of a sequence ("1;5", "<0;10;3"); missing
// ones are 0.  Returns how many there are.
static int parameters(const InputDecoder *d, int values[4])
{
    values[0] = values[1] = values[2] = values[3] = 0;
    int count = 0, any = 0;
    for (int i = 0; i < d->length && i < DECODER_SEQUENCE_MAX; i++) {
        char c = d->sequence[i];
        if (c >= '0' && c <= '9') {
            if (count < 4 && values[count] < 10000)
                values[count] = values[count] * 10 + (c - '0');
            any = 1;
        } else if (c == ';' || c == ':') {
            count++;
            any = 1;
        }
    }
    return any ? count + 1 : 0;
}

static int mouse_report(InputDecoder *d, char final, InputEvent *out)
{
    int v[4];
    if (parameters(d, v) != 3)
        return 0;
    int code = v[0];
    if (code & 64) {
        // A wheel turn: one arrow key per notch, where the pointer is.
        if (final != 'M' || (code & 3) > 1)
            return 0;
        key_event(out, special_word((code & 3) == 0 ? SPECIAL_UP : SPECIAL_DOWN, 0));
        out->kind = INPUT_WHEEL;
        out->column = v[1];
        out->row = v[2];
        return 1;
    }
    if (code & 128)
        return 0;
    static const int bits[4] = {1, 4, 2, 0};  // left, middle, right, none
    int bit = bits[code & 3];
    if (final == 'm')
        d->buttons &= bit ? ~bit : 0;
    else if ((code & 32) && bit == 0)
        d->buttons = 0;  // moved with nothing held
    else
        d->buttons |= bit;
    memset(out, 0, sizeof *out);
    out->kind = INPUT_MOUSE;
    out->column = v[1];
    out->row = v[2];
    out->buttons = d->buttons;
    return 1;
}

static int modifiers_of(int parameter, int escapes)
{
    int modifiers = parameter > 1 ? parameter - 1 : 0;
    if (escapes > 1)
        modifiers |= ALT;
    return modifiers;
}

static int finish_csi(InputDecoder *d, char final, InputEvent *out)
{
    int escapes = d->escapes;
    d->state = GROUND;
    if (d->length > DECODER_SEQUENCE_MAX)
        return 0;
    int v[4];
    int count = parameters(d, v);
    int is_private = d->length > 0 && (d->sequence[0] < '0' || d->sequence[0] > ';');
    if (is_private) {
        if (d->sequence[0] == '<' && (final == 'M' || final == 'm'))
            return mouse_report(d, final, out);
        return 0;
    }
    if (final == '~' && count == 1 && v[0] == 200) {
        // A bracketed paste begins: everything up to its end mark is dropped.
        d->state = PASTE;
        d->paste_matched = 0;
        memset(out, 0, sizeof *out);
        out->kind = INPUT_PASTE;
        return 1;
    }
    int key = SPECIAL_NONE, modifiers = 0;
    switch (final) {
    case '~':
        key = tilde_key(v[0]);
        modifiers = modifiers_of(v[1], escapes);
        break;
    case '^':  // rxvt: with Ctrl
        key = tilde_key(v[0]);
        modifiers = CTRL | modifiers_of(0, escapes);
        break;
    case '$':  // rxvt: with Shift
        key = tilde_key(v[0]);
        modifiers = SHIFT | modifiers_of(0, escapes);
        break;
    case '@':  // rxvt: with Ctrl and Shift
        key = tilde_key(v[0]);
        modifiers = CTRL | SHIFT | modifiers_of(0, escapes);
        break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift and an arrow
        if (count == 0) {
            key = final_key((char)(final - 'a' + 'A'));
            modifiers = SHIFT | modifiers_of(0, escapes);
        }
        break;
    case 'Z':
        return key_event(out, KEY_WORD_SHIFT_TAB);
    case '[':
        if (count == 0) {
            d->state = LINUX_FUNCTION;
            return 0;
        }
        break;
    default:
        key = final_key(final);
        // CSI 1;5A, and the older CSI 5A.
        modifiers = modifiers_of(count >= 2 ? v[1] : v[0], escapes);
        break;
    }
    if (key == SPECIAL_NONE)
        return 0;
    return key_event(out, special_word(key, modifiers));
}

static int finish_ss3(InputDecoder *d, char final, InputEvent *out)
{
    d->state = GROUND;
    int v[4];
    parameters(d, v);
    int modifiers = modifiers_of(v[0], d->escapes);
    int key = final_key(final);
    if (key == SPECIAL_NONE && final >= 'a' && final <= 'd') {
        key = final_key((char)(final - 'a' + 'A'));  // rxvt: Ctrl and an arrow
        modifiers |= CTRL;
    }
    if (key == SPECIAL_NONE) {
        // The keypad in application mode.
        if (final == 'M')
            return key_event(out, KEY_WORD_ENTER);
        if (final >= 'j' && final <= 'y')
            return key_event(out, ascii_word((uint8_t)(final - 'p' + '0')));
        return 0;
    }
    return key_event(out, special_word(key, modifiers));
}

static int escape_byte(InputDecoder *d, uint8_t byte, InputEvent *out);

// In a locale that is not UTF-8: an 8-bit introducer stands for Esc and its
// 7-bit byte; any other byte is part of a character of the locale's set,
// which becomes its PC character, or, where the PC has none (or the set
// none), is dropped with a bell.
static int locale_byte(InputDecoder *d, uint8_t byte, InputEvent *out)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        static const char introducers[] = "P\0\0\0\0\0\0\0X\0\0[\0]^_";  // from 0x90
        memset(&d->locale_state, 0, sizeof d->locale_state);
        if (byte == 0x8F) {
            d->escapes = 1;
            return escape_byte(d, 'O', out);
        }
        if (byte >= 0x90 && introducers[byte - 0x90]) {
            d->escapes = 1;
            return escape_byte(d, (uint8_t)introducers[byte - 0x90], out);
        }
        return 0;  // another control (ST alone among them): nothing to type
    }
    char text = (char)byte;
    wchar_t wide = 0;
    size_t n = mbrtowc(&wide, &text, 1, &d->locale_state);
    if (n == (size_t)-2)
        return 0;  // more bytes of the character to come
    int code = -1;
    if (n == (size_t)-1)
        memset(&d->locale_state, 0, sizeof d->locale_state);
    else
        code = cp437_from_unicode((uint32_t)wide);
    if (code < 0) {
        memset(out, 0, sizeof *out);
        out->kind = INPUT_REFUSED;
        return 1;
    }
    return key_event(out, ascii_word((uint8_t)code));
}

static int ground_byte(InputDecoder *d, uint8_t byte, InputEvent *out)
{
    if (byte == 0x1B) {
        d->state = ESCAPE;
        d->escapes = 1;
        return 0;
    }
    if (byte == 0x0C) {
        // Ctrl+L: the terminal's own key for drawing the screen again.
        memset(out, 0, sizeof *out);
        out->kind = INPUT_REDRAW;
        return 1;
    }
    if (byte < 0x80)
        return key_event(out, ascii_word(byte));
    if (d->locale_bytes)
        return locale_byte(d, byte, out);
    if (byte >= 0xC2 && byte <= 0xF4) {
        d->state = UTF8;
        d->drop_character = 0;
        d->continuation_left = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        d->code_point = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
        return 0;
    }
    return 0;  // not the start of a UTF-8 character: dropped
}

// Esc and one of these bytes begins a string the terminal sends: OSC, DCS,
// APC, PM and SOS.
static int begins_string(uint8_t byte)
{
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

static int escape_byte(InputDecoder *d, uint8_t byte, InputEvent *out)
{
    int n = 0;
    if (byte == 0x1B) {
        if (d->escapes == 2)
            n += key_event(out + n, KEY_WORD_ESCAPE);
        d->escapes = 2;
        return n;
    }
    if (byte == '[' || byte == 'O') {
        d->state = byte == '[' ? CSI : SS3;
        d->length = 0;
        d->late = 0;
        return 0;
    }
    if (begins_string(byte)) {
        // A string has no Alt form: an Esc before its own is the Esc key.
        if (d->escapes == 2)
            n += key_event(out + n, KEY_WORD_ESCAPE);
        d->escapes = 1;
        d->state = STRING;
        d->introducer = byte;
        d->string_length = 0;
        return n;
    }
    // Esc and any other byte is Alt with that key, as the PC keyboard gives
    // it; a byte no key types with Alt is dropped with its Esc.
    if (d->escapes == 2)
        n += key_event(out + n, KEY_WORD_ESCAPE);
    d->state = GROUND;
    int alt = alt_word(byte);
    if (alt >= 0)
        return n + key_event(out + n, (uint16_t)alt);
    if (byte >= 0xC2 && byte <= 0xF4 && !d->locale_bytes) {
        ground_byte(d, byte, out + n);
        d->drop_character = 1;
    }
    return n;
}

// A byte of a string from the terminal: the string ends at BEL or ST, is
// cancelled by CAN or SUB, and given up when it grows too long.
static int string_byte(InputDecoder *d, uint8_t byte, InputEvent *out)
{
    if (d->state == STRING_ESCAPE) {
        d->state = GROUND;
        if (byte == '\\')
            return 0;
        // Esc and another byte ends the string and begins what follows.
        d->state = ESCAPE;
        d->escapes = 1;
        return escape_byte(d, byte, out);
    }
    // Outside UTF-8, 0x9C is the 8-bit ST.
    if (byte == 0x07 || byte == 0x18 || byte == 0x1A || (d->locale_bytes && byte == 0x9C)) {
        d->state = GROUND;
        return 0;
    }
    if (byte == 0x1B) {
        d->state = STRING_ESCAPE;
        return 0;
    }
    if (++d->string_length > DECODER_STRING_MAX)
        d->state = GROUND;
    return 0;
}

// A byte of a bracketed paste: dropped; the end mark ends the paste.
static void paste_byte(InputDecoder *d, uint8_t byte)
{
    static const char end_mark[] = "\033[201~";
    if (byte == (uint8_t)end_mark[d->paste_matched])
        d->paste_matched++;
    else
        d->paste_matched = byte == 0x1B ? 1 : 0;
    if (end_mark[d->paste_matched] == 0)
        d->state = GROUND;
}

// Finishes a sequence whose Esc came late, after it had been delivered as
// the Esc key: what it stands for is dropped, except the start of a paste.
static int finish_late(InputDecoder *d, char final, InputEvent *out)
{
    int buttons = d->buttons;
    int n = d->state == CSI ? finish_csi(d, final, out) : finish_ss3(d, final, out);
    d->buttons = buttons;
    d->late = d->state == LINUX_FUNCTION;
    if (n == 1 && out[0].kind == INPUT_PASTE)
        return 1;
    return 0;
}

int decoder_byte(InputDecoder *d, uint8_t byte, InputEvent out[DECODER_MAX_EVENTS])
{
    switch (d->state) {
    case ESCAPE:
        return escape_byte(d, byte, out);
    case LATE_REST:
        d->state = GROUND;
        if (byte == '[' || byte == 'O') {
            d->state = byte == '[' ? CSI : SS3;
            d->length = 0;
            d->escapes = 1;
            d->late = 1;
            return 0;
        }
        return ground_byte(d, byte, out);
    case STRING:
    case STRING_ESCAPE:
        return string_byte(d, byte, out);
    case PASTE:
        paste_byte(d, byte);
        return 0;
    case CSI:
    case SS3:
        if (byte >= 0x40 && byte <= 0x7E) {
            if (d->late)
                return finish_late(d, (char)byte, out);
            return d->state == CSI ? finish_csi(d, (char)byte, out)
                                   : finish_ss3(d, (char)byte, out);
        }
        if (byte == '$' && d->state == CSI)
            return d->late ? finish_late(d, '$', out) : finish_csi(d, '$', out);
        if (byte >= 0x20 && byte <= 0x3F) {
            if (d->length < DECODER_SEQUENCE_MAX)
                d->sequence[d->length] = (char)byte;
            if (d->length <= DECODER_SEQUENCE_MAX)
                d->length++;
            return 0;
        }
        // A control byte breaks the sequence off; it counts on its own.
        d->state = GROUND;
        d->late = 0;
        if (byte == 0x18 || byte == 0x1A)
            return 0;
        return ground_byte(d, byte, out);
    case LINUX_FUNCTION:
        d->state = GROUND;
        if (d->late) {
            d->late = 0;
            return 0;
        }
        if (byte >= 'A' && byte <= 'E')
            return key_event(out,
                             special_word(SPECIAL_F1 + byte - 'A', modifiers_of(0, d->escapes)));
        return 0;
    case UTF8:
        if ((byte & 0xC0) == 0x80) {
            d->code_point = (d->code_point << 6) | (byte & 0x3F);
            if (--d->continuation_left > 0)
                return 0;
            d->state = GROUND;
            int code = cp437_from_unicode(d->code_point);
            if (code < 0 || d->drop_character)
                return 0;  // no such character on the PC, or Alt with it: dropped
            return key_event(out, ascii_word((uint8_t)code));
        }
        d->state = GROUND;  // a broken character is dropped
        return ground_byte(d, byte, out);
    default:
        return ground_byte(d, byte, out);
    }
}

int decoder_waiting(const InputDecoder *d)
{
    switch (d->state) {
    case ESCAPE:
    case CSI:
    case SS3:
    case LINUX_FUNCTION:
    case STRING:
    case STRING_ESCAPE:
        return DECODER_WAIT_KEY;
    case LATE_REST:
        return DECODER_WAIT_LATE_REST;
    case PASTE:
        return DECODER_WAIT_PASTE;
    default:
        return DECODER_WAIT_NONE;
    }
}

int decoder_timeout(InputDecoder *d, InputEvent out[DECODER_MAX_EVENTS])
{
    int n = 0;
    int state = d->state;
    int late = d->late;
    d->state = GROUND;
    d->late = 0;
    if (state == ESCAPE) {
        for (int i = 0; i < d->escapes; i++)
            n += key_event(out + n, KEY_WORD_ESCAPE);
        d->state = LATE_REST;
    } else if ((state == CSI || state == SS3) && d->length == 0) {
        uint8_t byte = state == CSI ? '[' : 'O';
        if (late)
            return key_event(out, ascii_word(byte));  // typed after the Esc
        // Esc and then [ or O: Alt with them.
        if (d->escapes == 2)
            n += key_event(out + n, KEY_WORD_ESCAPE);
        n += key_event(out + n, (uint16_t)alt_word(byte));
    } else if (state == STRING && d->string_length == 0) {
        // Esc and the byte that would begin a string: Alt with its key.
        n += key_event(out + n, (uint16_t)alt_word(d->introducer));
    }
    return n;
}
