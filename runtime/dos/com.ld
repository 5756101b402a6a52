/* The DOS program as a .COM: one segment, loaded at offset 100h after the
   program segment prefix, the code first, the start-up routine at its
   head. The zeroed data follows the image and is not in the file; the
   heap and the stack share the rest of the segment. The build runs this
   script through the C preprocessor, for the memory budget. */
#include "runtime/dos/memory_budget.h"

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
ASSERT(__bss_end <= QVD4REN_DOS_DATA_LIMIT,
       "the program leaves too little space in its segment")
/* For the build's checks, in the ELF file alone. */
qvd4ren_data_limit = QVD4REN_DOS_DATA_LIMIT;
