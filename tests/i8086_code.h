#ifndef QVD4REN_TESTS_I8086_CODE_H_
#define QVD4REN_TESTS_I8086_CODE_H_

// A program's code read as an 8086 reads it, instruction by instruction,
// against the instruction set of the 8086 alone: no operand- or
// address-size prefix (66h, 67h), no two-byte opcode (0Fh, which an 8086
// takes for POP CS), no FS or GS, none of the forms the 80186 and 80286
// added (PUSHA, BOUND, ARPL, PUSH immediate, IMUL immediate, INS, OUTS,
// shifts by an immediate count, ENTER, LEAVE), and no coprocessor
// instruction. A disassembler cannot tell: it decodes the later forms in
// 8086 mode without a word.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvd4ren::testing {

struct Instruction8086 {
  std::size_t length = 0;  // its bytes, prefixes included
  // What it does to the flow of the code.
  enum class Flow {
    kNext,    // on to the next instruction
    kJump,    // to `target`
    kBranch,  // to `target` or on to the next
    kEnd,     // INT 20h: the program ends
  } flow = Flow::kNext;
  std::uint16_t target = 0;  // an offset in the segment
  // An immediate value loaded into AH, AX or DX (MOV AH/AX/DX, imm), and an
  // INT's number, for a reader that follows what DOS is asked.
  enum class Register { kNone, kAh, kAx, kDx } loads = Register::kNone;
  std::uint16_t value = 0;
  std::optional<std::uint8_t> interrupt;
};

// The 8086 instruction at offset `at` of the segment of `code`, whose
// first byte is at offset `origin`; or else why an 8086 cannot run it
// there, or why the flow cannot be followed past it (a CALL, RET or
// indirect jump: a check written by hand has none).
struct Read8086 {
  std::optional<Instruction8086> instruction;
  std::string fault;  // empty when read
};
Read8086 ReadInstruction8086(std::span<const std::uint8_t> code,
                             std::uint16_t origin, std::uint16_t at);

// Every way the code takes from `entry`, both ways at each branch, up to
// INT 20h or to `stop`; each way as the offsets it ran through, what it
// asked DOS to show (INT 21h function 09h, the text up to "$"), and how it
// ended. The first fault met ends the reading.
struct Way8086 {
  std::vector<std::uint16_t> offsets;
  std::vector<std::string> shown;
  bool ended = false;    // by INT 20h
  bool stopped = false;  // at `stop`
};
struct Ways8086 {
  std::vector<Way8086> ways;
  std::string fault;  // empty when every way was read
};
Ways8086 ReadWays8086(std::span<const std::uint8_t> code, std::uint16_t origin,
                      std::uint16_t entry, std::uint16_t stop);

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_I8086_CODE_H_
