#ifndef QVD4REN_TESTS_WHAT_A_FAILURE_LEAVES_H_
#define QVD4REN_TESTS_WHAT_A_FAILURE_LEAVES_H_

// For the unit tests' sweeps: what a failed run left in a file of the
// board, held to what the documents say a failure leaves.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "host/fake/fake_env.h"
#include "output/output_file.h"

namespace qvd4ren::testing {

// Bytes of `file` that the good run wrote out before its operation
// `index`.
inline std::size_t WrittenBefore(const FakeEnv& good, std::size_t index,
                                 const std::string& file) {
  std::size_t bytes = 0;
  std::size_t piece = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const FakeEnv::Operation& operation = good.operation_log[i];
    if (operation.call != FakeEnv::Call::kWrite) continue;
    if (operation.file == file) bytes += good.writes[piece].size;
    ++piece;
  }
  return bytes;
}

// Whether the good run had made the call `call` on `file` before its
// operation `index`.
inline bool CalledBefore(const FakeEnv& good, std::size_t index,
                         FakeEnv::Call call, const std::string& file) {
  for (std::size_t i = 0; i < index && i < good.operation_log.size(); ++i) {
    const FakeEnv::Operation& operation = good.operation_log[i];
    if (operation.call == call && operation.file == file) return true;
  }
  return false;
}

// `file` as the run `failed` left it, on the board `before`, where it
// failed before the operation `index` of the good run `good`, the failing
// one if an operation failed: as long as it was not cut (its first piece
// not written out), its old content byte for byte, or, made by the failed
// run, empty; once cut, the start of its new screen, all that was handed
// to it: what had been written out, and what its buffer held then, at most
// one piece more, written out at the close. One that was closed before the
// failure is whole.
inline ::testing::AssertionResult LeftAsAFailureLeaves(const FakeEnv& before,
                                                       const FakeEnv& good,
                                                       const FakeEnv& failed,
                                                       const std::string& file,
                                                       std::size_t index) {
  const std::string path = FakeEnv::PathOf(file);
  const std::string& screen = good.files.at(path);
  const auto found = failed.files.find(path);
  if (!CalledBefore(good, index, FakeEnv::Call::kTruncate, file)) {
    if (before.files.contains(path)) {
      if (found == failed.files.end() ||
          found->second != before.files.at(path)) {
        return ::testing::AssertionFailure()
               << file << ": not cut, yet not its old content";
      }
    } else if (found != failed.files.end() && !found->second.empty()) {
      return ::testing::AssertionFailure()
             << file << ": made by the failed run, not cut, yet not empty";
    }
    return ::testing::AssertionSuccess();
  }
  const std::string& content = found->second;
  const std::size_t written = WrittenBefore(good, index, file);
  if (!screen.starts_with(content)) {
    return ::testing::AssertionFailure()
           << file << ": " << content.size()
           << " bytes, not a start of its new screen";
  }
  if (content.size() < written ||
      content.size() > written + OutputFile::kBufferSize) {
    return ::testing::AssertionFailure()
           << file << ": " << content.size() << " bytes, where " << written
           << " had been written out and at most one piece more was held";
  }
  if (CalledBefore(good, index, FakeEnv::Call::kClose, file) &&
      content != screen) {
    return ::testing::AssertionFailure()
           << file << ": closed before the failure, yet not whole";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_WHAT_A_FAILURE_LEAVES_H_
