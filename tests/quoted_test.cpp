// Words from outside as messages show them: nothing that could drive a terminal gets
// through, valid UTF-8 stays as it is, and a long word is cut with its length.
#include "platform/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace figedit {
namespace {

// Compares escaped words with the exact text expected, first for bytes that must be escaped and
// then for words over the length limit. Quoted is checked against Escaped with quotes put round
// it, so the two must agree on short words.
TEST(QuotedTest, ControlBytesAndBrokenUtf8AreEscaped) {
  // A \x escape takes in the hex digits that follow it, so some literals below are split before
  // "2J" to keep the 2 a separate character.
  const struct {
    const char* Name;
    std::string Text;
    std::string Want;
  } cases[] = {
      {"plain", "key", "'key'"},
      {"empty", "", "''"},
      {"blank", " ", "' '"},
      {"the title escape", "\x1b]0;owned\x07", "'\\x1b]0;owned\\x07'"},
      {"clear the screen", "\x1b[2J\x1b[H", "'\\x1b[2J\\x1b[H'"},
      {"tab, line feed, carriage return", "a\tb\nc\rd", "'a\\tb\\nc\\rd'"},
      {"a zero byte", std::string("a\0b", 3), "'a\\x00b'"},
      {"delete", "\x7f", "'\\x7f'"},
      {"the C1 control CSI, as UTF-8",
       "\xc2\x9b"
       "2J",
       "'\\u009b2J'"},
      {"a lone C1 byte",
       "\x9b"
       "2J",
       "'\\x9b2J'"},
      {"valid UTF-8 stays", "\xd0\xbc\xd1\x8b\xd1\x88\xd1\x8c \xe2\x82\xac \xf0\x9f\x96\xb1",
       "'\xd0\xbc\xd1\x8b\xd1\x88\xd1\x8c \xe2\x82\xac \xf0\x9f\x96\xb1'"},
      {"an overlong slash", "\xc0\xaf", "'\\xc0\\xaf'"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "'\\xe0\\x80\\xaf'"},
      {"a surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
      {"cut short at the end", "ab\xe2\x82", "'ab\\xe2\\x82'"},
      {"a stray continuation byte", "\x80x", "'\\x80x'"},
      {"Latin-1, not UTF-8", "caf\xe9", "'caf\\xe9'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Quoted(c.Text), c.Want);
    EXPECT_EQ("'" + Escaped(c.Text) + "'", c.Want);
  }
}

TEST(QuotedTest, ALongWordIsCutWithItsLength) {
  // The limit counts characters as shown, while the length in brackets counts bytes of the input.
  // After "abc" an escape of four characters no longer fits into 4, but a euro sign does: it is
  // one character, though three bytes, and the full text has 3 + 3 + 3 = 9.
  const struct {
    const char* Name;
    std::string Text;
    std::size_t Max;
    std::string Want;
  } cases[] = {
      {"just fits", "abcd", 4, "'abcd'"},
      {"one over", "abcde", 4, "'abcd'... (5 bytes)"},
      {"an escape is never cut in half", "abc\x1b", 4, "'abc'... (4 bytes)"},
      {"nor a character", "abc\xe2\x82\xac\xe2\x82\xac", 4, "'abc\xe2\x82\xac'... (9 bytes)"},
      {"100 MB", std::string(100u << 20, 'w'), 40,
       "'" + std::string(40, 'w') + "'... (104857600 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Quoted(c.Text, c.Max), c.Want);
  }
  // 2 is for the quotes and 16 for "... (1000 bytes)".
  EXPECT_EQ(Quoted(std::string(1000, 'x')).size(), 2 + kQuotedMaxChars + 16)
      << "words are cut by default";
  EXPECT_EQ(Escaped("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace figedit
