#ifndef QVD4REN_HOST_FAKE_FAKE_WIN32_H_
#define QVD4REN_HOST_FAKE_FAKE_WIN32_H_

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/windows/win32_calls.h"

namespace qvd4ren {

// A small Windows in memory for the Windows host's tests, reached through
// its table of calls: one directory of files, directories, links and
// junctions, the NUL device, and a console with its keys and events. What
// wine cannot show behaves here as on Windows: a link at a name is followed
// unless the open asks for the link itself, a handle does only what the
// access it was opened with allows, a drive that is not ready puts the
// question to the user unless the error mode says to fail, Ctrl+C is an
// event while input is processed, a console event calls the handlers and
// then ends the process. The end of the process throws ExitCalled
// (host/fake/fake_env.h). One at a time, as the calls are plain functions.
class FakeWin32 {
 public:
  FakeWin32();
  ~FakeWin32();
  FakeWin32(const FakeWin32&) = delete;
  FakeWin32& operator=(const FakeWin32&) = delete;

  static const Win32Calls& Calls();

  // What may stand at a name.
  struct File {
    enum class Kind { kFile, kDirectory, kSymbolicLink, kJunction };
    Kind kind = Kind::kFile;
    std::string data = {};     // a file's
    std::wstring target = {};  // the name a link or junction stands for
    // A file kept by a file system filter has a reparse tag of its own.
    DWORD reparse_tag = 0;
    bool read_only = false;
    std::uint64_t index = 0;  // its identity, given by Put
  };
  static File Link(const std::wstring& target);
  static File Junction(const std::wstring& target);

  // Puts `file` at `name`, in place of whatever stood there.
  void Put(const std::wstring& name, File file);
  // Gives the file at `from` the name `to`, in place of whatever stood
  // there.
  void Move(const std::wstring& from, const std::wstring& to);
  // Gives the file at `name` the name `second` too, as a hard link does.
  void SecondName(const std::wstring& name, const std::wstring& second);
  // The data of the file at `name`; "<missing>" when nothing stands there.
  [[nodiscard]] std::string Data(const std::wstring& name) const;
  [[nodiscard]] bool Exists(const std::wstring& name) const;

  // Bytes the volume can still take, if limited: a write takes what fits,
  // and fails when nothing does.
  std::optional<std::size_t> free_bytes;
  // The next close of a file fails so; its handle is closed all the same.
  std::optional<DWORD> close_error;
  // What the program asked that Windows would refuse as the caller's
  // fault: a write, cut or close through a handle that is not open. A test
  // fails unless it is empty.
  std::vector<std::string> misuse;

  // ReOpenFile by the name the handle was opened by, as wine does, rather
  // than the handle's own file, as Windows does.
  bool reopen_by_name = false;
  // The drive of the directory is not ready: every open of a name in it
  // fails so. Unless the process's error mode fails critical errors, the
  // system first puts the question to the user, which is recorded here.
  bool not_ready = false;
  UINT error_mode = 0;
  std::vector<std::wstring> questions_asked;
  // Each run once, as if another program changed the directory that
  // moment: when an open finds nothing at a name; before the first open
  // asked with write access.
  std::function<void()> when_not_found;
  std::function<void()> before_write_open;

  // Every open asked with write access, by CreateFileW or ReOpenFile: the
  // name asked for or reopened, and whether it was given.
  struct WriteOpen {
    std::wstring name;
    bool given;
    bool operator==(const WriteOpen&) const = default;
    friend void PrintTo(const WriteOpen& open, std::ostream* os) {
      for (const wchar_t c : open.name) *os << static_cast<char>(c);
      *os << (open.given ? " given" : " refused");
    }
  };
  std::vector<WriteOpen> write_opens;
  [[nodiscard]] std::size_t open_files() const { return handles_.size(); }

