#include "output/output_file.h"

#include <string_view>

namespace qvd4ren {

FileFault OutputFile::WriteOut() {
  Env& env = file_.env();
  const std::string_view held(buffer_.data(), fill_);
  fill_ = 0;
  if (truncate_pending_) {
    truncate_pending_ = false;
    if (FileFault fault = env.Truncate(file_.handle());
        fault != FileFault::kNone) {
      return fault;
    }
  }
  if (held.empty()) {
    return FileFault::kNone;
  }
  // What stopped the write, also where it took some of the bytes first: a
  // medium that is full, or a pipe or device that took too long
  // (docs/chosen-on-purpose.md).
  return env.Write(file_.handle(), held).fault;
}

}  // namespace qvd4ren
