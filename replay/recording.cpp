#include "replay/recording.h"

#include <charconv>
#include <cstdio>

#include "editor/quoted.h"
#include "platform/ports.h"

namespace figedit {

namespace {

struct KindInfo {
  InputKind Kind;
  std::string_view Name;
  std::uint8_t Count;  // values the line holds (keys: 1, or 2 after a 0)
  std::uint16_t Max;   // the largest value
  bool Hex;            // written in hexadecimal, as registers usually are
};

constexpr std::array<KindInfo, kInputKinds> kKinds = {{
    {InputKind::Key, "key", 1, 0xFF, false},
    {InputKind::Mouse, "mouse", 3, 0xFFFF, false},
    {InputKind::Reset, "reset", 2, 0xFFFF, true},
    {InputKind::Vector, "vector", 2, 0xFFFF, true},
    {InputKind::Mode, "mode", 1, 0xFF, true},
}};

const KindInfo& Info(InputKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

// Splits a line into words separated by blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole number, decimal or with 0x hexadecimal, no larger than max.
bool ParseNumber(std::string_view word, std::uint64_t max, std::uint64_t& value) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
  return ec == std::errc() && ptr == end && value <= max;
}

class Parser {
 public:
  Parser(Recording& recording, RecordingError& error) : recording_(recording), error_(error) {}

  bool Run(std::string_view text) {
    int line_number = 0;
    while (!text.empty()) {
      const std::size_t newline = text.find('\n');
      std::string_view line = text.substr(0, newline);
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_number;
      if (!Line(line_number, line)) return false;
    }
    if (!ended_) {
      return Fail(line_number + 1, state_ == State::Header
                                       ? "empty file, not a figedit recording"
                                       : "the recording ends early: there is "
                                         "no end line (was the run cut short?)");
    }
    return true;
  }

 private:
  enum class State { Header, Seed, Inputs, Ended };

  bool Fail(int line, std::string message) {
    error_.Line = line;
    error_.Message = std::move(message);
    return false;
  }

  bool Line(int n, std::string_view line) {
    if (state_ == State::Header) return Header(n, line);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') return true;  // blank or a comment
    if (state_ == State::Ended) return Fail(n, "nothing may follow the end line");
    if (state_ == State::Seed) return Seed(n, words);
    if (words[0] == "end") return End(n, words);
    return Input(n, words);
  }

  bool Header(int n, std::string_view line) {
    const std::string expected =
        std::string(kRecordingMagic) + " " + std::to_string(kRecordingVersion);
    const std::vector<std::string_view> words = Words(line);
    if (words.size() != 3 || words[0] != "figedit" || words[1] != "recording") {
      return Fail(n, "not a figedit recording: the first line must be '" + expected + "'");
    }
    std::uint64_t version = 0;
    if (!ParseNumber(words[2], 0xFFFF, version) || version == 0) {
      return Fail(n, "the version " + Quoted(words[2]) + " is not a whole number from 1");
    }
    if (version != static_cast<std::uint64_t>(kRecordingVersion)) {
      return Fail(n, "recording version " + std::to_string(version) +
                         " is not one this figedit reads (it reads version " +
                         std::to_string(kRecordingVersion) + ")");
    }
    state_ = State::Seed;
    return true;
  }

  bool Seed(int n, const std::vector<std::string_view>& words) {
    std::uint64_t seed = 0;
    if (words[0] != "seed" || words.size() != 2) {
      return Fail(n, "expected the seed line 'seed N' after the first line");
    }
    if (!ParseNumber(words[1], 0xFFFFFFFFu, seed)) {
      return Fail(n,
                  "the seed " + Quoted(words[1]) + " is not a whole number from 0 to 4294967295");
    }
    recording_.Seed = static_cast<std::uint32_t>(seed);
    state_ = State::Inputs;
    return true;
  }

  bool PassNumber(int n, std::string_view word, std::uint32_t& pass) {
    std::uint64_t value = 0;
    if (!ParseNumber(word, 0xFFFFFFFFu, value)) {
      return Fail(n, "the pass " + Quoted(word) + " is not a whole number from 0 to 4294967295");
    }
    pass = static_cast<std::uint32_t>(value);
    if (pass < last_pass_) {
      return Fail(n, "pass " + std::to_string(pass) + " is before pass " +
                         std::to_string(last_pass_) + " of a line above; passes never go back");
    }
    last_pass_ = pass;
    return true;
  }

