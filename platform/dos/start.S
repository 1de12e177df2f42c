/* SPDX-License-Identifier: MIT */
// Start-up of a tiny-model MS-DOS program (code, data and stack in one
// segment, loaded at offset 100h after the program segment prefix), and the
// few routines that must be written in assembly: the software-interrupt
// call, the program load (EXEC), the Ctrl+Break, Ctrl+C and critical-error
// handlers and the end-of-process handler.  The compiled code is 32-bit
// code with operand-size prefixes: it needs a 386, and the upper halves of
// ESP must be zero.  It passes the first three integer arguments of a call
// in EAX, EDX and ECX (-mregparm=3), the rest, and every argument of a
// function with a variable argument list, on the stack; the routines here
// take theirs so.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    // DOS 1 has neither handles nor the end of a process with a status: it
    // answers the version call with 0 and is left through INT 20h.
    mov     $0x30, %ah
    int     $0x21
    cmp     $2, %al
    jae     dos_2_or_later
    mov     $old_dos_message, %dx
    mov     $0x09, %ah
    int     $0x21
    int     $0x20

dos_2_or_later:
    // 8086-safe processor check.  On an 8086 or 8088 the flag bits 12 to 15
    // always read as set; on a 286 in real mode bits 12 to 14 always read as
    // clear.
    pushf
    pop     %ax
    and     $0x0fff, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    and     $0xf000, %ax
    cmp     $0xf000, %ax
    je      old_processor
    mov     $0x7000, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    test    $0x7000, %ax
    jz      old_processor

    // A 386 or later.  Code, data and stack share the segment of the
    // program segment prefix.
    cld
    mov     %cs, %ax
    mov     %ax, %ds
    mov     %ax, %es
    // The memory DOS gave the program must hold the stack.
    mov     0x0002, %bx             // first segment past the program's memory
    sub     %ax, %bx
    cmp     $__stack_paragraphs, %bx
    jb      no_memory
    cli
    mov     %ax, %ss
    movl    $__stack_top, %esp
    sti
    xorl    %ebp, %ebp
    // Zero the uninitialised data.
    mov     $__bss_start, %di
    mov     $__bss_end, %cx
    sub     %di, %cx
    xor     %al, %al
    rep stosb
    calll   dos_start
    mov     $0x4c00, %ax
    int     $0x21

old_processor:
    mov     $old_processor_message, %dx
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4c01, %ax
    int     $0x21

no_memory:
    mov     $no_memory_message, %dx
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4c08, %ax
    int     $0x21

old_dos_message:
    .ascii  "This program needs MS-DOS 2.0 or later.\r\n$"
old_processor_message:
    .ascii  "This program needs a 386 or later processor.\r\n$"
no_memory_message:
    .ascii  "Not enough memory to run this program.\r\n$"

    .text

// void dos_interrupt(int number, DosRegs *regs): number in EAX, regs in EDX.
// DosRegs: ax, bx, cx, dx, si, di, es, flags (16-bit each).  DS stays the
// program's segment; ES is loaded from regs->es and stored back.
    .globl dos_interrupt
dos_interrupt:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    %edx, %ebp
    movb    %al, interrupt_number
    jmp     1f                      // the changed instruction is fetched anew
1:  movw    12(%ebp), %ax
    movw    %ax, %es
    movw    0(%ebp), %ax
    movw    2(%ebp), %bx
    movw    4(%ebp), %cx
    movw    6(%ebp), %dx
    movw    8(%ebp), %si
    movw    10(%ebp), %di
    pushl   %ebp
    .byte   0xcd                    // int imm8
interrupt_number:
    .byte   0
    popl    %ebp
    pushf
    movw    %ax, 0(%ebp)
    movw    %bx, 2(%ebp)
    movw    %cx, 4(%ebp)
    movw    %dx, 6(%ebp)
    movw    %si, 8(%ebp)
    movw    %di, 10(%ebp)
    movw    %es, %ax
    movw    %ax, 12(%ebp)
    popw    %ax
    movw    %ax, 14(%ebp)
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cld
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

// int dos_exec(const char *path, void *parameter_block): path in EAX, the
// block in EDX.  Loads and runs a program (INT 21h AX=4B00h).  Returns 0
// when it ran, or the DOS error number.  Older DOS versions keep no register
// over the call, so the stack and segments are put back from saved copies.
    .globl dos_exec
dos_exec:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    %edx, %ebx
    movl    %eax, %edx
    movl    %esp, %cs:saved_esp
    movw    $0x4b00, %ax
    int     $0x21
    cli
    movw    %cs, %bx
    movw    %bx, %ss
    movl    %cs:saved_esp, %esp
    sti
    movw    %cs, %bx
    movw    %bx, %ds
    movw    %bx, %es
    cld
    jc      2f
    xorl    %eax, %eax
2:  movzwl  %ax, %eax
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

// Ctrl+Break (INT 1Bh, called by the keyboard interrupt): only noted; the
// program acts on it when it next asks for a key.
    .globl dos_break_handler
dos_break_handler:
    movb    $1, %cs:dos_break_flag
    iret

// Ctrl+C seen by DOS (INT 23h): ignored, the program goes on.
    .globl dos_control_c_handler
dos_control_c_handler:
    iret

// Critical error (INT 24h): answered without a prompt over the program's
// screen.  The answer for each set of answers the error allows (AH bits 3
// to 5: Fail, Retry, Ignore) is looked up in dos_critical_error_answers.
    .globl dos_critical_error_handler
dos_critical_error_handler:
    pushw   %bx
    movb    %ah, %bl
    shrb    $3, %bl
    andw    $7, %bx
    movb    %cs:dos_critical_error_answers(%bx), %al
    popw    %bx
    iret

// The end of the process, reached through the terminate address in the
// program segment prefix however the process ends (its own exit, DOS's
// Abort after a critical error, any other end through DOS).  DOS has given
// the program's memory back, but nothing has been loaded there yet, and it
// runs this on the parent's stack with the parent's registers.  The
// program's own dos_end_of_process runs on the program's stack; then the
// parent goes on at the address DOS would have sent it to.  (A section of
// its own: only a program that takes the end of its process over links it.)
    .section .text.dos_end_handler, "ax"
    .globl dos_end_handler
dos_end_handler:
    pushfw
    popw    %cs:end_flags
    cli
    movl    %eax, %cs:end_eax
    movw    %ss, %cs:end_ss
    movl    %esp, %cs:end_esp
    movw    %cs, %ax
    movw    %ax, %ss
    movl    $__stack_top, %esp
    movl    %cs:end_eax, %eax
    pushal
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %gs
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    sti
    cld
    xorl    %ebp, %ebp
    calll   dos_end_of_process
    cli
    popw    %gs
    popw    %fs
    popw    %es
    popw    %ds
    popal
    movw    %cs:end_ss, %ss
    movl    %cs:end_esp, %esp
    pushw   %cs:end_flags
    popfw
    ljmp    *%cs:dos_parent_end

    .data
    .globl dos_break_flag
dos_break_flag:
    .byte   0
    .globl dos_critical_error_answers
dos_critical_error_answers:
    .byte   3, 3, 3, 3, 3, 3, 3, 3
    .balign 4
saved_esp:
    .long   0
    .globl dos_parent_end
dos_parent_end:
    .long   0
end_eax:
    .long   0
end_esp:
    .long   0
end_ss:
    .word   0
end_flags:
    .word   0
