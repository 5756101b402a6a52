/* glibc's list of the functions it lacks on 32-bit x86, which its headers
   include for a 32-bit target. The DOS program uses none of glibc's
   functions, only its declarations, so the list is empty. */
