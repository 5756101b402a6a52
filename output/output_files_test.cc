// Opening, buffering and closing the output files, and what each failure
// leaves behind.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "output/line_writer.h"
#include "output/run_error.h"
#include "tests/case_name.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

// Tests open the file by the bare name "welcome.ans" and find it in the fake's map under this full
// upper-case path.
constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

// Sends exactly `bytes` characters and no line end, since the sizes and contents expected below
// count nothing but the x's. The channel must be open already.
void Fill(LineWriter& writer, int channel, std::size_t bytes) {
  writer.SelectChannel(channel);
  writer.WriteText(std::string(bytes, 'x'));
  writer.AbandonLine();
}

// Sizes of the recorded writes in their order, which show how the bytes were cut up; the file
// content alone can't tell one write from two.
std::vector<std::size_t> PieceSizes(const FakeEnv& env) {
  std::vector<std::size_t> sizes;
  for (const auto& piece : env.writes) sizes.push_back(piece.size);
  return sizes;
}

using testing::RaisedError;

// Reports on the console so far.
std::size_t Reports(const FakeEnv& env) {
  std::size_t count = 0;
  // Counts the part of a report that holds no numbers of its own. Each search starts one past the
  // last hit, so that the same report is not found twice.
  for (std::size_t at = env.console.find(" in module QVD4REN  at address ");
       at != std::string::npos;
       at = env.console.find(" in module QVD4REN  at address ", at + 1)) {
    ++count;
  }
  return count;
}

// Only ASCII letters change: the byte \xE4 stays as it is while the z after it becomes Z. That z
// also ends the hex escape; a letter from a to f in its place would be read as part of the number.
TEST(OutputFiles, NamesAreUpperCasedLettersOnly) {
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  writer.OpenOutput("Mixed-\xE4z.txt", 2);
  writer.CloseAllChannels();
  EXPECT_TRUE(env.files.contains(kAns));
  EXPECT_TRUE(env.files.contains("/board/MIXED-\xE4Z.TXT"));
}

// A name is taken whatever its case, and a channel is taken whatever the new name is. Channels run
// from 1 to 255, so 0 and 256 are refused as bad numbers before any question of a duplicate.
TEST(OutputFiles, TheSameFileCannotBeOpenTwice) {
  struct Case {
    const char* name;
    int channel;
    int error;
  };
  // With WELCOME.ANS open on channel 1.
  for (const Case& c : {Case{"WELCOME.ANS", 2, kFileAlreadyOpen},
                        Case{"welcome.msg", 1, kFileAlreadyOpen},
                        Case{"a", 0, kBadFileNameOrNumber},
                        Case{"a", 256, kBadFileNameOrNumber}}) {
    // A raised error ends the run, so each case needs an environment and a writer of its own.
    FakeEnv env;
    LineWriter writer(env);
    writer.OpenOutput("welcome.ans", 1);
    EXPECT_EQ(RaisedError(env, [&] { writer.OpenOutput(c.name, c.channel); }),
              c.error)
        << c.name << " on " << c.channel;
    EXPECT_FALSE(writer.IsOpen(2));
    // Zero and not one: the failed run closes the file on channel 1 as well.
    EXPECT_EQ(env.open_handles(), 0U);
  }
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  // The highest channel there is, next to the refused 256 above.
  writer.OpenOutput("a", 255);
  writer.CloseChannel(1);
  writer.OpenOutput("WELCOME.ANS", 2);  // free again once closed
  EXPECT_TRUE(writer.IsOpen(2));
  EXPECT_EQ(std::string(ErrorMessage(kFileAlreadyOpen)), "File already open");
}

// A full buffer goes out as one piece and the rest follows at close: 1025 bytes make 512, 512 and
// 1. With 0 or an exact multiple of 512 nothing is left over, and WriteOut returns before it would
// make an empty write.
TEST(OutputFiles, ReachTheSystemInPiecesOf512AndTheRestAtClose) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> pieces;
  };
  for (const Case& c :
       {Case{0, {}}, Case{1, {1}}, Case{512, {512}}, Case{513, {512, 1}},
        Case{1024, {512, 512}}, Case{1025, {512, 512, 1}}}) {
    FakeEnv env;
    LineWriter writer(env);
    writer.OpenOutput("welcome.ans", 1);
    Fill(writer, 1, c.bytes);
    writer.CloseChannel(1);
    EXPECT_EQ(PieceSizes(env), c.pieces) << c.bytes;
    EXPECT_EQ(env.files[kAns], std::string(c.bytes, 'x'));
  }
}

