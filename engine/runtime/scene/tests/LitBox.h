// The drawing tests' scene under Xvfb: a database with a lit box and a 4 x 4
// texture of one texel colour, written by the scene builder; a camera on +z
// looking at the origin; one directional light shining along -z; and the
// colour the engine's lit shader gives the box's front face; reading a frame
// back. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/database/tests/SceneGraphics.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "testkit/PngWriter.h"

namespace vrtest {

// Ambient (100, 150, 200) and diffuse (200, 100, 50), no emission or
// specular, lit by ambient (0.5, 0.5, 0.5) and diffuse (0.6, 0.8, 0.4) at
// n.l = 1: 0.5 x ambient + diffuse x light diffuse, in 0..255.
inline constexpr int kLitBox[3] = {170, 155, 120};
// The texel of "texel", stored as blue, green, red, alpha.
inline constexpr int kTexel[3] = {220, 40, 160};

// Shape header "box" (a 2 x 2 x 2 box of the shader "s_L"), texture "texel".
inline std::vector<u8> litBoxDatabase(const std::string& name) {
  ov::sdb::SceneBuilder b(name);
  auto* image = b.addImage("texel", ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true, .rgba = {160, 40, 220, 255}});
  b.addTexture("texel", image, {.mipFilter = 3});
  auto* lit = b.addMaterial("lit", {.ambient = {100, 150, 200, 255},
                                    .diffuse = {200, 100, 50, 255},
                                    .specular = {0, 0, 0, 255},
                                    .emission = {0, 0, 0, 255},
                                    .shaderDesc = 0x102});
  b.addShapeHeader("box", {{b.addBox("box", {.format = "PN", .size = {2, 2, 2}}), lit}});
  return b.bytes();
}

// A perspective camera at (0, 0, 6) looking at the origin, for a width x
// height target, near 0.5, far 50.
inline void aimAtTheBox(ov::_sCamera& camera, int width, int height) {
  camera.vPosition = {0, 0, 6};
  camera.vTarget = {0, 0, 0};
  camera.vDirection = {0, 0, -1};
  camera.setLookAt();
  camera.setPerspective(0.8f, static_cast<f32>(width) / static_cast<f32>(height), 0.5f, 50.0f);
}

// The light of kLitBox, made active.
inline void lightTheBox(ov::_sLight& sun) {
  sun.initialize(1, 0);
  sun.vDirection = {0, 0, -1};
  sun.vAmbient = {0.5f, 0.5f, 0.5f, 1};
  sun.vDiffuse = {0.6f, 0.8f, 0.4f, 1};
  sun.vSpecular = {1, 1, 1, 1};
  sun.enable(true);
}

// The red, green and blue of an RGBA pixel within 2 of rgb; the failure
// names the pixel at (x, y) and both colours.
inline ::testing::AssertionResult nearColour(const u8* pixel, int x, int y, const int rgb[3]) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - rgb[c]) > 2) {
      return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(pixel[0]) << ","
                                           << int(pixel[1]) << "," << int(pixel[2]) << ", not " << rgb[0] << ","
                                           << rgb[1] << "," << rgb[2];
    }
  }
  return ::testing::AssertionSuccess();
}

// The window's width x height pixels as RGBA, top row first; kept as the PNG
// `path` for a person to look at.
inline std::vector<u8> readFrame(int width, int height, const std::string& path) {
  std::vector<u8> frame = readWindowPixels(width, height);
  // The window shows colour only: the picture for a person is opaque, or a
  // cleared (alpha 0) half would look white in an image viewer.
  std::vector<u8> shown = frame;
  for (size_t i = 3; i < shown.size(); i += 4) shown[i] = 0xFF;
  EXPECT_TRUE(writePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), shown)) << path;
  return frame;
}

}  // namespace vrtest
