// The entry of the .COM: DOS starts it at 0100h with CS = DS = ES = SS,
// the segment it was loaded in, and SP near the segment's end. The code
// compiled with -m16 addresses through 32-bit registers, so the stack
// pointer's upper half is cleared before any of it runs. main gets argc and
// argv as the C calling convention passes them, on the stack.

        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        movzwl  %sp, %esp
        andl    $0xFFFC, %esp
        calll   PrepareProgram
        pushl   $ProgramArguments
        pushl   ProgramArgumentCount
        calll   main
        pushl   %eax
        calll   EndAfterMain
