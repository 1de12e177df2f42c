// SPDX-License-Identifier: MIT
// The program's machine services on a real MS-DOS PC: the BIOS and the mouse
// driver through their interrupts, the text video memory, DOS files, the
// environment, and the end or hand-over of the process.
#include <string.h>

#include "platform/dos/critical_error.h"
#include "platform/dos/dos.h"
#include "platform/dos/rtlib.h"
#include "platform/platform.h"

const char path_separator = '\\';

// ---- Ctrl+Break, Ctrl+C and critical errors ------------------------------

static uint32_t saved_break_vector;
static uint32_t saved_control_c_vector;
static uint32_t saved_critical_error_vector;
static uint8_t saved_break_checking;
static int handlers_installed;
// What the program does on Ctrl+Break.
static void (*break_action)(void);

void set_break_handler(void (*action)(void))
{
    break_action = action;
}

// Ctrl+Break is taken over: the keyboard interrupt only notes it, and the
// program's break action (its QUIT) runs when it next asks for a key.  DOS's own check
// for Ctrl+C is switched off and its handler ignores the key, so Ctrl+C
// reaches the program as an ordinary key.  Critical errors are answered
// without a prompt over the screen (critical_error_answer).
static void install_handlers(void)
{
    if (handlers_installed)
        return;
    saved_break_vector = dos_get_vector(0x1b);
    saved_control_c_vector = dos_get_vector(0x23);
    saved_critical_error_vector = dos_get_vector(0x24);
    saved_break_checking = (uint8_t)dos_call(0x3300).dx;
    dos_break_flag = 0;
    fill_critical_error_answers(dos_major_version, dos_critical_error_answers);
    uint32_t segment = (uint32_t)dos_segment() << 16;
    dos_set_vector(0x1b, segment | dos_offset((const void *)dos_break_handler));
    dos_set_vector(0x23, segment | dos_offset((const void *)dos_control_c_handler));
    dos_set_vector(0x24, segment | dos_offset((const void *)dos_critical_error_handler));
    dos_call(0x3301, 0, 0, 0);
    handlers_installed = 1;
}

static void remove_handlers(void)
{
    if (!handlers_installed)
        return;
    dos_set_vector(0x1b, saved_break_vector);
    dos_set_vector(0x23, saved_control_c_vector);
    dos_set_vector(0x24, saved_critical_error_vector);
    dos_call(0x3301, 0, 0, saved_break_checking & 0xff);
    handlers_installed = 0;
}

static void act_on_break(void)
{
    if (!dos_break_flag)
        return;
    dos_break_flag = 0;
    if (break_action)
        break_action();
}

// ---- interrupts ---------------------------------------------------------------

// 0 not yet looked at, 1 a driver answers, -1 none.
static int mouse_driver = 0;

// An empty INT 33h vector, or one pointing at an IRET, means no driver.
static int find_mouse_driver(void)
{
    uint32_t vector = dos_get_vector(0x33);
    if (vector == 0)
        return -1;
    if (far_peek8((uint16_t)(vector >> 16), (uint16_t)vector) == 0xcf)
        return -1;
    return 1;
}

void pc_interrupt(int number, CpuRegisters *regs)
{
    if (number == 0x16)
        act_on_break();
    if (number == 0x33) {
        if (mouse_driver == 0)
            mouse_driver = find_mouse_driver();
        if (mouse_driver < 0) {
            if (regs->ax == 0)
                regs->bx = 0;  // the reset reports no driver: AX stays 0
            return;
        }
    }
    DosRegs r = {regs->ax, regs->bx, regs->cx, regs->dx, 0, 0, dos_segment(), 0};
    dos_interrupt(number, &r);
    regs->ax = r.ax;
    regs->bx = r.bx;
    regs->cx = r.cx;
    regs->dx = r.dx;
    regs->flags = r.flags;
    if (number == 0x16)
        act_on_break();
}

// ---- video memory and bell ---------------------------------------------------

static uint16_t video_segment = 0;

static uint16_t text_segment(void)
{
    if (video_segment == 0) {
        DosRegs r = {0x0f00, 0, 0, 0, 0, 0, dos_segment(), 0};
        dos_interrupt(0x10, &r);
        video_segment = (r.ax & 0xff) == 7 ? 0xb000 : 0xb800;
    }
    return video_segment;
}

uint16_t video_peek(uint16_t index)
{
    if (index >= VIDEO_CELLS)
        return 0;
    return far_peek16(text_segment(), (uint16_t)(index * 2));
}

void video_poke(uint16_t index, uint16_t cell)
{
    if (index >= VIDEO_CELLS)
        return;
    far_poke16(text_segment(), (uint16_t)(index * 2), cell);
}

void sound_bell(void)
{
    DosRegs r = {0x0e07, 0, 0, 0, 0, 0, dos_segment(), 0};
    dos_interrupt(0x10, &r);
}

// ---- the video mode at start and end ----------------------------------------------

