// console_parent [--detached] OUT PROGRAM [ARGS...]: starts PROGRAM as a Command Prompt starts
// a window program, on the console of its parent and with no standard handles of its own, with
// a key already waiting in that console's input; waits for it to end (60 s at most) and writes
// to OUT, in UTF-8, its exit code on the first line and then every line the console shows.
// With --detached, as Explorer starts it instead: no console and no handles at all, so that
// what it has to say can only go to a message box; OUT then holds the exit code alone.
// For the Windows stage's checks that such a program's text reaches the user.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

std::wstring Quoted(const std::wstring& word) {
  return L"\"" + word + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool detached = argc > 1 && std::wstring(argv[1]) == L"--detached";
  if (detached) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_parent [--detached] OUT PROGRAM [ARGS...]\n");
    return 64;
  }
  // A console of its own, whatever this program was started with; none at all for --detached.
  FreeConsole();
  if (!detached && AllocConsole() == 0) {
    std::fprintf(stderr, "console_parent: no console could be made (%lu)\n", GetLastError());
    return 1;
  }
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE keys =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD key[2]{};
  for (int i = 0; i < 2; ++i) {
    key[i].EventType = KEY_EVENT;
    key[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
    key[i].Event.KeyEvent.wRepeatCount = 1;
    key[i].Event.KeyEvent.wVirtualKeyCode = 'X';
    key[i].Event.KeyEvent.uChar.UnicodeChar = L'x';
  }
  DWORD written = 0;
  WriteConsoleInputW(keys, key, 2, &written);

  std::wstring command = Quoted(argv[2]);
  for (int i = 3; i < argc; ++i) command += L" " + Quoted(argv[i]);
  // As a Command Prompt does for a window program: no handles handed on.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                     detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "console_parent: cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (!ended) TerminateProcess(process.hProcess, 1);

  std::string shown = ended ? std::to_string(code) + "\n" : "did not end\n";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!detached) GetConsoleScreenBufferInfo(screen, &info);
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; !detached && y <= info.dwCursorPosition.Y; ++y) {
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                &got);
    std::wstring line = row.substr(0, got);
    line.erase(line.find_last_not_of(L' ') + 1);
    shown += Utf8(line) + "\n";
  }
  FILE* out = _wfopen(argv[1], L"wb");
  if (out == nullptr) return 1;
  const bool wrote = std::fwrite(shown.data(), 1, shown.size(), out) == shown.size();
  return std::fclose(out) == 0 && wrote ? 0 : 1;
}
