// Global allocation functions that can be told to fail, for tests of what the program does
// when memory runs out. Linking tests/support/failing_allocator.cpp into a test executable
// replaces operator new and delete for the whole executable, so it is linked only into the
// executables that need it.
#pragma once

namespace figedit::test {

// The n-th allocation from now fails (0 turns it off). True afterwards when it was reached.
void FailAllocationAfter(int n);
bool FailureWasReached();
// Every allocation fails while on.
void FailEveryAllocation(bool on);
// Blocks handed out and not yet freed.
long LiveBlocks();

// Every allocation fails for the scope's lifetime.
class NoMemory {
 public:
  NoMemory() { FailEveryAllocation(true); }
  ~NoMemory() { FailEveryAllocation(false); }
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
};

}  // namespace figedit::test
