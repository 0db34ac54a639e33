// QvLight: the render adapter's light, an engine light with the values the
// kernel's light server keeps per light: kind, a position or direction, and
// two colours. All zero at construction.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/Light.h"
#include "layout/kernel/FnkStatus.h"

class QvLight : public ov::_sLight {
 public:
  ~QvLight() override = default;

  u32 _lightKind = 0;
  float _vector[3] = {0, 0, 0};
  QvColorReal _color{0, 0, 0, 0};
  QvColorReal _color2{0, 0, 0, 0};
};
