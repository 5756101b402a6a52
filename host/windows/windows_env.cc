#include "host/windows/windows_env.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "host/windows/win32_calls.h"
#include "host/windows/windows_console.h"
#include "host/windows/windows_errors.h"

namespace qvd4ren {

namespace {

HANDLE AsHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT: FileHandle holds one
}

FileHandle AsFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

void EnsureStandardHandle(const Win32Calls& calls, DWORD which) {
  HANDLE handle = calls.GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetLastError(NO_ERROR);
    if (calls.GetFileType(handle) != FILE_TYPE_UNKNOWN ||
        GetLastError() == NO_ERROR) {
      return;
    }
  }
  HANDLE nul = calls.CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (nul != INVALID_HANDLE_VALUE) {
    calls.SetStdHandle(which, nul);
  }
}

// Every byte to the standard handle `handle`, unless a write takes none.
bool WriteAll(const Win32Calls& calls, HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    DWORD written = 0;
    if (calls.WriteFile(handle, bytes.data(), chunk, &written, nullptr) ==
            FALSE ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Byte texts are in the system's ANSI code page, as for CreateFileA.
std::wstring Wide(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int wide_size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(wide_size, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), wide_size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) {
    return {};
  }
  const int size = static_cast<int>(wide.size());
  const int narrow_size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                              nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(narrow_size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(), narrow_size,
                      nullptr, nullptr);
  return narrow;
}

bool IsDiskFile(const Win32Calls& calls, HANDLE handle) {
  return calls.GetFileType(handle) == FILE_TYPE_DISK;
}

// Readers may share the file, and so may writers: runs at the same moment
// write the same bytes to the same places, so each ends with the whole
// screens.
constexpr DWORD kWriteAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
constexpr DWORD kWriteSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE OpenForWriting(const Win32Calls& calls, const std::wstring& name,
                      DWORD disposition, DWORD flags) {
  return calls.CreateFileW(name.c_str(), kWriteAccess, kWriteSharing, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// What stands at the name looked at, the name itself, or with `follow`
// what the system finds at the end of a link there; a directory too. For
// its attributes only, which no share mode keeps out.
HANDLE Look(const Win32Calls& calls, const std::wstring& name, bool follow) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return calls.CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, flags, nullptr);
}

OpenResult Failed(HostCall call) {
  return {-1, {}, FaultFromWindowsError(call, GetLastError())};
}

OpenResult Refused(FileFault fault) { return {-1, {}, fault}; }

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow};
}

// A file open as `handle`, with its identity; without it the file could
// not be told from the other output file, so a failure to find it fails
// the open. A device or pipe has no file index: its handle keeps it apart
// from every other open file.
OpenResult Identified(const Win32Calls& calls, HANDLE handle, HostCall call) {
  if (!IsDiskFile(calls, handle)) {
    return {AsFileHandle(handle),
            {0, static_cast<std::uint64_t>(AsFileHandle(handle))},
            FileFault::kNone};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (calls.GetFileInformationByHandle(handle, &info) == FALSE) {
    const OpenResult failed = Failed(call);
    calls.CloseHandle(handle);
    return failed;
  }
  return {AsFileHandle(handle), IdOf(info), FileFault::kNone};
}

// A symbolic link or a junction, or a reparse point whose kind cannot be
// told: anything but a file kept by a file system filter.
bool IsLink(const Win32Calls& calls, HANDLE look) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return calls.GetFileInformationByHandleEx(look, FileAttributeTagInfo, &tag,
                                            sizeof tag) == FALSE ||
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

// Opens for writing the file `name` looked at as `look`, as `judge` lets
// it be; `look` stays open.
OpenResult OpenLooked(const Win32Calls& calls, const std::wstring& name,
                      HANDLE look, Judge judge) {
  using Kind = FileFacts::Kind;
  if (!IsDiskFile(calls, look)) {
    if (const FileFault verdict = judge({.kind = Kind::kOther}, nullptr);
        verdict != FileFault::kNone) {
      return Refused(verdict);
    }
    const HANDLE handle =
        calls.ReOpenFile(look, kWriteAccess, kWriteSharing, 0);
    return handle == INVALID_HANDLE_VALUE
               ? Failed(HostCall::kOpenExisting)
               : Identified(calls, handle, HostCall::kOpenExisting);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (calls.GetFileInformationByHandle(look, &info) == FALSE) {
    return Failed(HostCall::kOpenExisting);
  }
  const DWORD attributes = info.dwFileAttributes;
  const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool link = reparse && IsLink(calls, look);
  const FileFacts facts{
      .kind = link                                           ? Kind::kLink
              : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::kDirectory
                                                             : Kind::kRegular,
      .names = info.nNumberOfLinks,
      .read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0,
  };
  // Never a directory's facts: this host reads no owners or rights, so it
  // cannot tell who may have named a link, and it opens no file but the
  // one it looked at.
  if (const FileFault verdict = judge(facts, nullptr);
      verdict != FileFault::kNone) {
    return Refused(verdict);
  }
  if (link) {
    // Followed by the system, to whatever stands at the end of it: it
    // follows every link on the way, so what it finds there is none.
    const HANDLE target = Look(calls, name, true);
    if (target == INVALID_HANDLE_VALUE) {
      return Failed(HostCall::kOpenExisting);
    }
    const OpenResult opened = OpenLooked(calls, name, target, judge);
    calls.CloseHandle(target);
    return opened;
  }
  // The look's own file again; but data kept by a file system filter (a
  // file held in the cloud, a deduplicated file) is written through the
  // filter, so opened again by its name. Either must be the file judged:
  // wine, for one, opens ReOpenFile's by its name too.
  const HANDLE handle =
      reparse ? OpenForWriting(calls, name, OPEN_EXISTING, 0)
              : calls.ReOpenFile(look, kWriteAccess, kWriteSharing, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed(HostCall::kOpenExisting);
  }
  const OpenResult opened = Identified(calls, handle, HostCall::kOpenExisting);
  if (opened.fault == FileFault::kNone && !(opened.id == IdOf(info))) {
    // Another file put at the name since the look, to be looked at anew.
    calls.CloseHandle(handle);
    return Refused(FileFault::kNotFound);
  }
  return opened;
}

}  // namespace

WindowsEnv::WindowsEnv() : WindowsEnv(SystemCalls()) {}

WindowsEnv::WindowsEnv(const Win32Calls& calls) : calls_(calls) {
  calls_.SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EnsureStandardHandle(calls_, STD_INPUT_HANDLE);
  EnsureStandardHandle(calls_, STD_OUTPUT_HANDLE);
  EnsureStandardHandle(calls_, STD_ERROR_HANDLE);
  TakeConsole(calls_);
}

std::optional<LocalDate> WindowsEnv::Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalDate{now.wYear, now.wMonth, now.wDay};
}

