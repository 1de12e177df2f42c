// SPDX-License-Identifier: MIT
// The stand-in for the demonstration programs PLAYBACK.EXE and INTERACT.EXE
// on the diskette: it shows what it was started with (its name, the command
// tail with its length byte, the arguments and the environment) and the
// memory, then waits for a key.  It ends with the length of its command tail
// as its exit status.
#include <stdio.h>
#include <string.h>

#include "platform/dos/dos.h"
#include "platform/dos/rtlib.h"

static char line[200];

static void show(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void show(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    dos_write(line);
    dos_write("\r\n");
}

static void bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    DosRegs r = {ax, bx, cx, dx, 0, 0, dos_segment(), 0};
    dos_interrupt(0x10, &r);
}

// The memory held by the program with program segment prefix `owner`: the
// sum of its blocks in the DOS memory chain, headers included.
static uint32_t memory_of(uint16_t owner, int *blocks)
{
    DosRegs r = dos_call(0x5200);
    uint16_t mcb = far_peek16(r.es, (uint16_t)(r.bx - 2));
    uint32_t total = 0;
    *blocks = 0;
    for (int i = 0; i < 2000; i++) {
        uint8_t kind = far_peek8(mcb, 0);
        if (kind != 'M' && kind != 'Z')
            break;
        uint16_t size = far_peek16(mcb, 3);
        if (far_peek16(mcb, 1) == owner) {
            total += ((uint32_t)size + 1) * 16;
            ++*blocks;
        }
        if (kind == 'Z')
            break;
        mcb = (uint16_t)(mcb + size + 1);
    }
    return total;
}

int dos_program_main(int argc, char **argv)
{
    // Like a demonstration program, take the mouse driver over first: its
    // reset removes the pointer that the front program left on the screen.
    uint32_t mouse = dos_get_vector(0x33);
    if (mouse != 0 && far_peek8((uint16_t)(mouse >> 16), (uint16_t)mouse) != 0xcf) {
        DosRegs reset = {0, 0, 0, 0, 0, 0, dos_segment(), 0};
        dos_interrupt(0x33, &reset);
    }
    bios(0x0600, 0x0700, 0x0000, 0x184f);
    bios(0x0200, 0, 0, 0);
    show("KORVEN III demonstration stand-in: %s", argv[0]);
    unsigned length = far_peek8(dos_psp, 0x80);
    char tail[130];
    unsigned shown = length > 127 ? 127 : length;
    for (unsigned i = 0; i < shown; i++)
        tail[i] = (char)far_peek8(dos_psp, (uint16_t)(0x81 + i));
    tail[shown] = 0;
    int ends_in_return = far_peek8(dos_psp, (uint16_t)(0x81 + shown)) == '\r';
    show("Command tail: length %u [%s]%s", length, tail,
         ends_in_return ? " then a carriage return" : " not ended by a carriage return");
    show("Arguments: %d", argc - 1);
    for (int i = 1; i < argc; i++)
        show("  %d: %s", i, argv[i]);
    show("Environment:");
    const char *p = dos_environment;
    const char *end = dos_environment + dos_environment_size;
    while (p < end && *p) {
        show("  %s", p);
        p += strlen(p) + 1;
    }
    int blocks = 0;
    uint16_t parent = far_peek16(dos_psp, 0x16);
    uint32_t kept = memory_of(parent, &blocks);
    show("Memory kept by the program that started this one: %lu bytes in %d blocks",
         (unsigned long)kept, blocks);
    DosRegs free_memory = dos_call(0x4800, 0xffff);
    show("Largest free memory block: %lu bytes", (unsigned long)free_memory.bx * 16);
    show("Press any key to end (exit status %u).", length);
    DosRegs key = {0, 0, 0, 0, 0, 0, dos_segment(), 0};
    dos_interrupt(0x16, &key);
    return (int)length;
}
