// The console of the window program: the messages' encoding through the C library's
// converter, and a wait for a key that never hangs on a pipe, at its end or when closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/console/terminal_console.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(ConvertForTerminalTest, MessagesInEachCodeset) {
  struct Case {
    const char* codeset;
    std::string text;
    std::string want_hex;
  };
  const Case cases[] = {
      {"UTF-8", "Нажмите", "D0 9D D0 B0 D0 B6 D0 BC D0 B8 D1 82 D0 B5"},
      {"CP866", "Нажмите", "8D A0 A6 AC A8 E2 A5"},
      {"CP866", "Не смог", "8D A5 20 E1 AC AE A3"},
      {"KOI8-R", "мышь", "CD D9 DB D8"},
      // The C locale's 7-bit codeset: the UTF-8 is passed on, as most terminals show it.
      {"ANSI_X3.4-1968", "мышь", "D0 BC D1 8B D1 88 D1 8C"},
      // A codeset without Cyrillic: transliterated or marked, never cut off.
      {"ISO-8859-1", "a мышь b", ""},
  };
  for (const Case& c : cases) {
    const std::string got = ConvertForTerminal(c.text, c.codeset);
    if (c.want_hex.empty()) {
      EXPECT_EQ(got.front(), 'a') << c.codeset;
      EXPECT_EQ(got.back(), 'b') << c.codeset;
      EXPECT_GE(got.size(), std::string("a ? b").size()) << c.codeset;
    } else {
      EXPECT_EQ(Hex(got), c.want_hex) << c.codeset;
    }
  }
}

// Runs WaitKey with standard input replaced by fd (or closed when fd is -1), then puts the
// real standard input back.
void WaitKeyWithStdin(int fd) {
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  if (fd >= 0) {
    dup2(fd, STDIN_FILENO);
  } else {
    close(STDIN_FILENO);
  }
  TerminalConsole console;
  console.WaitKey();
  dup2(saved, STDIN_FILENO);
  close(saved);
}

TEST(WaitKeyTest, TakesExactlyOneByteFromAPipe) {
  int pipe_fds[2];
  ASSERT_TRUE(test::MakePipe(pipe_fds));
  ASSERT_EQ(write(pipe_fds[1], "xy", 2), 2);
  WaitKeyWithStdin(pipe_fds[0]);
  close(pipe_fds[1]);
  char rest[4] = {};
  EXPECT_EQ(read(pipe_fds[0], rest, sizeof rest), 1);
  EXPECT_EQ(rest[0], 'y');
  close(pipe_fds[0]);
}

TEST(WaitKeyTest, ReturnsAtOnceAtTheEndOfInputOrWhenItIsClosed) {
  int pipe_fds[2];
  ASSERT_TRUE(test::MakePipe(pipe_fds));
  close(pipe_fds[1]);  // a pipe whose writer has gone: end of input
  WaitKeyWithStdin(pipe_fds[0]);
  close(pipe_fds[0]);

  const int null_fd = open(test::NullDevice(), O_RDONLY);
  ASSERT_GE(null_fd, 0);
  WaitKeyWithStdin(null_fd);
  close(null_fd);

  WaitKeyWithStdin(-1);
  SUCCEED() << "none of the waits blocked";
}

}  // namespace
}  // namespace figedit
