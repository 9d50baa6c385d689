#include "tests/support/failing_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// The replacement hands out malloc blocks and frees them itself; the compiler cannot see that
// the two ends match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

int fail_countdown = 0;  // 0: off; n: the n-th allocation from now fails
bool fail_every = false;
long live_blocks = 0;

void* Allocate(std::size_t size) noexcept {
  if (fail_every) return nullptr;
  if (fail_countdown > 0 && --fail_countdown == 0) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) ++live_blocks;
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  --live_blocks;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace figedit::test {

void FailAllocationAfter(int n) {
  fail_countdown = n;
}

bool FailureWasReached() {
  return fail_countdown == 0;
}

void FailEveryAllocation(bool on) {
  fail_every = on;
}

long LiveBlocks() {
  return live_blocks;
}

}  // namespace figedit::test
