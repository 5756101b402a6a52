#ifndef QVD4REN_TESTS_WRITE_FILE_H_
#define QVD4REN_TESTS_WRITE_FILE_H_

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace qvd4ren::testing {

// Writes `bytes` to the file at `path`, replacing what was there. When it
// cannot, it throws, naming the file and why, so that the test that needed
// the file fails rather than goes on without it.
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

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_WRITE_FILE_H_
