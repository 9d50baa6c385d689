// A fuzzer's input, read as the numbers a harness needs; past its end every byte is 0, so a
// short input is still a whole run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace figedit {

class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Next16() {
    const std::uint16_t low = Next();
    return static_cast<std::uint16_t>(low | (Next() << 8));
  }
  std::uint32_t Next32() {
    const std::uint32_t low = Next16();
    return low | (std::uint32_t{Next16()} << 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace figedit
