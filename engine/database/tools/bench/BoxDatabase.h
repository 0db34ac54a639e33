// The large database the loading benchmarks read: `boxes` textured boxes,
// each with its own 64 x 64 image, texture, material (shader descriptor
// 0x10102) and shape header, about 18 KB a box. Header only.
#pragma once

#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"

namespace vrbench {

inline std::vector<u8> boxDatabase(int boxes) {
  ov::sdb::SceneBuilder b("large");
  for (int i = 0; i < boxes; ++i) {
    const std::string name = "box" + std::to_string(i);
    auto* image = b.addImage(name, ov::dds::pixelHeader(7, 64, 64, 1), {.seed = static_cast<u32>(i + 1)});
    auto* texture = b.addTexture(name, image);
    auto* material = b.addMaterial(name, {.shaderDesc = 0x10102, .textures = {texture}});
    b.addShapeHeader(name, {{b.addBox(name, {.format = "PNT"}), material}});
  }
  return b.bytes();
}

}  // namespace vrbench
