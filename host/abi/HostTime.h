#pragma once
#include <cstdint>
#include <numeric>

// The host's rational time in seconds: a whole numerator over a positive whole denominator, kept
// reduced, so sums are exact and comparisons (by cross multiplication) never round. The host
// passes times through the service table as such a pair.
class HostTime {
 public:
  constexpr HostTime() = default;
  // A zero denominator has no value; it gives time 0 rather than a fraction that would divide
  // by zero later.
  constexpr HostTime(std::int64_t numerator, std::int64_t denominator = 1) {
    Set(static_cast<__int128>(numerator), static_cast<__int128>(denominator));
  }

  // Frame `frame` at `fps` frames per second: frame / fps seconds.
  static constexpr HostTime FromFrame(std::int64_t frame, std::int64_t fps) { return HostTime(frame, fps); }

  constexpr std::int64_t Numerator() const { return num_; }
  constexpr std::int64_t Denominator() const { return den_; }
  constexpr double Seconds() const { return static_cast<double>(num_) / static_cast<double>(den_); }

  // The whole part of fps × this time, truncated toward zero.
  constexpr std::int32_t FrameAt(std::int32_t fps) const {
    const __int128 frames = static_cast<__int128>(fps) * num_ / den_;
    return static_cast<std::int32_t>(Clamp(frames, INT32_MIN, INT32_MAX));
  }

  friend constexpr HostTime operator+(const HostTime& a, const HostTime& b) {
    HostTime sum;
    sum.Set(static_cast<__int128>(a.num_) * b.den_ + static_cast<__int128>(b.num_) * a.den_,
            static_cast<__int128>(a.den_) * b.den_);
    return sum;
  }
  HostTime& operator+=(const HostTime& other) { return *this = *this + other; }

  friend constexpr bool operator==(const HostTime& a, const HostTime& b) {
    return a.num_ == b.num_ && a.den_ == b.den_;  // both reduced
  }
  friend constexpr bool operator<(const HostTime& a, const HostTime& b) {
    return static_cast<__int128>(a.num_) * b.den_ < static_cast<__int128>(b.num_) * a.den_;
  }
  friend constexpr bool operator>(const HostTime& a, const HostTime& b) { return b < a; }
  friend constexpr bool operator<=(const HostTime& a, const HostTime& b) { return !(b < a); }
  friend constexpr bool operator>=(const HostTime& a, const HostTime& b) { return !(a < b); }

 private:
  static constexpr __int128 Clamp(__int128 v, __int128 lo, __int128 hi) { return v < lo ? lo : v > hi ? hi : v; }
  static constexpr __int128 Gcd(__int128 a, __int128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
      const __int128 r = a % b;
      a = b;
      b = r;
    }
    return a;
  }

  // Reduces n / d and stores it with a positive denominator. A value that does not fit 64 bits
  // after reduction saturates (times that large mean nothing to a scene).
  constexpr void Set(__int128 n, __int128 d) {
    if (d == 0) {
      num_ = 0;
      den_ = 1;
      return;
    }
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const __int128 g = Gcd(n, d);
    if (g > 1) {
      n /= g;
      d /= g;
    }
    if (d > INT64_MAX) {  // keep the value as close as the 64-bit pair allows, then reduce again
      while (d > INT64_MAX) {
        n /= 2;
        d /= 2;
      }
      const __int128 h = Gcd(n, d);
      if (h > 1) {
        n /= h;
        d /= h;
      }
    }
    num_ = static_cast<std::int64_t>(Clamp(n, INT64_MIN + 1, INT64_MAX));
    den_ = static_cast<std::int64_t>(d);
  }

  std::int64_t num_ = 0;
  std::int64_t den_ = 1;
};
