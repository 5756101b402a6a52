#ifndef QVD4REN_TESTS_FAT_IMAGE_H_
#define QVD4REN_TESTS_FAT_IMAGE_H_

#include <string>
#include <utility>
#include <vector>

#include "tests/binary_run.h"
#include "tests/dos_board.h"

namespace qvd4ren::testing {

// A FAT diskette image in a directory of its own, made, filled and read
// back with mtools, which any user may write. Every mtools call that fails
// fails the test, with what mtools said on the test's standard error.
class FatImage {
 public:
  // An empty diskette of 160 KB (kDisketteClusters, kDisketteRootEntries).
  FatImage();
  // A copy of the image `source`.
  explicit FatImage(const std::string& source);
  FatImage(const FatImage&) = delete;
  FatImage& operator=(const FatImage&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

  // Puts files into the root directory, each of a name and its bytes, over
  // any of the same name.
  void Put(const std::vector<std::pair<std::string, std::string>>& files) const;
  void MakeDirectory(const std::string& name) const;
  void MarkReadOnly(const std::string& name) const;
  // Every entry of the root directory.
  [[nodiscard]] Listing List() const;

 private:
  // Runs mtools' `command`.
  void Mtools(const std::vector<std::string>& command) const;
  // The same; its standard output.
  [[nodiscard]] std::string MtoolsOutput(
      const std::vector<std::string>& command) const;

  TempDir dir_;
  std::string path_;
};

// A diskette holding `board`: its directories, its files with their
// attributes, and the fill that leaves the board its free clusters.
void PutBoard(const FatImage& image, const Board& board);

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_FAT_IMAGE_H_
