/*
 * Runs LineWriter against an in-memory FakeEnv and compares the exact bytes that reach the console
 * or a file. A file line needs its channel opened, then selected, and its bytes are looked at
 * after CloseChannel, which writes out what the buffer still holds. Tests with several cases make
 * a new host and writer for each, so that no text or console column carries over.
 */
#include "output/line_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "host/fake/fake_env.h"
#include "output/run_error.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

using namespace std::string_literals;

class LineWriterTest : public ::testing::Test {
 protected:
  // The bytes one file line gets.
  std::string FileLine(void (*items)(LineWriter&)) {
    FakeEnv env;
    LineWriter writer(env);
    writer.OpenOutput("line.txt", 1);
    writer.SelectChannel(1);
    items(writer);
    writer.EndLine();
    writer.CloseChannel(1);
    // Nothing meant for the file may show up on the console.
    EXPECT_EQ(env.console, "");
    return env.files["/board/LINE.TXT"];
  }

  FakeEnv env_;
  // Declared after env_, so destroyed before it: files still open are closed through that host.
  LineWriter writer_{env_};
};

TEST_F(LineWriterTest, NumbersHaveASignPositionAndOneTrailingSpace) {
  struct Case {
    std::int32_t value;
    const char* form;
  };
  // The smallest value is the longest: its magnitude 2147483648 exists only unsigned, and sign,
  // ten digits and space fill all 12 bytes of the form.
  for (const Case& c :
       {Case{0, " 0 "}, Case{501, " 501 "}, Case{-5, "-5 "},
        Case{1461, " 1461 "},
        Case{std::numeric_limits<std::int32_t>::max(), " 2147483647 "},
        Case{std::numeric_limits<std::int32_t>::min(), "-2147483648 "}}) {
    FakeEnv env;
    LineWriter writer(env);
    writer.WriteNumber(c.value);
    EXPECT_EQ(env.console, c.form);
  }
}

TEST_F(LineWriterTest, ItemsJoinWithNothingBetween) {
  EXPECT_EQ(FileLine([](LineWriter& w) {
              w.WriteText(".  Day");
              w.WriteNumber(501);
              w.WriteText("");
              w.WriteText("of Quenlor");
            }),
            ".  Day 501 of Quenlor\r\n");
}

TEST_F(LineWriterTest, FileBytesGoThroughUnchanged) {
  EXPECT_EQ(FileLine([](LineWriter& w) {
              w.WriteText(std::string(87, ' '));
              // The s suffix keeps the final NUL, at which a plain literal would end.
              w.WriteText("\x1B[31m\t\x1A\xDB\xFF\x80\0"s);
            }),
            std::string(87, ' ') + "\x1B[31m\t\x1A\xDB\xFF\x80\0\r\n"s);
  EXPECT_EQ(FileLine([](LineWriter& w) { w.WriteText(std::string(300, 'x')); }),
            std::string(300, 'x') + "\r\n");
}

TEST_F(LineWriterTest, ConsoleItemsThatDoNotFitStartANewLine) {
  writer_.WriteText(std::string(70, 'a'));
  writer_.WriteText(std::string(10, 'b'));  // 80 fits
  // Column 80 plus 20 is past the width, so a line end comes first.
  writer_.WriteText(std::string(20, 'c'));
  writer_.EndLine();
  writer_.WriteText(std::string(70, 'd'));
  // 70 + 11 = 81, one too many: the number moves down whole, leading space included.
  writer_.WriteNumber(123456789);  // 11 bytes with its spaces
  writer_.EndLine();
  writer_.WriteText(std::string(100, 'e'));  // at column 0: whole
  // The column is now 100, so even one byte starts a new line.
  writer_.WriteText("f");
  EXPECT_EQ(env_.console, std::string(70, 'a') + std::string(10, 'b') + "\r\n" +
                              std::string(20, 'c') + "\r\n" +
                              std::string(70, 'd') + "\r\n 123456789 \r\n" +
                              std::string(100, 'e') + "\r\nf");
}

// EndLine must reset the column: otherwise the second text would count as 67 + 67 = 134 and get an
// extra line end before it.
TEST_F(LineWriterTest, SixtySevenCharacterLinesStayOneLineEach) {
  for (int i = 0; i < 12; ++i) {
    writer_.WriteText(std::string(67, 'x'));
    writer_.EndLine();
  }
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += std::string(67, 'x') + "\r\n";
  EXPECT_EQ(env_.console, twelve);
}

TEST_F(LineWriterTest, EveryLineEndReturnsToTheConsole) {
  writer_.OpenOutput("a", 1);
  writer_.SelectChannel(1);
  writer_.WriteText("file");
  writer_.EndLine();
  writer_.WriteText("console");
  writer_.EndLine();
  writer_.CloseChannel(1);
  EXPECT_EQ(env_.files["/board/A"], "file\r\n");
  EXPECT_EQ(env_.console, "console\r\n");
}

TEST_F(LineWriterTest, SelectingAChannelWithoutAFileIsErrorFiftyTwo) {
  // 0 is the console, 1 had a file but lost it, 2 and 255 never had one, and 256 and -1 must be
  // turned down before they index the records.
  for (int channel : {0, 1, 2, 255, 256, -1}) {
    FakeEnv env;
    LineWriter writer(env);
    writer.OpenOutput("a", 1);
    writer.CloseChannel(1);
    EXPECT_EQ(testing::RaisedError(env, [&] { writer.SelectChannel(channel); }),
              kBadFileNameOrNumber)
        << channel;
  }
}

// A file closed while its channel is selected takes the selection with it:
// what follows goes to the console.
TEST_F(LineWriterTest, ClosingTheSelectedChannelSelectsTheConsole) {
  writer_.OpenOutput("a", 1);
  writer_.SelectChannel(1);
  writer_.WriteText("file");
  writer_.CloseChannel(1);
  writer_.WriteText("console");
  writer_.EndLine();
  // No CR LF here: the line end came after the close and went to the console.
  EXPECT_EQ(env_.files["/board/A"], "file");
  EXPECT_EQ(env_.console, "console\r\n");
}

}  // namespace
}  // namespace qvd4ren
