// Start-up of a tiny-model MS-DOS program (code, data and stack in one
// segment, loaded at offset 100h after the program segment prefix), and the
// few routines that must be written in assembly: the software-interrupt
// call, the program load (EXEC) and the Ctrl+Break, Ctrl+C and critical-error
// handlers.  The compiled code is 32-bit code with operand-size prefixes: it
// needs a 386, and the upper halves of ESP must be zero.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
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

old_processor_message:
    .ascii  "This program needs a 386 or later processor.\r\n$"
no_memory_message:
    .ascii  "Not enough memory to run this program.\r\n$"

    .text

// void dos_interrupt(int number, DosRegs *regs)
// DosRegs: ax, bx, cx, dx, si, di, es, flags (16-bit each).  DS stays the
// program's segment; ES is loaded from regs->es and stored back.
    .globl dos_interrupt
dos_interrupt:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    20(%esp), %eax
    movl    24(%esp), %ebp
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

// int dos_exec(const char *path, void *parameter_block)
// Loads and runs a program (INT 21h AX=4B00h).  Returns 0 when it ran, or
// the DOS error number.  Older DOS versions keep no register over the call,
// so the stack and segments are put back from saved copies.
    .globl dos_exec
dos_exec:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    20(%esp), %edx
    movl    24(%esp), %ebx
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

// Critical error (INT 24h): the failing call fails, with no prompt over the
// program's screen.
    .globl dos_critical_error_handler
dos_critical_error_handler:
    movb    $3, %al
    iret

    .data
    .globl dos_break_flag
dos_break_flag:
    .byte   0
    .balign 4
saved_esp:
    .long   0
