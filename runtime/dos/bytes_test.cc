/*
 * Holds the byte functions to what C asks of memmove, memcpy, memset, memcmp, memchr and strlen,
 * with overlaps, zero counts and bytes above 0x7F as the edge cases.
 */
#include "runtime/dos/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace qvd4ren::dos {
namespace {

TEST(Bytes, MovesOverlappingRunsEitherWay) {
  std::string text = "0123456789";
  // The target lies above the source, so the copy runs from the end; going forwards would give
  // "0101010189".
  MoveBytes(text.data() + 2, text.data(), 6);
  EXPECT_EQ(text, "0101234589");
  text = "0123456789";
  MoveBytes(text.data(), text.data() + 2, 6);
  EXPECT_EQ(text, "2345676789");
  MoveBytes(text.data(), text.data(), 10);
  EXPECT_EQ(text, "2345676789");
}

TEST(Bytes, CopiesAndFillsExactlyTheCount) {
  std::string text = "..........";
  CopyBytes(text.data() + 1, "abc", 3);
  EXPECT_EQ(text, ".abc......");
  CopyBytes(text.data(), "xyz", 0);
  // The value as a byte, as memset takes it.
  FillBytes(text.data() + 5, 0x1DB, 2);
  EXPECT_EQ(text, ".abc.\xDB\xDB...");
  EXPECT_EQ(CopyBytes(text.data(), "", 0), text.data());
}

TEST(Bytes, ComparesBytesAsUnsigned) {
  EXPECT_EQ(CompareBytes("abc", "abc", 3), 0);
  EXPECT_LT(CompareBytes("abc", "abd", 3), 0);
  EXPECT_GT(CompareBytes("abd", "abc", 3), 0);
  // 0xDB is 219 unsigned, above 'a' at 97; as a signed char it would be below.
  EXPECT_GT(CompareBytes("\xDB", "a", 1), 0);
  EXPECT_EQ(CompareBytes("abX", "abY", 2), 0);
  EXPECT_EQ(CompareBytes("a", "b", 0), 0);
}

TEST(Bytes, FindsTheFirstByteAndTheLength) {
  // Split in two, since \xDB would take the b as another hex digit.
  const char text[] =
      "a\xDB"
      "b\xDB";
  EXPECT_EQ(FindByte(text, '\xDB', 4), text + 1);
  EXPECT_EQ(FindByte(text, 0xDB, 4), text + 1);
  EXPECT_EQ(FindByte(text, 'b', 2), nullptr);
  EXPECT_EQ(FindByte(text, 'a', 0), nullptr);
  EXPECT_EQ(TextLength(text), 4U);
  EXPECT_EQ(TextLength(""), 0U);
}

}  // namespace
}  // namespace qvd4ren::dos
