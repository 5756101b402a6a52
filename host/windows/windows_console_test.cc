#include "host/windows/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qvd4ren {
namespace {

TEST(WindowsConsole, AnyKeyGoingDownEndsTheWaitButAModifierAlone) {
  for (const int key :
       {int{'X'}, int{'1'}, int{'C'} /* Ctrl+C too */, VK_RETURN, VK_ESCAPE,
        VK_SPACE, VK_LEFT, VK_F1, VK_F12, VK_PAUSE, VK_NUMPAD5}) {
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

}  // namespace
}  // namespace qvd4ren
