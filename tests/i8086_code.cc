/*
 * Reads 8086 machine code one instruction at a time and follows the ways through it from an entry
 * offset. ReadInstruction8086 gives an instruction's length, where control goes next, an immediate
 * loaded into AH, AX or DX, and an interrupt number, or else a fault. ReadWays8086 calls it at
 * each offset of a way, splits the way in two at a conditional jump, and gathers the texts shown
 * through INT 21h. Offsets are 16-bit, and `origin` is the offset of the first byte of `code`. The
 * first fault ends the whole reading, since what follows an unread instruction cannot be known.
 */
#include "tests/i8086_code.h"

#include <utility>

namespace qvd4ren::testing {

namespace {

using Flow = Instruction8086::Flow;
using Register = Instruction8086::Register;

// An offset as the tools of DOS show it, four hexadecimal digits.
std::string Hex4(std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  // Fills from the right, the lowest four bits first; the digits left over stay 0, so 0x1A3 gives
  // "01A3".
  for (std::size_t i = 4; i-- > 0;
       value = static_cast<std::uint16_t>(value >> 4U)) {
    text[i] = kDigits[value & 0xFU];
  }
  return text;
}

// Why the byte `op` cannot begin an instruction of the 8086, if it cannot.
const char* LaterForm(std::uint8_t op) {
  switch (op) {
    case 0x0F:
      return "a two-byte opcode (0Fh), of the 80286 and later";
    case 0x60:
    case 0x61:
      return "PUSHA or POPA, of the 80186";
    case 0x62:
      return "BOUND, of the 80186";
    case 0x63:
      return "ARPL, of the 80286";
    case 0x64:
    case 0x65:
      return "an FS or GS prefix, of the 386";
    case 0x66:
      return "an operand-size prefix (66h), of the 386";
    case 0x67:
      return "an address-size prefix (67h), of the 386";
    case 0x68:
    case 0x6A:
      return "PUSH of an immediate, of the 80186";
    case 0x69:
    case 0x6B:
      return "IMUL by an immediate, of the 80186";
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F:
      return "INS or OUTS, of the 80186";
    case 0xC0:
    case 0xC1:
      return "a shift by an immediate count, of the 80186";
    case 0xC8:
    case 0xC9:
      return "ENTER or LEAVE, of the 80186";
    case 0x9B:
    case 0xD8:
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return "a coprocessor instruction";
    case 0xD6:
    case 0xF1:
      return "an opcode the 8086 does not define";
    default:
      return nullptr;
  }
}

// The segment overrides ES, CS, SS and DS, then LOCK, REPNE and REP. The later FS and GS prefixes
// are refused by LaterForm instead.
bool IsPrefix(std::uint8_t op) {
  return op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 ||
         op == 0xF2 || op == 0xF3;
}

// The bytes of a ModR/M byte and its displacement, in 16-bit addressing.
std::size_t ModRmLength(std::uint8_t modrm) {
  const unsigned mod = modrm >> 6U;
  const unsigned rm = modrm & 7U;
  // With mod 0, rm 6 means a bare 16-bit address and no base register, so two more bytes follow:
  // in 8B 16 34 12 the ModR/M byte 16h counts 3.
  if (mod == 0) return rm == 6 ? 3 : 1;
  if (mod == 1) return 2;
  if (mod == 2) return 3;
  return 1;
}

// A result without an instruction; the text leads with the offset where the instruction starts, as
// in "0103h: outside the code".
Read8086 Fault(std::uint16_t at, const std::string& why) {
  return {std::nullopt, Hex4(at) + "h: " + why};
}

}  // namespace

// Works out the length first, form by form, and only then checks that the code holds that many
// bytes. The immediates and the jump's target are read after that check, from the last bytes of
// the instruction.
Read8086 ReadInstruction8086(std::span<const std::uint8_t> code,
                             std::uint16_t origin, std::uint16_t at) {
  // Byte `i` of the instruction, or nothing outside the code: with origin 0100h and `at` 0103h,
  // byte 1 is code[4]. The test against `origin` comes first because the subtraction would wrap
  // below it.
  const auto byte_at = [&](std::size_t i) -> std::optional<std::uint8_t> {
    if (at < origin) return std::nullopt;
    const std::size_t index = std::size_t{at} - origin + i;
    if (index >= code.size()) return std::nullopt;
    return code[index];
  };
  std::size_t length = 0;
  std::optional<std::uint8_t> op;
  // Prefixes count toward the length, and the byte after each goes through LaterForm too, so a
  // later processor's opcode is refused behind a prefix as well. A run of prefixes with no opcode
  // ends in the fault for leaving the code.
  for (;;) {
    op = byte_at(length);
    if (!op) return Fault(at, "outside the code");
    ++length;
    if (const char* later = LaterForm(*op)) return Fault(at, later);
    if (!IsPrefix(*op)) break;
  }
  // The ModR/M byte's reg field, where the opcode has one.
  unsigned reg = 0;
  bool indirect_memory = false;  // a memory operand (mod not 3)
  // Adds the ModR/M byte, its displacement and `immediate` further bytes to the length. False
  // means that the ModR/M byte itself is missing; `reg` and `indirect_memory` then hold nothing
  // read, which is why the cases below test `read` first.
  const auto modrm = [&](std::size_t immediate) {
    const std::optional<std::uint8_t> m = byte_at(length);
    if (!m) return false;
    reg = (*m >> 3U) & 7U;
    indirect_memory = (*m >> 6U) != 3;
    length += ModRmLength(*m) + immediate;
    return true;
  };
  Instruction8086 instruction;
  const std::uint8_t o = *op;
  bool read = true;
  if (o < 0x40) {
    // The arithmetic opcodes repeat in blocks of eight: forms 0 to 3 have a ModR/M byte, 4 is AL
    // with a byte, 5 is AX with a word. So 3C 09, CMP AL,9, is two bytes long.
    switch (o & 7U) {
      case 0:
      case 1:
      case 2:
      case 3:
        read = modrm(0);
        break;
      case 4:
        length += 1;
        break;
      case 5:
        length += 2;
        break;
      default:  // PUSH and POP of a segment register, DAA and the rest
        break;
    }
  } else if (o < 0x60) {
    // INC, DEC, PUSH and POP of a register.
  } else if (o < 0x80) {
    // Only 70h to 7Fh, the conditional short jumps, get here: LaterForm has already refused 60h to
    // 6Fh.
    instruction.flow = Flow::kBranch;
    length += 1;
  } else {
    switch (o) {
      case 0x80:
      case 0x82:
      case 0x83:
        read = modrm(1);
        break;
      case 0x81:
        read = modrm(2);
        break;
      case 0x84:
      case 0x85:
      case 0x86:
      case 0x87:
      case 0x88:
      case 0x89:
      case 0x8A:
      case 0x8B:
        read = modrm(0);
        break;
      case 0x8C:
      case 0x8E:
        read = modrm(0);
        if (read && (reg == 4 || reg == 5)) {
          return Fault(at, "FS or GS, of the 386");
        }
        if (read && reg > 5) return Fault(at, "no segment register");
        break;
      case 0x8D:
      case 0xC4:
      case 0xC5:
        read = modrm(0);
        // LEA, LES and LDS need an address, which a register operand (mod 3) does not have.
        if (read && !indirect_memory) return Fault(at, "no memory operand");
        break;
      case 0x8F:
        read = modrm(0);
        if (read && reg != 0) return Fault(at, "an opcode the 8086 lacks");
        break;
      case 0x9A:
        return Fault(at, "a far CALL, which the reading does not follow");
      case 0xA0:
      case 0xA1:
      case 0xA2:
      case 0xA3:
      case 0xA9:
        length += 2;
        break;
      case 0xA8:
      case 0xD4:
      case 0xD5:
      case 0xE4:
      case 0xE5:
      case 0xE6:
      case 0xE7:
        length += 1;
        break;
      case 0xC2:
      case 0xC3:
      case 0xCA:
      case 0xCB:
      case 0xCF:
        return Fault(at, "a return, which the reading does not follow");
      case 0xC6:
        read = modrm(1);
        if (read && reg != 0) return Fault(at, "an opcode the 8086 lacks");
        break;
      case 0xC7:
        read = modrm(2);
        if (read && reg != 0) return Fault(at, "an opcode the 8086 lacks");
        break;
      case 0xCD:
        length += 1;
        break;
      case 0xD0:
      case 0xD1:
      case 0xD2:
      case 0xD3:
        read = modrm(0);
        if (read && reg == 6) return Fault(at, "an opcode the 8086 lacks");
        break;
      case 0xE0:
      case 0xE1:
      case 0xE2:
      case 0xE3:
        // LOOPNE, LOOPE, LOOP and JCXZ may jump or fall through, as the conditional jumps do.
        instruction.flow = Flow::kBranch;
        length += 1;
        break;
      case 0xE8:
        return Fault(at, "a CALL, which the reading does not follow");
      case 0xE9:
        instruction.flow = Flow::kJump;
        length += 2;
        break;
      case 0xEA:
        return Fault(at, "a far JMP, which the reading does not follow");
      case 0xEB:
        instruction.flow = Flow::kJump;
        length += 1;
        break;
      case 0xF6:
      case 0xF7:
        read = modrm(0);
        if (read && reg == 1) return Fault(at, "an opcode the 8086 lacks");
        // Only the reg field tells TEST, which has an immediate, from NOT, NEG and the others of
        // this group, so the length is completed after the ModR/M byte is read: F7 C0 34 12 is
        // four bytes.
        if (read && reg == 0) length += o == 0xF6 ? 1 : 2;  // TEST, imm
        break;
      case 0xFE:
        read = modrm(0);
        if (read && reg > 1) return Fault(at, "an opcode the 8086 lacks");
        break;
      case 0xFF:
        read = modrm(0);
        if (read && reg >= 2 && reg <= 5) {
          return Fault(at,
                       "an indirect CALL or JMP, which the reading does not "
                       "follow");
        }
        if (read && reg == 7) return Fault(at, "an opcode the 8086 lacks");
        break;
      default:
        if (o >= 0xB0 && o <= 0xB7) {
          length += 1;  // MOV of an immediate byte
        } else if (o >= 0xB8 && o <= 0xBF) {
          length += 2;  // and of a word
        }
        // The rest are of one byte: XCHG, CBW, CWD, PUSHF, POPF, SAHF,
        // LAHF, the string instructions, INT3, INTO, XLAT, IN and OUT by
        // DX, HLT, CMC and the flag instructions.
        break;
    }
  }
  // If the last byte is inside the code, so are those before it, and the unchecked reads below
  // rely on this.
  if (!read || !byte_at(length - 1)) {
    return Fault(at, "the code ends within the instruction");
  }
  instruction.length = length;
  const auto next = static_cast<std::uint16_t>(at + length);
  const std::uint8_t last = *byte_at(length - 1);
  if (instruction.flow != Flow::kNext) {
    const bool near = o == 0xE9;
    // Only E9h has a word, low byte first; the other jumps have one signed byte. It counts from
    // the next instruction, so EB FE at 0100h gives 0102h - 2 = 0100h, a jump to itself.
    const auto displacement =
        near ? static_cast<std::int16_t>(static_cast<std::uint16_t>(
                   *byte_at(length - 2) | (unsigned{last} << 8U)))
             : static_cast<std::int16_t>(static_cast<std::int8_t>(last));
    instruction.target = static_cast<std::uint16_t>(next + displacement);
  }
  if (o == 0xB4) {
    instruction.loads = Register::kAh;
    instruction.value = last;
  } else if (o == 0xB8 || o == 0xBA) {
    instruction.loads = o == 0xB8 ? Register::kAx : Register::kDx;
    instruction.value = static_cast<std::uint16_t>(*byte_at(length - 2) |
                                                   (unsigned{last} << 8U));
  } else if (o == 0xCD) {
    instruction.interrupt = last;
    // Set after the target is worked out, so that the end of the program is not taken for a jump
    // with a displacement.
    if (last == 0x20) instruction.flow = Flow::kEnd;
  }
  return {instruction, ""};
}

// Goes depth first: a way runs to its end on the side that falls through, while the taken sides
// wait in `going`, the latest to be followed next. After a fault the result still holds the ways
// finished before it.
Ways8086 ReadWays8086(std::span<const std::uint8_t> code, std::uint16_t origin,
                      std::uint16_t entry, std::uint16_t stop) {
  // A way under way: where it has got to, and what it knows AH and DX to
  // hold, from a MOV of an immediate just before.
  struct Going {
    Way8086 way;
    std::uint16_t at;
    std::optional<std::uint8_t> ah;
    std::optional<std::uint16_t> dx;
  };
  // No check written by hand is this long, or has this many ways.
  constexpr std::size_t kLongest = 1000;
  // A conditional jump backwards adds a way on each pass, so a loop runs into this limit or the
  // one on length instead of going on for ever.
  constexpr std::size_t kMostWays = 64;
  Ways8086 result;
  std::vector<Going> going = {{{}, entry, {}, {}}};
  while (!going.empty()) {
    // Taken out of the vector before the walk, since a push_back below may move the elements.
    Going g = std::move(going.back());
    going.pop_back();
    for (;;) {
      // Tested before the instruction is read, so the one at `stop` is not listed, and `stop` may
      // lie just past the code.
      if (g.at == stop) {
        g.way.stopped = true;
        break;
      }
      if (g.way.offsets.size() == kLongest) {
        result.fault = Hex4(g.at) + "h: a way without an end";
        return result;
      }
      const Read8086 read = ReadInstruction8086(code, origin, g.at);
      if (!read.instruction) {
        result.fault = read.fault;
        return result;
      }
      const Instruction8086& i = *read.instruction;
      g.way.offsets.push_back(g.at);
      // DOS function 09h shows the text at DX up to a "$". This must come before the switch below,
      // where INT, which loads nothing, clears AH and DX.
      if (i.interrupt == 0x21 && g.ah == 0x09 && g.dx) {
        std::string text;
        // DX is taken as an offset into these same bytes, so with origin 0100h a DX of 010Ch
        // starts at code[12].
        for (std::uint16_t p = *g.dx;; ++p) {
          if (p < origin || std::size_t{p} - origin >= code.size()) {
            result.fault = Hex4(g.at) + "h: a text without its \"$\"";
            return result;
          }
          const char c = static_cast<char>(code[std::size_t{p} - origin]);
          if (c == '$') break;
          text += c;
        }
        g.way.shown.push_back(text);
      }
      switch (i.loads) {
        case Register::kAh:
          g.ah = static_cast<std::uint8_t>(i.value);
          break;
        case Register::kAx:
          // AH is the high half of AX: B8 00 09 loads 0900h, so AH is 09h. What is known of DX
          // stays.
          g.ah = static_cast<std::uint8_t>(i.value >> 8U);
          break;
        case Register::kDx:
          g.dx = i.value;
          break;
        case Register::kNone:
          // Anything else may change them, as DOS's answer does.
          g.ah.reset();
          g.dx.reset();
          break;
      }
      const auto next = static_cast<std::uint16_t>(g.at + i.length);
      if (i.flow == Flow::kEnd) {
        g.way.ended = true;
        break;
      }
      if (i.flow == Flow::kBranch) {
        if (result.ways.size() + going.size() == kMostWays) {
          result.fault = Hex4(g.at) + "h: more ways than a check has";
          return result;
        }
        // The taken side gets its own copy of the way so far, this jump included, and of what is
        // known of AH and DX, since a jump changes neither register.
        going.push_back({g.way, i.target, g.ah, g.dx});
      }
      g.at = i.flow == Flow::kJump ? i.target : next;
    }
    result.ways.push_back(std::move(g.way));
  }
  return result;
}

}  // namespace qvd4ren::testing
