/*
 * Owns a zeroed, host-allocated per-pixel label array and frees it on destruction.
 */
#include "raster/TraceContext.h"

#include <cstring>
#include <limits>

#include "host/HostGeneral.h"

TraceContext::TraceContext(std::int32_t w, std::int32_t h) {
  if (w <= 0 || h <= 0 ||
      static_cast<std::int64_t>(w) * h > std::numeric_limits<std::int32_t>::max())
    return;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                            sizeof(std::int32_t);
  label = static_cast<std::int32_t*>(HostAlloc(bytes));
  if (!label) return;
  std::memset(label, 0, bytes);
  // Size is set only after allocation succeeds, so a failed context stays 0 x 0.
  width = w;
  height = h;
}

TraceContext::~TraceContext() { HostFreeAndNull(label); }
