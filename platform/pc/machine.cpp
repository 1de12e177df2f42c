// SPDX-License-Identifier: MIT
#include "platform/pc/machine.h"

#include <string.h>

#include "platform/platform.h"

// The functions here all work on this one object, so a process emulates one PC at a time.
// pc_power_on has to run before the pointer ranges, the cursor and the screen hold usable values.
PcMachine pc;

// Marks something the program itself did. The host's own calls (pc_push_key, pc_mouse_move,
// pc_mouse_set_buttons) leave the count alone, since the idle tests ask whether the program has
// been busy, not the user.
static void changed(void)
{
    pc.generation++;
}

// The ranges cover the whole text screen: 639 / 8 is column 79 and 199 / 8 is row 24. The pointer
// starts hidden, so one call of function 1 shows it. The buttons and the installed flag are kept,
// as they belong to the user and the host.
static void reset_mouse_driver(void)
{
    PcMouse &m = pc.mouse;
    m.x_min = 0;
    m.x_max = 639;
    m.y_min = 0;
    m.y_max = 199;
    m.x = 320;
    m.y = 100;
    m.ratio_x = 8;
    m.ratio_y = 16;
    m.hide_count = -1;
    m.resets++;
}

// What the screen shows when the program starts: the command that started
// it on the row above the last, typed after the DOS prompt.
static const char STARTING_COMMAND[] = "A:\\>KORVEN";

void pc_power_on(int video_mode, int mouse_installed)
{
    // This also clears the hooks and the disk-independent state such as the key buffer, so a host
    // sets its hooks after this call, not before.
    memset(&pc, 0, sizeof pc);
    // The machine is left as a DOS prompt leaves it: blanks in the prompt's
    // attribute, the command on row 24, the cursor at the start of row 25.
    for (int i = 0; i < VIDEO_CELLS; i++)
        pc.video[i] = 0x0720;
    for (int i = 0; STARTING_COMMAND[i]; i++)
        pc.video[23 * 80 + i] = (uint16_t)(0x0700 | (uint8_t)STARTING_COMMAND[i]);
    pc.cursor_column = 0;
    pc.cursor_row = 24;
    pc.video_mode = video_mode;
    pc.cursor_start = video_mode == 7 ? 11 : 6;
    pc.cursor_end = video_mode == 7 ? 12 : 7;
    pc.mouse.installed = mouse_installed;
    reset_mouse_driver();
    // reset_mouse_driver counted the call just above; from here only the program's own resets
    // count.
    pc.mouse.resets = 0;
    // One ahead of idle_generation and button_read_generation, both 0 by now, so the program's
    // first empty poll or first button read is not mistaken for waiting.
    pc.generation = 1;
}

int pc_push_key(uint16_t key)
{
    if (pc.key_count >= PC_KEY_BUFFER)
        return 0;
    // The buffer is a ring: with the head at 30 and 3 keys waiting, the new key goes to slot 33 %
    // 32 = 1.
    pc.keys[(pc.key_head + pc.key_count) % PC_KEY_BUFFER] = key;
    pc.key_count++;
    return 1;
}

static void clamp_pointer(void)
{
    PcMouse &m = pc.mouse;
    if (m.x < m.x_min)
        m.x = m.x_min;
    if (m.x > m.x_max)
        m.x = m.x_max;
    if (m.y < m.y_min)
        m.y = m.y_min;
    if (m.y > m.y_max)
        m.y = m.y_max;
}

void pc_mouse_move(int x, int y)
{
    pc.mouse.x = x;
    pc.mouse.y = y;
    clamp_pointer();
}

void pc_mouse_set_buttons(int buttons)
{
    pc.mouse.buttons = buttons & 7;
}

int pc_program_awaits_release(void)
{
    return pc.awaits_release;
}

int pc_pointer_visible(void)
{
    return pc.mouse.installed && pc.mouse.hide_count == 0;
}

uint16_t pc_visible_cell(int index)
{
    uint16_t cell = pc.video[index];
    // The pointer's pixels become a cell index: at (320, 100) the row is 100 / 8 = 12 and the
    // column 40, so the cell is 12 * 80 + 40 = 1000.
    if (pc_pointer_visible() && index == pc.mouse.y / 8 * 80 + pc.mouse.x / 8) {
        // The driver's usual text pointer: the colours of the cell inverted.
        unsigned attribute = ((cell >> 8) & 0x77) ^ 0x77;
        // The character stays and only the attribute changes: 07h becomes 70h, and 1Fh becomes 60h
        // because the mask drops the intensity and blink bits.
        cell = (uint16_t)((cell & 0xFF) | (attribute << 8));
    }
    return cell;
}

uint16_t video_peek(uint16_t index)
{
    return index < VIDEO_CELLS ? pc.video[index] : 0;
}

void video_poke(uint16_t index, uint16_t cell)
{
    // Counted before the comparison below, so writing the same value under the pointer counts too.
    if (index < VIDEO_CELLS && pc_pointer_visible() &&
        index == pc.mouse.y / 8 * 80 + pc.mouse.x / 8)
        pc.mouse.writes_under_pointer++;
    // Only a real difference advances the generation. A program that redraws an unchanged screen
    // between polls is therefore still seen as waiting.
    if (index < VIDEO_CELLS && pc.video[index] != cell) {
        pc.video[index] = cell;
        changed();
    }
}

