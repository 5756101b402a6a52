#include "output/line_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <string>

#include "output/fatal_error.h"
#include "output/file_errors.h"
#include "output/opening.h"
#include "output/run_error.h"

namespace qvd4ren {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsFileChannel(int channel) {
  return channel > LineWriter::kConsole && channel <= LineWriter::kLastChannel;
}

std::size_t Slot(int channel) { return static_cast<std::size_t>(channel); }

std::string UpperCased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

// A byte at a time: memcmp would be one more symbol for the loader to bind
// at every start, for two comparisons of short names.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const std::unique_ptr<OutputFile>> LineWriter::OpenedFiles() const {
  return std::span(files_).first(Slot(highest_opened_) + 1);
}

bool LineWriter::IsOpen(int channel) const {
  return IsFileChannel(channel) && files_[Slot(channel)] != nullptr;
}

void LineWriter::SelectChannel(int channel, Where where) {
  if (!IsOpen(channel)) {
    Raise(*this, kBadFileNameOrNumber, where);
  }
  current_ = channel;
}

void LineWriter::WriteText(std::string_view text, Where where) {
  Put(text, where);
}

void LineWriter::WriteNumber(std::int32_t value, Where where) {
  // The sign position, the digits of the magnitude, in unsigned arithmetic
  // so that the smallest value has one, and the trailing space.
  std::array<char, 12> form{};
  form[0] = value < 0 ? '-' : ' ';
  const auto bits = static_cast<std::uint32_t>(value);
  // In 64 bits, as every integer the tool writes, so that the program has
  // one conversion, not one for each type.
  const std::uint64_t magnitude = value < 0 ? 0U - bits : bits;
  char* const end =
      std::to_chars(form.data() + 1, form.data() + form.size(), magnitude).ptr;
  *end = ' ';
  Put(std::string_view(form.data(),
                       static_cast<std::size_t>(end - form.data()) + 1),
      where);
}

void LineWriter::EndLine(Where where) {
  if (current_ == kConsole) {
    env_.ConsoleWrite(kLineEnd);
    console_column_ = 0;
    return;
  }
  Put(kLineEnd, where);
  current_ = kConsole;
}

void LineWriter::Put(std::string_view bytes, const Where& where) {
  if (current_ == kConsole) {
    // An item is never split; one that does not fit starts a new line.
    if (console_column_ > 0 && console_column_ + bytes.size() > kConsoleWidth) {
      env_.ConsoleWrite(kLineEnd);
      console_column_ = 0;
    }
    env_.ConsoleWrite(bytes);
    console_column_ += bytes.size();
    return;
  }
  OutputFile& file = *files_[Slot(current_)];
  while (!bytes.empty()) {
    if (file.BufferFull()) {
      WriteOut(current_, where);  // comes back only with the file still open
    }
    bytes.remove_prefix(file.Append(bytes));
  }
}

void LineWriter::WriteOut(int channel, const Where& where) {
  const FileFault fault = files_[Slot(channel)]->WriteOut();
  if (fault == FileFault::kNone) {
    return;
  }
  // A full medium takes the file with it: what the system took stays.
  if (fault == FileFault::kMediumFull) {
    Take(channel).reset();
  }
  Raise(*this, FileErrorNumber(FileOperation::kWriteOut, fault), where);
}

std::unique_ptr<OutputFile> LineWriter::Take(int channel) {
  if (current_ == channel) {
    current_ = kConsole;
  }
  return std::move(files_[Slot(channel)]);
}

void LineWriter::OpenOutput(std::string_view name, int channel, Where where) {
  if (!IsFileChannel(channel)) {
    Raise(*this, kBadFileNameOrNumber, where);
  }
  if (IsOpen(channel)) {
    Raise(*this, kFileAlreadyOpen, where);
  }
  const std::string upper = UpperCased(name);
  PathResult full = env_.FullPath(upper);
  if (full.fault != FileFault::kNone) {
    Raise(*this, FileErrorNumber(FileOperation::kOpen, full.fault), where);
  }
  for (const auto& file : OpenedFiles()) {
    if (file != nullptr && SameText(file->full_path(), full.path)) {
      Raise(*this, kFileAlreadyOpen, where);
    }
  }
  const Opening opening = OpenForOutput(env_, upper);
  const OpenResult& opened = opening.opened;
  if (opened.fault != FileFault::kNone) {
    Raise(*this, FileErrorNumber(opening.operation, opened.fault), where);
  }
  // The file refused here is closed by then, as nothing took it.
  if (const int error = Adopt(HostFile(env_, opened.handle), opened.id,
                              std::move(full.path), channel);
      error != 0) {
    Raise(*this, error, where);
  }
}

int LineWriter::Adopt(HostFile file, FileId id, std::string full_path,
                      int channel) {
  // The same file under another name, through a link: writing it twice
  // would mix both screens in one file, which comparing the names alone
  // would miss (docs/chosen-on-purpose.md).
  for (const auto& open : OpenedFiles()) {
    if (open != nullptr && open->id() == id) {
      return kFileAlreadyOpen;
    }
  }
  // Asked for without the run's handler for lack of memory (see Run), which
  // would end the run with error 14: no memory for a record is error 7.
  const std::new_handler run_handler = std::set_new_handler(nullptr);
  auto* record =
      new (std::nothrow) OutputFile(std::move(file), id, std::move(full_path));
  std::set_new_handler(run_handler);
  if (record == nullptr) {
    return kOutOfMemory;
  }
  files_[Slot(channel)].reset(record);
  highest_opened_ = std::max(highest_opened_, channel);
  return 0;
}

void LineWriter::CloseChannel(int channel, Where where) {
  Close(channel, true, where);
}

void LineWriter::Close(int channel, bool write_out, const Where& where) {
  if (!IsOpen(channel)) {
    return;
  }
  std::unique_ptr<OutputFile> file = Take(channel);
  const FileFault written = write_out ? file->WriteOut() : FileFault::kNone;
  const FileFault closed = file->Close();
  file.reset();  // released before either fault is raised
  if (written != FileFault::kNone) {
    Raise(*this, FileErrorNumber(FileOperation::kWriteOut, written), where);
  }
  if (closed != FileFault::kNone) {
    Raise(*this, FileErrorNumber(FileOperation::kClose, closed), where);
  }
}

void LineWriter::CloseAllChannels(Where where) {
  for (int channel = 1; channel <= highest_opened_; ++channel) {
    Close(channel, true, where);
  }
}

void LineWriter::CloseAllChannelsAfterFailure(Where where) {
  for (int channel = 1; channel <= highest_opened_; ++channel) {
    // A screen of yesterday not cut yet stays whole: cut off now, it would
    // leave callers a blank one (docs/chosen-on-purpose.md).
    Close(channel,
          IsOpen(channel) && !files_[Slot(channel)]->truncate_pending(), where);
  }
}

void LineWriter::EndRun(Where where) {
  CloseAllChannels(where);
  env_.Exit(0);
}

}  // namespace qvd4ren
