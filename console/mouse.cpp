// SPDX-License-Identifier: MIT
#include "console/mouse.h"

#include "config/config.h"
#include "console/layout.h"
#include "platform/platform.h"

// Whether a driver answered the reset, and where the pointer was last seen,
// in the driver's pixels.
struct PointerState {
    // Holds the AX value of the driver's reset as it came back, so code tests it against zero and
    // not against 1.
    int16_t present;
    int16_t seen_x;
    int16_t seen_y;
};

static constexpr PointerState POINTER_START = {0, 0, 0};
static PointerState pointer = POINTER_START;

int16_t mouse_present(void)
{
    return pointer.present;
}

void mouse_state_reset(void)
{
    pointer = POINTER_START;
}

static void mouse_call(CpuRegisters *regs)
{
    pc_interrupt(0x33, regs);
}

int16_t mouse_reset(void)
{
    CpuRegisters regs = {0, 0, 0, 0, 0};
    mouse_call(&regs);
    // AX is 0 without a driver and FFFFh with one, which becomes -1 in the signed result.
    return (int16_t)regs.ax;
}

static void mouse_show(void)
{
    CpuRegisters regs = {1, 0, 0, 0, 0};
    mouse_call(&regs);
}

// The driver counts hides against shows, so two hides in a row need two shows before the pointer
// is visible again.
static void mouse_hide(void)
{
    CpuRegisters regs = {2, 0, 0, 0, 0};
    mouse_call(&regs);
}

static void mouse_read(int16_t *x_out, int16_t *y_out)
{
    CpuRegisters regs = {3, 0, 0, 0, 0};
    mouse_call(&regs);
    *x_out = (int16_t)regs.cx;
    *y_out = (int16_t)regs.dx;
}

int16_t mouse_buttons(void)
{
    CpuRegisters regs = {3, 0, 0, 0, 0};
    mouse_call(&regs);
    // One bit for each button held down: 1 left, 2 right, 4 middle.
    return (int16_t)regs.bx;
}

static void mouse_set_position(int16_t x, int16_t y)
{
    CpuRegisters regs = {4, 0, (uint16_t)x, (uint16_t)y, 0};
    mouse_call(&regs);
}

// BX = 0 asks about the left button; the answer used is the button state in AX, where bit 0 is the
// left one.
static int16_t mouse_left_pressed(void)
{
    CpuRegisters regs = {5, 0, 0, 0, 0};
    mouse_call(&regs);
    return (int16_t)(regs.ax & 1);
}

int16_t mouse_right_pressed(void)
{
    CpuRegisters regs = {5, 1, 0, 0, 0};
    mouse_call(&regs);
    // The mask leaves 2, not 1, when the button is down; callers may only test for non-zero.
    return (int16_t)(regs.ax & 2);
}

static void mouse_set_x_range(int16_t min, int16_t max)
{
    CpuRegisters regs = {7, 0, (uint16_t)min, (uint16_t)max, 0};
    mouse_call(&regs);
}

static void mouse_set_y_range(int16_t min, int16_t max)
{
    CpuRegisters regs = {8, 0, (uint16_t)min, (uint16_t)max, 0};
    mouse_call(&regs);
}

static void mouse_set_ratio(int16_t x_ratio, int16_t y_ratio)
{
    CpuRegisters regs = {0x0F, 0, (uint16_t)x_ratio, (uint16_t)y_ratio, 0};
    mouse_call(&regs);
}

void start_mouse(void)
{
    pointer.present = mouse_reset();
    if (pointer.present == 0)
        return;
    // A ratio below 1 from the configuration is raised in the shared variable itself, so the
    // raised value stays there until the configuration is read or reset again.
    if (mouse_ratio_x < 1)
        mouse_ratio_x = 1;
    if (mouse_ratio_y < 1)
        mouse_ratio_y = 1;
    // This follows the reset because a reset puts the driver's own ratio and ranges back and hides
    // the pointer.
    mouse_set_ratio(mouse_ratio_x, mouse_ratio_y);
    // The pointer stays in the body: from the first pixel of its first cell
    // to the first pixel of its last cell, across and down.
    mouse_set_x_range((BODY_LEFT_COLUMN - 1) * MOUSE_CELL_WIDTH,
                      (BODY_RIGHT_COLUMN - 1) * MOUSE_CELL_WIDTH);
    // Rows 4 to 21 give the pixels 24 to 160.
    mouse_set_y_range((BODY_TOP_ROW - 1) * MOUSE_CELL_HEIGHT,
                      (BODY_BOTTOM_ROW - 1) * MOUSE_CELL_HEIGHT);
    mouse_show();
}

void mouse_place(int column, int row)
{
    if (pointer.present == 0)
        return;
    // Takes the last pixel of the cell: column 3 gives 23, row 7 gives 55.
    uint16_t x = (uint16_t)((uint16_t)column * MOUSE_CELL_WIDTH - 1u);
    uint16_t y = (uint16_t)((uint16_t)row * MOUSE_CELL_HEIGHT - 1u);
    pointer.seen_x = (int16_t)x;
    pointer.seen_y = (int16_t)y;
    mouse_set_position((int16_t)x, (int16_t)y);
}

int16_t mouse_moved(int *line)
{
    int16_t x = 0, y = 0;
    mouse_read(&x, &y);
    // Whole pixels are compared, so a move sideways or within one row also counts; without a move
    // *line is left untouched.
    if (x == pointer.seen_x && y == pointer.seen_y)
        return 0;
    pointer.seen_x = x;
    pointer.seen_y = y;
    *line = y / MOUSE_CELL_HEIGHT + 1;
    return 1;
}

void hide_pointer(void)
{
    if (pointer.present)
        mouse_hide();
}

void show_pointer(void)
{
    if (pointer.present)
        mouse_show();
}

int16_t mouse_click_button(void)
{
    if (mouse_left_pressed())
        return MOUSE_LEFT;
    if (mouse_right_pressed())
        return MOUSE_RIGHT;
    return 0;
}

void mouse_wait_release(void)
{
    // Polls the driver without a pause; a held middle button keeps the loop going too.
    while (mouse_buttons()) {
    }
}