void sound_bell(void)
{
    pc.bells++;
    changed();
}

void set_break_handler(void (*action)(void))
{
    pc.break_action = action;
}

static void video_bios(CpuRegisters *regs)
{
    switch (regs->ax >> 8) {
    case 0x01:
        pc.cursor_start = regs->cx >> 8;
        pc.cursor_end = regs->cx & 0xFF;
        changed();
        break;
    case 0x02:
        pc.cursor_row = regs->dx >> 8;
        pc.cursor_column = regs->dx & 0xFF;
        changed();
        break;
    case 0x0F:
        // The column count goes back in AH and the mode in AL; clearing BH reports page 0.
        regs->ax = (uint16_t)((80 << 8) | (pc.video_mode & 0xFF));
        regs->bx &= 0x00FF;
        break;
    default:
        break;
    }
}

static void keyboard_bios(CpuRegisters *regs)
{
    int function = regs->ax >> 8;
    if (function == 0x00 || function == 0x10) {
        // The hook may only move the mouse or press a button, so it is called again until a key is
        // there. It must push one sooner or later, or not return, as the loop has no other end.
        while (pc.key_count == 0) {
            pc.idle_generation = pc.generation;
            if (pc.wait_for_input)
                pc.wait_for_input();
        }
        regs->ax = pc.keys[pc.key_head];
        pc.key_head = (pc.key_head + 1) % PC_KEY_BUFFER;
        pc.key_count--;
    } else if (function == 0x01 || function == 0x11) {
        if (pc.key_count == 0) {
            // The first empty poll after a change only records the generation; the next one, with
            // nothing changed between, calls the hook. The buffer is tested again afterwards, so a
            // key the hook pushed is reported by this same poll.
            if (pc.generation == pc.idle_generation && pc.wait_for_input)
                pc.wait_for_input();
            pc.idle_generation = pc.generation;
        }
        if (pc.key_count == 0) {
            regs->flags |= CPU_ZERO_FLAG;
        } else {
            regs->flags &= (uint16_t)~CPU_ZERO_FLAG;
            // The key is only looked at and stays in the buffer until function 00h or 10h takes
            // it.
            regs->ax = pc.keys[pc.key_head];
        }
    }
}

static void mouse_driver(CpuRegisters *regs)
{
    PcMouse &m = pc.mouse;
    if (!m.installed) {
        // No driver: the registers come back as they went in, so the reset
        // answers 0 and nothing else changes.
        return;
    }
    switch (regs->ax) {
    case 0x00:
        reset_mouse_driver();
        regs->ax = 0xFFFF;
        regs->bx = 3;
        changed();
        break;
    case 0x01:
        // Hides add up but shows do not: after two hides it takes two shows to reach 0, and
        // further shows leave it there.
        if (m.hide_count < 0)
            m.hide_count++;
        changed();
        break;
    case 0x02:
        m.hide_count--;
        changed();
        break;
    case 0x03:
        // Worked out before the hook runs, so that the hook can ask pc_program_awaits_release. The
        // registers are filled after it, so what the hook does to the mouse is seen in this same
        // read.
        pc.awaits_release = m.buttons != 0 && pc.generation == pc.button_read_generation;
        pc.button_read_generation = pc.generation;
        if (pc.mouse_polled)
            pc.mouse_polled(3);
        regs->bx = (uint16_t)m.buttons;
        regs->cx = (uint16_t)m.x;
        regs->dx = (uint16_t)m.y;
        break;
    case 0x04:
        // The registers are read as signed words: FFFFh is -1, which the clamp then raises to the
        // lower bound.
        m.x = (int16_t)regs->cx;
        m.y = (int16_t)regs->dx;
        clamp_pointer();
        changed();
        break;
    case 0x05: {
        if (pc.mouse_polled)
            pc.mouse_polled(5);
        int button = regs->bx;
        regs->ax = (uint16_t)m.buttons;
        // The answer comes from the present state: with the right button held (buttons 2), asking
        // for button 1 gives 1, and asking for button 0 gives 0.
        regs->bx = (uint16_t)((m.buttons >> (button & 3)) & 1);
        regs->cx = (uint16_t)m.x;
        regs->dx = (uint16_t)m.y;
        break;
    }
    case 0x07:
    case 0x08: {
        // The bounds may come in either order and are swapped so that the lower is first, which
        // clamp_pointer relies on.
        int lo = (int16_t)regs->cx, hi = (int16_t)regs->dx;
        if (lo > hi) {
            int t = lo;
            lo = hi;
            hi = t;
        }
        if (regs->ax == 0x07) {
            m.x_min = lo;
            m.x_max = hi;
        } else {
            m.y_min = lo;
            m.y_max = hi;
        }
        clamp_pointer();
        changed();
        break;
    }
    case 0x0F:
        m.ratio_x = (int16_t)regs->cx;
        m.ratio_y = (int16_t)regs->dx;
        changed();
        break;
    default:
        break;
    }
}

void pc_interrupt(int number, CpuRegisters *regs)
{
    switch (number) {
    case 0x10:
        video_bios(regs);
        break;
    case 0x16:
        keyboard_bios(regs);
        break;
    case 0x33:
        mouse_driver(regs);
        break;
    default:
        break;
    }
}
