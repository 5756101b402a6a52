/* The DOS program as a .COM: one segment, loaded at offset 100h after the
   program segment prefix, the code first, the start-up routine at its
   head. The zeroed data follows the image and is not in the file; the
   heap and the stack share the rest of the segment. */
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame) *(.eh_frame_hdr)
  }
}

/* No start-up code runs constructors of static objects: there must be
   none. */
ASSERT(SIZEOF(.init_array) == 0, "static constructors cannot run")
ASSERT(__bss_end <= 0xC000, "the program leaves too little room in its segment")
