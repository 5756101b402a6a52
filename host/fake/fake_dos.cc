/*
 * Plays DOS in memory, so that host code built on DOS calls can run in a test. The free functions
 * at the end pass each call to the one living FakeDos, whose Call picks the function by AH and
 * works on its tables of files, handles and keys. Pointers travel as 16-bit offsets: Offset stores
 * a pointer and returns its index, and Pointer looks it up again during the call. A failure the
 * test has prepared for a function is met before the model acts. Calls that a program should not
 * make are noted in misuse, and ending the program throws ExitCalled.
 */
#include "host/fake/fake_dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "host/fake/fake_env.h"
#include "runtime/dos/dos_functions.h"

// What the critical-error handler of critical_error.S keeps and reads; the
// handler itself is never called here: DOS in memory does what it would.
// NOLINTBEGIN(readability-identifier-naming,bugprone-reserved-identifier,cppcoreguidelines-avoid-non-const-global-variables)
extern "C" {
void qvd4ren_critical_error_handler() {}
volatile std::uint16_t qvd4ren_critical_error = 0xFFFF;
// Decides in Injected whether a critical failure comes back with DOS's own code (not 0, from DOS 3
// on) or as 53h.
volatile std::uint8_t qvd4ren_dos_can_fail = 0;
}
// NOLINTEND(readability-identifier-naming,bugprone-reserved-identifier,cppcoreguidelines-avoid-non-const-global-variables)

