#include "web/allocation.h"

#include <array>
#include <cstdlib>
#include <new>

namespace {

// The reserve: small blocks, so that memory a queue gave back can set one aside again.
constexpr std::size_t kBlockBytes = 4096;
// Requests up to this size may spend the reserve: a queue's next block, not a large table.
constexpr std::size_t kMaxReservedRequest = 16 * kBlockBytes;

bool g_failed = false;
std::array<void*, 256> g_reserve{};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) g_failed = true;
  return p;
}

// Gives reserve blocks back until an allocation of size succeeds; null when it does not.
void* FromReserve(std::size_t size) {
  if (size > kMaxReservedRequest) return nullptr;
  for (void*& block : g_reserve) {
    if (block == nullptr) continue;
    std::free(block);
    block = nullptr;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  }
  return nullptr;
}

void Refill() {
  for (void*& block : g_reserve) {
    if (block == nullptr) block = std::malloc(kBlockBytes);
    if (block == nullptr) return;
  }
}

// Set aside before anything else is allocated.
const bool g_reserved = (Refill(), true);

}  // namespace

namespace figedit {

bool TakeAllocationFailure() {
  Refill();
  const bool failed = g_failed;
  g_failed = false;
  return failed;
}

}  // namespace figedit

// The replaceable allocation functions; the array forms and the sized deletes come to these.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  if (void* p = FromReserve(size)) return p;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
