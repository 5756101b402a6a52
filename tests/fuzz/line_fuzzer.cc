// Any sequence of items and line ends, on the console and on a file: the
// bytes that reach each must be the items' bytes, in their form, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/fake/fake_env.h"
#include "output/line_writer.h"

namespace {

void Check(bool promise) {
  if (!promise) std::abort();
}

// The console as it must look: CR LF before an item that does not fit.
struct ConsoleModel {
  std::string bytes;
  std::size_t column = 0;
  void Item(const std::string& item) {
    if (column > 0 && column + item.size() > 80) {
      bytes += "\r\n";
      column = 0;
    }
    bytes += item;
    column += item.size();
  }
  void End() {
    bytes += "\r\n";
    column = 0;
  }
};

std::string NumberForm(std::int32_t value) {
  const std::string digits = std::to_string(std::int64_t{value});
  return (value < 0 ? digits : " " + digits) + " ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace qvd4ren;
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("fuzz", 1);
  ConsoleModel console;
  std::string file;
  bool on_file = false;
  std::size_t at = 0;
  auto take = [&](std::size_t count) {
    const std::size_t n = std::min(count, size - at);
    std::string bytes(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return bytes;
  };
  while (at < size) {
    switch (data[at++] % 4) {
      case 0: {  // a text item
        const std::size_t length = at < size ? data[at++] : 0;
        const std::string text = take(length);
        writer.WriteText(text);
        on_file ? void(file += text) : console.Item(text);
        break;
      }
      case 1: {  // a number item
        std::string raw = take(4);
        raw.resize(4, '\0');
        std::int32_t value;
        std::memcpy(&value, raw.data(), sizeof value);
        writer.WriteNumber(value);
        on_file ? void(file += NumberForm(value))
                : console.Item(NumberForm(value));
        break;
      }
      case 2:  // the line end
        writer.EndLine();
        on_file ? void(file += "\r\n") : console.End();
        on_file = false;
        break;
      case 3:  // the file for the rest of the line
        writer.SelectChannel(1);
        on_file = true;
        break;
    }
  }
  writer.CloseChannel(1);
  Check(env.console == console.bytes);
  Check(env.files["/board/FUZZ"] == file);
  std::size_t written = 0;
  for (std::size_t i = 0; i < env.writes.size(); ++i) {
    const std::size_t piece = env.writes[i].size;
    Check(piece == 512 ||
          (i + 1 == env.writes.size() && piece > 0 && piece < 512));
    written += piece;
  }
  Check(written == file.size());
  return 0;
}
