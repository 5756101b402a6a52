// For other_node.cc: the int 21h hook that NODE.COM leaves resident, the
// other node of a board that runs the daily event at the same moment.
// Just before each create (3Ch, or create-new, 5Bh) of a name that is
// still free, it makes that file itself and writes its own screen into
// it, 32 KB of '#'; then the create goes to DOS as it came. A name on
// another drive than the current one is not the board's (a shell that
// makes the files of its redirections through DOS names them on the
// tests' own drive), and is left alone. Asked with
// AX = FF4Eh, a call DOS does not have, it answers how many files it has
// made.
//
// DS:DX is the caller's name: the data here is reached through CS, the
// segment of the resident program.

        .code16
        .section .text.node_hook, "ax"
        .globl qvd4ren_node_hook
qvd4ren_node_hook:
        cmpw    $0xFF4E, %ax
        jne     0f
        movw    %cs:made, %ax
        iret
0:      cmpb    $0x5B, %ah
        je      1f
        cmpb    $0x3C, %ah
        je      1f
        ljmpw   *%cs:qvd4ren_node_old_int21
1:      pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        pushw   %ds
        movw    %dx, %si
        cmpb    $':', 1(%si)
        jne     4f
        movb    (%si), %cl
        andb    $0xDF, %cl
        subb    $'A', %cl
        movb    $0x19, %ah
        pushfw
        lcallw  *%cs:qvd4ren_node_old_int21
        cmpb    %al, %cl
        jne     3f
4:      movw    $0x4300, %ax
        pushfw
        lcallw  *%cs:qvd4ren_node_old_int21
        jnc     3f
        movw    $0x3C00, %ax
        xorw    %cx, %cx
        pushfw
        lcallw  *%cs:qvd4ren_node_old_int21
        jc      3f
        movw    %ax, %bx
        pushw   %cs
        popw    %ds
        movw    $screen, %dx
        movw    $32, %si
2:      movw    $0x4000, %ax
        movw    $1024, %cx
        pushfw
        lcallw  *%cs:qvd4ren_node_old_int21
        decw    %si
        jnz     2b
        movw    $0x3E00, %ax
        pushfw
        lcallw  *%cs:qvd4ren_node_old_int21
        incw    %cs:made
3:      popw    %ds
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ljmpw   *%cs:qvd4ren_node_old_int21

        .section .data.node_hook, "aw"
        .globl qvd4ren_node_old_int21
        .p2align 1
qvd4ren_node_old_int21:
        .word   0, 0
made:   .word   0
screen:
        .fill   1024, 1, 0x23
