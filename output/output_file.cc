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
  const WriteResult result = env.Write(file_.handle(), held);
  // Some bytes taken and not all is a full medium, whatever the system said
  // when asked for the rest (docs/chosen-on-purpose.md).
  if (result.written < held.size() &&
      (result.written > 0 || result.fault == FileFault::kNone)) {
    return FileFault::kMediumFull;
  }
  return result.fault;
}

}  // namespace qvd4ren
