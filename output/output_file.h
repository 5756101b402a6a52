#ifndef QVD4REN_OUTPUT_OUTPUT_FILE_H_
#define QVD4REN_OUTPUT_OUTPUT_FILE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/env.h"
#include "output/host_file.h"

namespace qvd4ren {

// The record of one open output file: its handle, which it closes when it
// goes, and the buffer that stands in front of it. The old content of a
// replaced file stays until the first write-out.
class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = 512;

  OutputFile(HostFile file, FileId id, std::string full_path)
      : file_(std::move(file)), id_(id), full_path_(std::move(full_path)) {}

  [[nodiscard]] FileId id() const { return id_; }
  [[nodiscard]] const std::string& full_path() const { return full_path_; }
  // Nothing has been written out yet, so the old content is still whole.
  [[nodiscard]] bool truncate_pending() const { return truncate_pending_; }

  [[nodiscard]] bool BufferFull() const { return fill_ == kBufferSize; }
  // Takes as many of `bytes` as the buffer has space for; tells how many.
  std::size_t Append(std::string_view bytes) {
    const std::size_t taken = std::min(bytes.size(), kBufferSize - fill_);
    bytes.copy(buffer_.data() + fill_, taken);
    fill_ = static_cast<std::uint16_t>(fill_ + taken);
    return taken;
  }

  // Cuts the old content off on the first call, then hands the buffered
  // bytes to the system in one write. The buffer is empty afterwards,
  // whatever happened; what the system took of it stays in the file.
  FileFault WriteOut();
  // Closes the file, written out or not; nothing may follow but its end.
  FileFault Close() { return file_.Close(); }

 private:
  HostFile file_;
  FileId id_;
  std::string full_path_;
  bool truncate_pending_ = true;
  std::uint16_t fill_ = 0;
  std::array<char, kBufferSize> buffer_{};
};

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_OUTPUT_FILE_H_
