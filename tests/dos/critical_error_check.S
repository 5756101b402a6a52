// For critical_error_check.cc: int 24h called as DOS calls it from inside
// an int 21h call, with the program's registers and that call's return on
// the stack below int 24h's own return.
//
// uint32_t qvd4ren_simulate_critical_error(uint32_t ah, uint32_t di)
// Returns 10000h + AL when the handler answered, or else, when it went
// back to the int 21h call's return, the bits of what was wrong there:
// 1 BX, 2 CX, 4 DX, 8 SI, 10h DI, 20h BP, 40h DS or ES, 80h AX not 53h,
// 100h the carry clear. 0: all as it must be.

        .code16
        .section .text.simulate_critical_error, "ax"
        .globl qvd4ren_simulate_critical_error
qvd4ren_simulate_critical_error:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    $0, %cs:wrong
        movb    8(%ebp), %al
        movb    %al, %cs:flags
        movw    12(%ebp), %ax
        movw    %ax, %cs:code
        // What the int 21h call pushed, and the program's registers.
        pushfw
        pushw   %cs
        pushw   $1f
        pushw   %es
        pushw   %ds
        pushw   $0x7777
        pushw   $0x5555
        pushw   $0x4444
        pushw   $0x3333
        pushw   $0x2222
        pushw   $0x1111
        pushw   $0x9999
        movb    %cs:flags, %ah
        movw    %cs:code, %di
        int     $0x24
        // The handler answered.
        addw    $24, %sp
        movzbl  %al, %eax
        orl     $0x10000, %eax
        jmp     3f
1:      jc      2f
        orw     $0x100, %cs:wrong
2:      cmpw    $0x53, %ax
        je      2f
        orw     $0x80, %cs:wrong
2:      cmpw    $0x1111, %bx
        je      2f
        orw     $0x01, %cs:wrong
2:      cmpw    $0x2222, %cx
        je      2f
        orw     $0x02, %cs:wrong
2:      cmpw    $0x3333, %dx
        je      2f
        orw     $0x04, %cs:wrong
2:      cmpw    $0x4444, %si
        je      2f
        orw     $0x08, %cs:wrong
2:      cmpw    $0x5555, %di
        je      2f
        orw     $0x10, %cs:wrong
2:      cmpw    $0x7777, %bp
        je      2f
        orw     $0x20, %cs:wrong
2:      movw    %cs, %ax
        movw    %ds, %dx
        cmpw    %ax, %dx
        jne     2f
        movw    %es, %dx
        cmpw    %ax, %dx
        je      4f
2:      orw     $0x40, %cs:wrong
4:      movzwl  %cs:wrong, %eax
3:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .data.simulate_critical_error, "aw"
wrong:  .word   0
code:   .word   0
flags:  .byte   0
