#pragma once
// FArray<T>: the growable array the SWF writer kit and the movie keep their tags, records and
// bytes in. It takes its storage from the host allocator and, unlike Stack<T>, does not look at
// the program-wide out-of-memory flag: a movie must still be written after a renderer ran out of
// memory. A failed growth is answered with false and leaves the array as it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/HostGeneral.h"

template <typename T>
class FArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "FArray moves its elements as bytes");

 public:
  FArray() = default;
  ~FArray() { Clear(); }
  FArray(const FArray&) = delete;
  FArray& operator=(const FArray&) = delete;

  std::size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& Last() { return data_[count_ - 1]; }

  // Makes room for at least n elements; false when the host has no memory for them.
  bool Reserve(std::size_t n) {
    if (n <= capacity_) return true;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
    T* storage = static_cast<T*>(HostAlloc(n * sizeof(T)));
    if (!storage) return false;
    if (count_) std::memcpy(storage, data_, count_ * sizeof(T));
    HostFree(data_);
    data_ = storage;
    capacity_ = n;
    return true;
  }

  // Makes sure the next Push cannot fail, doubling the storage when full.
  bool ReserveOneMore() { return count_ < capacity_ || Reserve(capacity_ < 8 ? 8 : capacity_ * 2); }

  // Appends value; false (nothing stored) when the storage cannot grow.
  bool Push(const T& value) {
    if (!ReserveOneMore()) return false;
    data_[count_++] = value;
    return true;
  }

  // Appends n elements at once; false (nothing stored) when they do not fit.
  bool Append(const T* values, std::size_t n) {
    if (n == 0) return true;
    if (count_ + n > capacity_ && !Reserve(count_ + n > capacity_ * 2 ? count_ + n : capacity_ * 2))
      return false;
    std::memcpy(data_ + count_, values, n * sizeof(T));
    count_ += n;
    return true;
  }

  void RemoveLast() {
    if (count_) --count_;
  }

  // Keeps the storage; only the count drops.
  void Truncate(std::size_t n) {
    if (n < count_) count_ = n;
  }

  // Gives the storage back to the host.
  void Clear() {
    HostFree(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};
