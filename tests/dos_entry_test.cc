// The DOS program's first instructions, as a processor older than the 386
// runs them: no emulator here offers one, so its bytes are read, from the
// entry along every way an 8086, 80186 or 80286 can take, against the
// instruction set of the 8086 (tests/i8086_code.h).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/dos_build.h"
#include "tests/i8086_code.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Flow = Instruction8086::Flow;

// ---------------------------------------------------------------------------
// The reading itself.

struct Form {
  Bytes bytes;
  std::size_t length;
  Flow flow = Flow::kNext;
};

TEST(Reading8086, TakesThe8086sFormsWithTheirLengths) {
  const std::vector<Form> forms = {
      {{0xFC}, 1},                           // CLD
      {{0x9C}, 1},                           // PUSHF
      {{0x5B}, 1},                           // POP BX
      {{0x89, 0xD8}, 2},                     // MOV AX,BX
      {{0x25, 0xFF, 0x0F}, 3},               // AND AX,0FFFh
      {{0x3D, 0x00, 0xF0}, 3},               // CMP AX,0F000h
      {{0xA9, 0x00, 0x70}, 3},               // TEST AX,7000h
      {{0x8B, 0x46, 0x02}, 3},               // MOV AX,[BP+2]
      {{0x8B, 0x86, 0x34, 0x12}, 4},         // MOV AX,[BP+1234h]
      {{0x8B, 0x06, 0x34, 0x12}, 4},         // MOV AX,[1234h]
      {{0x26, 0x8B, 0x07}, 3},               // MOV AX,ES:[BX]
      {{0xF3, 0xA4}, 2},                     // REP MOVSB
      {{0x81, 0xC4, 0x00, 0x01}, 4},         // ADD SP,100h
      {{0x83, 0xC4, 0x02}, 3},               // ADD SP,2
      {{0xC6, 0x06, 0x00, 0x01, 0x05}, 5},   // MOV BYTE [100h],5
      {{0xC7, 0x46, 0x02, 0x34, 0x12}, 5},   // MOV WORD [BP+2],1234h
      {{0xF6, 0xC4, 0x80}, 3},               // TEST AH,80h
      {{0xF7, 0xC0, 0x00, 0x80}, 4},         // TEST AX,8000h
      {{0xF7, 0xE3}, 2},                     // MUL BX
      {{0x8E, 0xD8}, 2},                     // MOV DS,AX
      {{0xD1, 0xE0}, 2},                     // SHL AX,1
      {{0xD3, 0xE8}, 2},                     // SHR AX,CL
      {{0xB4, 0x09}, 2},                     // MOV AH,9
      {{0xBA, 0x5C, 0x01}, 3},               // MOV DX,15Ch
      {{0xCD, 0x21}, 2},                     // INT 21h
      {{0xCD, 0x20}, 2, Flow::kEnd},         // INT 20h
      {{0x74, 0x10}, 2, Flow::kBranch},      // JE
      {{0xE3, 0x10}, 2, Flow::kBranch},      // JCXZ
      {{0xE2, 0xFC}, 2, Flow::kBranch},      // LOOP
      {{0xEB, 0xFE}, 2, Flow::kJump},        // JMP SHORT
      {{0xE9, 0x00, 0x01}, 3, Flow::kJump},  // JMP NEAR
  };
  for (const Form& form : forms) {
    const Read8086 read = ReadInstruction8086(form.bytes, 0x100, 0x100);
    ASSERT_TRUE(read.instruction) << read.fault;
    EXPECT_EQ(read.instruction->length, form.length)
        << std::hex << unsigned{form.bytes.front()};
    EXPECT_EQ(read.instruction->flow, form.flow)
        << std::hex << unsigned{form.bytes.front()};
  }
  // Where a jump goes: from the next instruction, either way.
  EXPECT_EQ(
      ReadInstruction8086(Bytes{0x74, 0x10}, 0x100, 0x100).instruction->target,
      0x112);
  EXPECT_EQ(
      ReadInstruction8086(Bytes{0xEB, 0xFE}, 0x100, 0x100).instruction->target,
      0x100);
  EXPECT_EQ(ReadInstruction8086(Bytes{0xE9, 0x00, 0xFF}, 0x100, 0x100)
                .instruction->target,
            0x0003);
}

