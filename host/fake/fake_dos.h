#ifndef QVD4REN_HOST_FAKE_FAKE_DOS_H_
#define QVD4REN_HOST_FAKE_FAKE_DOS_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/dos/dos_calls.h"

// DOS in memory, for the unit tests of the DOS host: linked in place of the
// DOS build's way into DOS (runtime/dos/dos_calls.h), it answers each int
// 21h call as DOS 2.x, 3.x or 5.x would, on one drive's current directory,
// the console, the BIOS keyboard and clock, and SHARE. The program's end
// (Terminate) throws ExitCalled, as FakeEnv's does.
namespace qvd4ren::dos {

struct DosVersion {
  std::uint8_t major;
  std::uint8_t minor;
};

// "DOS 3.30", for the names of the tests' cases.
void PrintTo(const DosVersion& version, std::ostream* out);

// How a call fails: the error code it leaves in AX; the extended error
// that function 59h gives then (DOS 3 and later); and, for a device
// failure, the code DOS gives the critical-error handler (int 24h).
struct DosFailure {
  std::uint16_t code;
  std::uint16_t extended;
  std::optional<std::uint8_t> critical;
};

// A key as the BIOS keeps it: its character, 0 for a key that has none,
// and its scan code, which DOS gives as a second byte for such a key.
struct BiosKey {
  std::uint8_t character;
  std::uint8_t scan;
};

class FakeDos {
 public:
  // The DOS of every call from now on, until it goes.
  explicit FakeDos(DosVersion version);
  ~FakeDos();
  FakeDos(const FakeDos&) = delete;
  FakeDos& operator=(const FakeDos&) = delete;

  // The date the clock gives.
  std::uint16_t year = 1994;
  std::uint8_t month = 6;
  std::uint8_t day = 4;

  // The current drive (0 is A) and directory (without the drive), and the
  // directory's full path as DOS 3 and later resolve it (function 60h),
  // which differs on a SUBST or network drive.
  std::uint8_t drive = 2;
  std::string directory = "BOARD";
  std::string true_directory = "C:\\BOARD";

  // The files of the current directory, by name in capitals.
  struct File {
    std::string bytes;
    std::uint16_t attributes = 0;  // kReadOnlyAttribute, kDirectoryAttribute
  };
  std::map<std::string, File> files;
  // Files that another node of the board makes just before the first
  // create of their name.
  std::map<std::string, std::string> made_meanwhile;
  // Files another program holds open, denying others the right to write:
  // SHARE (DOS 3 and later) refuses to open them for writing.
  std::set<std::string> shared;
  // Files another node's run holds open for writing at this moment, in the
  // compatibility mode, as DOS 2 knows it: SHARE lets another open of that
  // mode in, and refuses any open that asks for a sharing mode.
  std::set<std::string> held_by_another_run;
  // Free entries in the directory (a root directory has a fixed number),
  // and free bytes on the disk, if limited.
  std::size_t free_entries = 100;
  std::optional<std::size_t> free_bytes;
  // The next call of each function (by AH) fails so, once; a close that
  // fails still frees its handle, as DOS does.
  std::map<std::uint8_t, DosFailure> failures;

  // Standard input and output: the console, else a file or the NUL device.
  bool input_is_console = true;
  bool output_is_console = true;
  std::string console;  // the bytes written to standard output
  // Bytes standard output can still take, if limited: redirected to a file
  // on a full disk, where a write takes only so much.
  std::optional<std::size_t> output_free_bytes;
  std::string errors;  // the bytes written to standard error, the console
  bool raw = false;    // the console's raw mode
  bool break_checking = true;

  // The keyboard: keys pressed at a tick of the BIOS clock, which reaches
  // kStartTick as the program starts and ticks once every four readings.
  // A program that waits for a key when none is left waits for ever: the
  // test fails.
  static constexpr std::uint16_t kStartTick = 1000;
  std::multimap<std::uint16_t, BiosKey> keys;
  // What function 07h would give from now on: the second byte of a key
  // half read, the keys pressed by now and those to come.
  [[nodiscard]] std::string KeysLeft() const;

  // The critical-error handler the program set (function 2524h), if any.
  bool handler_set = false;

  // What the program asked that this DOS would not do: a function this
  // version lacks, a handle that is not open, the handler offered a reply
  // DOS does not know. A test fails unless it is empty.
  std::vector<std::string> misuse;

  // Handles of files open now.
  [[nodiscard]] std::size_t open_handles() const { return handles_.size(); }

  // For dos_calls: the one way in.
  Registers Call(Registers in);
  std::uint16_t Offset(const void* p);
  std::uint16_t ExtendedError();
  std::uint16_t BiosTicks();

 private:
  struct Handle {
    std::string name;
    bool writing = false;  // opened for writing
    std::size_t position = 0;
  };

  bool Lacks(std::uint8_t function, std::uint8_t since);
  Registers Fail(Registers out, std::uint16_t code, std::uint16_t extended);
  std::optional<Registers> Injected(Registers out);
  void* Pointer(std::uint16_t offset);
  std::string Text(std::uint16_t offset);
  [[nodiscard]] std::uint16_t Tick() const;
  void TakeKeysPressed();
  std::uint8_t ReadKey();
  Registers Open(Registers out);
  Registers Create(Registers out, bool only_new);
  Registers Write(Registers out);
  Registers DeviceInformation(Registers out);

  DosVersion version_;
  std::vector<void*> pointers_;
  std::uint16_t extended_error_ = 0;
  std::map<std::uint16_t, Handle> handles_;
  std::uint16_t next_handle_ = 5;
  unsigned tick_readings_ = 0;
  std::vector<BiosKey> buffer_;  // the BIOS keyboard buffer
  std::optional<std::uint8_t> pending_scan_;
};

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_FAKE_FAKE_DOS_H_