// The text mode found at start, to be set again at the end: its number and
// the character height that gives its row count.
static uint8_t found_mode;
static uint8_t found_rows;
static uint8_t found_character_height;
static int restore_video_mode;

static DosRegs video_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    DosRegs r = {ax, bx, cx, dx, 0, 0, dos_segment(), 0};
    dos_interrupt(0x10, &r);
    return r;
}

// The program draws on an 80 x 25 text screen on display page 0.  Any other
// screen found at start (40 columns, a graphics mode, another page, more
// rows) is replaced by the nearest 80 x 25 text mode: 7 on a monochrome
// adapter, 2 for the black-and-white text modes, else 3.
static void set_up_video_mode(void)
{
    DosRegs r = video_call(0x0f00);
    uint8_t mode = (uint8_t)(r.ax & 0x7f);
    uint8_t columns = (uint8_t)(r.ax >> 8);
    uint8_t page = (uint8_t)(r.bx >> 8);
    // The row count and character height are kept by the EGA and later
    // BIOSes only; the older ones have 25 rows in every text mode.
    uint8_t last_row = far_peek8(0x40, 0x84);
    uint8_t rows = last_row ? (uint8_t)(last_row + 1) : 25;
    if ((mode == 2 || mode == 3 || mode == 7) && columns == 80 && rows == 25 && page == 0)
        return;
    int monochrome_adapter = mode == 7 || mode == 0x0f || (far_peek16(0x40, 0x10) & 0x30) == 0x30;
    uint8_t wanted = monochrome_adapter ? 7 : (mode == 0 || mode == 2) ? 2 : 3;
    found_mode = mode;
    found_rows = rows;
    found_character_height = far_peek8(0x40, 0x85);
    video_call(wanted);
    video_call(0x0500);
    // The standard text modes are set again at the end; a graphics mode is
    // not (the DOS prompt needs a text mode), nor a mode the BIOS names only.
    int text_mode = mode <= 3 || mode == 7;
    restore_video_mode = text_mode && (mode != wanted || rows != 25);
}

static void put_back_video_mode(void)
{
    if (!restore_video_mode)
        return;
    restore_video_mode = 0;
    video_call(found_mode);
    if (found_rows == 25)
        return;
    // The font of the height the rows had gives their count back.
    if (found_character_height == 8)
        video_call(0x1112);
    else if (found_character_height == 14)
        video_call(0x1111);
    else if (found_character_height == 16)
        video_call(0x1114);
}

// ---- the end of the process -------------------------------------------------------

// The program's frame is on the screen: from the start of its own code to
// QUIT's clearing of the screen or the hand-over to a demonstration program.
static int screen_in_use;

// A Ctrl+Break leaves the key word 0000h in the BIOS keyboard buffer; it is
// taken out, so that the next program does not read it as a key.
static void drop_break_keys(void)
{
    asm volatile("cli");
    for (;;) {
        uint16_t head = far_peek16(0x40, 0x1a);
        if (head == far_peek16(0x40, 0x1c) || far_peek16(0x40, head) != 0)
            break;
        far_poke16(0x40, 0x1a, bios_key_buffer_next(head));
    }
    asm volatile("sti");
}

// The normal underline cursor of the current video mode.
static void show_normal_cursor(void)
{
    int mode = video_call(0x0f00).ax & 0x7f;
    video_call(0x0100, 0, mode == 7 ? 0x0b0c : 0x0607);
}

// The screen as QUIT leaves it: the mouse driver reset, every cell a blank
// in attribute 7, the normal cursor at the top left.
static void clear_screen_as_quit(void)
{
    if (find_mouse_driver() > 0) {
        DosRegs r = {0, 0, 0, 0, 0, 0, dos_segment(), 0};
        dos_interrupt(0x33, &r);
    }
    for (uint16_t i = 0; i < VIDEO_CELLS; i++)
        video_poke(i, 0x0720);
    video_call(0x0200);
    show_normal_cursor();
}

// Puts back what the program changed, once, on every way out: the screen
// cleared as QUIT clears it (when the program's frame is still there), the
// text mode found at start, the interrupt vectors and DOS's Ctrl+C checking,
// and no Ctrl+Break key left waiting.
static void restore_machine(void)
{
    if (screen_in_use) {
        screen_in_use = 0;
        clear_screen_as_quit();
    }
    put_back_video_mode();
    remove_handlers();
    drop_break_keys();
}

// ---- files ----------------------------------------------------------------------

int file_open_read(const char *name)
{
    DosRegs a = dos_call(0x4300, 0, 0, dos_offset(name));
    if ((a.flags & DOS_CARRY) || (a.cx & 0x10))
        return -1;  // missing, or a directory
    DosRegs r = dos_call(0x3d00, 0, 0, dos_offset(name));
    if (r.flags & DOS_CARRY)
        return -1;
    uint16_t handle = r.ax;
    DosRegs info = dos_call(0x4400, handle);
    if (!(info.flags & DOS_CARRY) && (info.dx & 0x80)) {
        dos_call(0x3e00, handle);  // a device, not a file
        return -1;
    }
    return handle;
}

