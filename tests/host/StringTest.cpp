/*
 * Checks HostString value semantics. Copies and assignment give independent texts with their own
 * handles, and a move leaves an empty, usable string. Numbers format as decimals, Append accepts
 * the string itself as its argument, and GetCString truncates to the buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/HostString.h"
#include "tests/support/HostFixture.h"

namespace {

class HostStringTest : public HostFixture {};

TEST_F(HostStringTest, TextsAreCopiedNeverShared) {
  HostString a = HostString::FromCString("movie");
  HostString b(a);
  HostString c;
  c = a;
  ASSERT_TRUE(a.SetCString("other"));
  EXPECT_STREQ(b.CText(), "movie");
  EXPECT_STREQ(c.CText(), "movie");
  EXPECT_NE(a.Handle(), b.Handle());
  EXPECT_NE(a.Handle(), c.Handle());
  EXPECT_TRUE(b.Equals(c));
  EXPECT_FALSE(a.Equals(b));
}

TEST_F(HostStringTest, LengthEqualsAndNumbers) {
  struct Case {
    std::int64_t number;
    const char* text;
  };
  // 2147483648 is one past the int32 maximum, so FromNumber must keep 64 bits.
  const Case cases[] = {{0, "0"}, {320, "320"}, {-17, "-17"}, {2147483648LL, "2147483648"}};
  for (const Case& c : cases) {
    const HostString s = HostString::FromNumber(c.number);
    EXPECT_STREQ(s.CText(), c.text);
    EXPECT_EQ(s.Length(), static_cast<std::int32_t>(std::strlen(c.text)));
    EXPECT_TRUE(s.Equals(HostString::FromCString(c.text)));
  }
  EXPECT_FALSE(HostString::FromCString("abc").Equals(HostString::FromCString("ABC")));
  // A default-made string equals the empty text.
  EXPECT_TRUE(HostString().Equals(HostString::FromCString("")));
}

TEST_F(HostStringTest, AppendBuildsTextIncludingItself) {
  HostString s = HostString::FromCString("<TITLE>");
  ASSERT_TRUE(s.Append(HostString::FromCString("film")));
  ASSERT_TRUE(s.Append("</TITLE>"));
  EXPECT_STREQ(s.CText(), "<TITLE>film</TITLE>");
  HostString twice = HostString::FromCString("ab");
  // A self-append must read the original two characters, so "ab" becomes "abab".
  ASSERT_TRUE(twice.Append(twice));
  EXPECT_STREQ(twice.CText(), "abab");
}

TEST_F(HostStringTest, CStringCopyIsCutToTheBuffer) {
  const HostString s = HostString::FromCString("abcdef");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // A 4-byte buffer takes 3 characters and the terminator. The return value is the number of
  // characters copied, not the full length of 6.
  EXPECT_EQ(s.GetCString(buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  char big[16];
  EXPECT_EQ(s.GetCString(big, sizeof big), 6);
  EXPECT_STREQ(big, "abcdef");
  EXPECT_EQ(s.GetCString(big, sizeof big, 7), 0) << "an unknown conversion copies nothing";
  // A zero-size buffer gets nothing, and the call returns 0.
  EXPECT_EQ(s.GetCString(big, 0), 0);
}

TEST_F(HostStringTest, MovedFromStringIsEmptyAndUsable) {
  HostString a = HostString::FromCString("text");
  HostString b(std::move(a));
  EXPECT_STREQ(b.CText(), "text");
  EXPECT_STREQ(a.CText(), "");  // NOLINT(bugprone-use-after-move): moved-from state is defined
  a = std::move(b);
  EXPECT_STREQ(a.CText(), "text");
}

}  // namespace
