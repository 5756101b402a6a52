// The key prompt of a failed run on a real terminal: which keys end it,
// what it echoes, what it reads and leaves unread, and the terminal's
// modes after a key, a signal that ends the tool and a stop.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/terminal_session.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrompt = "\r\nHit any key to return to system";

constexpr const char* kNotUnderWine =
    "wine reads the terminal in a process of its own, signal keys on";

// A directory where the run fails at its first open and so ends in the
// key prompt.
struct FailingDir : TempDir {
  FailingDir() { fs::create_directory(*this / "WELCOME.ANS"); }
};

// What the tool wrote after the prompt.
std::string AfterPrompt(const TerminalSession& session) {
  const std::size_t at = session.output().find(kPrompt);
  return at == std::string::npos ? "<no prompt>"
                                 : session.output().substr(at + kPrompt.size());
}

void ExpectWaitingForKey(TerminalSession& session) {
  ASSERT_TRUE(session.WaitForOutput(kPrompt)) << session.output();
  ASSERT_TRUE(session.WaitUntil(Moment::kWaitingForKey));
  EXPECT_FALSE(session.Echoes());
}

// Whatever ended the prompt: the terminal's modes as the tool found them,
// and nothing typed left over for the shell.
void ExpectTerminalAsFound(const TerminalSession& session) {
  EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
  EXPECT_EQ(session.UnreadInput(), "");
}

// ---------------------------------------------------------------------------
// One key ends the prompt, whatever came before it.