namespace qvd4ren::dos {

namespace {

// Not owned: the constructor sets it and the destructor clears it, so it is valid just as long as
// the test's FakeDos lives.
FakeDos* g_dos = nullptr;

FakeDos& TheDos() {
  if (g_dos == nullptr) throw std::logic_error("a DOS call with no FakeDos");
  return *g_dos;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 7Fh can have.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string Hex(unsigned value) {
  std::string digits;
  // Digits come out lowest first and are put in front: 91 gives "B", then "5", so "5Bh". The test
  // stands at the end of the loop so that 0 still gives "0h".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits + "h";
}

// The device information of CON (a device, console input and output, not
// at its end), of NUL, and of a file on drive C.
constexpr std::uint16_t kConsoleDevice = 0x80D3;
constexpr std::uint16_t kNulDevice = 0x8084;
constexpr std::uint16_t kFileOnDriveC = 0x0002;

// DOS's error codes the model gives itself.
constexpr std::uint16_t kFileNotFound = 0x02;
constexpr std::uint16_t kAccessDenied = 0x05;
constexpr std::uint16_t kInvalidHandle = 0x06;
constexpr std::uint16_t kInvalidAccess = 0x0C;
constexpr std::uint16_t kInvalidDrive = 0x0F;
constexpr std::uint16_t kSharingViolation = 0x20;
constexpr std::uint16_t kFileExists = 0x50;
constexpr std::uint16_t kFailedThroughHandler = 0x53;

}  // namespace

void PrintTo(const DosVersion& version, std::ostream* out) {
  *out << "DOS " << int{version.major} << "." << int{version.minor / 10}
       << int{version.minor % 10};
}

FakeDos::FakeDos(DosVersion version) : version_(version) {
  // DOS calls carry no object, so two models could not be told apart. The handler's variables
  // below are global as well and would otherwise bring one test's state into the next.
  if (g_dos != nullptr) throw std::logic_error("two FakeDos at once");
  g_dos = this;
  qvd4ren_critical_error = 0xFFFF;
  qvd4ren_dos_can_fail = 0;
}

FakeDos::~FakeDos() { g_dos = nullptr; }

std::uint16_t FakeDos::Offset(const void* p) {
  // With 65536 pointers stored, the next index would wrap to 0 and name the first pointer again.
  // Entries are not reused: the same pointer passed twice takes two.
  if (pointers_.size() > 0xFFFF) {
    misuse.emplace_back("more pointers than a segment has offsets");
  }
  // DOS writes where the program says, as into its buffers of 47h and 60h.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
  pointers_.push_back(const_cast<void*>(p));
  return static_cast<std::uint16_t>(pointers_.size() - 1);
}

// An offset that was never handed out makes at() throw instead of reading stray memory.
void* FakeDos::Pointer(std::uint16_t offset) { return pointers_.at(offset); }

std::string FakeDos::Text(std::uint16_t offset) {
  // DOS names ignore case, so every lookup is made in capitals. Names a test puts into the tables
  // of files, shared or held files must therefore be in capitals, or they are not found.
  return Upper(static_cast<const char*>(Pointer(offset)));
}

std::uint16_t FakeDos::Tick() const {
  // Time passes only by being read, four readings to a tick: readings 0 to 3 give kStartTick, the
  // fourth after those one more. A loop that waits on the clock thus ends without real waiting.
  return static_cast<std::uint16_t>(kStartTick + tick_readings_ / 4);
}

std::uint16_t FakeDos::BiosTicks() {
  const std::uint16_t tick = Tick();
  ++tick_readings_;
  return tick;
}

void FakeDos::TakeKeysPressed() {
  // Only the front is looked at, so the keys must stand in order of their ticks. Keys already due
  // move to the buffer, where function 0Ch can drop them.
  while (!keys.empty() && keys.begin()->first <= Tick()) {
    buffer_.push_back(keys.begin()->second);
    keys.erase(keys.begin());
  }
}

std::uint8_t FakeDos::ReadKey() {
  // The second half of an extended key comes before anything else, or it would be separated from
  // its 0 by another key.
  if (pending_scan_) {
    const std::uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  TakeKeysPressed();
  if (buffer_.empty()) {
    // A real DOS would wait here for ever; the exception ends the test instead.
    if (keys.empty()) {
      misuse.emplace_back("waits for a key that never comes");
      throw std::runtime_error("waits for a key for ever");
    }
    // Nothing happens until the next key is pressed.
    tick_readings_ =
        4U * static_cast<unsigned>(keys.begin()->first - kStartTick);
    // The clock has jumped to the next key's tick, so this is sure to fill the buffer. For a key
    // five ticks after the start, the readings become 20, and 20 / 4 is 5.
    TakeKeysPressed();
  }
  const BiosKey key = buffer_.front();
  buffer_.erase(buffer_.begin());
  // An extended key is read in two calls: 0 now, its scan code next time.
  if (key.character == 0) pending_scan_ = key.scan;
  return key.character;
}

// Lists what a program could still read, in the order it would get it: the pending scan code, the
// buffer, then keys not yet pressed. Nothing is consumed, and an extended key counts as two bytes.
std::string FakeDos::KeysLeft() const {
  std::string left;
  if (pending_scan_) left += static_cast<char>(*pending_scan_);
  auto add = [&](const BiosKey& key) {
    left += static_cast<char>(key.character);
    if (key.character == 0) left += static_cast<char>(key.scan);
  };
  for (const BiosKey& key : buffer_) add(key);
  for (const auto& [tick, key] : keys) add(key);
  return left;
}

// Notes the misuse as well as answering, so it is to be asked only when the function is really
// being called.
bool FakeDos::Lacks(std::uint8_t function, std::uint8_t since) {
  if (version_.major >= since) return false;
  misuse.push_back("function " + Hex(function) + ", which DOS " +
                   std::to_string(version_.major) + "." +
                   std::to_string(version_.minor) + " lacks");
  return true;
}

Registers FakeDos::Fail(Registers out, std::uint16_t code,
                        std::uint16_t extended) {
  // The two codes may differ: a sharing violation is 05h in AX, but 20h as the extended error,
  // which a program must fetch separately.
  out.ax = code;
  out.carry = true;
  extended_error_ = extended;
  return out;
}

std::optional<Registers> FakeDos::Injected(Registers out) {
  const auto found = failures.find(static_cast<std::uint8_t>(out.ax >> 8U));
  if (found == failures.end()) return std::nullopt;
  const DosFailure failure = found->second;
  // A prepared failure is spent by the call that meets it, so the next call of the same function
  // does not meet it again.
  failures.erase(found);
  if (!failure.critical) return Fail(out, failure.code, failure.extended);
  if (!handler_set) {
    misuse.emplace_back(
        "a device failure met with DOS's own handler, which asks the user");
  }
  qvd4ren_critical_error = *failure.critical;
  if (version_.major < 3) {
    // On DOS 2 the result is 53h whatever the flag says, but a flag that is set is noted, since
    // the handler would then give an answer DOS 2 does not have.
    if (qvd4ren_dos_can_fail != 0) {
      misuse.emplace_back("the handler answers fail, which DOS 2 lacks");
    }
    // The handler goes back to the program itself, as DOS 2 programs do.
    return Fail(out, kFailedThroughHandler, extended_error_);
  }
  // With the flag at 0 the program sees only 53h, and the extended error keeps its earlier value.
  if (qvd4ren_dos_can_fail == 0) {
    return Fail(out, kFailedThroughHandler, extended_error_);
  }
  return Fail(out, failure.code, failure.extended);
}

Registers FakeDos::Open(Registers out) {
  const std::string name = Text(out.dx);
  // The access in bits 0 to 2; from DOS 3 on, the sharing mode in bits 4
  // to 6 and "not inherited" in bit 7.
  const auto code = static_cast<std::uint8_t>(out.ax & 0xFFU);
  const auto sharing = static_cast<std::uint8_t>(code & 0x70U);
  // Access 3 to 7, bit 3 and sharing modes above 40h are refused on every version, any of the
  // upper four bits on DOS 2. So 42h (read and write, deny none) passes on DOS 3 and is a misuse
  // on DOS 2.
  if ((code & 0x07U) > 2 || (code & 0x08U) != 0 || sharing > 0x40 ||
      (version_.major < 3 && (code & 0xF0U) != 0)) {
    misuse.push_back("an open with access code " + Hex(code) + ", which DOS " +
                     std::to_string(version_.major) + " does not know");
    return Fail(out, kInvalidAccess, kInvalidAccess);
  }
  const auto file = files.find(name);
  if (file == files.end()) return Fail(out, kFileNotFound, kFileNotFound);
  if ((file->second.attributes & (kReadOnlyAttribute | kDirectoryAttribute)) !=
      0) {
    return Fail(out, kAccessDenied, kAccessDenied);
  }
  // A name in shared is refused in every mode, one in held_by_another_run only when the open asks
  // for a sharing mode; an open in compatibility mode (0) gets through to it.
  if (version_.major >= 3 &&
      (shared.count(name) != 0 ||
       (sharing != 0 && held_by_another_run.count(name) != 0))) {
    return Fail(out, kAccessDenied, kSharingViolation);
  }
  // Handle numbers only count up, so one used after its close is caught as not open rather than
  // hitting another file.
  handles_[next_handle_] = {name, (out.ax & 0x03U) != 0, 0};
  out.ax = next_handle_++;
  return out;
}

Registers FakeDos::Create(Registers out, bool only_new) {
  const std::string name = Text(out.dx);
  // The file appears at the very moment of the create, after the program has looked and found
  // nothing. It does so once, and does not replace a file already there.
  if (const auto made = made_meanwhile.find(name);
      made != made_meanwhile.end()) {
    files.try_emplace(name, File{made->second, 0});
    made_meanwhile.erase(made);
  }
  const auto file = files.find(name);
  if (file != files.end()) {
    // Function 5Bh stops at anything that stands there; 3Ch goes on and empties an existing file,
    // which needs no new directory entry.
    if (only_new) return Fail(out, kFileExists, kFileExists);
    if ((file->second.attributes &
         (kReadOnlyAttribute | kDirectoryAttribute)) != 0) {
      return Fail(out, kAccessDenied, kAccessDenied);
    }
    file->second.bytes.clear();
  } else {
    if (free_entries == 0) return Fail(out, kAccessDenied, kAccessDenied);
    --free_entries;
    files[name] = {"", out.cx};
  }
  handles_[next_handle_] = {name, true, 0};
  out.ax = next_handle_++;
  return out;
}

Registers FakeDos::Write(Registers out) {
  // A write of nothing may leave DX without a valid offset, so it is not looked up; the pointer is
  // used only when CX is above 0.
  const auto* bytes =
      static_cast<const char*>(out.cx == 0 ? nullptr : Pointer(out.dx));
  if (out.bx == kStandardOutput) {
    const std::size_t taken =
        output_free_bytes ? std::min<std::size_t>(*output_free_bytes, out.cx)
                          : out.cx;
    if (output_free_bytes) *output_free_bytes -= taken;
    if (taken > 0) console.append(bytes, taken);
    // A full output is no error to DOS: carry stays clear, and only AX below CX tells. With 3
    // bytes free and 8 asked for, AX is 3.
    out.ax = static_cast<std::uint16_t>(taken);
    return out;
  }
  if (out.bx == kStandardError) {
    if (out.cx > 0) errors.append(bytes, out.cx);
    out.ax = out.cx;
    return out;
  }
  const auto open = handles_.find(out.bx);
  if (open == handles_.end()) {
    misuse.push_back("a write to handle " + std::to_string(out.bx) +
                     ", which is not open");
    return Fail(out, kInvalidHandle, kInvalidHandle);
  }
  if (!open->second.writing) return Fail(out, kAccessDenied, kAccessDenied);
  std::string& data = files.at(open->second.name).bytes;
  const std::size_t at = open->second.position;
  if (out.cx == 0) {
    // A write of nothing cuts the file there.
    if (free_bytes && data.size() > at) *free_bytes += data.size() - at;
    data.resize(at);
    out.ax = 0;
    return out;
  }
  // Only growth uses up space; writing over old bytes is free. In a file of 4 bytes, 6 bytes at
  // position 2 grow it by 4; with 1 byte free the count falls by 3 to 3, and the file ends 5 bytes
  // long.
  std::size_t count = out.cx;
  if (free_bytes) {
    const std::size_t growth =
        at + count > data.size() ? at + count - data.size() : 0;
    if (growth > *free_bytes) count -= growth - *free_bytes;
    *free_bytes -= std::min(growth, *free_bytes);
  }
  // After a seek beyond the end, the gap up to the position is filled with zeros.
  if (data.size() < at + count) data.resize(at + count, '\0');
  std::memcpy(data.data() + at, bytes, count);
  open->second.position = at + count;
  out.ax = static_cast<std::uint16_t>(count);
  return out;
}

Registers FakeDos::DeviceInformation(Registers out) {
  const bool console_handle = (out.bx == kStandardInput && input_is_console) ||
                              (out.bx == kStandardOutput && output_is_console);
  if (out.bx > kStandardOutput && handles_.count(out.bx) == 0) {
    return Fail(out, kInvalidHandle, kInvalidHandle);
  }
  if ((out.ax & 0xFFU) == 0x01) {  // set
    if ((out.dx >> 8U) != 0) misuse.emplace_back("4401h with DH not 0");
    // A set on redirected output succeeds without effect, as raw mode belongs to the console.
    if (out.bx == kStandardOutput && output_is_console) {
      raw = (out.dx & kRawMode) != 0;
    }
    return out;
  }
  if (console_handle) {
    // The raw bit shows on input and output alike, both being the same device.
    out.dx = static_cast<std::uint16_t>(kConsoleDevice | (raw ? kRawMode : 0));
  } else {
    out.dx = out.bx == kStandardInput ? kNulDevice : kFileOnDriveC;
  }
  return out;
}

Registers FakeDos::Call(Registers in) {
  // Registers a function does not set come back as they went in.
  Registers out = in;
  out.carry = false;
  const auto function = static_cast<std::uint8_t>(in.ax >> 8U);
  const auto sub = static_cast<std::uint8_t>(in.ax & 0xFFU);
  if (const auto failed = Injected(out)) {
    // A close that fails still gives up the handle, so closing it again is a misuse.
    if (function == 0x3E) handles_.erase(in.bx);
    return *failed;
  }
  switch (function) {
    case 0x07:
      out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00U) | ReadKey());
      return out;
    case 0x0C:
      // Keys pressed by now are dropped; then the function in AL.
      TakeKeysPressed();
      // The pending scan code must go too, or the second half of a dropped key would be read as a
      // key of its own.
      buffer_.clear();
      pending_scan_.reset();
      if (sub == 0x07) {
        out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00U) | ReadKey());
      } else {
        out.ax &= 0xFF00U;
      }
      return out;
    case 0x19:
      out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00U) | drive);
      return out;
    case 0x25:
      if (sub == 0x24) handler_set = true;
      return out;
    case 0x2A:
      out.cx = year;
      out.dx = static_cast<std::uint16_t>(month << 8U | day);
      return out;
    case 0x30:
      // Minor in AH, major in AL: 3.30 gives 1E03h.
      out.ax =
          static_cast<std::uint16_t>(version_.minor << 8U | version_.major);
      out.bx = 0;
      out.cx = 0;
      return out;
    case 0x33:
      if (sub == 0x00) {
        out.dx = static_cast<std::uint16_t>((in.dx & 0xFF00U) |
                                            (break_checking ? 1U : 0U));
      } else {
        break_checking = (in.dx & 0xFFU) != 0;
      }
      return out;
    case 0x3C:
      return Create(out, false);
    case 0x3D:
      return Open(out);
    case 0x3E:
      if (handles_.erase(in.bx) == 0) {
        misuse.push_back("a close of handle " + std::to_string(in.bx) +
                         ", which is not open");
        return Fail(out, kInvalidHandle, kInvalidHandle);
      }
      return out;
    case 0x40:
      return Write(out);
    case 0x42: {
      const auto open = handles_.find(in.bx);
      // Only seeks from the start of the file (AL 0) are modelled; any other kind is noted as
      // misuse too.
      if (open == handles_.end() || sub != 0) {
        misuse.emplace_back("a seek of a handle that is not open");
        return Fail(out, kInvalidHandle, kInvalidHandle);
      }
      // CX is the high half: CX 1 and DX 2 make position 65538. The new position goes back the
      // other way round, high half in DX.
      open->second.position = static_cast<std::size_t>(in.cx) << 16U | in.dx;
      out.ax = in.dx;
      out.dx = in.cx;
      return out;
    }
    case 0x43: {
      const auto file = files.find(Text(in.dx));
      if (file == files.end()) return Fail(out, kFileNotFound, kFileNotFound);
      out.cx = file->second.attributes;
      return out;
    }
    case 0x44:
      return DeviceInformation(out);
    case 0x47: {
      // Here drives count from 1 and 0 is the current one, while function 19h counts from 0. With
      // drive 2, DL may be 0 or 3.
      if ((in.dx & 0xFFU) != 0 && (in.dx & 0xFFU) != drive + 1U) {
        return Fail(out, kInvalidDrive, kInvalidDrive);
      }
      auto* path = static_cast<char*>(Pointer(in.si));
      // The ending zero is copied too; the caller's buffer must have room for it.
      std::memcpy(path, directory.c_str(), directory.size() + 1);
      return out;
    }
    case 0x5B:
      if (Lacks(function, 3)) break;
      return Create(out, true);
    case 0x60: {
      if (Lacks(function, 3)) break;
      const std::string full = true_directory + "\\" + Text(in.si);
      auto* path = static_cast<char*>(Pointer(in.di));
      std::memcpy(path, full.c_str(), full.size() + 1);
      return out;
    }
    default:
      misuse.push_back("function " + Hex(function) + ", which no test expects");
      break;
  }
  // What DOS 2 does with a function it lacks.
  out.ax &= 0xFF00U;
  return out;
}

std::uint16_t FakeDos::ExtendedError() {
  if (Lacks(0x59, 3)) return 0;
  return extended_error_;
}

Registers CallDos(Registers in) { return TheDos().Call(in); }

std::uint16_t Offset(const void* p) { return TheDos().Offset(p); }

std::uint16_t ExtendedError() { return TheDos().ExtendedError(); }

std::uint16_t BiosTicks() { return TheDos().BiosTicks(); }

// The exception keeps the call from returning, as the real one would, and lets the test read the
// status.
void Terminate(std::uint8_t status) { throw ExitCalled{status}; }

void TerminateOnDos1() { throw ExitCalled{0}; }

}  // namespace qvd4ren::dos