TEST(Reading8086, RefusesWhatOnlyALaterProcessorRuns) {
  const std::vector<Bytes> later = {
      {0x66, 0x0F, 0xB7, 0xE4},  // MOVZX ESP,SP
      {0x66, 0x81, 0xE4, 0xFC, 0xFF, 0x00, 0x00},
      {0x67, 0x8B, 0x00},        // an address-size prefix
      {0x2E, 0x66, 0x90},        // a 386 prefix after an 8086 one
      {0x0F, 0x01, 0xE0},        // SMSW AX, of the 80286
      {0x0F, 0xA0},              // PUSH FS
      {0x64, 0x8B, 0x07},        // FS:
      {0x65, 0x8B, 0x07},        // GS:
      {0x8C, 0xE0},              // MOV AX,FS
      {0x8E, 0xE8},              // MOV GS,AX
      {0x60},                    // PUSHA
      {0x61},                    // POPA
      {0x62, 0x07},              // BOUND
      {0x63, 0xC0},              // ARPL
      {0x68, 0x34, 0x12},        // PUSH 1234h
      {0x6A, 0x01},              // PUSH 1
      {0x69, 0xC0, 0x34, 0x12},  // IMUL AX,AX,1234h
      {0x6B, 0xC0, 0x02},        // IMUL AX,AX,2
      {0x6C},                    // INSB
      {0x6F},                    // OUTSW
      {0xC0, 0xE0, 0x02},        // SHL AL,2
      {0xC1, 0xE0, 0x02},        // SHL AX,2
      {0xC8, 0x02, 0x00, 0x00},  // ENTER
      {0xC9},                    // LEAVE
      {0xD8, 0xC0},              // FADD, of a coprocessor
      {0x9B},                    // FWAIT
  };
  for (const Bytes& bytes : later) {
    const Read8086 read = ReadInstruction8086(bytes, 0x100, 0x100);
    EXPECT_FALSE(read.instruction) << std::hex << unsigned{bytes[0]} << " "
                                   << unsigned{bytes[1 % bytes.size()]};
    EXPECT_NE(read.fault, "");
  }
  // What a check written by hand has no need of, and the reading cannot
  // follow; and an instruction cut short.
  for (const Bytes& bytes : std::vector<Bytes>{{0xE8, 0x00, 0x00},
                                               {0xC3},
                                               {0xFF, 0xE0},
                                               {0xEA, 0, 0, 0, 0},
                                               {0xB8, 0x01},
                                               {0x81, 0xC4}}) {
    EXPECT_FALSE(ReadInstruction8086(bytes, 0x100, 0x100).instruction)
        << std::hex << unsigned{bytes[0]};
  }
}

TEST(Reading8086, FollowsEveryWayAndWhatItShows) {
  const Bytes code = {
      0x74, 0x02,        // 0100: JE 0104
      0xEB, 0x0B,        // 0102: JMP 010F, the stop
      0xBA, 0x10, 0x01,  // 0104: MOV DX,0110
      0xB4, 0x09,        // 0107: MOV AH,9
      0xCD, 0x21,        // 0109: INT 21h
      0xCD, 0x20,        // 010B: INT 20h
      0x90, 0x90,        // 010D: never run
      0x66,              // 010F: past the stop, not read
      'h',  'i',  '$',   // 0110
  };
  const Ways8086 read = ReadWays8086(code, 0x100, 0x100, 0x10F);
  ASSERT_EQ(read.fault, "");
  ASSERT_EQ(read.ways.size(), 2U);
  std::map<bool, Way8086> by_end;
  for (const Way8086& way : read.ways) by_end[way.ended] = way;
  EXPECT_TRUE(by_end[false].stopped);
  EXPECT_EQ(by_end[false].offsets, (std::vector<std::uint16_t>{0x100, 0x102}));
  EXPECT_TRUE(by_end[false].shown.empty());
  EXPECT_EQ(by_end[true].offsets,
            (std::vector<std::uint16_t>{0x100, 0x104, 0x107, 0x109, 0x10B}));
  EXPECT_EQ(by_end[true].shown, std::vector<std::string>{"hi"});
  // Without the stop, the way on meets the 386's prefix.
  EXPECT_NE(ReadWays8086(code, 0x100, 0x100, 0).fault, "");
}

