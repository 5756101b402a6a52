/*
 * Tests the console handling at three levels: the rule for which key ends a wait, whole program
 * runs, and the key prompt alone. The last two put a FakeWin32 behind WindowsEnv, script its keys
 * and events beforehand, and afterwards inspect the calls and console state it recorded. What
 * matters throughout is that the console's code page and modes end as they were found, however the
 * process ends.
 */
#include "host/windows/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "host/fake/fake_win32.h"
#include "host/windows/windows_env.h"
#include "output/run.h"
#include "welcome/welcome_run.h"

namespace qvd4ren {
namespace {

using Key = FakeWin32::Key;

TEST(WindowsConsole, AnyKeyGoingDownEndsTheWaitButAModifierAlone) {
  for (const int key :
       {int{'X'}, int{'1'}, int{'C'} /* Ctrl+C too */, VK_RETURN, VK_ESCAPE,
        VK_SPACE, VK_LEFT, VK_F1, VK_F12, VK_PAUSE, VK_NUMPAD5}) {
    // The same key must count going down and not coming up; otherwise the release of a key pressed
    // earlier could end the wait.
    EXPECT_TRUE(EndsTheWait(true, static_cast<std::uint16_t>(key))) << key;
    EXPECT_FALSE(EndsTheWait(false, static_cast<std::uint16_t>(key))) << key;
  }
  for (const int modifier :
       {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL,
        VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN, VK_CAPITAL,
        VK_NUMLOCK, VK_SCROLL}) {
    EXPECT_FALSE(EndsTheWait(true, static_cast<std::uint16_t>(modifier)))
        << modifier;
  }
}

// Through a double of the system's calls, which can type at a console and
// raise its events: whole runs, and the key prompt.

constexpr Key kCtrlC{'C', true};
constexpr Key kCtrlBreak{VK_CANCEL, true};
constexpr Key kWindowClosed{0};
// The status of a process ended by the default console handler, which gets its turn because
// RestoreOnEvent returns FALSE. The cast makes it negative, as exit statuses are compared as int.
constexpr int kEndedByEvent = static_cast<int>(STATUS_CONTROL_C_EXIT);

TEST(WindowsConsole, TheCodePageAndModesComeBackAtEveryEnd) {
  // The state of an untouched double, against which each run's end is compared.
  const FakeWin32::ConsoleState found = FakeWin32().state;
  const struct {
    const char* what;
    bool console;
    bool failing;  // a directory at WELCOME.ANS
    std::vector<Key> typed_while_writing;
    std::deque<Key> to_come;  // at the key prompt
    int status;
    UINT shown_in;  // the code page of the console output
  } rows[] = {
      {"a normal end", true, false, {}, {}, 0, 437},
      {"a failure, after the key prompt", true, true, {}, {{'X'}}, 1, 437},
      {"Ctrl+Break while the files are written",
       true,
       false,
       {kCtrlBreak},
       {},
       kEndedByEvent,
       437},
      {"the window closed at the key prompt",
       true,
       true,
       {},
       {kWindowClosed},
       kEndedByEvent,
       437},
      {"output that is no console", false, false, {}, {}, 0, found.code_page},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeWin32 win32;
    win32.console = row.console;
    win32.typed_while_writing = row.typed_while_writing;
    win32.to_come = row.to_come;
    if (row.failing) {
      // A directory cannot be opened as the output file, so the run fails and reaches the key
      // prompt.
      win32.Put(L"WELCOME.ANS", {.kind = FakeWin32::File::Kind::kDirectory});
    }
    // Only after the console flag is set: the constructor calls TakeConsole, which looks at once
    // whether output is a console and changes the code page only if so.
    WindowsEnv env(FakeWin32::Calls());
    EXPECT_EQ(ExitStatusOf([&] { qvd4ren::Run(env, WelcomeRun); }), row.status);
    ASSERT_TRUE(win32.at_end.has_value());
    EXPECT_EQ(win32.at_end->code_page, found.code_page);
    EXPECT_EQ(win32.at_end->input_mode, found.input_mode);
    EXPECT_EQ(win32.at_end->output_mode, found.output_mode);
    // Without this, a run that wrote nothing would pass the next check with 0 equal to 0.
    ASSERT_FALSE(win32.output_code_pages.empty());
    // All of the output must have been written in the expected code page, not just the last of it.
    EXPECT_EQ(std::count(win32.output_code_pages.begin(),
                         win32.output_code_pages.end(), row.shown_in),
              win32.output_code_pages.size());
    // A key left over would mean that the prompt was never reached or ended too early.
    EXPECT_TRUE(win32.to_come.empty());
  }
}

// Every row ends its keys with a Y that must stay unread, which shows that the wait took no key
// too many. In the modifier row Shift is read and passed over, X ends the wait and Y remains.
TEST(WindowsConsole, TheKeyPromptDropsTypeAheadAndTakesCtrlCAsAKey) {
  const struct {
    const char* what;
    std::vector<Key> typed_ahead;
    std::vector<Key> typed_in_pause;
    std::deque<Key> to_come;
  } rows[] = {
      {"a key", {}, {}, {{'X'}, {'Y'}}},
      {"Ctrl+C", {}, {}, {kCtrlC, {'Y'}}},
      {"a modifier, then a key", {}, {}, {{VK_SHIFT}, {'X'}, {'Y'}}},
      {"keys typed ahead", {{'A'}, {VK_RETURN}}, {}, {{'X'}, {'Y'}}},
      {"keys typed in the pause", {}, {{'A'}, {VK_RETURN}}, {{'X'}, {'Y'}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeWin32 win32;
    const DWORD found = win32.state.input_mode;
    WindowsEnv env(FakeWin32::Calls());
    win32.typed_ahead = row.typed_ahead;
    win32.typed_in_pause = row.typed_in_pause;
    win32.to_come = row.to_come;
    // The wait returns to its caller instead of ending the process, so there is no exit status,
    // even for Ctrl+C.
    EXPECT_EQ(ExitStatusOf([&] { env.WaitForKeystroke(); }), -1);
    // Ended by the key before the last, which is left.
    ASSERT_EQ(win32.to_come.size(), 1U);
    EXPECT_EQ(win32.to_come.front().code, 'Y');
    // With processed input off, Ctrl+C must not have raised a console event.
    EXPECT_TRUE(win32.events.empty());
    // One key at a time, unechoed, Ctrl+C a key, from before the pause,
    // which comes before the flush, and the mode put back.
    const std::vector<std::string> calls = {"mode", "pause", "flush", "read"};
    // One more than the four listed, for the mode call that restores; the modifier row reads more
    // than once, so the count is a minimum.
    ASSERT_GE(win32.input_calls.size(), calls.size() + 1);
    EXPECT_TRUE(
        std::equal(calls.begin(), calls.end(), win32.input_calls.begin()));
    EXPECT_EQ(win32.input_calls.back(), "mode");
    ASSERT_EQ(win32.mode_in_pause.size(), 1U);
    // Line input, echo and processed input must all be off already during the pause, or keys typed
    // in it could be echoed.
    EXPECT_EQ(win32.mode_in_pause[0] & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                        ENABLE_PROCESSED_INPUT),
              0U);
    EXPECT_EQ(win32.state.input_mode, found);
  }
}

}  // namespace
}  // namespace qvd4ren