// A prompt that one key ends: how the tool runs, what happens before its
// key, and the key, which it must read whole and nothing after it.
struct KeyCase {
  const char* name;
  const char* key;
  SessionOptions options{};
  // Brings the tool, whose prompt is shown, to wait for its key.
  void (*until_waiting)(TerminalSession& session) = ExpectWaitingForKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Stopped, then continued: the terminal as found while it is stopped, and
// one-key mode again after.
void StopAndContinue(TerminalSession& session, int stop) {
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Signal(stop);
  ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
  EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
  session.Signal(SIGCONT);
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
}

std::vector<KeyCase> KeyCases() {
  return {
      {"AKey", "x"},
      // Ctrl-C and Ctrl-Z raise no signal, Ctrl-S and Ctrl-Q control no
      // flow: keys too.
      {"CtrlC", "\x03"},
      {"CtrlZ", "\x1a"},
      {"CtrlS", "\x13"},
      {"CtrlQ", "\x11"},
      // Keys of several bytes, taken whole.
      {"Up", "\x1b[A"},
      {"F1", "\x1bOP"},
      {"F5", "\x1b[15~"},
      {"EAcute", "\xC3\xA9"},
      // A shell may leave the terminal non-blocking. The tool, which shares
      // it, waits all the same and leaves its flags alone.
      {"OnATerminalLeftNonBlocking",
       "\x1b[A",
       {.input = Input::kNonBlockingTerminal},
       [](TerminalSession& session) {
         ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
         const int flags = session.InputFlags();
         ASSERT_GE(flags, 0);
         EXPECT_NE(flags & O_NONBLOCK, 0);
       }},
      {"AfterSIGTSTP",
       "x",
       {},
       [](TerminalSession& session) { StopAndContinue(session, SIGTSTP); }},
      {"AfterSIGTTIN",
       "x",
       {},
       [](TerminalSession& session) { StopAndContinue(session, SIGTTIN); }},
      {"AfterSIGTTOU",
       "x",
       {},
       [](TerminalSession& session) { StopAndContinue(session, SIGTTOU); }},
      // Each stop is met as the first was.
      {"AfterTwoStops",
       "x",
       {},
       [](TerminalSession& session) {
         ASSERT_NO_FATAL_FAILURE(StopAndContinue(session, SIGTSTP));
         StopAndContinue(session, SIGTSTP);
       }},
      // A stop no handler sees, after which the shell puts in its own
      // modes: going on takes one-key mode again.
      {"AfterSIGSTOP",
       "x",
       {},
       [](TerminalSession& session) {
         ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
         session.Signal(SIGSTOP);
         ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
         session.SetModes(session.modes_before());
         session.Signal(SIGCONT);
         ExpectWaitingForKey(session);
       }},
      // As under nohup: a signal ignored from the start stays ignored.
      {"AfterASignalIgnoredFromTheStart",
       "x",
       {.ignored_signal = SIGHUP},
       [](TerminalSession& session) {
         ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
         session.Signal(SIGHUP);
         ExpectWaitingForKey(session);
       }},
      // Nothing could continue an orphaned process group, so the kernel
      // discards a stop signal's stop: the prompt goes on in one-key mode.
      {"AfterAStopTheKernelDiscards",
       "x",
       {.job = Job::kOrphaned},
       [](TerminalSession& session) {
         ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
         session.Signal(SIGTSTP);
         ExpectWaitingForKey(session);
       }},
      // In the background the terminal is the job in front's: the tool
      // takes no modes and drops none of its type-ahead, and stops for
      // input. Put in front, it takes its key.
      {"PutInFrontFromTheBackground",
       "x",
       {.job = Job::kBackground, .typed_ahead = "ls"},
       [](TerminalSession& session) {
         ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
         EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
         EXPECT_EQ(session.UnreadInput(), "ls");
         session.BringToFront();
         ExpectWaitingForKey(session);
       }},
      // A terminal that is not the tool's controlling one has no job
      // control: nothing keeps the prompt from its key.
      {"OnATerminalThatIsNotItsControllingOne",
       "x",
       {.job = Job::kNoControllingTerminal}},
  };
}

class KeyPromptTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPromptTest, EndsOnOneKeyReadWholeAndLeavesTheTerminalAsFound) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  const KeyCase& c = GetParam();
  FailingDir dir;
  TerminalSession session(dir, c.options);
  ASSERT_TRUE(session.WaitForOutput(kPrompt)) << session.output();
  ASSERT_NO_FATAL_FAILURE(c.until_waiting(session));
  // What was typed ahead is echoed before the tool starts.
  EXPECT_EQ(session.output(), c.options.typed_ahead + ConsoleBanner() +
                                  Report("Path/File access error", kOpenAnsi) +
                                  std::string(kPrompt));
  const std::optional<std::uint64_t> read_before = session.BytesReadSoFar();
  ASSERT_TRUE(read_before.has_value());
  const std::string key = c.key;
  session.Type(key);
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
  // Every byte of the key read by the tool, none dropped unread.
  const std::optional<std::uint64_t> read_in_all = session.bytes_read_in_all();
  ASSERT_TRUE(read_in_all.has_value());
  EXPECT_EQ(*read_in_all - *read_before, key.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyPromptTest, ::testing::ValuesIn(KeyCases()),
                         CaseName());

// ---------------------------------------------------------------------------
// The pause, a key whose bytes come apart, and signals that end the tool.

// The pause is short: a busy machine may let it pass unseen, and a key
// that arrives after it ends the prompt and tells nothing. Such a try is
// made again, within the time of one session in all.
constexpr int kTries = 5;

TEST(KeyPrompt, AKeyTypedDuringThePauseIsNeitherEchoedNorTaken) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  const Clock::time_point end_by = Clock::now() + SessionBudget();
  for (int attempt = 0; attempt < kTries && Clock::now() < end_by; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir, {.end_by = end_by});
    ASSERT_TRUE(session.WaitForOutput(kPrompt));
    if (!session.WaitUntil(Moment::kPausing)) continue;
    EXPECT_FALSE(session.Echoes());
    session.Type("a");
    // Time for the terminal to take the key in.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!session.IsAt(Moment::kPausing)) continue;
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Type("b");
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_EQ(AfterPrompt(session), "\r\n");
    ExpectTerminalAsFound(session);
    return;
  }
  FAIL() << "no key reached the terminal within the pause";
}