// ---------------------------------------------------------------------------
// The DOS program.

// A record of `file` at `offset`, if the file holds it whole.
template <typename Record>
bool ReadRecord(const std::string& file, std::size_t offset, Record& record) {
  if (offset > file.size() || file.size() - offset < sizeof record) {
    ADD_FAILURE() << "no record at " << offset << " of the ELF file";
    return false;
  }
  std::memcpy(&record, file.data() + offset, sizeof record);
  return true;
}

// The address of each symbol of the ELF file `path` that is in `names`.
std::map<std::string, std::uint32_t> Symbols(
    const std::string& path, const std::vector<std::string>& names) {
  const std::string elf = ReadFile(path);
  std::map<std::string, std::uint32_t> found;
  const auto read = [&elf](std::size_t offset, auto& record) {
    return ReadRecord(elf, offset, record);
  };
  Elf32_Ehdr header{};
  if (!read(0, header) || elf.compare(0, 4, ELFMAG) != 0 ||
      elf[EI_CLASS] != ELFCLASS32) {
    ADD_FAILURE() << path << " is no 32-bit ELF file";
    return found;
  }
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf32_Shdr table{};
    Elf32_Shdr strings{};
    if (!read(header.e_shoff + i * sizeof table, table)) return found;
    if (table.sh_type != SHT_SYMTAB) continue;
    if (!read(header.e_shoff + table.sh_link * sizeof strings, strings)) {
      return found;
    }
    for (std::size_t at = table.sh_offset;
         at + sizeof(Elf32_Sym) <= table.sh_offset + table.sh_size;
         at += sizeof(Elf32_Sym)) {
      Elf32_Sym symbol{};
      if (!read(at, symbol)) return found;
      const std::size_t name = std::size_t{strings.sh_offset} + symbol.st_name;
      if (name >= elf.size()) continue;
      for (const std::string& wanted : names) {
        // Each name ends with a zero byte, as the file does.
        if (wanted == elf.c_str() + name) found[wanted] = symbol.st_value;
      }
    }
  }
  return found;
}

// From the entry up to where a 386 or later goes on, every instruction is
// the 8086's; every way that an older processor takes shows the message
// and ends the program, and the way on shows nothing.
TEST(DosEntry, AProcessorOlderThanA386IsToldSoInItsOwnInstructions) {
  SkipWithoutDosBuild();
  if (IsSkipped()) return;
  const std::string program = DosBuild() + "/QVD4REN.COM";
  const std::string bytes = ReadFile(program);
  const Bytes code(bytes.begin(), bytes.end());
  auto symbols =
      Symbols(DosBuild() + "/qvd4ren.elf", {"_start", "qvd4ren_on_a_386"});
  // A .COM starts at 100h, its first byte.
  EXPECT_EQ(symbols["_start"], 0x100U);
  EXPECT_TRUE(symbols.contains("qvd4ren_on_a_386"))
      << "no symbol where a 386 goes on";
  const auto stop = static_cast<std::uint16_t>(
      symbols.contains("qvd4ren_on_a_386") ? symbols["qvd4ren_on_a_386"] : 0);
  const Ways8086 read = ReadWays8086(code, 0x100, 0x100, stop);
  ASSERT_EQ(read.fault, "") << "not an 8086's instruction";
  std::size_t refused = 0;
  std::size_t going_on = 0;
  for (const Way8086& way : read.ways) {
    if (way.stopped) {
      ++going_on;
      EXPECT_TRUE(way.shown.empty());
    } else {
      ++refused;
      EXPECT_TRUE(way.ended);
      EXPECT_EQ(way.shown,
                std::vector<std::string>{"\r\nRequires an 80386 or later\r\n"});
    }
  }
  // An 8086 or 80186 leaves at one branch, an 80286 at another.
  EXPECT_EQ(refused, 2U);
  EXPECT_EQ(going_on, 1U);
}

}  // namespace
}  // namespace qvd4ren::testing
