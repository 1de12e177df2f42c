// The program's machine services on a real MS-DOS PC: the BIOS and the mouse
// driver through their interrupts, the text video memory, DOS files, the
// environment, and the end or hand-over of the process.
#include <string.h>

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
// reaches the program as an ordinary key.  Critical errors fail the call
// instead of prompting over the screen.
static void install_handlers(void)
{
    if (handlers_installed)
        return;
    saved_break_vector = dos_get_vector(0x1b);
    saved_control_c_vector = dos_get_vector(0x23);
    saved_critical_error_vector = dos_get_vector(0x24);
    saved_break_checking = (uint8_t)dos_call(0x3300).dx;
    dos_break_flag = 0;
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
    DosRegs r = dos_call(0x4200, (uint16_t)handle, (uint16_t)((uint32_t)offset >> 16),
                         (uint16_t)offset);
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
    remove_handlers();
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
    // one ends at once with its exit status.
    dos_terminate(dos_call(0x4d00).ax & 0xff);
}

int dos_program_main(int argc, char **argv)
{
    install_handlers();
    korven_main(argc, argv);
}