// 300 bytes fit into the buffer of 512, so nothing reaches the system until the close. WriteOut
// then truncates before it writes; without that, 4700 of the old 5000 bytes would remain behind
// the new ones.
TEST(OutputFiles, AReplacedFileKeepsItsOldBytesUntilTheFirstWriteOut) {
  FakeEnv env;
  env.files[kAns] = std::string(5000, 'o');
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  Fill(writer, 1, 300);
  EXPECT_EQ(env.files[kAns], std::string(5000, 'o'));
  writer.CloseChannel(1);
  EXPECT_EQ(env.files[kAns], std::string(300, 'x'));
}

// WriteOut truncates before it looks whether the buffer holds anything, so closing without output
// still empties the file, and does so without a single write.
TEST(OutputFiles, AFileClosedEmptyIsCutToZero) {
  FakeEnv env;
  env.files[kAns] = "old screen";
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  writer.OpenOutput("welcome.msg", 2);
  writer.CloseAllChannels();
  EXPECT_EQ(env.files[kAns], "");
  EXPECT_EQ(env.files[kMsg], "");
  EXPECT_TRUE(env.writes.empty());
  EXPECT_EQ(env.open_handles(), 0U);
}

// Closing is lenient where opening is not: a channel never opened, one closed twice and numbers
// outside 1 to 255 all pass without an error.
TEST(OutputFiles, ClosingAChannelWithoutAFileDoesNothing) {
  FakeEnv env;
  LineWriter writer(env);
  writer.CloseChannel(1);
  writer.OpenOutput("a", 1);
  writer.CloseChannel(1);
  writer.CloseChannel(1);
  writer.CloseChannel(0);
  writer.CloseChannel(999);
  EXPECT_EQ(env.open_handles(), 0U);
}

TEST(OutputFiles, EndRunWritesOutAndClosesEverything) {
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  writer.OpenOutput("welcome.msg", 2);
  Fill(writer, 1, 10);
  Fill(writer, 2, 20);
  EXPECT_EQ(ExitStatusOf([&] { writer.EndRun(); }), 0);
  EXPECT_EQ(env.files[kAns], std::string(10, 'x'));
  EXPECT_EQ(env.files[kMsg], std::string(20, 'x'));
  EXPECT_EQ(env.open_handles(), 0U);
  // The normal end makes no report; only an error puts one on the console.
  EXPECT_EQ(env.console, "");
}

