// The editor-form track of a node that is a model: a scene-node track that
// also names the shaders its model uses and holds one default colour per
// colour set. Colour set i is animated by the curve slots 10 + 4i to 13 + 4i
// (red, green, blue, alpha), after the ten node slots.
//
// Filled by the reader and only read afterwards; evaluation keeps no state.
#pragma once

#include "anim/SceneElementProperty.h"

namespace ixo {

class ModelNodeProperty : public SceneNodeProperty {
  PALVOREN_CLASS(ModelNodeProperty, SceneNodeProperty)
 public:
  palvoren::Vector<palvoren::String> _shaderNameVec;
  palvoren::Vector<ov::_sSerial::_sVector4d> _defaultRGBAVec;  // r, g, b, a per colour set

  // Colour set `colorSet` at a frame, from its four curves. A slot that is
  // missing or empty gives that component of the set's default colour, or
  // 0.0 when the set has none. The animated flag is not consulted.
  void calcDiffuseColor(ov::_sSerial::_sVector4d& out, float frame, u32 colorSet) const;
};

}  // namespace ixo
