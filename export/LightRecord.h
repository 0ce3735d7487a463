#pragma once
#include "foundation/Vectors.h"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

// One scene light as the raster styles shade with it: colour times brightness, world position.
struct LightRecord : HostAllocated {
  FVector colour{1.0f, 1.0f, 1.0f};
  DVector position;

  // Fills the record from a host light object: colour = brightness (real 90001, default 0) times
  // colour (vector 90000, default black) from its data, position = the offset of its global
  // matrix. False, the record untouched, without an object or its matrix.
  bool FromObject(const HostNodeData* light);

  FVector Colour() const { return colour; }
};
