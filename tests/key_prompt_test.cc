// The key prompt of a failed run on a real terminal: which keys end it,
// what it echoes, what it leaves unread, and the terminal's modes after a
// key, a signal that ends the tool and a stop.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tests/binary_run.h"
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

TEST(KeyPrompt, WaitsForOneKeyThatIsNotEchoed) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  // Ctrl-C and Ctrl-Z raise no signal, Ctrl-S and Ctrl-Q control no flow:
  // keys too.
  for (const char* key : {"x", "\x03", "\x1a", "\x13", "\x11"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    FailingDir dir;
    TerminalSession session(dir);
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    EXPECT_EQ(session.output(),
              ConsoleBanner() + Report("Path/File access error", kOpenAnsi) +
                  std::string(kPrompt));
    session.Type(key);
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_EQ(AfterPrompt(session), "\r\n");
    ExpectTerminalAsFound(session);
  }
}

// The pause is short: a busy machine may let it pass unseen, and a key
// that arrives after it ends the prompt and tells nothing. Such a try is
// made again.
constexpr int kTries = 5;

TEST(KeyPrompt, AKeyTypedDuringThePauseIsNeitherEchoedNorTaken) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir);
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
  for (int attempt = 0; attempt < kTries; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir);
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

TEST(KeyPrompt, AKeyThatSendsSeveralBytesIsTakenWhole) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~", "\xC3\xA9"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    FailingDir dir;
    TerminalSession session(dir);
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Type(key);
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_EQ(AfterPrompt(session), "\r\n");
    ExpectTerminalAsFound(session);
  }
}

// As over a slow line, the rest of a key may come a moment after its
// first byte. A try where the test itself came too late to type it in time
// tells nothing and is made again.
TEST(KeyPrompt, AKeyWhoseBytesArriveApartIsTakenWhole) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  using Clock = std::chrono::steady_clock;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    FailingDir dir;
    TerminalSession session(dir);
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

// A shell may leave the terminal non-blocking. The tool, which shares it,
// waits all the same and leaves its flags alone.
TEST(KeyPrompt, WaitsOnATerminalLeftNonBlocking) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir, {.input = Input::kNonBlockingTerminal});
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  const int flags = session.InputFlags();
  ASSERT_GE(flags, 0);
  EXPECT_NE(flags & O_NONBLOCK, 0);
  session.Type("\x1b[A");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

TEST(KeyPrompt, ASignalThatEndsTheToolPutsTheTerminalBackFirst) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  // The last real-time signal, 64, as well as one of the first.
  for (int signal : {SIGUSR1, SIGALRM, SIGPROF, SIGXCPU /* dumps core */,
                     SIGRTMIN + 1, SIGRTMAX, SIGHUP}) {
    SCOPED_TRACE(std::to_string(signal) + ": " + strsignal(signal));
    if (UnderQemu() && signal >= SIGRTMIN) {
      // It would end qemu, which keeps the first ones for itself.
      std::cout << "[          ] " << strsignal(signal)
                << " not sent: qemu keeps it for itself\n";
      continue;
    }
    FailingDir dir;
    TerminalSession session(dir);
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Signal(signal);
    EXPECT_EQ(session.Finish(), 128 + signal);
    EXPECT_EQ(AfterPrompt(session), "");
    ExpectTerminalAsFound(session);
  }
}

TEST(KeyPrompt, AStopPutsTheTerminalBackAndContinuingWaitsAgain) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(stop));
    FailingDir dir;
    TerminalSession session(dir);
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Signal(stop);
    ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
    EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
    session.Signal(SIGCONT);
    ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
    session.Type("x");
    EXPECT_EQ(session.Finish(), 1);
    EXPECT_EQ(AfterPrompt(session), "\r\n");
    ExpectTerminalAsFound(session);
  }
}

TEST(KeyPrompt, ContinuingAfterAStopNoHandlerSeesTakesOneKeyModeAgain) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir);
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Signal(SIGSTOP);
  ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
  session.SetModes(session.modes_before());  // as a shell does for itself
  session.Signal(SIGCONT);
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

// As under nohup: a signal ignored from the start stays ignored at the
// prompt.
TEST(KeyPrompt, ASignalIgnoredFromTheStartStaysIgnored) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir, {.ignored_signal = SIGHUP});
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Signal(SIGHUP);
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

// Nothing could continue an orphaned process group, so the kernel discards
// a stop signal's stop: the prompt goes on in one-key mode.
TEST(KeyPrompt, AStopThatTheKernelDiscardsKeepsOneKeyMode) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir, {.job = Job::kOrphaned});
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Signal(SIGTSTP);
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

// In the background the terminal is the job in front's: the tool takes no
// modes and drops none of its type-ahead, and stops for input. Put in
// front, it takes its key.
TEST(KeyPrompt, InTheBackgroundLeavesTheTerminalAloneUntilPutInFront) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir, {.job = Job::kBackground, .typed_ahead = "ls"});
  ASSERT_TRUE(session.WaitForOutput(kPrompt)) << session.output();
  ASSERT_TRUE(session.WaitUntil(Moment::kStopped));
  EXPECT_EQ(Describe(session.Modes()), Describe(session.modes_before()));
  EXPECT_EQ(session.UnreadInput(), "ls");
  session.BringToFront();
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

// A terminal that is not the tool's controlling one has no job control:
// nothing keeps the prompt from its key.
TEST(KeyPrompt, OnATerminalThatIsNotItsControllingOneTakesOneKey) {
  if (UnderWine()) GTEST_SKIP() << kNotUnderWine;
  FailingDir dir;
  TerminalSession session(dir, {.job = Job::kNoControllingTerminal});
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey(session));
  session.Type("x");
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(AfterPrompt(session), "\r\n");
  ExpectTerminalAsFound(session);
}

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
