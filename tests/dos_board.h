#ifndef QVD4REN_TESTS_DOS_BOARD_H_
#define QVD4REN_TESTS_DOS_BOARD_H_

// The board's drive of the DOS program's end-to-end cases: what a case
// puts there, and what a runner reads back.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qvd4ren::testing {

// A DOS version, as DOS reports it.
struct DosVersion {
  int major;
  int minor;
  bool operator==(const DosVersion&) const = default;
};

inline void PrintTo(const DosVersion& version, std::ostream* out) {
  *out << "DOS " << version.major << "." << version.minor / 10
       << version.minor % 10;
}

struct BoardFile {
  std::string name;
  std::string bytes{};
  bool read_only = false;  // the read-only attribute, as ATTRIB +R sets it
};

struct Board {
  std::vector<BoardFile> files{};
  std::vector<std::string> directories{};
  // A FAT diskette of 160 KB (313 clusters of 512 bytes, 64 entries in the
  // root directory) on every runner; without it, DOSBox has a directory of
  // the host as the board's drive. A file marked read-only, a fill and a
  // write-protected board are always on a diskette.
  bool diskette = false;
  // The clusters left free, the rest held by a file FILL; all, if none.
  std::optional<int> free_clusters{};
  bool write_protected = false;
};

// Whether the board must be a FAT diskette.
inline bool OnDiskette(const Board& board) {
  bool marked = false;
  for (const BoardFile& file : board.files) marked = marked || file.read_only;
  return board.diskette || marked || board.free_clusters.has_value() ||
         board.write_protected;
}

// The diskette's size in clusters of 512 bytes, and the entries of its root
// directory.
inline constexpr int kDisketteClusters = 313;
inline constexpr int kDisketteRootEntries = 64;

// An entry of the board's root directory as read back.
struct Entry {
  bool directory = false;
  std::string bytes{};     // a file's
  bool read_only = false;  // a file's attribute, or a host file no one may
                           // write
  bool operator==(const Entry&) const = default;
};

inline void PrintTo(const Entry& entry, std::ostream* out) {
  if (entry.directory) {
    *out << "a directory";
    return;
  }
  *out << (entry.read_only ? "a read-only file of " : "a file of ")
       << entry.bytes.size()
       << " bytes: " << ::testing::PrintToString(entry.bytes.substr(0, 200))
       << (entry.bytes.size() > 200 ? "..." : "");
}

// Every entry of the root directory, by name.
using Listing = std::map<std::string, Entry>;

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOS_BOARD_H_