TEST(KeyPrompt, ASignalInThePausePutsTheTerminalBackFirst) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  const Clock::time_point end_by = Clock::now() + SessionBudget();
  for (int attempt = 0; attempt < kTries && Clock::now() < end_by; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir, {.end_by = end_by});
    ASSERT_TRUE(session.WaitForOutput(kPrompt));
    if (!session.WaitUntil(Moment::kPausing)) continue;
    EXPECT_FALSE(session.Echoes());
    session.Signal(SIGTERM);
    EXPECT_EQ(session.Finish(), 128 + SIGTERM);
    EXPECT_EQ(AfterPrompt(session), "");
    ExpectTerminalAsFound(session);
    return;
  }
  FAIL() << "no run was seen in the pause";
}

// As over a slow line, the rest of a key may come a moment after its
// first byte. A try where the test itself came too late to type it in time
// tells nothing and is made again.
TEST(KeyPrompt, AKeyWhoseBytesArriveApartIsTakenWhole) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  const Clock::time_point end_by = Clock::now() + SessionBudget();
  for (int attempt = 0; attempt < kTries && Clock::now() < end_by; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir, {.end_by = end_by});
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Type("\x1b");
    const auto typed = Clock::now();
    // The first byte taken alone, unless the tool ended on it.
    (void)session.WaitUntil(Moment::kWaitingForRestOfKey);
    std::this_thread::sleep_until(typed + std::chrono::milliseconds(25));
    session.Type("[A");
    if (Clock::now() - typed > std::chrono::milliseconds(75)) continue;
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_EQ(AfterPrompt(session), "\r\n");
    ExpectTerminalAsFound(session);
    return;
  }
  FAIL() << "no try typed the rest of the key within 75 ms";
}

// A signal whose default action ends the tool, the last real-time one, 64,
// and one of the first among them.
class KeyPromptSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(KeyPromptSignalTest, PutsTheTerminalBackBeforeTheToolEnds) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  const int signal = GetParam();
  if (UnderQemu() && signal >= SIGRTMIN) {
    // It would end qemu, which keeps the first ones for itself.
    GTEST_SKIP() << strsignal(signal) << " not sent: qemu keeps it for itself";
  }
  FailingDir dir;
  TerminalSession session(dir);
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Signal(signal);
  EXPECT_EQ(session.Finish(), 128 + signal);
  EXPECT_EQ(AfterPrompt(session), "");
  ExpectTerminalAsFound(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyPromptSignalTest,
                         ::testing::Values(SIGUSR1, SIGALRM, SIGPROF,
                                           SIGXCPU /* dumps core */,
                                           SIGRTMIN + 1, SIGRTMAX, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           const char* name = sigabbrev_np(param_info.param);
                           return name != nullptr
                                      ? std::string("SIG") + name
                                      : "Signal" +
                                            std::to_string(param_info.param);
                         });

// Wine reads the terminal in a process of its own and redraws the
// console's text with escape sequences of its own, so there only the text
// is compared and the tool is seen waiting by still running.
TEST(KeyPrompt, UnderWineWaitsForOneKey) {
  if (!UnderWine()) GTEST_SKIP() << "the tests above show more on Linux";
  FailingDir dir;
  TerminalSession session(dir);
  ASSERT_TRUE(session.WaitForOutput("Hit any key to return to system"))
      << session.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string shown = ScreenText(session.output());
  // Wine may redraw a line, but the text is the same.
  EXPECT_EQ(shown, ConsoleBanner() +
                       Report("Path/File access error", kOpenAnsi) +
                       std::string(kPrompt));
  EXPECT_TRUE(session.Running());
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_TRUE(
      ScreenText(session.output()).ends_with(std::string(kPrompt) + "\r\n"));
  EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
}

TEST(KeyPrompt, NotShownAfterANormalRun) {
  TempDir dir;
  TerminalSession session(dir);
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_EQ(UnderWine() ? ScreenText(session.output()) : session.output(),
            ConsoleBanner());
  ExpectTerminalAsFound(session);
}

}  // namespace
}  // namespace qvd4ren::testing
