#pragma once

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
};