bool WindowsEnv::ConsoleWrite(std::string_view bytes) {
  return WriteAll(calls_, calls_.GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WindowsEnv::ErrorWrite(std::string_view bytes) {
  WriteAll(calls_, calls_.GetStdHandle(STD_ERROR_HANDLE), bytes);
}

bool WindowsEnv::ConsoleIsInteractive() {
  DWORD mode = 0;
  return calls_.GetConsoleMode(calls_.GetStdHandle(STD_INPUT_HANDLE), &mode) !=
             FALSE &&
         calls_.GetConsoleMode(calls_.GetStdHandle(STD_OUTPUT_HANDLE), &mode) !=
             FALSE;
}

void WindowsEnv::WaitForKeystroke() { WaitForConsoleKey(calls_); }

PathResult WindowsEnv::FullPath(std::string_view name) {
  const std::wstring wide = Wide(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return {{}, FileFault::kNoDevice};
  }
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return {{}, FileFault::kNoDevice};
  }
  full.resize(length);
  return {Utf8(full), FileFault::kNone};
}

OpenResult WindowsEnv::OpenExisting(const std::string& name, Judge judge) {
  const std::wstring wide = Wide(name);
  const HANDLE look = Look(calls_, wide, false);
  if (look == INVALID_HANDLE_VALUE) {
    return Failed(HostCall::kOpenExisting);
  }
  const OpenResult opened = OpenLooked(calls_, wide, look, judge);
  calls_.CloseHandle(look);
  return opened;
}

OpenResult WindowsEnv::CreateNew(const std::string& name, Judge /*judge*/) {
  // Exclusive: whatever has come to stand at the name, a link included,
  // makes it fail.
  const HANDLE handle = OpenForWriting(calls_, Wide(name), CREATE_NEW,
                                       FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed(HostCall::kCreate);
  }
  return Identified(calls_, handle, HostCall::kCreate);
}

FileFault WindowsEnv::Truncate(FileHandle handle) {
  HANDLE file = AsHandle(handle);
  if (!IsDiskFile(calls_, file)) {
    return FileFault::kNone;  // a device or pipe has no old content
  }
  const LARGE_INTEGER start{};
  if (calls_.SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == FALSE ||
      calls_.SetEndOfFile(file) == FALSE) {
    return FaultFromWindowsError(HostCall::kWrite, GetLastError());
  }
  return FileFault::kNone;
}

WriteResult WindowsEnv::Write(FileHandle handle, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const auto chunk = static_cast<DWORD>(
        std::min<std::size_t>(bytes.size() - result.written, 1U << 30U));
    DWORD written = 0;
    if (calls_.WriteFile(AsHandle(handle), bytes.data() + result.written, chunk,
                         &written, nullptr) == FALSE) {
      result.fault = FaultFromWindowsError(HostCall::kWrite, GetLastError());
      return result;
    }
    if (written == 0) {
      result.fault = FileFault::kMediumFull;
      return result;
    }
    result.written += written;
  }
  return result;
}

FileFault WindowsEnv::Close(FileHandle handle) {
  if (calls_.CloseHandle(AsHandle(handle)) == FALSE) {
    return FaultFromWindowsError(HostCall::kClose, GetLastError());
  }
  return FileFault::kNone;
}

void WindowsEnv::EndProcess(int status) {
  RestoreConsole();
  calls_.Exit(status);
}

}  // namespace qvd4ren
