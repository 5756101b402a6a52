// The critical-error (int 24h) handler: the DOS call that met a device
// failure fails, and the user is never asked "Abort, Retry, Fail?". Where
// DOS takes "fail" for this error (DOS 3.0 and later, AH bit 3), that is
// the reply. Otherwise the handler returns to the program past its int
// 21h, as DOS 2 programs do: the registers DOS saved are put back, the
// carry is set and AX holds 53h, "failed through int 24h". Either way the
// code DOS gave (DI's low byte) is kept for the program to read.
//
// On entry the stack holds, from the top: int 24h's return (IP, CS,
// flags), the program's AX, BX, CX, DX, SI, DI, BP, DS, ES at its int 21h,
// and that call's return (IP, CS, flags). DS is DOS's own, so the data
// here is reached through CS, which is the program's segment.

        .code16
        .section .text.critical_error, "ax"
        .globl qvd4ren_critical_error_handler
qvd4ren_critical_error_handler:
        movw    %di, %cs:qvd4ren_critical_error
        movb    $0, %cs:qvd4ren_critical_error + 1
        testb   $1, %cs:qvd4ren_dos_can_fail
        jz      1f
        testb   $0x08, %ah
        jz      1f
        movb    $3, %al
        iret
1:      addw    $6, %sp
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        pushw   %bp
        movw    %sp, %bp
        orb     $1, 6(%bp)
        popw    %bp
        movw    $0x53, %ax
        iret

        .section .data.critical_error, "aw"
        .globl qvd4ren_critical_error
        .globl qvd4ren_dos_can_fail
        .p2align 1
qvd4ren_critical_error:
        .word   0xFFFF
qvd4ren_dos_can_fail:
        .byte   0
