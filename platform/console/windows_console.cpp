// The console of the window program on Windows. The program is a GUI one (no console window of
// its own opens beside the editor's), so its messages go to whatever it has: standard error
// when the parent handed one on (a console, a file or a pipe), else the console of the
// program that started it, else a message box with the same text. The notes in English go
// the same way, after the line they belong to.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/console/terminal_console.h"
#include "platform/windows_text.h"

namespace figedit {

namespace {

// The code page of a codeset name as the C library and iconv spell them; 0 for the 7-bit and
// unknown ones, which get the UTF-8 unchanged.
UINT CodePageOf(std::string_view codeset) {
  if (codeset == "UTF-8") return CP_UTF8;
  if (codeset == "KOI8-R") return 20866;
  if (codeset == "ISO-8859-1") return 28591;
  if (codeset.substr(0, 2) == "CP") {
    UINT page = 0;
    for (const char c : codeset.substr(2)) {
      if (c < '0' || c > '9' || page > 100000) return 0;
      page = page * 10 + static_cast<UINT>(c - '0');
    }
    return page;
  }
  return 0;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool IsOpen(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void WriteAll(HANDLE handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
    if (WriteFile(handle, bytes.data() + done, chunk, &wrote, nullptr) == 0 || wrote == 0) return;
    done += wrote;
  }
}

// The console's input mode before the wait, for the control handler to put back when Ctrl+Break
// or closing the console ends the program in the middle of it.
HANDLE waiting_input = nullptr;
DWORD mode_before_wait = 0;

BOOL WINAPI RestoreInputMode(DWORD) {
  if (waiting_input != nullptr) SetConsoleMode(waiting_input, mode_before_wait);
  return FALSE;  // and then the default: the program ends
}

// One key press from a console: any key, without Enter or echo; Ctrl+C is a key here too.
void WaitForConsoleKey(HANDLE input) {
  DWORD saved = 0;
  if (GetConsoleMode(input, &saved) == 0) return;
  waiting_input = input;
  mode_before_wait = saved;
  SetConsoleCtrlHandler(RestoreInputMode, TRUE);
  SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                    ENABLE_PROCESSED_INPUT));
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(input, &record, 1, &got) == 0 || got == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0) break;
  }
  SetConsoleMode(input, saved);
  SetConsoleCtrlHandler(RestoreInputMode, FALSE);
  waiting_input = nullptr;
}

// Text written to it reaches the console a whole line at a time, without its newline.
class LineBuffer final : public std::streambuf {
 public:
  explicit LineBuffer(TerminalConsole& console) : console_(console) {}
  ~LineBuffer() override {
    if (!line_.empty()) console_.WriteLine(line_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (ch == '\n') {
      console_.WriteLine(line_);
      line_.clear();
    } else {
      line_ += ch;
    }
    return c;
  }

 private:
  TerminalConsole& console_;
  std::string line_;
};

// What the program writes to std::cout or std::cerr, on a console it was not handed: as UTF-16,
// which a console shows whatever its code page, at each newline and each flush.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n') sync();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.find('\n') != std::string::npos) sync();
    return count;
  }
  int sync() override {
    const std::wstring wide = Utf16(pending_);
    pending_.clear();
    DWORD wrote = 0;
    if (!wide.empty()) {
      WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &wrote, nullptr);
    }
    return 0;
  }

 private:
  HANDLE console_;
  std::string pending_;
};

HANDLE OpenConsoleDevice(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Standard output or error on the console: the system's handle, and the C++ stream through it.
void ConnectOutput(DWORD which, std::ostream& stream) {
  const HANDLE console = OpenConsoleDevice(L"CONOUT$");
  if (!IsConsole(console)) return;
  SetStdHandle(which, console);
  // Never freed: the standard streams are flushed after every static object has gone.
  stream.rdbuf(new ConsoleBuffer(console));
  stream.clear();
}

}  // namespace

void ConnectStandardStreams() {
  const bool no_input = !IsOpen(GetStdHandle(STD_INPUT_HANDLE));
  const bool no_output = !IsOpen(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool no_error = !IsOpen(GetStdHandle(STD_ERROR_HANDLE));
  if (!no_input && !no_output && !no_error) return;
  // A console to write to: the parent's, or one this process already has without handles to it
  // (as under wine). None from Explorer, a shortcut or the Start menu: then the messages go to
  // the message box.
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0 && GetLastError() != ERROR_ACCESS_DENIED) return;
  if (no_input) {
    const HANDLE input = OpenConsoleDevice(L"CONIN$");
    if (IsConsole(input)) SetStdHandle(STD_INPUT_HANDLE, input);
  }
  if (no_output) ConnectOutput(STD_OUTPUT_HANDLE, std::cout);
  if (no_error) ConnectOutput(STD_ERROR_HANDLE, std::cerr);
}

std::ostream& TerminalConsole::Notes() {
  if (!notes_) {
    notes_buffer_ = std::make_unique<LineBuffer>(*this);
    notes_ = std::make_unique<std::ostream>(notes_buffer_.get());
  }
  return *notes_;
}

std::string ConvertForTerminal(std::string_view utf8, const char* codeset) {
  const UINT page = codeset != nullptr ? CodePageOf(codeset) : 0;
  if (page == 0 || page == CP_UTF8) return std::string(utf8);
  const std::string converted = FromUtf16(Utf16(utf8), page);
  return converted.empty() && !utf8.empty() ? std::string(utf8) : converted;
}

TerminalConsole::TerminalConsole() {
  // The encoding of standard error when it is redirected: the console's own code page when
  // there is a console, else UTF-8, which the program's manifest makes its code page too.
  const UINT page = GetConsoleOutputCP();
  codeset_ = page == 0 || page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(page);
}

void TerminalConsole::WriteLine(std::string_view text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!IsOpen(error) && AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    // Started from a console without handles of its own: write to that console.
    error = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    if (IsOpen(error)) SetStdHandle(STD_ERROR_HANDLE, error);
  }
  if (IsConsole(error)) {
    // A console shows every character whatever its code page, given UTF-16.
    const std::wstring line = Utf16(std::string(text) + "\n");
    DWORD wrote = 0;
    WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
    return;
  }
  if (IsOpen(error)) {
    WriteAll(error, ConvertForTerminal(text, codeset_.c_str()) + "\n");
    return;
  }
  // Nowhere to write: the lines are shown in a box when the key is waited for.
  boxed_ += std::string(text) + "\n";
}

void TerminalConsole::WaitKey() {
  if (!boxed_.empty()) {
    // The box's button is the key.
    MessageBoxW(nullptr, Utf16(boxed_).c_str(), L"figedit", MB_OK | MB_ICONWARNING);
    boxed_.clear();
    return;
  }
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) {
    WaitForConsoleKey(input);
    return;
  }
  // A pipe or a file gives its next byte; closed or finished input gives nothing to wait for.
  char c = 0;
  static_cast<void>(_read(0, &c, 1));
}

TerminalConsole::~TerminalConsole() {
  // A note's last words without a newline, then the stream, before the box.
  notes_.reset();
  notes_buffer_.reset();
  // Lines never followed by a wait still reach the user.
  if (!boxed_.empty()) MessageBoxW(nullptr, Utf16(boxed_).c_str(), L"figedit", MB_OK);
}

}  // namespace figedit
