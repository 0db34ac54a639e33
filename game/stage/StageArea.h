// The stage content's record types: the area descriptor of a course area
// and the level-of-detail tables it may point to. The layouts are the
// program's static stage data: keep the fields and their order.
#pragma once

#include "base/platform/Types.h"
#include "game/stage/EventModule.h"

// One course area of the stage content.
struct _sm_stage_data_tbl {
  struct Branch {
    const char* spline;              // course spline file (.ixo)
    const _sm_stage_data_tbl* next;  // the area it leads to; null ends the course
  };
  const char* model;         // scene database file of the stage model
  const char* partName;      // selects the area's skeletons; the area's name
  s32 shadow;                // nonzero: the area's trees cast and receive shadows
  const char* collision;     // ground collision grid file (.pvo)
  SM_EVENT_DATA_TBL* event;  // the area's event table
  s32 unused;
  Branch branch[4];
  const void* lod;  // level-of-detail table or null
};

// A level-of-detail picture: a rectangle in area coordinates textured with
// a picture of the scenery it stands for.
struct _sm_lod_image {
  float point[4][3];    // the corners (x, y, z) in strip order
  const char* texture;  // looked up in the stage's level-of-detail database
};

// The level-of-detail table of an area: the pictures of the quad behind and
// the quad ahead; either may be null.
struct _sm_lod_tbl {
  const _sm_lod_image* back;
  const _sm_lod_image* front;
};

// The descriptor's level-of-detail table (the descriptor keeps it untyped);
// null for a null descriptor or an area without one.
inline const _sm_lod_tbl* getLodTbl(const _sm_stage_data_tbl* area) {
  return area != nullptr ? static_cast<const _sm_lod_tbl*>(area->lod) : nullptr;
}
