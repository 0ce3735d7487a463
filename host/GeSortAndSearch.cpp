/*
 * Sorts a raw byte array of fixed-size records with the header's shared heap sort. RecordBytes
 * turns record indices into byte addresses, passes comparisons to the sorter's virtual Compare,
 * and swaps two records by copying through one record of scratch. The scratch comes from the host
 * allocator and is freed once the sort returns.
 */
#include "host/GeSortAndSearch.h"

#include <cstring>

#include "host/HostGeneral.h"

namespace {

// Records of one size, compared by the sorter and swapped through one record of scratch.
class RecordBytes {
 public:
  RecordBytes(GeSortAndSearch& sorter, unsigned char* data, std::size_t size, void* scratch)
      : sorter_(sorter), data_(data), size_(size), scratch_(scratch) {}

  int Compare(std::size_t i, std::size_t j) const { return sorter_.Compare(At(i), At(j)); }

  void Swap(std::size_t a, std::size_t b) {
    std::memcpy(scratch_, At(a), size_);
    std::memcpy(At(a), At(b), size_);
    std::memcpy(At(b), scratch_, size_);
  }

 private:
  // Record i begins i * size bytes in; with 12-byte records, record 3 begins at byte 36.
  unsigned char* At(std::size_t i) const { return data_ + i * size_; }

  GeSortAndSearch& sorter_;
  unsigned char* data_;
  std::size_t size_;
  void* scratch_;
};

}  // namespace

void GeSortAndSearch::Sort(void* data, int count, int recordSize) {
  if (!data || count < 2 || recordSize <= 0) return;
  void* scratch = HostAlloc(static_cast<std::size_t>(recordSize));
  // Without its one record of scratch the sort cannot swap, so it leaves the array as it was.
  if (!scratch) return;
  RecordBytes records(*this, static_cast<unsigned char*>(data),
                      static_cast<std::size_t>(recordSize), scratch);
  HeapSort(records, static_cast<std::size_t>(count));
  HostFree(scratch);
}
