// SPDX-License-Identifier: MIT
// Start-up of the MS-DOS programs, called by _start once the stack is set
// and the uninitialised data zeroed: the command-line arguments from the
// command tail, a copy of the environment, and the memory handed back.
#include <string.h>

#include "platform/dos/dos.h"
#include "platform/dos/rtlib.h"

extern "C" char __heap_start[];

uint16_t dos_psp;
const char *dos_environment;
size_t dos_environment_size;
uint16_t dos_environment_segment;
uint16_t dos_paragraphs;
uint8_t dos_major_version;

enum { MAX_ARGUMENTS = 64 };
static char command_text[RT_TAIL_SIZE + 1];
static char program_name[80];
static char *arguments[MAX_ARGUMENTS + 2];

uint16_t dos_segment(void)
{
    uint16_t s;
    asm volatile("movw %%ds, %0" : "=r"(s));
    return s;
}

uint8_t far_peek8(uint16_t segment, uint16_t offset)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(v)
                 : "r"(segment), "r"((uint32_t)offset)
                 : "memory");
    return v;
}

uint16_t far_peek16(uint16_t segment, uint16_t offset)
{
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(v)
                 : "r"(segment), "r"((uint32_t)offset)
                 : "memory");
    return v;
}

uint16_t bios_key_buffer_next(uint16_t offset)
{
    uint16_t start = far_peek16(0x40, 0x80);
    uint16_t end = far_peek16(0x40, 0x82);
    if (start == 0 || end <= start) {
        start = 0x1e;
        end = 0x3e;
    }
    uint16_t next = (uint16_t)(offset + 2);
    return next >= end ? start : next;
}

void far_poke8(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"((uint32_t)offset), "q"(value)
                 : "memory");
}

void far_poke16(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"((uint32_t)offset), "r"(value)
                 : "memory");
}

DosRegs dos_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t si, uint16_t di)
{
    DosRegs r = {ax, bx, cx, dx, si, di, dos_segment(), 0};
    dos_interrupt(0x21, &r);
    return r;
}

uint32_t dos_get_vector(int number)
{
    DosRegs r = dos_call((uint16_t)(0x3500 | number));
    return ((uint32_t)r.es << 16) | r.bx;
}

void dos_set_vector(int number, uint32_t vector)
{
    // DS:DX is the new vector: DS is the program's own segment, so a vector
    // into another segment is written into the table directly.
    if ((vector >> 16) == dos_segment()) {
        dos_call((uint16_t)(0x2500 | number), 0, 0, (uint16_t)vector);
        return;
    }
    asm volatile("cli");
    far_poke16(0, (uint16_t)(number * 4), (uint16_t)vector);
    far_poke16(0, (uint16_t)(number * 4 + 2), (uint16_t)(vector >> 16));
    asm volatile("sti");
}

void dos_terminate(int status)
{
    dos_call((uint16_t)(0x4c00 | (status & 0xff)));
    for (;;) {
    }
}

void dos_write(const char *text)
{
    dos_call(0x4000, 1, (uint16_t)strlen(text), dos_offset(text));
}

// Copies the environment block after the stack, with the program's path
// that DOS 3 and later put after it, and returns the first free offset.
static uint32_t copy_environment(uint32_t at)
{
    uint16_t segment = far_peek16(dos_psp, 0x2c);
    dos_environment_segment = segment;
    dos_environment = __heap_start;
    dos_environment_size = 0;
    if (segment == 0)
        return at;
    // The block's size from its memory control block, one paragraph below.
    uint32_t block = (uint32_t)far_peek16((uint16_t)(segment - 1), 3) * 16;
    if (block > 0x8000)
        block = 0x8000;
    uint16_t top = far_peek16(dos_psp, 2);
    uint32_t room = ((uint32_t)(top - dos_psp) << 4);
    if (room > 0xfff0)
        room = 0xfff0;
    if (at + block > room)
        block = room > at ? room - at : 0;
    char *to = __heap_start;
    for (uint32_t i = 0; i < block; i++)
        to[i] = (char)far_peek8(segment, (uint16_t)i);
    dos_environment_size = rt_env_length(to, block);
    size_t end = dos_environment_size;
    // After the strings, from DOS 3 on: a count word, then the program's
    // full path.  DOS 2 puts nothing there.
    if (dos_major_version >= 3 && end + 2 < block && far_peek16(segment, (uint16_t)end) >= 1) {
        const char *path = to + end + 2;
        size_t i = 0;
        while (end + 2 + i < block && path[i] && i < sizeof program_name - 1) {
            program_name[i] = path[i];
            i++;
        }
        program_name[i] = 0;
    }
    return at + block;
}

extern "C" [[noreturn]] void dos_start(void)
{
    dos_psp = dos_segment();
    dos_major_version = (uint8_t)dos_call(0x3000).ax;
    uint32_t end = copy_environment((uint32_t)(uintptr_t)__heap_start);
    dos_paragraphs = (uint16_t)((end + 15) >> 4);
    // Hand back the memory past the program, so that a program it starts
    // gets the rest.
    dos_call(0x4a00, dos_paragraphs, 0, 0);

    unsigned length = far_peek8(dos_psp, 0x80);
    if (length > RT_TAIL_TEXT + 1)
        length = RT_TAIL_TEXT + 1;
    for (unsigned i = 0; i < length; i++) {
        char c = (char)far_peek8(dos_psp, (uint16_t)(0x81 + i));
        if (c == '\r')
            break;
        command_text[i] = c;
    }
    arguments[0] = program_name;
    int argc = 1 + rt_split_words(command_text, arguments + 1, MAX_ARGUMENTS);
    arguments[argc] = 0;
    dos_terminate(dos_program_main(argc, arguments));
}

int dos_prepare_exec(const char *const *argv, DosExecRequest *request)
{
    int length = rt_build_tail(argv, request->tail);
    memset(request->fcb1, 0, sizeof request->fcb1);
    memset(request->fcb2, 0, sizeof request->fcb2);
    DosRegs p = dos_call(0x2901, 0, 0, 0, dos_offset(request->tail + 1), dos_offset(request->fcb1));
    dos_call(0x2901, 0, 0, 0, p.si, dos_offset(request->fcb2));
    uint16_t segment = dos_segment();
    DosExecBlock &b = request->block;
    b.environment = dos_environment_segment;
    b.tail_offset = dos_offset(request->tail);
    b.tail_segment = segment;
    b.fcb1_offset = dos_offset(request->fcb1);
    b.fcb1_segment = segment;
    b.fcb2_offset = dos_offset(request->fcb2);
    b.fcb2_segment = segment;
    return length;
}
