/*
 * Makes and inspects a FAT image by running mtools commands on a file in a temporary directory.
 * Commands go through MtoolsOutput, which captures standard output in a file and turns a nonzero
 * status into an exception; Mtools is the same with the output dropped. Put and List pass file
 * contents through staging directories beside the image. PutBoard builds on these: directories
 * first, then files with an optional filler, then the read-only marks.
 */
#include "tests/fat_image.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/test_files.h"

namespace qvd4ren::testing {

namespace fs = std::filesystem;

namespace {

constexpr int kClusterBytes = 512;

// Replaces the whole mode with 0666, so neither the umask nor the mode of a copied source decides
// who may write the image.
void MakeOpenToAll(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                            fs::perms::group_read | fs::perms::group_write |
                            fs::perms::others_read | fs::perms::others_write);
}

}  // namespace

// path_ is built from dir_, so dir_ must stay declared before it in the class.
FatImage::FatImage() : path_(dir_ / "DISK.IMG") {
  Mtools({"mformat", "-C", "-f", "160", "-i", path_, "::"});
  MakeOpenToAll(path_);
}

FatImage::FatImage(const std::string& source) : path_(dir_ / "DISK.IMG") {
  fs::copy_file(source, path_);
  MakeOpenToAll(path_);
}

void FatImage::Mtools(const std::vector<std::string>& command) const {
  (void)MtoolsOutput(command);
}

std::string FatImage::MtoolsOutput(
    const std::vector<std::string>& command) const {
  const std::string out = dir_ / "mtools.out";
  // The shell takes `out` as $0 and the command's words as "$@", so names with spaces or shell
  // characters reach mtools unsplit and unexpanded.
  std::vector<std::string> words = {"sh", "-c", R"(exec "$@" > "$0")", out};
  words.insert(words.end(), command.begin(), command.end());
  const int status = RunCommand(words);
  if (status != 0) {
    std::string said;
    for (const std::string& word : command) said += " " + word;
    throw std::runtime_error("mtools failed with status " +
                             std::to_string(status) + ":" + said);
  }
  return ReadFile(out);
}

void FatImage::Put(
    const std::vector<std::pair<std::string, std::string>>& files) const {
  // Without files, mcopy would get a target but no source.
  if (files.empty()) return;
  const fs::path staging = dir_ / "put";
  fs::create_directories(staging);
  std::vector<std::string> command = {"mcopy", "-o", "-i", path_};
  for (const auto& [name, bytes] : files) {
    WriteFile(staging / name, bytes);
    command.push_back(staging / name);
  }
  command.emplace_back("::");
  Mtools(command);
  fs::remove_all(staging);
}

void FatImage::MakeDirectory(const std::string& name) const {
  Mtools({"mmd", "-i", path_, "::" + name});
}

void FatImage::MarkReadOnly(const std::string& name) const {
  Mtools({"mattrib", "-i", path_, "+r", "::" + name});
}

Listing FatImage::List() const {
  Listing listing;
  std::vector<std::string> files;
  std::istringstream names(
      MtoolsOutput({"mdir", "-a", "-b", "-i", path_, "::"}));
  for (std::string line; std::getline(names, line);) {
    if (!line.starts_with("::/")) {
      throw std::runtime_error("mdir: a line of no entry: " + line);
    }
    // Drops the "::/" prefix; a directory also ends in a slash, so "::/SUB/" becomes "SUB".
    std::string name = line.substr(3);
    if (name.ends_with("/")) {
      name.pop_back();
      listing[name] = {.directory = true};
    } else {
      files.push_back(name);
    }
  }
  if (files.empty()) return listing;
  std::vector<std::string> attributes = {"mattrib", "-i", path_};
  std::vector<std::string> copy = {"mcopy", "-n", "-i", path_};
  for (const std::string& name : files) {
    attributes.push_back("::" + name);
    copy.push_back("::" + name);
  }
  const fs::path copies = dir_ / "list";
  // A listing that threw midway leaves its copies behind; they must not mix with these.
  fs::remove_all(copies);
  fs::create_directories(copies);
  copy.push_back(copies.string() + "/");
  Mtools(copy);
  for (const std::string& name : files) {
    listing[name] = {.bytes = ReadFile(copies / name)};
  }
  fs::remove_all(copies);
  std::istringstream flags(MtoolsOutput(attributes));
  for (std::string line; std::getline(flags, line);) {
    const std::size_t gap = line.find(" ::/");
    // The lookup also keeps operator[] below from adding an entry for an unknown name.
    if (gap == std::string::npos || !listing.contains(line.substr(gap + 4))) {
      throw std::runtime_error("mattrib: a line of no file listed: " + line);
    }
    // Only the text before the gap is searched, so the R in a name such as README does not count
    // as the attribute.
    listing[line.substr(gap + 4)].read_only =
        line.substr(0, gap).find('R') != std::string::npos;
  }
  return listing;
}

void PutBoard(const FatImage& image, const Board& board) {
  for (const std::string& name : board.directories) image.MakeDirectory(name);
  std::vector<std::pair<std::string, std::string>> files;
  int clusters = 0;
  for (const BoardFile& file : board.files) {
    files.emplace_back(file.name, file.bytes);
    // Rounds up to whole clusters: 513 bytes take 2, 512 take 1, and an empty file none.
    clusters += static_cast<int>((file.bytes.size() + kClusterBytes - 1) /
                                 kClusterBytes);
  }
  // Counts one cluster for each directory.
  clusters += static_cast<int>(board.directories.size());
  if (board.free_clusters) {
    // With 10 clusters used and 5 to stay free, FILL takes kDisketteClusters - 15; at exactly 0 it
    // is still written, empty.
    const int fill = kDisketteClusters - clusters - *board.free_clusters;
    if (fill < 0) throw std::logic_error("no space on the diskette for FILL");
    files.emplace_back(
        "FILL",
        std::string(static_cast<std::size_t>(fill) * kClusterBytes, '#'));
  }
  image.Put(files);
  // Marks come last, since mattrib needs the files to be on the image.
  for (const BoardFile& file : board.files) {
    if (file.read_only) image.MarkReadOnly(file.name);
  }
}

}  // namespace qvd4ren::testing
