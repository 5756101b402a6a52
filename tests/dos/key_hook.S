// For key_buffer.cc: the int 21h hook that KEYS.COM leaves resident. The
// one call it changes is 0C07h, "drop the type-ahead, then read a key":
// the type-ahead is dropped as DOS drops it, then the keys waiting in
// qvd4ren_keys are put into the BIOS keyboard buffer (int 16h, function
// 05h), as if pressed just then, and then the key is read. Every other
// call goes to DOS as it came.
//
// DS is the caller's: the data here is reached through CS, the segment of
// the resident program.

        .code16
        .section .text.key_hook, "ax"
        .globl qvd4ren_key_hook
qvd4ren_key_hook:
        cmpw    $0x0C07, %ax
        je      1f
        ljmpw   *%cs:qvd4ren_old_int21
1:      movw    $0x0C00, %ax
        pushfw
        lcallw  *%cs:qvd4ren_old_int21
        pushw   %cx
        pushw   %si
        movw    $qvd4ren_keys, %si
2:      cmpw    $0, %cs:qvd4ren_key_count
        je      3f
        movw    %cs:(%si), %cx
        movb    $0x05, %ah
        int     $0x16
        addw    $2, %si
        decw    %cs:qvd4ren_key_count
        jmp     2b
3:      popw    %si
        popw    %cx
        movw    $0x0700, %ax
        ljmpw   *%cs:qvd4ren_old_int21

        .section .data.key_hook, "aw"
        .globl qvd4ren_old_int21
        .globl qvd4ren_key_count
        .globl qvd4ren_keys
        .p2align 1
qvd4ren_old_int21:
        .word   0, 0
qvd4ren_key_count:
        .word   0
qvd4ren_keys:
        .fill   16, 2, 0
