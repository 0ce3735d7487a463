#include "host/GeSortAndSearch.h"

#include <cstring>

#include "host/HostGeneral.h"

namespace {

// Heap order over records of one size, swapping through one record of scratch.
class RecordHeap {
 public:
  RecordHeap(GeSortAndSearch& sorter, unsigned char* data, std::size_t size, void* scratch)
      : sorter_(sorter), data_(data), size_(size), scratch_(scratch) {}

  unsigned char* At(std::size_t i) const { return data_ + i * size_; }

  void Swap(std::size_t a, std::size_t b) {
    std::memcpy(scratch_, At(a), size_);
    std::memcpy(At(a), At(b), size_);
    std::memcpy(At(b), scratch_, size_);
  }

  // Moves record i down until neither child of it within the first n records is larger.
  void SiftDown(std::size_t i, std::size_t n) {
    for (;;) {
      std::size_t largest = i;
      const std::size_t left = 2 * i + 1;
      const std::size_t right = left + 1;
      if (left < n && sorter_.Compare(At(left), At(largest)) > 0) largest = left;
      if (right < n && sorter_.Compare(At(right), At(largest)) > 0) largest = right;
      if (largest == i) return;
      Swap(i, largest);
      i = largest;
    }
  }

 private:
  GeSortAndSearch& sorter_;
  unsigned char* data_;
  std::size_t size_;
  void* scratch_;
};

}  // namespace

void GeSortAndSearch::Sort(void* data, int count, int recordSize) {
  if (!data || count < 2 || recordSize <= 0) return;
  void* scratch = HostAlloc(static_cast<std::size_t>(recordSize));
  if (!scratch) return;
  RecordHeap heap(*this, static_cast<unsigned char*>(data), static_cast<std::size_t>(recordSize),
                  scratch);
  const std::size_t n = static_cast<std::size_t>(count);
  for (std::size_t i = n / 2; i-- > 0;) heap.SiftDown(i, n);
  for (std::size_t end = n - 1; end > 0; --end) {
    heap.Swap(0, end);
    heap.SiftDown(0, end);
  }
  HostFree(scratch);
}
