#ifndef QVD4REN_TESTS_TEST_FILES_H_
#define QVD4REN_TESTS_TEST_FILES_H_

// A test's own files, written and read whole: a failure throws, with the
// path and the reason, so that it fails the test that met it and says why
// instead of leaving a file that only seems written or read.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace qvd4ren::testing {

// Replaces what was at `path`.
inline void WriteFile(const std::filesystem::path& path,
                      std::string_view bytes) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot write " + path.string());
  }
}

// Nothing when no file can be opened there.
inline std::optional<std::string> ReadIfThere(
    const std::filesystem::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot read " + path.string());
  }
  return bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = ReadIfThere(path);
  if (!bytes) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot read " + path.string());
  }
  return *std::move(bytes);
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_TEST_FILES_H_
