#ifndef QVD4REN_OUTPUT_LINE_WRITER_H_
#define QVD4REN_OUTPUT_LINE_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/env.h"
#include "output/output_file.h"
#include "output/where.h"

namespace qvd4ren {

// Writes lines of items to the console (channel 0) and to output files
// (channels 1 to 255). Every failure ends the run through FatalError, with
// the caller's call site as its location; nothing is returned.
class LineWriter {
 public:
  static constexpr int kConsole = 0;
  static constexpr int kLastChannel = 255;
  static constexpr std::size_t kConsoleWidth = 80;

  // `interactive`: standard input and output are both terminals, as found
  // at start; a failed run then waits for a key.
  explicit LineWriter(Env& env, bool interactive = false)
      : env_(env), interactive_(interactive) {}
  // Whatever is still open is closed without being written out, as each
  // file's record closes its own.
  ~LineWriter() = default;
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  Env& env() { return env_; }
  [[nodiscard]] bool interactive() const { return interactive_; }

  // The items and the line end that follow go to `channel`'s file.
  // 52 unless the channel has an open file.
  void SelectChannel(int channel, Where where = Where::current());
  // Appends the bytes as they are.
  void WriteText(std::string_view text, Where where = Where::current());
  // Appends a space or minus, the digits and one space.
  void WriteNumber(std::int32_t value, Where where = Where::current());
  // Appends CR LF and returns to the console.
  void EndLine(Where where = Where::current());
  // Gives up the line in progress: nothing added, the console selected.
  void AbandonLine() { current_ = kConsole; }

  // Opens `name`, upper-cased, in the current directory on `channel`,
  // creating it or replacing it.
  void OpenOutput(std::string_view name, int channel,
                  Where where = Where::current());
  // Writes out and closes the channel's file; no file, nothing happens.
  // A file that fails here is released before the error is raised. A
  // channel closed while selected is selected no longer.
  void CloseChannel(int channel, Where where = Where::current());
  void CloseAllChannels(Where where = Where::current());
  // The closing of a failed run: as CloseAllChannels, except that a file
  // with nothing written out yet is closed without being cut, so that it
  // keeps its old content whole; what its buffer held is dropped.
  void CloseAllChannelsAfterFailure(Where where = Where::current());
  // The normal end: every file closed, exit status 0.
  [[noreturn]] void EndRun(Where where = Where::current());

  [[nodiscard]] bool IsOpen(int channel) const;

 private:
  // The records up to the highest channel that has had a file.
  [[nodiscard]] std::span<const std::unique_ptr<OutputFile>> OpenedFiles()
      const;
  void Put(std::string_view bytes, const Where& where);
  void WriteOut(int channel, const Where& where);
  // The channel's record taken out: the channel has no file from now on,
  // and is no longer selected.
  std::unique_ptr<OutputFile> Take(int channel);
  // Writes the file out if `write_out` says so, then closes it.
  void Close(int channel, bool write_out, const Where& where);
  // Makes the record of a file just opened, unless it is already open on
  // another channel or there is no memory for it: then 55 or 7, and the
  // file is closed again, with no record.
  int Adopt(HostFile file, FileId id, std::string full_path, int channel);

  Env& env_;
  bool interactive_;
  int current_ = kConsole;
  std::size_t console_column_ = 0;
  std::array<std::unique_ptr<OutputFile>, kLastChannel + 1> files_;
  // No channel above it has had a file, so that the loops over the files
  // stop there rather than at the last channel.
  int highest_opened_ = kConsole;
};

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_LINE_WRITER_H_
