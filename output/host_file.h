#ifndef QVD4REN_OUTPUT_HOST_FILE_H_
#define QVD4REN_OUTPUT_HOST_FILE_H_

#include <utility>

#include "host/env.h"

namespace qvd4ren {

// A file the host has open, closed when this goes unless it was closed
// before: so that a file given up on the way to a failure is closed without
// any path having to remember it.
class HostFile {
 public:
  HostFile(Env& env, FileHandle handle) : env_(&env), handle_(handle) {}
  HostFile(HostFile&& other) noexcept
      : env_(std::exchange(other.env_, nullptr)), handle_(other.handle_) {}
  HostFile& operator=(HostFile&&) = delete;
  ~HostFile() {
    if (env_ != nullptr) {
      // Given up on: how its close goes no longer matters.
      (void)env_->Close(handle_);
    }
  }

  // Not to be used once closed.
  [[nodiscard]] Env& env() const { return *env_; }
  [[nodiscard]] FileHandle handle() const { return handle_; }

  // Closes it now, with the close's result.
  FileFault Close() { return std::exchange(env_, nullptr)->Close(handle_); }

 private:
  Env* env_;  // null once closed, or moved from
  FileHandle handle_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_HOST_FILE_H_