  // The console, or, if not `console`, standard handles that are pipes.
  bool console = true;
  // Started without the standard handle `which`: its value is one no
  // handle has yet, the next one an open would be given.
  void NotGiven(DWORD which);
  struct ConsoleState {
    UINT code_page;
    DWORD input_mode;
    DWORD output_mode;
    bool operator==(const ConsoleState&) const = default;
  };
  ConsoleState state = {850,
                        ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                            ENABLE_ECHO_INPUT | ENABLE_INSERT_MODE |
                            ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS,
                        ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT};
  // Bytes written to standard output, and the code page of each write.
  std::string output;
  std::vector<UINT> output_code_pages;
  // Bytes standard output can still take, if limited, as a file on a full
  // disk: a write takes what fits, and fails when nothing does.
  std::optional<std::size_t> output_free_bytes;
  // Bytes written to standard error.
  std::string errors;

  // A keystroke: its virtual key code, with Ctrl held or not; 0 for the
  // console window closed.
  struct Key {
    WORD code;
    bool ctrl = false;
  };
  // In the input buffer already; coming during the next Sleep; coming at
  // the first write to a file; coming, one by one, while a read waits.
  std::vector<Key> typed_ahead;
  std::vector<Key> typed_in_pause;
  std::vector<Key> typed_while_writing;
  std::deque<Key> to_come;
  // The console's input calls in order: "mode", "pause", "flush", "read".
  std::vector<std::string> input_calls;
  // The input mode during each Sleep.
  std::vector<DWORD> mode_in_pause;
  // The console events raised, CTRL_C_EVENT and so on.
  std::vector<DWORD> events;
  // The console as the process ended.
  std::optional<ConsoleState> at_end;

  // What the table's calls do, each named after its call.
  UINT SetErrors(UINT mode);
  HANDLE Create(const wchar_t* name, DWORD access, DWORD disposition,
                DWORD flags);
  HANDLE ReOpen(HANDLE handle, DWORD access);
  DWORD FileType(HANDLE handle);
  BOOL Information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info);
  BOOL InformationEx(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                     DWORD size);
  BOOL Seek(HANDLE handle, LARGE_INTEGER to, DWORD method);
  BOOL Cut(HANDLE handle);
  BOOL Write(HANDLE handle, const void* bytes, DWORD size, DWORD* written);
  BOOL Close(HANDLE handle);
  HANDLE StdHandle(DWORD which);
  BOOL SetStd(DWORD which, HANDLE handle);
  BOOL Mode(HANDLE handle, DWORD* mode) const;
  BOOL SetMode(HANDLE handle, DWORD mode);
  [[nodiscard]] UINT CodePage() const { return state.code_page; }
  BOOL SetCodePage(UINT code_page);
  BOOL SetHandler(PHANDLER_ROUTINE handler, BOOL add);
  void Pause();
  BOOL Flush(HANDLE handle);
  BOOL ReadInput(HANDLE handle, INPUT_RECORD* record, DWORD size, DWORD* read);
  [[noreturn]] void Exit(int status);

 private:
  struct Open {
    std::shared_ptr<File> file;  // none for the NUL device
    std::wstring name;           // the name it was opened by
    DWORD access = 0;            // specific rights, no generic ones
    std::size_t position = 0;
  };
  // A handle given for `file`, with `access`, which may name generic
  // rights.
  HANDLE Give(std::shared_ptr<File> file, const std::wstring& name,
              DWORD access);
  Open* Find(HANDLE handle);
  // Keys typed now: into the input buffer, or an event.
  void Type(std::vector<Key>& keys);
  void Type(const Key& key);
  // Calls the handlers; the process ends unless one takes the event.
  void Signal(DWORD event);

  std::map<std::wstring, std::shared_ptr<File>> directory_;
  std::uint64_t next_index_ = 1;
  std::map<std::uintptr_t, Open> handles_;
  std::uintptr_t next_handle_ = 0x1000;
  int not_given_ = 0;
  std::map<DWORD, HANDLE> standard_;
  std::deque<INPUT_RECORD> buffer_;
  std::vector<PHANDLER_ROUTINE> handlers_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_FAKE_FAKE_WIN32_H_