// One row of the failure table: a fault injected into one operation, the
// error it must end the run with and what the file holds once the failed
// run has closed everything.
struct FailureCase {
  const char* name;
  // Runs on the fresh environment before the writer is made; may also put an old file in place.
  std::function<void(FakeEnv&)> inject;
  // The steps that must raise `error`, at the latest in the last of them.
  std::function<void(LineWriter&)> act;
  int error;
  std::string content;  // of WELCOME.ANS afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void OpenAns(LineWriter& writer) { writer.OpenOutput("welcome.ans", 1); }

// The size decides where a fault strikes: of 600 bytes, 512 go out while adding and 88 at close;
// 10 go out only at close; with 0 there is just the truncation. `bytes` is captured by value,
// since the function returned outlives this call.
std::function<void(LineWriter&)> WriteThenClose(std::size_t bytes) {
  return [bytes](LineWriter& writer) {
    OpenAns(writer);
    Fill(writer, 1, bytes);
    writer.CloseChannel(1);
  };
}

// An old file is in place, so that the existing file is what fails to open; the rows expect "old"
// afterwards, as a failed opening must not touch it.
std::function<void(FakeEnv&)> OnOpen(FileFault fault) {
  return [fault](FakeEnv& env) {
    env.files[kAns] = "old";
    env.open_fault[kAns] = fault;
  };
}

// No file is put in place, so the opening has to create one and meets the fault there.
std::function<void(FakeEnv&)> OnCreate(FileFault fault) {
  return [fault](FakeEnv& env) { env.create_fault[kAns] = fault; };
}

// The error depends on the operation as well as the fault: kOther gives 67 from an opening but 75
// from a truncation.
std::vector<FailureCase> Failures() {
  const std::string k600(600, 'x');
  return {
      {"read-only file", OnOpen(FileFault::kAccessDenied), OpenAns, 75, "old"},
      {"locked file", OnOpen(FileFault::kSharingViolation), OpenAns, 70, "old"},
      {"no handle", OnOpen(FileFault::kNoHandles), OpenAns, 67, "old"},
      {"other open failure", OnOpen(FileFault::kOther), OpenAns, 67, "old"},
      {"open: no directory", OnOpen(FileFault::kPathNotFound), OpenAns, 76,
       "old"},
      {"open: write-protected", OnOpen(FileFault::kWriteProtected), OpenAns, 70,
       "old"},
      {"open: not ready", OnOpen(FileFault::kNotReady), OpenAns, 71, "old"},
      {"open: bad medium", OnOpen(FileFault::kBadMedium), OpenAns, 72, "old"},
      {"open: write fault", OnOpen(FileFault::kWriteFault), OpenAns, 25, "old"},
      {"open: no device", OnOpen(FileFault::kNoDevice), OpenAns, 68, "old"},
      {"open: device error", OnOpen(FileFault::kDeviceError), OpenAns, 57,
       "old"},
      {"create: directory full", OnCreate(FileFault::kNoDirectoryEntry),
       OpenAns, 67, ""},
      {"create: access denied", OnCreate(FileFault::kAccessDenied), OpenAns, 75,
       ""},
      {"create: no directory", OnCreate(FileFault::kPathNotFound), OpenAns, 76,
       ""},
      {"create: no handle", OnCreate(FileFault::kNoHandles), OpenAns, 67, ""},
      {"current directory unreadable",
       [](FakeEnv& env) { env.path_fault = FileFault::kNoDevice; }, OpenAns, 68,
       ""},
      // The file stays open, its buffer empty: the failed run's closing has
      // nothing left to write.
      {"write fails while adding",
       [](FakeEnv& env) { env.write_fault[kAns] = FileFault::kDeviceError; },
       [](LineWriter& writer) {
         OpenAns(writer);
         // 600 is more than the buffer holds, so the write-out fails inside Fill and no
         // CloseChannel is needed to meet the fault.
         Fill(writer, 1, 600);
       },
       57, ""},
      {"medium full while adding", [](FakeEnv& env) { env.free_bytes = 100; },
       WriteThenClose(600), 61, std::string(100, 'x')},
      {"write refused at close",
       [](FakeEnv& env) { env.write_fault[kAns] = FileFault::kAccessDenied; },
       WriteThenClose(10), 75, ""},
      {"medium full at close", [](FakeEnv& env) { env.free_bytes = 520; },
       WriteThenClose(600), 61, std::string(520, 'x')},
      {"medium full at close, and the close fails",
       [](FakeEnv& env) {
         // The first 512 bytes fit, which leaves space for 8 of the 88 written at close: 520 in
         // the file.
         env.free_bytes = 520;
         // Both faults strike in the same close. The earlier one, from the write, is reported as
         // 61, not the 57 that the close alone would give.
         env.close_fault[kAns] = FileFault::kDeviceError;
       },
       WriteThenClose(600), 61, std::string(520, 'x')},
      {"truncation fails",
       [](FakeEnv& env) {
         // With nothing buffered, the truncation is the only step that can fail, and it leaves the
         // old bytes whole.
         env.files[kAns] = "old";
         env.truncate_fault[kAns] = FileFault::kOther;
       },
       WriteThenClose(0), 75, "old"},
      {"close fails",
       [](FakeEnv& env) { env.close_fault[kAns] = FileFault::kDeviceError; },
       WriteThenClose(600), 57, k600},
      {"close: lock violation",
       [](FakeEnv& env) {
         env.close_fault[kAns] = FileFault::kSharingViolation;
       },
       WriteThenClose(600), 70, k600},
  };
}

class FailureTableTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTableTest, EndsTheRunWithItsErrorAndLeavesTheFileAsItShould) {
  const FailureCase& c = GetParam();
  FakeEnv env;
  // The faults must be set before the writer exists, so that its first use of the environment
  // meets them already.
  c.inject(env);
  LineWriter writer(env);
  EXPECT_EQ(RaisedError(env, [&] { c.act(writer); }), c.error);
  // Exactly one, even where closing the files after the error fails again.
  EXPECT_EQ(Reports(env), 1U);
  EXPECT_FALSE(writer.IsOpen(1));
  EXPECT_EQ(env.open_handles(), 0U);
  // Looking up a missing key yields an empty string, so "" covers a file that was never created as
  // well as an empty one.
  EXPECT_EQ(env.files[kAns], c.content);
}

INSTANTIATE_TEST_SUITE_P(Table, FailureTableTest,
                         ::testing::ValuesIn(Failures()), testing::CaseName());

// WriteOut empties the buffer before it calls the system, which is what keeps the later closing
// from sending the same bytes a second time.
TEST(OutputFiles, AFailedWriteOutIsNotWrittenAgain) {
  FakeEnv env;
  env.write_fault[kAns] = FileFault::kDeviceError;
  LineWriter writer(env);
  OpenAns(writer);
  EXPECT_EQ(RaisedError(env,
                        [&] {
                          writer.SelectChannel(1);
                          // Fills the buffer to the last byte, so that it has to be written out
                          // before "tail" could find space.
                          writer.WriteText(std::string(512, 'a'));
                          writer.WriteText("tail");
                        }),
            kDeviceIoError);
  // The 512 bytes of the failed write-out are gone, not written again by
  // the closing of the failed run; the run ended before the next item.
  EXPECT_EQ(env.files[kAns], "");
  EXPECT_EQ(env.writes.size(), 0U);
}

