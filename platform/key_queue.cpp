/*
 * Keeps up to 15 keys in a ring of 16 atomic slots, each key packed into 16 bits with the code in
 * the low byte and bit 0x100 marking an extended key. Push writes its slot before publishing tail
 * with release, and Pop reads tail with acquire before reading the slot, so a popped slot is
 * always fully written. head and tail are free-running counters.
 */
#include "platform/key_queue.h"

namespace tornavex {

std::string Key::Text() const {
  // An extended key reads as two bytes: a zero byte, then its code.
  if (extended) return std::string{'\0', static_cast<char>(code)};
  return std::string(1, static_cast<char>(code));
}

std::uint16_t KeyQueue::Encode(Key key) {
  return static_cast<std::uint16_t>(key.code | (key.extended ? 0x100 : 0));
}

Key KeyQueue::Decode(std::uint16_t raw) {
  return Key{static_cast<std::uint8_t>(raw & 0xFF), (raw & 0x100) != 0};
}

bool KeyQueue::Push(Key key) {
  const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
  const std::uint32_t head = head_.load(std::memory_order_acquire);
  // Unsigned subtraction counts waiting keys even after tail wraps past zero: head 4294967295 and
  // tail 14 give 15, so the ring is full.
  if (tail - head >= static_cast<std::uint32_t>(kKeyQueueCapacity)) return false;
  // kSlots is 16, which divides 2^32, so tail % kSlots keeps its order when the counter wraps.
  slots_[tail % kSlots].store(Encode(key), std::memory_order_relaxed);
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

std::optional<Key> KeyQueue::Pop() {
  const std::uint32_t head = head_.load(std::memory_order_relaxed);
  const std::uint32_t tail = tail_.load(std::memory_order_acquire);
  if (head == tail) return std::nullopt;
  const Key key = Decode(slots_[head % kSlots].load(std::memory_order_relaxed));
  head_.store(head + 1, std::memory_order_release);
  return key;
}

bool KeyQueue::Empty() const {
  return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

void KeyQueue::Clear() {
  while (Pop()) {
  }
}

}  // namespace tornavex
