#pragma once
#include "foundation/Vectors.h"

class MeshRecord;

// Whether the world-space point lies strictly inside the box of the record's points in object
// space, the object's own bounding box. False for a record without points, and for an object
// flattened by its matrix, which has no inside.
bool LiesInsideObjectBox(const MeshRecord& record, const DVector& world);
