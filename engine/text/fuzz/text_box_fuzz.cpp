// Arbitrary UCS-2 text and value lists through a text box: the escape pass,
// then both layouts (horizontal and vertical) in 2D or 3D, with settings
// taken from the input, on a small font loaded on the recording driver.
// Nothing may crash, hang, leak or leave the manager's buffers.
//
// Input: 8 setting bytes, a value count byte with 5 bytes per value (type,
// then 4 value bytes; a string value is the text of the next NUL-terminated
// run of the input's tail), then the text as little-endian UCS-2 units.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontTextBox.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"

namespace {

using ov::_sFontTextBox;
using ov::_sFontDef::Variant;

struct World {
  ov::GLRecorder gl;
  ov::_sFontDatabase font;
  ov::_sFontManager manager;
};

World& world() {
  static World* w = [] {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    auto* made = new World;
    ov::_sScene::initialize();
    // ASCII, the line-break characters and a kana; kerning between two pairs.
    std::vector<u32> codes;
    for (u32 c = 0x21; c < 0x7F; ++c) codes.push_back(c);
    for (u32 c : {0x3001u, 0x3002u, 0x300Cu, 0x300Du, 0x3042u, 0xFF5Du, 0xFF11u}) codes.push_back(c);
    const std::vector<u8> bytes =
        fonttest::fontBytes(fonttest::face(codes), fonttest::options("fuzz", 256, {{'A', 'V', -2}, {'T', 'o', -1}}), false);
    if (made->font.createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0) != 1) __builtin_trap();
    made->manager.initialize(2, 256);
    return made;
  }();
  return *w;
}

f32 pick(u8 b) {
  static const f32 table[] = {0.0f, 1.0f, 0.5f, 2.0f, 20.0f, 200.0f, -10.0f, 1e30f,
                              std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                              3.0f, 64.0f, 7.5f, -0.0f, 1000.0f, 0.001f};
  return table[b % std::size(table)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  if (size < 9) return 0;
  const u8* settings = data;
  const u32 valueCount = data[8] % 6;
  size_t at = 9;
  std::vector<Variant> values(valueCount);
  std::vector<std::string> strings(valueCount);
  for (u32 i = 0; i < valueCount; ++i) {
    Variant& v = values[i];
    v.typeID = static_cast<ov::_sFontDef::VariantTypeID>(at < size ? static_cast<s8>(data[at]) % 6 : 0);
    u32 word = 0;
    for (u32 k = 0; k < 4; ++k) word |= static_cast<u32>(at + 1 + k < size ? data[at + 1 + k] : 0) << (8 * k);
    v.ulValue = word;
    at += 5;
    if (v.typeID == ov::_sFontDef::kTYPE_STRING) {
      // The text: a run of the input bytes after the settings, up to 300.
      const size_t start = at < size ? at + (word % 64) : size;
      for (size_t k = start; k < size && k < start + 300 && data[k] != 0; ++k) strings[i].push_back(static_cast<char>(data[k]));
      v.pString = (word & 0x80000000u) != 0 ? nullptr : strings[i].c_str();
    }
  }
  std::vector<u16> text;
  for (size_t k = at; k + 1 < size; k += 2) text.push_back(static_cast<u16>(data[k] | data[k + 1] << 8));
  text.push_back(0);

  _sFontTextBox box;
  box.pManager = &w.manager;
  box.ulLayoutFlags = settings[0] & 0xF;
  box.bShadow = (settings[0] >> 4) & 1;
  w.manager.ulRenderMode = (settings[0] >> 5) & 1;
  ov::_sFont::_idEncoding = (settings[0] >> 6) % 3;
  box.slAlign = static_cast<s32>(settings[1] % 12) - 1;
  box.fBoxWidth = pick(settings[2]);
  box.fBoxHeight = pick(settings[2] >> 4);
  box.fScaleX = pick(settings[3]);
  box.fScaleY = pick(settings[3] >> 4);
  box.fSpaceX = pick(settings[4]) - 1;
  box.fSpaceY = pick(settings[4] >> 4) - 1;
  box.fBoxX = pick(settings[5]);
  box.fBoxY = pick(settings[5] >> 4);
  if ((settings[6] & 1) != 0) {
    box.mtxBox = ov::_sSerial::_sMatrix34{{{0, -pick(settings[7]), 0, 3}, {pick(settings[7] >> 4), 0, 0, -1}, {0, 0, 1, 0}}};
  }
  box.pValueList = (settings[6] & 2) != 0 ? nullptr : values.data();
  box.ulValueNum = valueCount;

  w.manager.setDatabase(0, &w.font, nullptr);
  const f32 scales[2] = {box.fScaleX, box.fScaleY};
  for (u8 vertical : {0, 1}) {
    box.bVertical = vertical;
    box.putTextCore(text.data());
  }
  // The layouts give the scales back.
  if (std::memcmp(scales, &box.fScaleX, sizeof(f32)) != 0 || std::memcmp(scales + 1, &box.fScaleY, sizeof(f32)) != 0) {
    __builtin_trap();
  }
  // Every queued quad lies in the manager's vertex buffer.
  const ov::_sFontManager::Slot* slot = w.manager.getSlot(0);
  for (u32 i = 0; i < slot->ulItemNum; ++i) {
    const auto* v = slot->pItems[i].pVertices;
    if (v < w.manager.pVertexBuffer || v + 6 > w.manager.pVertexCur) __builtin_trap();
  }
  w.manager.draw();
  w.manager.unsetDatabase(0);
  w.manager.pVertexCur = w.manager.pVertexBuffer;
  w.manager.pwstrBufferCur = w.manager.pwstrBuffer;
  w.manager.ulBufferUsed = 0;
  return 0;
}
