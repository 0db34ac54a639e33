// The scene of the presented frame, made with the scene builder: a sky
// database (a box around the viewer whose cloud layer is one colour), and a
// 6-unit cube "cube" and a 400 x 400 ground quad "ground" (normal +z) of a
// grey material with a white texture. Header only.
#pragma once

#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"

namespace vrtest {

constexpr f32 kSkyHalf = 1000.0f;  // the sky box's half size

// A material of the colour with a texture of one texel colour, seen from
// both sides.
inline ov::sdb::_sState* texelMaterial(ov::sdb::SceneBuilder& b, const std::string& name, ov::sdb::_sColor8 texel,
                                       ov::sdb::_sColor8 colour) {
  // The texel is stored blue, green, red, alpha.
  auto* image =
      b.addImage(name, ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true, .rgba = {texel.b, texel.g, texel.r, 255}});
  return b.addMaterial(name, {.cullMode = 2,
                              .ambient = colour,
                              .diffuse = colour,
                              .specular = {0, 0, 0, 255},
                              .emission = {0, 0, 0, 255},
                              .textures = {b.addTexture(name, image, {.mipFilter = 3})}});
}

// The sky database `name` with its dome "<name>_dome".
inline std::vector<u8> skyDatabase(const std::string& name, ov::sdb::_sColor8 cloud) {
  ov::sdb::SceneBuilder sky(name);
  const f32 size = 2 * kSkyHalf;
  sky.addShapeHeader(name + "_dome", {{sky.addBox("dome", {.format = "PNCT", .size = {size, size, size}}),
                                       texelMaterial(sky, "cloud", cloud, {255, 255, 255, 255})}});
  return sky.bytes();
}

// The cube (shape header 0) and the ground (1).
inline std::vector<u8> casterScene() {
  ov::sdb::SceneBuilder scene("presented");
  const ov::sdb::_sColor8 white{255, 255, 255, 255}, grey{160, 160, 160, 255};
  scene.addShapeHeader("cube", {{scene.addBox("cube", {.format = "PNCT", .size = {6, 6, 6}}),
                                 texelMaterial(scene, "cube", white, grey)}});
  scene.addShapeHeader("ground", {{scene.addQuad("ground", {.format = "PNCT", .size = {400, 400, 0}}),
                                   texelMaterial(scene, "ground", white, grey)}});
  return scene.bytes();
}

}  // namespace vrtest
