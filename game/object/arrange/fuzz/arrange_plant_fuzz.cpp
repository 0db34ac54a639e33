// Plants built from skeletons and animation databases whose shapes come
// from the input, then stepped: the input gives the blend-bone count and
// names, each animation's frame count, nodes, their names and whether they
// are animated, and a stream of shots, pushes and animation changes. No
// array may be read or written past its end and every step must end; the
// frame stays inside the animation once the advance has run.
//
// Input: byte 0 the bone count (low 4 bits); one name byte per bone; then
// per animation a frame byte, a node-count byte and one name byte per
// node (bit 7: not animated); the rest drives the frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/task/IdManager.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/shell/TaskSystem.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool more() const { return at < size; }
};

std::string nameOf(uint8_t b) {
  static const char* const kNames[] = {"j_root", "j_tip", "j_a", "j_b", "", "j_root"};
  return kNames[(b & 0x7f) % 6];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static const bool ready = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    return true;
  }();
  (void)ready;
  Reader in{data, size};

  ov::sdb::SceneBuilder builder("plant");
  ov::_sSerial::_sSkeleton* skeleton = builder.addSkeleton("si_plant_a");
  const int bones = in.next() & 0x0f;
  std::string parent;
  for (int i = 0; i < bones; ++i) {
    const std::string name = nameOf(in.next()) + std::to_string(i % 3 == 0 ? 0 : i);
    ov::_sSerial::_sBone* bone = builder.addBone(skeleton, name, {.parent = parent, .blendIndex = i});
    if (bone != nullptr) parent = name;
  }

  ixo::AnimDatabase* anims[kPlantAnimNum] = {};
  for (int a = 0; a < kPlantAnimNum; ++a) {
    ixo::writer::Animation anim("fuzz" + std::to_string(a), in.next() % 40);
    const int nodes = in.next() & 0x07;
    for (int n = 0; n < nodes; ++n) {
      const uint8_t b = in.next();
      ixo::writer::NodeTrack& t = anim.nodes.emplace_back();
      t.name = nameOf(b) + std::to_string(n % 3 == 0 ? 0 : n);
      if ((b & 0x80) != 0) continue;
      for (int f = 0; f <= (b & 0x0f); ++f) t.rotationKeys[2].samples.push_back(0.01f * static_cast<float>(f));
    }
    anims[a] = ixo::writer::build(anim);
  }

  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  ov::_sSerial::_sMatrix34 at = ov::_sSerial::_sMatrix34::unit;
  auto* plant = new TAOGrass(7, g_ElemDummy, SI_ROPE, at);
  plant->setUp(SI_ROPE, builder.database(), skeleton, anims);
  check(plant->m_iBlendNum <= VRBArrangeObjectPlant::kBlendMax);
  for (int frame = 0; frame < 200 && in.more(); ++frame) {
    const uint8_t op = in.next();
    VRBArrangeObject_ctrlPlant();
    plant->m_bInScreen = 1;
    if ((op & 0x03) == 1) plant->getHitFunc();
    if ((op & 0x03) == 2) plant->getBodyHitFunc();
    if ((op & 0x03) == 3) plant->setAnimID((op >> 2) % kPlantAnimNum, (op & 0x10) != 0);
    if ((op & 0x20) != 0) plant->setDefault((op >> 6) - 1);
    if ((op & 0x40) != 0) VRBArrangeObject_setFrameSpeedTimes(-0.5f);
    plant->calcFunc();
    VRBArrangeObject_setFrameSpeedTimes(1.0f);
    if (plant->m_bBlend == 0 && plant->m_fLastFrame > 0) {
      check(plant->m_fFrame >= 0 && plant->m_fFrame <= plant->m_fLastFrame);
    }
  }
  --VRBArrangeObjectBase::s_iTotalNum;
  tasks.reset();  // ends the plant before its data
  for (ixo::AnimDatabase* d : anims) {
    if (d != nullptr) d->unlink();
  }
  return 0;
}
