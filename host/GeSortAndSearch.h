#pragma once
#include <cstddef>
#include <utility>

// Sorts arrays of fixed-size records in place by a virtual comparison: a heap sort, so no
// storage beyond one record of scratch, taken from the host allocator. When that one record
// cannot be had the array stays as it was.
class GeSortAndSearch {
 public:
  virtual ~GeSortAndSearch() = default;

  // Negative when a comes before b, positive when after, 0 when equal.
  virtual int Compare(const void* a, const void* b) = 0;

  // Orders count records of recordSize bytes at data so that Compare never answers positive for
  // a record and its successor. Equal records come in no defined order.
  void Sort(void* data, int count, int recordSize);

  // Sort for an array of T whose comparison, compare(a, b), answers as Compare would: the same
  // heap sort, so equal records come out in the same order as by Sort, but with the comparison
  // made in place and records moved whole, where Sort calls Compare and copies bytes. It needs
  // no scratch from the host.
  template <typename T, typename Comparison>
  static void SortTyped(T* data, int count, Comparison compare);

 protected:
  // The heap sort both share, over records that answer Compare(i, j) and Swap(i, j).
  template <typename Records>
  static void HeapSort(Records& records, std::size_t n);

 private:
  template <typename Records>
  static void SiftDown(Records& records, std::size_t i, std::size_t n);
};

// Moves record i down until neither child of it within the first n records is larger.
template <typename Records>
void GeSortAndSearch::SiftDown(Records& records, std::size_t i, std::size_t n) {
  for (;;) {
    std::size_t largest = i;
    const std::size_t left = 2 * i + 1;
    const std::size_t right = left + 1;
    if (left < n && records.Compare(left, largest) > 0) largest = left;
    if (right < n && records.Compare(right, largest) > 0) largest = right;
    if (largest == i) return;
    records.Swap(i, largest);
    i = largest;
  }
}

template <typename Records>
void GeSortAndSearch::HeapSort(Records& records, std::size_t n) {
  if (n < 2) return;
  for (std::size_t i = n / 2; i-- > 0;) SiftDown(records, i, n);
  for (std::size_t end = n - 1; end > 0; --end) {
    records.Swap(0, end);
    SiftDown(records, 0, end);
  }
}

template <typename T, typename Comparison>
void GeSortAndSearch::SortTyped(T* data, int count, Comparison compare) {
  if (!data || count < 2) return;
  struct Typed {
    T* data;
    Comparison& compare;
    int Compare(std::size_t i, std::size_t j) const { return compare(data[i], data[j]); }
    void Swap(std::size_t i, std::size_t j) const { std::swap(data[i], data[j]); }
  } records{data, compare};
  HeapSort(records, static_cast<std::size_t>(count));
}
