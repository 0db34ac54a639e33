// The body's alignment to the surface under it: a few probes on a circle
// around the body sample the ground's normals, which are summed with the
// normal of the last ground contact; the body's root matrix is rebuilt with
// that up axis and the current heading, each column keeping its length.
// The spiders, the frog boss on its deck and the spider boss on its walls
// differ only in the numbers and rules of one row:
//
//   static constexpr SSurfaceAlignRow kSpiderAlign = {5, 4, 3, 13, SSurfaceAlignRow::SUM_NORMALISE, 0, 1, true};
//   vrbAlignToSurface(kSpiderAlign, {pos, so.getVecFront(), so.getVecUp(), move.m_GroundHit.nrm}, check, &root);
//
// The probes are segment queries of the body's own check module (its type
// mask and flags), read through the collision manager's last result: at
// most `probes` queries a call. Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBCollisionCheckModule;

struct SSurfaceAlignRow {
  enum SUM_RULE : int {
    SUM_NORMALISE = 0,  // with a hit, the sum is made unit; without, kept as it is
    SUM_AVERAGE = 1,    // with a hit, the sum is divided by the number of hits
  };
  float probeRadius;  // the circle's radius, along the front first
  int probes;         // on the circle, 2 pi / probes apart about the world y axis
  float upLength;     // a probe starts this far above the body along its up axis
  float downLength;   // and runs this far down along it
  SUM_RULE sum;
  float blend;         // 0: none; else the up axis moves by this share toward the sum
  float facing;        // 1: the body's z axis is the new front; -1: its opposite
  bool originOnFront;  // the origin is the position plus the new front (else the position)
};

struct SSurfaceAlignInput {
  ov::_sSerial::_sVector3d position;
  ov::_sSerial::_sVector3d front;   // the heading the new front keeps to
  ov::_sSerial::_sVector3d up;      // the body's current up axis
  ov::_sSerial::_sVector3d normal;  // the last ground contact's, the sum's start
};

// Rebuilds *root from the surface: true when it did. False, with *root as
// it was, when the sum lies along the front (a wall straight ahead: no side
// axis can be formed) or when root is null. `hits`, when not null, gets the
// number of probes that hit.
bool vrbAlignToSurface(const SSurfaceAlignRow& row, const SSurfaceAlignInput& in, const VRBCollisionCheckModule& check,
                       ov::_sSerial::_sMatrix34* root, int* hits = nullptr);
