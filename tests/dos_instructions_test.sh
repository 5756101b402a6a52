#!/bin/sh
# The DOS program $1 (its ELF file) as a processor runs it: 16-bit code
# that a 386 runs without a coprocessor, all in one segment.
set -eu
elf=$1
fail() { echo "$*" >&2; exit 1; }

code=$(objdump -d -m i8086 --no-show-raw-insn "$elf" |
  sed -n 's/^ *[0-9a-f]*:\t*\([a-z][a-z0-9]*\).*/\1/p' | sort -u)
[ -n "$code" ] || fail "no code"
# x87 instructions start with f (fld, fstp, fwait and the rest); those of
# the 486 and later processors by name.
later=$(echo "$code" | grep -E '^(f[a-z]+|bswap|cmpxchg.*|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdmsr|wrmsr|cmov.*|ud2|sysenter|sysexit|rsm)$' || true)
[ -z "$later" ] || fail "instructions a 386 without a 387 lacks: $later"

# Code and data within the segment from 100h, up to the limit of the
# memory budget, the stack and heap above.
symbol() { nm "$elf" | sed -n "s/^\([0-9a-f]*\) . $1\$/\1/p"; }
end=$(symbol __bss_end)
limit=$(symbol qvd4ren_data_limit)
[ -n "$end" ] && [ -n "$limit" ] || fail "no end of the data, or no limit"
[ $((0x$end)) -le $((0x$limit)) ] || fail "the data ends at $end, past $limit"
echo "$(echo "$code" | wc -l) kinds of instruction, all a 386's; data ends at $end of $limit"
