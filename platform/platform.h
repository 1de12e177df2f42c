// SPDX-License-Identifier: MIT
// The seam between the program and what it runs on.  The program calls the
// services of two halves, which different files provide in each build:
//
//   the PC: software interrupts, text video memory, the speaker, Ctrl+Break
//     korven-sim, korven, the web page: platform/pc/machine.cpp
//     KORVEN.COM:         platform/dos/machine.cpp
//   the operating system: files, the environment, the end and the
//   replacement of the process
//     korven-sim:         platform/pc/disk.cpp (files), harness/sim.cpp
//     korven:             platform/pc/disk.cpp (files), platform/posix/terminal.cpp
//     the web page:       platform/pc/disk.cpp (files), platform/web/web.cpp
//     KORVEN.COM:         platform/dos/machine.cpp
//
// and it provides the entry point that every build calls (the last heading).
// No back end (platform/pc, platform/posix, platform/dos) names anything
// else of the program.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <stdint.h>

// Registers in and out of a software interrupt.  Only the 16-bit general
// registers the program uses, and the flags after the call.
struct CpuRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t flags;
};

enum { CPU_CARRY_FLAG = 0x0001, CPU_ZERO_FLAG = 0x0040 };

// ---- The PC ----------------------------------------------------------------

// Issues software interrupt `number` (10h video BIOS, 16h keyboard BIOS,
// 33h mouse driver) with the given registers; the registers hold the results
// afterwards.
void pc_interrupt(int number, CpuRegisters *regs);

// Text video memory of 80 x 25 cells, index = (row - 1) * 80 + (column - 1).
// A cell is the character in the low byte and its attribute in the high byte.
enum { VIDEO_COLUMNS = 80, VIDEO_ROWS = 25, VIDEO_CELLS = 2000 };
uint16_t video_peek(uint16_t index);
void video_poke(uint16_t index, uint16_t cell);

// Sounds the console bell once.
void sound_bell(void);

// The action the program takes on Ctrl+Break, registered before the screen
// is set up; it does not return.  A machine without the key only keeps it.
void set_break_handler(void (*action)(void));

// ---- The operating system ----------------------------------------------------

// Raw bytes of a file named as the program names it (relative to the current
// directory, or from the root of the current drive with a leading backslash).
// file_open_read returns a handle of 0 or more, or -1 when the file cannot be
// read (missing, a directory, no permission).  file_read returns the number
// of bytes read, 0 at the end, -1 on an error.  file_seek goes to a byte
// offset from the start and returns it, or -1.
int file_open_read(const char *name);
int file_read(int handle, void *buffer, unsigned count);
int32_t file_seek(int handle, int32_t offset);
void file_close(int handle);

// The character that joins a directory named in the environment and a file
// name ('\\' on MS-DOS, '/' elsewhere).
extern const char path_separator;

// The value of an environment variable, or a null pointer when it is unset.
const char *environment_lookup(const char *name);

// Ends the process with the given exit status.
[[noreturn]] void process_exit(int status);

// Runs the program in file `path` in this process, with the argument list
// `argv` (argv[0] the program's name, ended by a null entry) and a copy of the
// environment.  Returns only on failure, with the error number.
int replace_process(const char *path, const char *const *argv);

// ---- What the program provides -----------------------------------------------

// The entry point of the program, called once the machine is ready; it
// never returns.
[[noreturn]] void korven_main(int argc, char **argv);

#endif
