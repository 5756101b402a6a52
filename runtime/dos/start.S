// The entry of the .COM: DOS starts it at 0100h with CS = DS = ES = SS,
// the segment it was loaded in, and SP near the segment's end. The code
// compiled with -m16 addresses through 32-bit registers, which an 8086, an
// 80186 or an 80286 does not have: so the processor is checked first, by
// hand, in instructions of the 8086 alone, and an older one is told so and
// ended. Then the stack pointer's upper half is cleared before any of the
// compiled code runs. main gets argc and argv as the C calling convention
// passes them, on the stack. An older processor ends with status 1, as
// every start-up error does (docs/chosen-on-purpose.md).

        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // FLAGS bits 12 to 15 stay set on an 8086 or 80186 whatever is
        // popped into them, and stay clear on an 80286 in real mode; a 386
        // or later lets them be changed. Bit 15 is never set, so a 386
        // shows the change in 12 to 14 (I/O privilege, nested task).
        pushf
        popw    %bx                 // the flags as DOS left them
        movw    %bx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lolder
        movw    %bx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %bx
        popf                        // and back as they were
        testw   $0x7000, %ax
        jz      .Lolder

        // From here on, a 386 or later.
        .globl  qvd4ren_on_a_386
qvd4ren_on_a_386:
        movzwl  %sp, %esp
        andl    $0xFFFC, %esp
        calll   PrepareProgram
        pushl   $ProgramArguments
        pushl   ProgramArgumentCount
        calll   main
        pushl   %eax
        calll   EndAfterMain

        // The message, and status 1, as every start-up error ends; on DOS
        // 1, which has no function 4Ch, the end it knows.
.Lolder:
        movw    $.Lolder_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
        int     $0x20
.Lolder_message:
        .ascii  "\r\nRequires an 80386 or later\r\n$"
