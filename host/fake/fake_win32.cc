/*
 * Plays the Win32 file, console and event calls in memory, so that code taking its calls from a
 * Win32Calls table can run against them. Each table entry is a plain function that passes its
 * arguments to the current FakeWin32 through `g_current`. Names in `directory_` share File objects
 * with the open handles in `handles_`, so a file outlives its name while a handle holds it. Typed
 * keys become input records or control events, and an event that no handler takes ends the program
 * by throwing ExitCalled, as Exit does.
 */
#include "host/fake/fake_win32.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/fake/fake_env.h"

namespace qvd4ren {

namespace {

// The table's functions carry no object of their own and find it here, so they need a living
// FakeWin32. Keep one at a time: a second takes the calls over, and the end of either leaves this
// null.
FakeWin32* g_current = nullptr;

// Standard handles are told by these numbers. The constructor enters them in `standard_`, not in
// `handles_`, so Find does not know them.
constexpr std::uintptr_t kInput = 0x10;
constexpr std::uintptr_t kOutput = 0x14;
constexpr std::uintptr_t kError = 0x18;

std::uintptr_t Number(HANDLE handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

HANDLE AsHandle(std::uintptr_t number) {
  return reinterpret_cast<HANDLE>(number);  // NOLINT: a handle is a number
}

bool IsStandard(HANDLE handle) {
  const std::uintptr_t number = Number(handle);
  return number == kInput || number == kOutput || number == kError;
}

// For calls that return a handle; Fail is its counterpart for those that return BOOL.
HANDLE Refuse(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

using Kind = FakeWin32::File::Kind;

// The specific rights that `access` asks for, its generic ones mapped as
// for files.
DWORD SpecificRights(DWORD access) {
  // The generic bits are taken out and replaced by what they stand for, so later checks test
  // specific rights alone. GENERIC_READ brings FILE_READ_ATTRIBUTES, which Information asks for;
  // GENERIC_WRITE brings FILE_WRITE_DATA but not that right.
  DWORD rights =
      access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if ((access & GENERIC_READ) != 0) rights |= FILE_GENERIC_READ;
  if ((access & GENERIC_WRITE) != 0) rights |= FILE_GENERIC_WRITE;
  if ((access & GENERIC_EXECUTE) != 0) rights |= FILE_GENERIC_EXECUTE;
  if ((access & GENERIC_ALL) != 0) rights |= FILE_ALL_ACCESS;
  return rights;
}

// Asking for FILE_WRITE_ATTRIBUTES or FILE_APPEND_DATA alone does not count as opening for
// writing.
bool Writes(DWORD access) {
  return (SpecificRights(access) & FILE_WRITE_DATA) != 0;
}

bool IsLink(const FakeWin32::File& file) {
  return file.kind == Kind::kSymbolicLink || file.kind == Kind::kJunction;
}

// A junction is both link and directory: opened as itself, it still needs
// FILE_FLAG_BACKUP_SEMANTICS, which a symbolic link does not.
bool IsDirectory(const FakeWin32::File& file) {
  return file.kind == Kind::kDirectory || file.kind == Kind::kJunction;
}

DWORD AttributesOf(const FakeWin32::File& file) {
  DWORD attributes =
      IsDirectory(file) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Goes by the tag, not the kind, so a test can give a plain file a reparse tag without making it
  // a link that Create follows.
  if (file.reparse_tag != 0) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  if (file.read_only) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// The table's entries, each with its call's own type.
namespace calls {

UINT WINAPI SetErrorMode(UINT mode) { return g_current->SetErrors(mode); }
// The sharing mode is dropped, so no open fails here because of another handle.
HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD /*sharing*/,
                          LPSECURITY_ATTRIBUTES /*security*/, DWORD disposition,
                          DWORD flags, HANDLE /*model*/) {
  return g_current->Create(name, access, disposition, flags);
}
HANDLE WINAPI ReOpenFile(HANDLE handle, DWORD access, DWORD /*sharing*/,
                         DWORD /*flags*/) {
  return g_current->ReOpen(handle, access);
}
DWORD WINAPI GetFileType(HANDLE handle) { return g_current->FileType(handle); }
BOOL WINAPI GetFileInformationByHandle(HANDLE handle,
                                       LPBY_HANDLE_FILE_INFORMATION info) {
  return g_current->Information(handle, info);
}
BOOL WINAPI GetFileInformationByHandleEx(HANDLE handle,
                                         FILE_INFO_BY_HANDLE_CLASS kind,
                                         LPVOID info, DWORD size) {
  return g_current->InformationEx(handle, kind, info, size);
}
// The new position is not reported through the third argument.
BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER to,
                             PLARGE_INTEGER /*now*/, DWORD method) {
  return g_current->Seek(handle, to, method);
}
BOOL WINAPI SetEndOfFile(HANDLE handle) { return g_current->Cut(handle); }
BOOL WINAPI WriteFile(HANDLE handle, LPCVOID bytes, DWORD size, LPDWORD written,
                      LPOVERLAPPED /*overlapped*/) {
  return g_current->Write(handle, bytes, size, written);
}
BOOL WINAPI CloseHandle(HANDLE handle) { return g_current->Close(handle); }
HANDLE WINAPI GetStdHandle(DWORD which) { return g_current->StdHandle(which); }
BOOL WINAPI SetStdHandle(DWORD which, HANDLE handle) {
  return g_current->SetStd(which, handle);
}
BOOL WINAPI GetConsoleMode(HANDLE handle, LPDWORD mode) {
  return g_current->Mode(handle, mode);
}
BOOL WINAPI SetConsoleMode(HANDLE handle, DWORD mode) {
  return g_current->SetMode(handle, mode);
}
UINT WINAPI GetConsoleOutputCP() { return g_current->CodePage(); }
BOOL WINAPI SetConsoleOutputCP(UINT code_page) {
  return g_current->SetCodePage(code_page);
}
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  return g_current->SetHandler(handler, add);
}
// Takes no real time; Pause types the keys meant for it instead.
void WINAPI Sleep(DWORD /*milliseconds*/) { g_current->Pause(); }
BOOL WINAPI FlushConsoleInputBuffer(HANDLE handle) {
  return g_current->Flush(handle);
}
BOOL WINAPI ReadConsoleInputW(HANDLE handle, PINPUT_RECORD record, DWORD size,
                              LPDWORD read) {
  return g_current->ReadInput(handle, record, size, read);
}
void Exit(int status) { g_current->Exit(status); }

}  // namespace calls

}  // namespace

FakeWin32::FakeWin32()
    : standard_{{STD_INPUT_HANDLE, AsHandle(kInput)},
                {STD_OUTPUT_HANDLE, AsHandle(kOutput)},
                {STD_ERROR_HANDLE, AsHandle(kError)}} {
  g_current = this;
}

FakeWin32::~FakeWin32() { g_current = nullptr; }

// One table serves every FakeWin32, since its entries look up the current one at each call.
const Win32Calls& FakeWin32::Calls() {
  static const Win32Calls table = {
      .SetErrorMode = calls::SetErrorMode,
      .CreateFileW = calls::CreateFileW,
      .ReOpenFile = calls::ReOpenFile,
      .GetFileType = calls::GetFileType,
      .GetFileInformationByHandle = calls::GetFileInformationByHandle,
      .GetFileInformationByHandleEx = calls::GetFileInformationByHandleEx,
      .SetFilePointerEx = calls::SetFilePointerEx,
      .SetEndOfFile = calls::SetEndOfFile,
      .WriteFile = calls::WriteFile,
      .CloseHandle = calls::CloseHandle,
      .GetStdHandle = calls::GetStdHandle,
      .SetStdHandle = calls::SetStdHandle,
      .GetConsoleMode = calls::GetConsoleMode,
      .SetConsoleMode = calls::SetConsoleMode,
      .GetConsoleOutputCP = calls::GetConsoleOutputCP,
      .SetConsoleOutputCP = calls::SetConsoleOutputCP,
      .SetConsoleCtrlHandler = calls::SetConsoleCtrlHandler,
      .Sleep = calls::Sleep,
      .FlushConsoleInputBuffer = calls::FlushConsoleInputBuffer,
      .ReadConsoleInputW = calls::ReadConsoleInputW,
      .Exit = calls::Exit,
  };
  return table;
}

// Kind and tag must be set together: Create follows links by the kind, while callers are shown the
// tag.
FakeWin32::File FakeWin32::Link(const std::wstring& target) {
  return {.kind = Kind::kSymbolicLink,
          .target = target,
          .reparse_tag = IO_REPARSE_TAG_SYMLINK};
}

FakeWin32::File FakeWin32::Junction(const std::wstring& target) {
  return {.kind = Kind::kJunction,
          .target = target,
          .reparse_tag = IO_REPARSE_TAG_MOUNT_POINT};
}

// Putting a file over an existing name makes a new file with a new index. Handles on the old one
// keep its data.
void FakeWin32::Put(const std::wstring& name, File file) {
  file.index = next_index_++;
  directory_[name] = std::make_shared<File>(std::move(file));
}

// The file keeps its index and its open handles, and replaces whatever stood at `to`. A missing
// `from` changes nothing.
void FakeWin32::Move(const std::wstring& from, const std::wstring& to) {
  const auto found = directory_.find(from);
  if (found == directory_.end()) return;
  std::shared_ptr<File> file = found->second;
  directory_.erase(found);
  directory_[to] = std::move(file);
}

// Both names share one File, so a write through either shows in both, and Information counts each
// as a link.
void FakeWin32::SecondName(const std::wstring& name,
                           const std::wstring& second) {
  const auto found = directory_.find(name);
  if (found != directory_.end()) directory_[second] = found->second;
}

std::string FakeWin32::Data(const std::wstring& name) const {
  const auto found = directory_.find(name);
  // Tells a missing file from an empty one.
  return found == directory_.end() ? "<missing>" : found->second->data;
}

bool FakeWin32::Exists(const std::wstring& name) const {
  return directory_.contains(name);
}

// A null `file` stands for the NUL device. `name` is kept for ReOpen, which may look it up again.
HANDLE FakeWin32::Give(std::shared_ptr<File> file, const std::wstring& name,
                       DWORD access) {
  const std::uintptr_t number = next_handle_;
  // Numbers only go up, so a closed handle does not come to mean a file opened later.
  next_handle_ += 4;
  handles_[number] = {std::move(file), name, SpecificRights(access), 0};
  return AsHandle(number);
}

// The number is not open yet but may become so. With `next_handle_` at 0x40 and `not_given_` at 0,
// the slot gets 0x40, which the next Give hands out, so that file then answers to the standard
// handle.
void FakeWin32::NotGiven(DWORD which) {
  standard_[which] =
      AsHandle(next_handle_ + 4U * static_cast<std::uintptr_t>(not_given_++));
}

UINT FakeWin32::SetErrors(UINT mode) { return std::exchange(error_mode, mode); }

// Null means not open. An open NUL device gives an entry whose `file` is null, so callers check
// the two apart.
FakeWin32::Open* FakeWin32::Find(HANDLE handle) {
  const auto found = handles_.find(Number(handle));
  return found == handles_.end() ? nullptr : &found->second;
}

HANDLE FakeWin32::Create(const wchar_t* name, DWORD access, DWORD disposition,
                         DWORD flags) {
  // Ahead of `not_ready`, as NUL lies on no drive.
  if (std::wstring_view(name) == L"NUL") return Give(nullptr, name, access);
  if (not_ready) {
    // Without this mode Windows would put the error to the user, so the question is recorded.
    if ((error_mode & SEM_FAILCRITICALERRORS) == 0) {
      questions_asked.emplace_back(name);
    }
    return Refuse(ERROR_NOT_READY);
  }
  const bool write = Writes(access);
  // The hook is emptied before it runs, so an open made inside it does not start it again. It runs
  // before the lookup, so its changes to the directory decide what is opened.
  if (write && before_write_open) std::exchange(before_write_open, nullptr)();
  // Remembers where this attempt's record goes. It holds the name asked for, not the link's end,
  // and stays not given unless the last step is reached.
  const std::size_t asked = write_opens.size();
  if (write) write_opens.push_back({name, false});
  std::wstring at = name;
  auto found = directory_.find(at);
  // Links are followed to their end, unless the link itself is asked for:
  // as many in a row as Windows follows.
  constexpr int kMostLinks = 63;
  for (int followed = 0; found != directory_.end() && IsLink(*found->second) &&
                         (flags & FILE_FLAG_OPEN_REPARSE_POINT) == 0;
       ++followed) {
    // 63 links are followed; a 64th is refused.
    if (followed == kMostLinks) return Refuse(ERROR_CANT_RESOLVE_FILENAME);
    at = found->second->target;
    found = directory_.find(at);
  }
  if (found == directory_.end()) {
    // Any disposition but CREATE_NEW opens an existing file. The hook runs after the lookup has
    // failed, so a file it makes is found by the next call, not this one.
    if (disposition != CREATE_NEW) {
      if (when_not_found) std::exchange(when_not_found, nullptr)();
      return Refuse(ERROR_FILE_NOT_FOUND);
    }
    // After a link to a missing name, `at` is that target, so the new file is made there and the
    // link stays.
    Put(at, File{});
    found = directory_.find(at);
  } else if (disposition == CREATE_NEW) {
    return Refuse(ERROR_FILE_EXISTS);
  }
  const File& file = *found->second;
  if (IsDirectory(file) && (flags & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
    return Refuse(ERROR_ACCESS_DENIED);
  }
  // The rights are settled at the opening: a handle got earlier keeps its write right if the file
  // turns read-only later.
  if (write && (IsDirectory(file) || file.read_only)) {
    return Refuse(ERROR_ACCESS_DENIED);
  }
  if (write) write_opens[asked].given = true;
  // The name kept is the one at the end of the links, so a later ReOpen by name starts from there.
  return Give(found->second, at, access);
}

HANDLE FakeWin32::ReOpen(HANDLE handle, DWORD access) {
  const bool write = Writes(access);
  // Runs before the handle is looked up, so a test can move or replace the file between the first
  // look and the opening for writing.
  if (write && before_write_open) std::exchange(before_write_open, nullptr)();
  const Open* open = Find(handle);
  if (open == nullptr || open->file == nullptr) {
    return Refuse(ERROR_INVALID_HANDLE);
  }
  std::shared_ptr<File> file = open->file;
  const std::wstring name = open->name;
  const std::size_t asked = write_opens.size();
  if (write) write_opens.push_back({name, false});
  // Through the handle, a file moved away is still reached. By name, whatever now stands there is
  // opened, be it another file, and a link is not followed.
  if (reopen_by_name) {
    const auto found = directory_.find(name);
    if (found == directory_.end()) return Refuse(ERROR_FILE_NOT_FOUND);
    file = found->second;
  }
  if (write && (IsDirectory(*file) || file->read_only)) {
    return Refuse(ERROR_ACCESS_DENIED);
  }
  if (write) write_opens[asked].given = true;
  return Give(std::move(file), name, access);
}

DWORD FakeWin32::FileType(HANDLE handle) {
  // NUL is a character device below as well, so FILE_TYPE_CHAR alone does not show a console;
  // GetConsoleMode does.
  if (IsStandard(handle)) return console ? FILE_TYPE_CHAR : FILE_TYPE_PIPE;
  if (const Open* open = Find(handle)) {
    return open->file == nullptr ? FILE_TYPE_CHAR : FILE_TYPE_DISK;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FILE_TYPE_UNKNOWN;
}

BOOL FakeWin32::Information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  const Open* open = Find(handle);
  if (open == nullptr || open->file == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  // A handle opened with GENERIC_WRITE alone is refused here.
  if ((open->access & FILE_READ_ATTRIBUTES) == 0) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  const File& file = *open->file;
  *info = {};
  info->dwFileAttributes = AttributesOf(file);
  // One number for every file, so the index alone tells files apart.
  info->dwVolumeSerialNumber = 0x5EED;
  // Counts the names that share this File: 2 after SecondName, 0 once its only name has been given
  // to another file.
  info->nNumberOfLinks = static_cast<DWORD>(std::count_if(
      directory_.begin(), directory_.end(), [&](const auto& entry) {
        return entry.second.get() == open->file.get();
      }));
  info->nFileIndexHigh = static_cast<DWORD>(file.index >> 32U);
  info->nFileIndexLow = static_cast<DWORD>(file.index & 0xFFFFFFFFU);
  return TRUE;
}

BOOL FakeWin32::InformationEx(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                              void* info, DWORD size) {
  const Open* open = Find(handle);
  if (open == nullptr || open->file == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  if ((open->access & FILE_READ_ATTRIBUTES) == 0) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  // Answers this one class, and checks the size before writing to the caller's buffer.
  if (kind != FileAttributeTagInfo || size < sizeof(FILE_ATTRIBUTE_TAG_INFO)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  auto* tag = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(info);
  tag->FileAttributes = AttributesOf(*open->file);
  tag->ReparseTag = open->file->reparse_tag;
  return TRUE;
}

// Takes positions from the start only. One beyond the end is accepted and leaves the data as it is
// until a Cut.
BOOL FakeWin32::Seek(HANDLE handle, LARGE_INTEGER to, DWORD method) {
  Open* open = Find(handle);
  if (open == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (method != FILE_BEGIN || to.QuadPart < 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  open->position = static_cast<std::size_t>(to.QuadPart);
  return TRUE;
}

BOOL FakeWin32::Cut(HANDLE handle) {
  Open* open = Find(handle);
  if (open == nullptr) {
    misuse.emplace_back("a cut of a handle that is not open");
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (open->file == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if ((open->access & FILE_WRITE_DATA) == 0) return Fail(ERROR_ACCESS_DENIED);
  // Cuts or extends to the position: at 3, ten bytes become three; at 10, three bytes gain seven
  // null ones.
  open->file->data.resize(open->position);
  return TRUE;
}

BOOL FakeWin32::Write(HANDLE handle, const void* bytes, DWORD size,
                      DWORD* written) {
  *written = 0;
  const std::string_view piece(static_cast<const char*>(bytes), size);
  // The standard handles come before Find, which would take them for handles that are not open.
  if (Number(handle) == kOutput) {
    const std::size_t taken =
        output_free_bytes ? std::min<std::size_t>(*output_free_bytes, size)
                          : size;
    // A short write succeeds: with 4 bytes left, a write of 10 returns TRUE with 4 written, and
    // the next one fails.
    if (size > 0 && taken == 0) return Fail(ERROR_DISK_FULL);
    if (output_free_bytes) *output_free_bytes -= taken;
    output += piece.substr(0, taken);
    // One entry for each write that succeeds, so a test can see which code page was set as its
    // bytes went out.
    output_code_pages.push_back(state.code_page);
    *written = static_cast<DWORD>(taken);
    return TRUE;
  }
  if (Number(handle) == kError) {
    errors += piece;
    *written = size;
    return TRUE;
  }
  Open* open = Find(handle);
  if (open == nullptr) {
    misuse.emplace_back("a write to a handle that is not open");
    return Fail(ERROR_INVALID_HANDLE);
  }
  // Checked before NUL is, so NUL too must have been opened for writing.
  if ((open->access & FILE_WRITE_DATA) == 0) return Fail(ERROR_ACCESS_DENIED);
  if (open->file == nullptr) {  // NUL takes everything
    *written = size;
    return TRUE;
  }
  // Typed before any byte is stored: if no handler takes a Ctrl+C here, the throw leaves the file
  // as it was.
  Type(typed_while_writing);
  std::string& data = open->file->data;
  const std::size_t at = open->position;
  if (free_bytes) {
    // What fits, as on a full disk; nothing fitting fails.
    const std::size_t fits = data.size() > at ? data.size() - at : 0;
    // Only growth uses free space. In a file of 10 bytes at position 8 with 3 free, 2 bytes
    // overwrite and 3 extend, so a write of 8 stores 5 and leaves nothing free.
    size = static_cast<DWORD>(std::min<std::size_t>(size, fits + *free_bytes));
    if (size == 0 && !piece.empty()) return Fail(ERROR_DISK_FULL);
    *free_bytes -= at + size > data.size() ? at + size - data.size() : 0;
  }
  if (data.size() < at + size) data.resize(at + size);
  data.replace(at, size, piece.substr(0, size));
  open->position += size;
  *written = size;
  return TRUE;
}

BOOL FakeWin32::Close(HANDLE handle) {
  // The handle goes before `close_error` is looked at, so a failed close frees it too, and closing
  // it again is a misuse.
  if (handles_.erase(Number(handle)) == 0) {
    misuse.emplace_back("a close of a handle that is not open");
    return Fail(ERROR_INVALID_HANDLE);
  }
  // Taken out as it is given, so one close fails and the next succeeds.
  if (close_error) return Fail(*std::exchange(close_error, std::nullopt));
  return TRUE;
}

HANDLE FakeWin32::StdHandle(DWORD which) {
  const auto found = standard_.find(which);
  return found == standard_.end() ? Refuse(ERROR_INVALID_PARAMETER)
                                  : found->second;
}

BOOL FakeWin32::SetStd(DWORD which, HANDLE handle) {
  standard_[which] = handle;
  return TRUE;
}

BOOL FakeWin32::Mode(HANDLE handle, DWORD* mode) const {
  // Files, NUL and redirected standard handles all fail here, which is how a program learns that
  // it has no console.
  if (!console || !IsStandard(handle)) return Fail(ERROR_INVALID_HANDLE);
  *mode = Number(handle) == kInput ? state.input_mode : state.output_mode;
  return TRUE;
}

BOOL FakeWin32::SetMode(HANDLE handle, DWORD mode) {
  if (!console || !IsStandard(handle)) return Fail(ERROR_INVALID_HANDLE);
  // Output and error share one mode, as they share one screen. Changes of the input mode are
  // logged, so tests can check their order against flushes and reads.
  if (Number(handle) == kInput) {
    input_calls.emplace_back("mode");
    state.input_mode = mode;
  } else {
    state.output_mode = mode;
  }
  return TRUE;
}

BOOL FakeWin32::SetCodePage(UINT code_page) {
  state.code_page = code_page;
  return TRUE;
}

BOOL FakeWin32::SetHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (add != FALSE) {
    handlers_.push_back(handler);
    return TRUE;
  }
  // Searched from the back, so a handler added twice loses its latest entry first.
  const auto found = std::find(handlers_.rbegin(), handlers_.rend(), handler);
  if (found == handlers_.rend()) return Fail(ERROR_INVALID_PARAMETER);
  // A reverse iterator's base() is one element further on, so the step by one makes it point to
  // the entry found.
  handlers_.erase(std::next(found).base());
  return TRUE;
}

void FakeWin32::Pause() {
  input_calls.emplace_back("pause");
  // Recorded before the keys are typed, since one of them may end the program. Keys typed ahead
  // come before those of the pause, in the order they were pressed.
  mode_in_pause.push_back(state.input_mode);
  Type(typed_ahead);
  Type(typed_in_pause);
}

BOOL FakeWin32::Flush(HANDLE handle) {
  if (!console || Number(handle) != kInput) return Fail(ERROR_INVALID_HANDLE);
  input_calls.emplace_back("flush");
  // Keys typed ahead are pressed already though not yet in the buffer, so they go too. Those in
  // `to_come` are still to be pressed and survive.
  typed_ahead.clear();
  buffer_.clear();
  return TRUE;
}

BOOL FakeWin32::ReadInput(HANDLE handle, INPUT_RECORD* record, DWORD size,
                          DWORD* read) {
  if (!console || Number(handle) != kInput || size == 0) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  // Gives one record at a time, whatever `size` is, so a caller has to loop to get a key's press
  // and its release.
  input_calls.emplace_back("read");
  Type(typed_ahead);
  // A loop, because a key that becomes a control event leaves no record, and the next key must
  // then be pressed.
  while (buffer_.empty()) {
    // Where a console would wait for ever.
    if (to_come.empty()) return Fail(ERROR_OPERATION_ABORTED);
    const Key key = to_come.front();
    // Removed before it is typed, as Type may throw.
    to_come.pop_front();
    Type(key);
  }
  *record = buffer_.front();
  buffer_.pop_front();
  *read = 1;
  return TRUE;
}

void FakeWin32::Exit(int status) {
  // Copied before the throw, so that what runs while the stack unwinds cannot change the state a
  // test sees as the final one.
  at_end = state;
  throw ExitCalled{status};
}

void FakeWin32::Type(std::vector<Key>& keys) {
  // The list is emptied first: if a key ends the program, neither it nor those after it are typed
  // again.
  for (const Key& key : std::exchange(keys, {})) Type(key);
}

void FakeWin32::Type(const Key& key) {
  // A code of 0 is no key but the closing of the console window.
  if (key.code == 0) {
    Signal(CTRL_CLOSE_EVENT);
    return;
  }
  // Ctrl+Break is always an event, Ctrl+C while input is processed.
  if (key.ctrl && key.code == VK_CANCEL) {
    Signal(CTRL_BREAK_EVENT);
    return;
  }
  // With ENABLE_PROCESSED_INPUT off, Ctrl+C falls through and is stored like any other key.
  if (key.ctrl && key.code == 'C' &&
      (state.input_mode & ENABLE_PROCESSED_INPUT) != 0) {
    Signal(CTRL_C_EVENT);
    return;
  }
  // The same control state goes into each record, even the one for Ctrl's own release.
  const DWORD keys = key.ctrl ? LEFT_CTRL_PRESSED : 0;
  const auto record = [&](WORD code, bool down) {
    INPUT_RECORD made{};
    made.EventType = KEY_EVENT;
    made.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    made.Event.KeyEvent.wRepeatCount = 1;
    made.Event.KeyEvent.wVirtualKeyCode = code;
    made.Event.KeyEvent.dwControlKeyState = keys;
    buffer_.push_back(made);
  };
  // Ctrl+C thus gives four records: Ctrl down, C down, C up, Ctrl up. A plain key gives two.
  if (key.ctrl) record(VK_CONTROL, true);
  record(key.code, true);
  record(key.code, false);
  if (key.ctrl) record(VK_CONTROL, false);
}

void FakeWin32::Signal(DWORD event) {
  // Listed before the handlers run, so an event that ends the program is seen as well.
  events.push_back(event);
  // The handlers last added first, until one takes the event; if none
  // does, the process ends.
  if (std::any_of(
          handlers_.rbegin(), handlers_.rend(),
          [&](PHANDLER_ROUTINE handler) { return handler(event) != FALSE; })) {
    return;
  }
  // What Windows' default handler does: the process ends with this status, which is negative as an
  // int.
  at_end = state;
  throw ExitCalled{static_cast<int>(STATUS_CONTROL_C_EXIT)};
}

}  // namespace qvd4ren
