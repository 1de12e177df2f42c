/* SPDX-License-Identifier: MIT */
/* A tiny-model MS-DOS program: one segment holding the program segment
   prefix (0 to FFh), code and data from 100h, the uninitialised data, then
   the stack.  The file is the image from 100h on. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* STACK_SIZE, the bytes of the stack, is given by the build for each
   program (--defsym). */

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    __stack_bottom = .;
    . = . + STACK_SIZE;
    __stack_top = .;
    __heap_start = .;
    __stack_paragraphs = (__stack_top + 15) / 16;
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.fini_array*)
        *(.ctors*) *(.dtors*) *(.gnu*)
    }
    ASSERT(__stack_top <= 0xF000, "the program does not fit in one segment")
}