// A host that takes the first 100 bytes of a write and then meets `then`,
// as a write loop does when the write for the rest fails.
class PartlyTaking : public FakeEnv {
 public:
  explicit PartlyTaking(FileFault then) : then_(then) {}
  // The base class stores the first 100 bytes, so the file really holds them. `then_` is returned
  // even when the write had no more than 100 bytes.
  WriteResult Write(FileHandle handle, std::string_view bytes) override {
    const WriteResult taken = FakeEnv::Write(handle, bytes.substr(0, 100));
    return {taken.written, then_};
  }

 private:
  FileFault then_;
};

// What stopped the write is the error, whatever the write took before it:
// the disk full for a file, a reader or device that stopped taking bytes.
TEST(OutputFiles, APartialWriteEndsWithTheErrorOfWhatStoppedIt) {
  const struct {
    FileFault then;
    int error;
  } rows[] = {
      {FileFault::kMediumFull, kDiskFull},
      {FileFault::kNoDevice, kDeviceUnavailable},
      {FileFault::kDeviceError, kDeviceIoError},
      {FileFault::kAccessDenied, kPathFileAccessError},
      {FileFault::kWriteProtected, kPermissionDenied},
  };
  for (const auto& row : rows) {
    for (std::size_t bytes :
         {std::size_t{600},
          std::size_t{150}}) {  // written out while adding; at close
      PartlyTaking env(row.then);
      LineWriter writer(env);
      OpenAns(writer);
      EXPECT_EQ(RaisedError(env,
                            [&] {
                              Fill(writer, 1, bytes);
                              writer.CloseChannel(1);
                            }),
                row.error)
          << static_cast<int>(row.then) << " after " << bytes;
      EXPECT_FALSE(writer.IsOpen(1));
      EXPECT_EQ(env.open_handles(), 0U);
      // The same for both sizes: the first write is of 512 or of 150 bytes, and 100 are taken of
      // either. A second attempt during the closing would add more.
      EXPECT_EQ(env.files[kAns], std::string(100, 'x'));
    }
  }
}

// The two paths differ, so comparing names is not enough; the identity of the file behind them has
// to show that it is open already.
TEST(OutputFiles, OneFileUnderTwoNamesIsOpenedOnce) {
  // Without an old file, the first opening creates the one that the link leads to.
  for (bool existed : {false, true}) {
    FakeEnv env;
    if (existed) env.files[kAns] = "old";
    env.links[kMsg] = kAns;
    LineWriter writer(env);
    writer.OpenOutput("welcome.ans", 1);
    EXPECT_EQ(RaisedError(env, [&] { writer.OpenOutput("welcome.msg", 2); }),
              kFileAlreadyOpen)
        << existed;
    EXPECT_FALSE(writer.IsOpen(2));
    EXPECT_EQ(env.open_handles(), 0U);  // the second handle too
  }
  FakeEnv env;
  env.links[kMsg] = kAns;
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  writer.CloseChannel(1);
  writer.OpenOutput("welcome.msg", 2);  // free again once closed
  EXPECT_TRUE(writer.IsOpen(2));
}

// A link is no error in itself: its target is not open, so both channels work, and the x's land in
// the target and not in WELCOME.ANS.
TEST(OutputFiles, ALinkToAnotherFileIsNoDuplicate) {
  FakeEnv env;
  env.links[kMsg] = "/board/OTHER.MSG";
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  writer.OpenOutput("welcome.msg", 2);
  Fill(writer, 2, 3);
  writer.CloseAllChannels();
  EXPECT_EQ(env.files["/board/OTHER.MSG"], "xxx");
  EXPECT_EQ(env.files[kAns], "");
}

// The numbers are written out here, so a changed constant can't slip through along with its
// message. 1 and 255 stand for numbers that have no message of their own.
TEST(OutputFiles, MessagesOfTheFileErrors) {
  struct Case {
    int number;
    const char* message;
  };
  for (const Case& c :
       {Case{25, "Device fault"}, Case{52, "Bad file name or number"},
        Case{55, "File already open"}, Case{57, "Device I/O error"},
        Case{61, "Disk full"}, Case{67, "Too many files"},
        Case{68, "Device unavailable"}, Case{70, "Permission denied"},
        Case{71, "Disk not ready"}, Case{72, "Disk-media error"},
        Case{75, "Path/File access error"}, Case{76, "Path not found"},
        Case{6, "Overflow"}, Case{7, "Out of memory"},
        Case{14, "Out of string space"}, Case{1, "Unprintable error"},
        Case{255, "Unprintable error"}}) {
    EXPECT_EQ(ErrorMessage(c.number), c.message) << c.number;
  }
}

}  // namespace
}  // namespace qvd4ren
