/* SPDX-License-Identifier: MIT */
// The keyboard hook of FEED.COM.  It stands in front of the BIOS keyboard
// interrupt (16h): status calls that find the buffer empty are counted, and
// once the running program has polled long enough (it waits for a person),
// feed_poll is called on FEED's own stack to type the next key of the script
// or take a picture of the screen.  A read that would wait also calls it.

#define FEED_IDLE_POLLS 40
#define FEED_HOOK_STACK 3072

    .code16
    .text

    .globl feed_int16
feed_int16:
    cmpb    $0x00, %ah
    je      read
    cmpb    $0x10, %ah
    je      read
    cmpb    $0x01, %ah
    je      status
    cmpb    $0x11, %ah
    je      status
    ljmp    *%cs:feed_old_int16

status:
    call    note_caller
    movw    %ax, %cs:saved_ax
    pushf
    lcall   *%cs:feed_old_int16
    jnz     status_done             // a key waits
    pushf
    incw    %cs:feed_empty_polls
    popf
    cmpw    $FEED_IDLE_POLLS, %cs:feed_empty_polls
    jb      status_again
    movw    $0, %cs:hook_argument
    call    run_hook
status_again:
    movw    %cs:saved_ax, %ax
    pushf
    lcall   *%cs:feed_old_int16
status_done:
    lret    $2

read:
    call    note_caller
    movw    %ax, %cs:saved_ax
    incb    %ah                     // the status call of the same set
    pushf
    lcall   *%cs:feed_old_int16
    jnz     read_now
    movw    $1, %cs:hook_argument
    call    run_hook
read_now:
    movw    %cs:saved_ax, %ax
    pushf
    lcall   *%cs:feed_old_int16
    movw    $0, %cs:feed_empty_polls
    incw    %cs:feed_reads
    lret    $2

// Notes the code segment of the caller of the interrupt.
note_caller:
    pushw   %bp
    movw    %sp, %bp
    pushw   %ax
    movw    6(%bp), %ax             // bp, return address, then IP, CS
    movw    %ax, %cs:feed_caller_cs
    popw    %ax
    popw    %bp
    ret

run_hook:
    cmpb    $0, %cs:hook_busy
    jne     1f
    movb    $1, %cs:hook_busy
    pushal
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %gs
    movw    %ss, %cs:hook_ss
    movl    %esp, %cs:hook_esp
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cli
    movw    %ax, %ss
    movl    $feed_hook_stack + FEED_HOOK_STACK, %esp
    sti
    cld
    movzwl  %cs:hook_argument, %eax  // feed_poll's argument, in EAX
    calll   feed_poll
    cli
    movw    %cs:hook_ss, %ss
    movl    %cs:hook_esp, %esp
    sti
    popw    %gs
    popw    %fs
    popw    %es
    popw    %ds
    popal
    movb    $0, %cs:hook_busy
1:  ret

// The video BIOS: the bell (teletype output of character 7) is counted.
    .globl feed_int10
feed_int10:
    cmpw    $0x0e07, %ax
    jne     1f
    pushf
    incw    %cs:feed_bells
    popf
1:  ljmp    *%cs:feed_old_int10

// An interrupt handler that does nothing: the mouse vector while FEED hides
// the mouse driver.
    .globl feed_iret
feed_iret:
    iret

    .data
    .balign 4
    .globl feed_old_int16, feed_old_int10, feed_bells
    .globl feed_empty_polls, feed_reads, feed_caller_cs
feed_old_int16:
    .long   0
feed_old_int10:
    .long   0
feed_bells:
    .word   0
hook_esp:
    .long   0
hook_ss:
    .word   0
saved_ax:
    .word   0
hook_argument:
    .word   0
feed_empty_polls:
    .word   0
feed_reads:
    .word   0
feed_caller_cs:
    .word   0
hook_busy:
    .byte   0
