// Words from outside as messages show them: nothing that could drive a terminal gets
// through, valid UTF-8 stays as it is, and a long word is cut with its length.
#include "platform/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace figedit {
namespace {

TEST(QuotedTest, ControlBytesAndBrokenUtf8AreEscaped) {
  const struct {
    const char* Name;
    // A std::string and not a const char*, because the zero-byte case holds a NUL in the middle:
    // built from the literal alone it would end after the first letter.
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
      // Characters that show nothing but turn or hide what is around them.
      {"a right-to-left override", "evil\xe2\x80\xaegnp.exe", "'evil\\u202egnp.exe'"},
      {"embeddings and their end", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "'\\u202a\\u202b\\u202c\\u202d'"},
      {"isolates",
       "\xe2\x81\xa6"
       "a\xe2\x81\xa7"
       "b\xe2\x81\xa8"
       "c\xe2\x81\xa9",
       "'\\u2066a\\u2067b\\u2068c\\u2069'"},
      {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "'\\u200e\\u200f\\u061c'"},
      {"zero-width space, joiners, word joiner",
       "a\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d\xe2\x81\xa0z", "'a\\u200b\\u200c\\u200d\\u2060z'"},
      {"a byte order mark and a soft hyphen", "\xef\xbb\xbfx\xc2\xad", "'\\ufeffx\\u00ad'"},
      {"line and paragraph separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "'a\\u2028b\\u2029'"},
      {"a tag, past U+FFFF", "\xf3\xa0\x81\x81", "'\\U000e0041'"},
      {"visible neighbours stay",
       "\xe2\x80\x90\xe2\x80\xaf\xe2\x80\xa7\xef\xbb\xbc\xf0\x9d\x85\xb2",
       "'\xe2\x80\x90\xe2\x80\xaf\xe2\x80\xa7\xef\xbb\xbc\xf0\x9d\x85\xb2'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Quoted(c.Text), c.Want);
    // Escaped must give the same text without the quotes, so one expected string checks both
    // functions.
    EXPECT_EQ("'" + Escaped(c.Text) + "'", c.Want);
  }
}

TEST(QuotedTest, ALongWordIsCutWithItsLength) {
  const struct {
    const char* Name;
    std::string Text;
    // Counts characters of the output, not bytes of the input. An escape such as \x1b needs four
    // of them and is left out whole if it does not fit after "abc", while a three-byte euro sign
    // needs one. The length reported after the cut is still that of the input in bytes.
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
  // Two quotes, the characters kept, and 16 for the tail "... (1000 bytes)".
  EXPECT_EQ(Quoted(std::string(1000, 'x')).size(), 2 + kQuotedMaxChars + 16)
      << "words are cut by default";
  EXPECT_EQ(Escaped("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace figedit
