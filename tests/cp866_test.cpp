// Typed text as BIOS key codes: printable ASCII and the code page 866 letters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/cp866.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TextTranslationTest, PrintablesAsThemselvesCyrillicAsCodePage866) {
  EXPECT_THAT(BiosCodesForText("lL r"), ElementsAre(108, 76, 32, 114));
  // "Нажмите", the first word of the press-any-key line.
  EXPECT_THAT(BiosCodesForText("Нажмите"), ElementsAre(0x8D, 0xA0, 0xA6, 0xAC, 0xA8, 0xE2, 0xA5));
  EXPECT_THAT(BiosCodesForText("АЯапряЁё"),
              ElementsAre(0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xF0, 0xF1));
  // No single-byte code: left out rather than typed as something else.
  EXPECT_THAT(BiosCodesForText("é€😀"), IsEmpty());
  EXPECT_THAT(BiosCodesForText("a\xD0"), ElementsAre('a'));  // cut short
}

TEST(TextTranslationTest, EachSequenceTakesItsLengthAndStrayBytesAreSkipped) {
  struct Case {
    unsigned char lead;
    int length;
  };
  const Case cases[] = {{'a', 1},  {0x7F, 1}, {0x80, 0}, {0xBF, 0},
                        {0xC3, 2}, {0xD0, 2}, {0xE2, 3}, {0xF0, 4}};
  for (const Case& c : cases) EXPECT_EQ(Utf8Length(c.lead), c.length) << int{c.lead};
  // A stray continuation byte is skipped alone; a long sequence takes its bytes and no more.
  EXPECT_THAT(BiosCodesForText("a\x80" "b"), ElementsAre('a', 'b'));
  EXPECT_THAT(BiosCodesForText("😀x€y"), ElementsAre('x', 'y'));
}

}  // namespace
}  // namespace figedit