  bool End(int n, const std::vector<std::string_view>& words) {
    if (words.size() != 2) return Fail(n, "the end line is 'end PASSES'");
    std::uint32_t passes = 0;
    if (!PassNumber(n, words[1], passes)) return false;
    recording_.EndPass = passes;
    state_ = State::Ended;
    ended_ = true;
    return true;
  }

  bool Input(int n, const std::vector<std::string_view>& words) {
    if (words.size() < 2) {
      return Fail(n, "expected 'PASS KIND VALUES...' or 'end PASSES', not " + Quoted(words[0]));
    }
    RecordedInput input;
    if (!PassNumber(n, words[0], input.Pass)) return false;
    const KindInfo* info = nullptr;
    for (const KindInfo& k : kKinds) {
      if (words[1] == k.Name) info = &k;
    }
    if (info == nullptr) {
      return Fail(
          n, "unknown input " + Quoted(words[1]) + " (known: key, mouse, reset, vector, mode)");
    }
    input.Kind = info->Kind;
    std::size_t count = info->Count;
    if (info->Kind == InputKind::Key && words.size() >= 3 && words[2] == "0") count = 2;
    if (words.size() - 2 != count) {
      if (info->Kind == InputKind::Key) {
        return Fail(n, "a key line holds one key code, or 0 and a scan code");
      }
      return Fail(n, "a " + std::string(info->Name) + " line holds " + std::to_string(count) +
                         " values, not " + std::to_string(words.size() - 2));
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t value = 0;
      if (!ParseNumber(words[2 + i], info->Max, value)) {
        return Fail(n, "the value " + Quoted(words[2 + i]) + " is not a whole number from 0 to " +
                           std::to_string(info->Max));
      }
      input.Values[i] = static_cast<std::uint16_t>(value);
    }
    input.Count = static_cast<std::uint8_t>(count);
    recording_.Inputs.push_back(input);
    return true;
  }

  Recording& recording_;
  RecordingError& error_;
  State state_ = State::Header;
  std::uint32_t last_pass_ = 0;
  bool ended_ = false;
};

std::string Number(std::uint16_t value, bool hex) {
  char text[16];
  if (hex) {
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  }
  return text;
}

}  // namespace

std::array<std::uint16_t, 3> DefaultAnswer(InputKind kind) {
  switch (kind) {
    case InputKind::Reset:
      return {kMouseInstalled, 3, 0};  // a driver with three buttons
    case InputKind::Vector:
      return {kMouseDriverVector.Segment, kMouseDriverVector.Offset, 0};  // installed
    case InputKind::Mode:
      return {kVideoMode640x480, 0, 0};
    case InputKind::Key:
    case InputKind::Mouse:
      break;
  }
  return {0, 0, 0};
}

bool ParseRecording(std::string_view text, Recording& recording, RecordingError& error) {
  Recording parsed;
  if (!Parser(parsed, error).Run(text)) return false;
  recording = std::move(parsed);
  return true;
}

std::string FormatHeader(std::uint32_t seed) {
  return std::string(kRecordingMagic) + " " + std::to_string(kRecordingVersion) + "\nseed " +
         std::to_string(seed) + "\n";
}

std::string FormatInput(const RecordedInput& input) {
  const KindInfo& info = Info(input.Kind);
  std::string line = std::to_string(input.Pass);
  line += ' ';
  line += info.Name;
  for (std::size_t i = 0; i < input.Count; ++i) {
    line += ' ';
    line += Number(input.Values[i], info.Hex);
  }
  line += '\n';
  return line;
}

std::string FormatEnd(std::uint32_t passes) {
  return "end " + std::to_string(passes) + "\n";
}

std::string FormatRecording(const Recording& recording) {
  std::string text = FormatHeader(recording.Seed);
  for (const RecordedInput& input : recording.Inputs) text += FormatInput(input);
  text += FormatEnd(recording.EndPass);
  return text;
}

}  // namespace figedit
