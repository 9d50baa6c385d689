// The keyboard buffer the window and the page share: codes in the order they came, an empty
// read, and Ctrl+Break, which acts at the next poll and only once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/key_queue.h"

namespace figedit {
namespace {

TEST(KeyQueue, ReadsCodesInOrderAndZeroWhenEmpty) {
  KeyQueue keys;
  EXPECT_FALSE(keys.Waiting());
  EXPECT_FALSE(keys.Poll());
  EXPECT_EQ(keys.Read(), 0);

  keys.Push('l');
  keys.Push(std::vector<std::uint8_t>{0, 0x48});  // an extended key: 0, then its scan code
  keys.Push('r');
  std::vector<std::uint8_t> read;
  while (keys.Poll()) read.push_back(keys.Read());
  EXPECT_EQ(read, (std::vector<std::uint8_t>{'l', 0, 0x48, 'r'}));
  EXPECT_FALSE(keys.Waiting());
  EXPECT_EQ(keys.Read(), 0);
}

TEST(KeyQueue, BreakRunsItsHandlerAtTheNextPollOnce) {
  // Each way the editor asks for input takes a pending break before any code.
  struct Case {
    const char* name;
    bool (*ask)(KeyQueue&);
  };
  const Case cases[] = {
      {"Poll", [](KeyQueue& k) { return k.Poll(); }},
      {"Read", [](KeyQueue& k) { return k.Read() != 0; }},
      {"CheckBreak",
       [](KeyQueue& k) {
         k.CheckBreak();
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyQueue keys;
    int breaks = 0;
    std::vector<std::uint8_t> queued_at_break;
    keys.SetBreakHandler([&] {
      ++breaks;
      queued_at_break.push_back(keys.Empty() ? 0 : 1);
    });
    keys.Push('x');
    keys.PushBreak();
    EXPECT_EQ(breaks, 0) << "a break waits for the next poll";
    EXPECT_TRUE(keys.Waiting());
    c.ask(keys);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(queued_at_break, std::vector<std::uint8_t>{1}) << "the break comes before the key";
    keys.Poll();
    keys.Read();
    EXPECT_EQ(breaks, 1) << "a break acts once";
  }
}

TEST(KeyQueue, BreakWithoutHandlerIsDroppedAndClearForgetsAll) {
  KeyQueue keys;
  keys.PushBreak();
  EXPECT_TRUE(keys.Waiting());
  EXPECT_FALSE(keys.Poll());
  EXPECT_FALSE(keys.Waiting());

  int breaks = 0;
  keys.SetBreakHandler([&] { ++breaks; });
  keys.Push('a');
  keys.PushBreak();
  keys.Clear();
  EXPECT_FALSE(keys.Waiting());
  EXPECT_FALSE(keys.Poll());
  EXPECT_EQ(breaks, 0);
}

}  // namespace
}  // namespace figedit
