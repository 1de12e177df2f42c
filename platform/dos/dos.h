// SPDX-License-Identifier: MIT
// The MS-DOS machine as the run-time library reaches it: software
// interrupts, memory outside the program's segment, the program's start-up
// values and its end.
#ifndef PLATFORM_DOS_DOS_H
#define PLATFORM_DOS_DOS_H

#include <stddef.h>
#include <stdint.h>

#include "platform/dos/rtlib.h"

struct DosRegs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
    uint16_t es;
    uint16_t flags;
};

enum { DOS_CARRY = 0x0001, DOS_ZERO = 0x0040 };

extern "C" {
// Issues software interrupt `number`; DS is the program's segment.
void dos_interrupt(int number, DosRegs *regs);
// Runs a program (EXEC); 0 when it ran and ended, else the DOS error.
int dos_exec(const char *path, void *parameter_block);
void dos_break_handler(void);
void dos_control_c_handler(void);
void dos_critical_error_handler(void);
// The critical-error handler's answers, by AH bits 3 to 5 of the error.
extern uint8_t dos_critical_error_answers[8];
// The end-of-process handler (the terminate address in the program segment
// prefix), the address it goes on to afterwards, and what it calls first.
void dos_end_handler(void);
extern uint32_t dos_parent_end;
void dos_end_of_process(void);
extern volatile uint8_t dos_break_flag;
}

// The program's segment (CS = DS = ES = SS).
uint16_t dos_segment(void);
// The offset of a code or data address in the program's segment.
inline uint16_t dos_offset(const volatile void *p)
{
    return (uint16_t)(uintptr_t)p;
}

uint8_t far_peek8(uint16_t segment, uint16_t offset);
uint16_t far_peek16(uint16_t segment, uint16_t offset);
void far_poke8(uint16_t segment, uint16_t offset, uint8_t value);
void far_poke16(uint16_t segment, uint16_t offset, uint16_t value);

// The slot after `offset` in the BIOS keyboard buffer (offsets in segment
// 40h), wrapping at the buffer's end; the buffer's bounds are read from
// 40:80h and 40:82h, or are the PC's own 1Eh to 3Eh where those are unset.
uint16_t bios_key_buffer_next(uint16_t offset);

// INT 21h with AH = function; returns the registers after the call.
DosRegs dos_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0,
                 uint16_t di = 0);
// An interrupt vector as segment:offset.
uint32_t dos_get_vector(int number);
void dos_set_vector(int number, uint32_t vector);

// Set up by the start-up code.
extern uint16_t dos_psp;  // segment of the program segment prefix
extern const char *dos_environment;  // a copy of the environment block
extern size_t dos_environment_size;  // its strings and the empty one ending them
extern uint16_t dos_environment_segment;  // the block DOS gave the program
extern uint16_t dos_paragraphs;  // the memory the program keeps
extern uint8_t dos_major_version;  // 2 for DOS 2.x, and so on

// The program's own entry point, called with the command-line arguments.
int dos_program_main(int argc, char **argv);

// The EXEC parameter block for a program to start.
struct DosExecBlock {
    uint16_t environment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

// A program to start: its command tail, the two file control blocks made
// from its first two arguments, and the parameter block that points at them
// and at this program's environment block.
struct DosExecRequest {
    char tail[RT_TAIL_SIZE];
    uint8_t fcb1[37];
    uint8_t fcb2[37];
    DosExecBlock block;
};

// Fills the request for a program started with `argv` (argv[0] is its name):
// the tail, and the file control blocks as the command interpreter fills
// them.  Returns the tail's length, or -1 when the arguments do not fit.
int dos_prepare_exec(const char *const *argv, DosExecRequest *request);

// Ends the process at once (INT 21h AH=4Ch).
[[noreturn]] void dos_terminate(int status);

// Writes text to the standard output through DOS.
void dos_write(const char *text);

#endif
