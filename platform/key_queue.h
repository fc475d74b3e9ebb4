// The key queue between the window's thread (producer) and the converter's
// thread (consumer): a lock-free single-producer ring of 15 keys.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tornavex {

inline constexpr int kKeyQueueCapacity = 15;

// An ordinary key is its character; an extended key is a PC scan code and
// reads as a zero byte followed by that code.
struct Key {
  std::uint8_t code = 0;
  bool extended = false;

  static Key Char(std::uint8_t c) { return Key{c, false}; }
  static Key Extended(std::uint8_t scan_code) { return Key{scan_code, true}; }
  std::string Text() const;
  bool operator==(const Key&) const = default;
};

class KeyQueue {
 public:
  // False (the key is dropped) when 15 keys wait already.
  bool Push(Key key);
  std::optional<Key> Pop();
  bool Empty() const;
  // Consumer side only.
  void Clear();

 private:
  static constexpr std::uint32_t kSlots = kKeyQueueCapacity + 1;
  static std::uint16_t Encode(Key key);
  static Key Decode(std::uint16_t raw);

  std::array<std::atomic<std::uint16_t>, kSlots> slots_{};
  std::atomic<std::uint32_t> head_{0};  // next to pop
  std::atomic<std::uint32_t> tail_{0};  // next to push
};

}  // namespace tornavex