int file_read(int handle, void *buffer, unsigned count)
{
    if (handle < 0)
        return -1;
    if (count > 0xfff0)
        count = 0xfff0;
    DosRegs r = dos_call(0x3f00, (uint16_t)handle, (uint16_t)count, dos_offset(buffer));
    if (r.flags & DOS_CARRY)
        return -1;
    return r.ax;
}

int32_t file_seek(int handle, int32_t offset)
{
    if (handle < 0 || offset < 0)
        return -1;
    DosRegs r =
        dos_call(0x4200, (uint16_t)handle, (uint16_t)((uint32_t)offset >> 16), (uint16_t)offset);
    if (r.flags & DOS_CARRY)
        return -1;
    return (int32_t)(((uint32_t)r.dx << 16) | r.ax);
}

void file_close(int handle)
{
    if (handle >= 0)
        dos_call(0x3e00, (uint16_t)handle);
}

// ---- environment and process -------------------------------------------------

const char *environment_lookup(const char *name)
{
    return rt_env_lookup(dos_environment, dos_environment_size, name);
}

void process_exit(int status)
{
    screen_in_use = 0;  // the program has given its screen back
    restore_machine();
    dos_terminate(status);
}

// The program to start, kept apart from the stack.
static DosExecRequest exec_request;

// The length of the program's full path, as DOS adds it to the copy of the
// environment: drive, current directory and the name.
static size_t full_path_length(const char *path)
{
    if (path[0] == '\\')
        return 2 + strlen(path);
    char directory[68];
    DosRegs r = dos_call(0x4700, 0, 0, 0, dos_offset(directory));
    size_t length = (r.flags & DOS_CARRY) ? 0 : strlen(directory);
    return 3 + length + (length ? 1 : 0) + strlen(path);
}

// Checks the program file: it must exist and begin with "MZ".
static int check_program_file(const char *path)
{
    DosRegs a = dos_call(0x4300, 0, 0, dos_offset(path));
    if (a.flags & DOS_CARRY)
        return rt_open_error(a.ax);
    if (a.cx & 0x18)
        return 2;  // a directory or volume label, not a file of that name
    DosRegs o = dos_call(0x3d00, 0, 0, dos_offset(path));
    if (o.flags & DOS_CARRY)
        return rt_open_error(o.ax);
    uint16_t handle = o.ax;
    char header[2] = {0, 0};
    DosRegs r = dos_call(0x3f00, handle, 2, dos_offset(header));
    dos_call(0x3e00, handle);
    if (r.flags & DOS_CARRY)
        return rt_open_error(r.ax);
    if (r.ax < 2 || header[0] != 'M' || header[1] != 'Z')
        return 21;
    return 0;
}

int replace_process(const char *path, const char *const *argv)
{
    if (dos_prepare_exec(argv, &exec_request) < 0)
        return 8;
    if (dos_environment_size + 2 + full_path_length(path) + 1 >= 8192)
        return 8;
    int error = check_program_file(path);
    if (error)
        return error;
    DosRegs m = dos_call(0x4a00, dos_paragraphs);
    if (m.flags & DOS_CARRY)
        return 8;

    // The program runs with the vectors and the Ctrl+C checking as they were
    // before this program took them over.
    remove_handlers();
    error = dos_exec(path, &exec_request.block);
    if (error) {
        install_handlers();
        return rt_exec_error(error);
    }
    // DOS has no replacement of a process: once the program has ended, this
    // one ends at once with its exit status, leaving its screen as it is,
    // with the normal cursor.
    screen_in_use = 0;
    restore_video_mode = 0;
    show_normal_cursor();
    restore_machine();
    dos_terminate(dos_call(0x4d00).ax & 0xff);
}

// ---- start and end of the process ----------------------------------------------

// Takes the end of the process over: DOS goes through dos_end_handler
// however the process ends.
static void take_end_of_process(void)
{
    dos_parent_end = ((uint32_t)far_peek16(dos_psp, 0x0c) << 16) | far_peek16(dos_psp, 0x0a);
    far_poke16(dos_psp, 0x0a, dos_offset((const void *)dos_end_handler));
    far_poke16(dos_psp, 0x0c, dos_segment());
}

// Called by dos_end_handler at the end of the process: whatever the program
// had not yet put back is put back now, as QUIT would.  DOS has set the
// terminate vector (INT 22h) from the program segment prefix, so it points
// here: it gets the parent's address back, as after any other program.
extern "C" void dos_end_of_process(void)
{
    restore_machine();
    dos_set_vector(0x22, dos_parent_end);
}

int dos_program_main(int argc, char **argv)
{
    take_end_of_process();
    set_up_video_mode();
    install_handlers();
    screen_in_use = 1;
    korven_main(argc, argv);
}
