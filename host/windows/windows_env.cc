#include "host/windows/windows_env.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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

void EnsureStandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetLastError(NO_ERROR);
    if (GetFileType(handle) != FILE_TYPE_UNKNOWN ||
        GetLastError() == NO_ERROR) {
      return;
    }
  }
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (nul != INVALID_HANDLE_VALUE) {
    SetStdHandle(which, nul);
  }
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

bool IsDiskFile(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Readers may share the file, and so may writers: runs at the same moment
// write the same bytes to the same places, so each ends with the whole
// screens.
HANDLE OpenForWriting(const std::wstring& name, DWORD disposition,
                      DWORD flags) {
  return CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

OpenResult Failed(HostCall call) {
  return {-1, {}, FaultFromWindowsError(call, GetLastError())};
}

OpenResult Refused(HANDLE handle) {
  CloseHandle(handle);
  return {-1, {}, FileFault::kAccessDenied};
}

// The open file with its identity. A file with a second name is refused:
// anyone may have given someone else's file a name in the board's
// directory. Without its identity it could not be told from the other
// output file, so a failure to find it fails the open.
OpenResult Opened(HANDLE handle, HostCall call) {
  if (!IsDiskFile(handle)) {
    // A device or pipe has no file index; its handle keeps it apart from
    // every other open file.
    return {AsFileHandle(handle),
            {0, static_cast<std::uint64_t>(AsFileHandle(handle))},
            FileFault::kNone};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    const OpenResult failed = Failed(call);
    CloseHandle(handle);
    return failed;
  }
  if (info.nNumberOfLinks > 1) {
    return Refused(handle);
  }
  return {AsFileHandle(handle),
          {info.dwVolumeSerialNumber,
           (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow},
          FileFault::kNone};
}

// How often a file may turn out to be there after all when created, and
// gone when opened, before the create gives up.
constexpr int kMostTurns = 8;

}  // namespace

WindowsEnv::WindowsEnv() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EnsureStandardHandle(STD_INPUT_HANDLE);
  EnsureStandardHandle(STD_OUTPUT_HANDLE);
  EnsureStandardHandle(STD_ERROR_HANDLE);
  TakeConsole();
}

std::optional<LocalDate> WindowsEnv::Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalDate{now.wYear, now.wMonth, now.wDay};
}

void WindowsEnv::ConsoleWrite(std::string_view bytes) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;  // nobody to tell: the console is the report's only way out
    }
    bytes.remove_prefix(written);
  }
}

bool WindowsEnv::ConsoleIsInteractive() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void WindowsEnv::WaitForKeystroke() { WaitForConsoleKey(); }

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

OpenResult WindowsEnv::OpenExisting(const std::string& name) {
  const std::wstring wide = Wide(name);
  // The name itself, never what a link at it names.
  HANDLE handle =
      OpenForWriting(wide, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed(HostCall::kOpenExisting);
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!IsDiskFile(handle) ||
      !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                    sizeof tag) ||
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return Opened(handle, HostCall::kOpenExisting);
  }
  // A symbolic link or a junction: whoever could write the directory may
  // have put it there.
  if (IsReparseTagNameSurrogate(tag.ReparseTag)) {
    return Refused(handle);
  }
  // Data kept by a file system filter (a file held in the cloud, a
  // deduplicated file): opened again through the filter, if it is still the
  // same file.
  const OpenResult seen = Opened(handle, HostCall::kOpenExisting);
  if (seen.fault != FileFault::kNone) {
    return seen;
  }
  CloseHandle(handle);
  handle = OpenForWriting(wide, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed(HostCall::kOpenExisting);
  }
  const OpenResult opened = Opened(handle, HostCall::kOpenExisting);
  if (opened.fault == FileFault::kNone && !(opened.id == seen.id)) {
    return Refused(handle);
  }
  return opened;
}

OpenResult WindowsEnv::Create(const std::string& name) {
  const std::wstring wide = Wide(name);
  for (int turn = 0; turn < kMostTurns; ++turn) {
    // Exclusive: whatever has come to stand at the name, a link included,
    // makes it fail.
    HANDLE handle =
        OpenForWriting(wide, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle != INVALID_HANDLE_VALUE) {
      return Opened(handle, HostCall::kCreate);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return Failed(HostCall::kCreate);
    }
    // Another run's file of a moment ago, opened as it stands, unless it
    // is gone again.
    const OpenResult existing = OpenExisting(name);
    if (existing.fault != FileFault::kNotFound) {
      return existing;
    }
  }
  // Someone keeps making and removing it.
  return {-1, {}, FileFault::kAccessDenied};
}

FileFault WindowsEnv::Truncate(FileHandle handle) {
  HANDLE file = AsHandle(handle);
  if (!IsDiskFile(file)) {
    return FileFault::kNone;  // a device or pipe has no old content
  }
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(file)) {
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
    if (!WriteFile(AsHandle(handle), bytes.data() + result.written, chunk,
                   &written, nullptr)) {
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
  if (!CloseHandle(AsHandle(handle))) {
    return FaultFromWindowsError(HostCall::kClose, GetLastError());
  }
  return FileFault::kNone;
}

void WindowsEnv::EndProcess(int status) {
  RestoreConsole();
  std::exit(status);
}

}  // namespace qvd4ren
