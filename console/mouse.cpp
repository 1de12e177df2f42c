#include "console/mouse.h"

#include "config/config.h"

#include "platform/platform.h"

int16_t mouse_present = 0;
int16_t cell_width = 8;
int16_t cell_height = 8;
int16_t mouse_x = 0;
int16_t mouse_y = 0;
int16_t last_mouse_x = 0;
int16_t last_mouse_y = 0;

static void mouse_call(CpuRegisters *regs)
{
    pc_interrupt(0x33, regs);
}

int16_t mouse_reset(void)
{
    CpuRegisters regs = {0, 0, 0, 0, 0};
    mouse_call(&regs);
    return (int16_t)regs.ax;
}

static void mouse_show(void)
{
    CpuRegisters regs = {1, 0, 0, 0, 0};
    mouse_call(&regs);
}

static void mouse_hide(void)
{
    CpuRegisters regs = {2, 0, 0, 0, 0};
    mouse_call(&regs);
}

void mouse_read(int16_t *x_out, int16_t *y_out)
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
    return (int16_t)regs.bx;
}

static void mouse_set_position(int16_t x, int16_t y)
{
    CpuRegisters regs = {4, 0, (uint16_t)x, (uint16_t)y, 0};
    mouse_call(&regs);
}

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
    mouse_present = mouse_reset();
    if (mouse_present == 0)
        return;
    if (mouse_ratio_x < 1)
        mouse_ratio_x = 1;
    if (mouse_ratio_y < 1)
        mouse_ratio_y = 1;
    mouse_set_ratio(mouse_ratio_x, mouse_ratio_y);
    mouse_set_x_range(cell_width, (int16_t)(cell_width * 78));
    mouse_set_y_range((int16_t)(cell_height * 3), (int16_t)(cell_height * 20));
    mouse_show();
}

void mouse_place(int column, int row)
{
    if (mouse_present == 0)
        return;
    uint16_t x = (uint16_t)((uint16_t)column * (uint16_t)cell_width - 1u);
    uint16_t y = (uint16_t)((uint16_t)row * (uint16_t)cell_height - 1u);
    mouse_x = last_mouse_x = (int16_t)x;
    mouse_y = last_mouse_y = (int16_t)y;
    mouse_set_position((int16_t)x, (int16_t)y);
}

void hide_pointer(void)
{
    if (mouse_present)
        mouse_hide();
}

void show_pointer(void)
{
    if (mouse_present)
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
    while (mouse_buttons()) {
    }
}
