#include "host/dos/dos_env.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "host/dos/critical_error.h"
#include "host/dos/dos_errors.h"
#include "host/dos/system_settings.h"
#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"
#include "runtime/dos/startup.h"

namespace qvd4ren {

namespace {

using dos::CallDos;
using dos::Offset;
using dos::Registers;

std::uint8_t MajorVersion() {
  return static_cast<std::uint8_t>(CallDos({.ax = dos::kGetVersion}).ax &
                                   0xFFU);
}

bool IsConsole(std::uint16_t handle, std::uint16_t which) {
  const Registers info =
      CallDos({.ax = dos::kGetDeviceInformation, .bx = handle});
  return !info.carry && (info.dx & dos::kIsDevice) != 0 &&
         (info.dx & which) != 0;
}

std::uint16_t HandleOf(FileHandle handle) {
  return static_cast<std::uint16_t>(handle);
}

// A call on a file, with the critical error of this call alone kept.
Registers FileCall(Registers in) {
  dos::ForgetCriticalError();
  return CallDos(in);
}

// The error of a failed FileCall, whose AX is `ax`: the device failure the
// critical-error handler saw, if any, else the extended error where DOS
// gives one.
std::uint16_t ErrorOf(std::uint16_t ax, std::uint8_t major) {
  if (const auto critical = dos::LastCriticalError()) {
    return dos::CriticalErrorCode(*critical);
  }
  return major >= 3 ? dos::ExtendedError() : ax;
}

}  // namespace

DosEnv::DosEnv()
    : major_version_(MajorVersion()),
      interactive_(IsConsole(dos::kStandardInput, dos::kIsConsoleInput) &&
                   IsConsole(dos::kStandardOutput, dos::kIsConsoleOutput)) {
  dos::QuietenBreak();
  dos::InstallCriticalErrorHandler(major_version_ >= 3);
}

std::optional<LocalDate> DosEnv::Today() {
  const Registers date = CallDos({.ax = dos::kGetDate});
  return LocalDate{date.cx, static_cast<int>(date.dx >> 8U),
                   static_cast<int>(date.dx & 0xFFU)};
}

bool DosEnv::ConsoleWrite(std::string_view bytes) {
  return dos::WriteStandardOutput(bytes);
}

void DosEnv::ErrorWrite(std::string_view bytes) {
  dos::WriteToHandle(dos::kStandardError, bytes);
}

void DosEnv::WaitForKeystroke() {
  // A short pause: the BIOS clock ticks twice.
  for (int tick = 0; tick < 2; ++tick) {
    const std::uint16_t start = dos::BiosTicks();
    while (dos::BiosTicks() == start) {
    }
  }
  // Type-ahead dropped, then one key, without echo or break checking; a key
  // without a character code sends a second byte.
  if ((CallDos({.ax = dos::kDropTypeAheadThenReadKey}).ax & 0xFFU) == 0) {
    CallDos({.ax = dos::kReadKey});
  }
}

PathResult DosEnv::FullPath(std::string_view name) {
  const std::string asciz(name);
  std::array<char, 128> path{};
  if (major_version_ >= 3) {
    // DOS's own resolution, through SUBST, JOIN and network drives.
    const Registers out = FileCall({.ax = dos::kTrueName,
                                    .si = Offset(asciz.c_str()),
                                    .di = Offset(path.data())});
    if (out.carry) {
      const auto critical = dos::LastCriticalError();
      return {{},
              critical
                  ? dos::FaultFromDosError(HostCall::kOpenExisting,
                                           dos::CriticalErrorCode(*critical))
                  : FileFault::kNoDevice};
    }
    return {std::string(path.data()), FileFault::kNone};
  }
  // DOS 2 has no such call: the current drive and directory, and the name.
  const auto drive = static_cast<std::uint16_t>(
      CallDos({.ax = dos::kGetCurrentDrive}).ax & 0xFFU);
  const Registers out = FileCall({.ax = dos::kGetCurrentDirectory,
                                  .dx = static_cast<std::uint16_t>(drive + 1U),
                                  .si = Offset(path.data())});
  if (out.carry) {
    return {{}, FileFault::kNoDevice};
  }
  std::string full(1, static_cast<char>('A' + drive));
  full += ":\\";
  full += path.data();
  if (full.back() != '\\') full += '\\';
  full += name;
  return {full, FileFault::kNone};
}

OpenResult DosEnv::OpenExisting(const std::string& name, Judge judge) {
  // The attributes, which every DOS has (function 4300h); DOS has no links
  // and no owners, and no way to open the very file looked at but by its
  // name again.
  const Registers look =
      FileCall({.ax = dos::kGetAttributes, .dx = Offset(name.c_str())});
  if (look.carry) {
    return {-1,
            {},
            dos::FaultFromDosError(HostCall::kOpenExisting,
                                   ErrorOf(look.ax, major_version_))};
  }
  const FileFacts facts{
      .kind = (look.cx & dos::kDirectoryAttribute) != 0
                  ? FileFacts::Kind::kDirectory
                  : FileFacts::Kind::kRegular,
      .read_only = (look.cx & dos::kReadOnlyAttribute) != 0,
      .reopened_by_name = true,
  };
  // DOS knows no owners or rights: the directory is shown as one that no
  // one else may write.
  constexpr FileFacts kDirectory{.kind = FileFacts::Kind::kDirectory};
  if (const FileFault verdict = judge(facts, &kDirectory);
      verdict != FileFault::kNone) {
    return {-1, {}, verdict};
  }
  // Writing only, in the compatibility sharing mode, as DOS 2 knows it.
  const Registers out =
      FileCall({.ax = dos::kOpenForWriting, .dx = Offset(name.c_str())});
  if (out.carry) {
    return {-1,
            {},
            dos::FaultFromDosError(HostCall::kOpenExisting,
                                   ErrorOf(out.ax, major_version_))};
  }
  return {out.ax, {0, out.ax}, FileFault::kNone};
}

OpenResult DosEnv::CreateNew(const std::string& name, Judge /*judge*/) {
  // Create new (DOS 3 and later) fails on a file that has come to exist in
  // the meantime, such as another node's on a network drive; DOS 2 has only
  // the call that would cut it, which then cuts a screen being written just
  // as this one will be.
  const std::uint16_t function =
      major_version_ >= 3 ? dos::kCreateNew : dos::kCreate;
  const Registers out =
      FileCall({.ax = function, .cx = 0, .dx = Offset(name.c_str())});
  if (!out.carry) {
    return {out.ax, {0, out.ax}, FileFault::kNone};
  }
  const std::uint16_t error = ErrorOf(out.ax, major_version_);
  // Only a refusal needs to know whether the name is taken: whether it has
  // attributes.
  const bool taken =
      error != dos::kAccessDenied ||
      !CallDos({.ax = dos::kGetAttributes, .dx = Offset(name.c_str())}).carry;
  return {-1, {}, dos::CreateFault(error, taken)};
}

FileFault DosEnv::Truncate(FileHandle handle) {
  // Back to the start, and a write of no bytes there cuts the file.
  Registers out = FileCall({.ax = dos::kSeekFromStart, .bx = HandleOf(handle)});
  if (!out.carry) {
    out = FileCall({.ax = dos::kWrite, .bx = HandleOf(handle), .cx = 0});
  }
  return out.carry ? dos::FaultFromDosError(HostCall::kWrite,
                                            ErrorOf(out.ax, major_version_))
                   : FileFault::kNone;
}

WriteResult DosEnv::Write(FileHandle handle, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const auto chunk = static_cast<std::uint16_t>(
        std::min<std::size_t>(bytes.size() - result.written, 0x8000));
    const Registers out =
        FileCall({.ax = dos::kWrite,
                  .bx = HandleOf(handle),
                  .cx = chunk,
                  .dx = Offset(bytes.data() + result.written)});
    if (out.carry) {
      result.fault = dos::FaultFromDosError(HostCall::kWrite,
                                            ErrorOf(out.ax, major_version_));
      return result;
    }
    result.written += out.ax;
    // DOS writes what fits and says how much.
    if (out.ax < chunk) {
      result.fault = FileFault::kMediumFull;
      return result;
    }
  }
  return result;
}

FileFault DosEnv::Close(FileHandle handle) {
  const Registers out = FileCall({.ax = dos::kClose, .bx = HandleOf(handle)});
  return out.carry ? dos::FaultFromDosError(HostCall::kClose,
                                            ErrorOf(out.ax, major_version_))
                   : FileFault::kNone;
}

void DosEnv::EndProcess(int status) {
  dos::EndProgram(static_cast<std::uint8_t>(status));
}

}  // namespace qvd4ren
