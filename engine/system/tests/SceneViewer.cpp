#include "engine/system/tests/SceneViewer.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/platform/Platform.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/text/Fix.h"

using ov::_sFix;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sSceneDatabase;

namespace {

// The box turned by kTurnY about y, then kTurnX about x (radians): its
// front, right and top faces show.
constexpr f32 kTurnY = -0.5f;
constexpr f32 kTurnX = 0.4f;
// Where the light comes from in the box's own frame (unit length): the
// front face takes 0.9 of its diffuse colour, the right face 0.4, the top
// 0.17.
constexpr f32 kTowardsLight[3] = {0.4f, 0.1732f, 0.9f};

struct Viewer {
  ov::_sCamera camera;
  ov::_sLight sun;
  ov::_sSceneManager layer;
  ov::_sTree tree;
  _sSceneDatabase* database = nullptr;
  std::string name;
};

Viewer* g_viewer = nullptr;

_sMatrix34 turn() {
  const f32 cy = std::cos(kTurnY), sy = std::sin(kTurnY), cx = std::cos(kTurnX), sx = std::sin(kTurnX);
  // rotY x rotX
  return {{{cy, sy * sx, sy * cx, 0}, {0, cx, -sx, 0}, {-sy, cy * sx, cy * cx, 0}}};
}

}  // namespace

void viewerInitialize() {
  if (g_viewer != nullptr) return;
  g_viewer = new Viewer;
  Viewer& v = *g_viewer;

  const f32 aspect = static_cast<f32>(_sSystem::ulWindowSizeX) / static_cast<f32>(_sSystem::ulWindowSizeY);
  v.camera.vPosition = {0, 0, 6};
  v.camera.vTarget = {0, 0, 0};
  v.camera.vDirection = {0, 0, -1};
  v.camera.setLookAt();
  v.camera.setPerspective(0.8f, aspect, 0.5f, 50.0f);
  v.layer.initialize(0);
  v.layer.attachCamera(&v.camera);

  // vDirection is the way the light travels: against the turned vector
  // towards the light.
  const _sMatrix34 r = turn();
  f32 towards[3];
  for (int i = 0; i < 3; ++i) {
    towards[i] = r.m[i][0] * kTowardsLight[0] + r.m[i][1] * kTowardsLight[1] + r.m[i][2] * kTowardsLight[2];
  }
  v.sun.initialize(1, 0);
  v.sun.vDirection = {-towards[0], -towards[1], -towards[2]};
  v.sun.vAmbient = {0.5f, 0.5f, 0.5f, 1};
  v.sun.vDiffuse = {0.6f, 0.8f, 0.4f, 1};
  v.sun.vSpecular = {1, 1, 1, 1};
  v.sun.enable(true);

  const char* root = std::getenv("VUD_DIR");
  const std::string path = std::string(root != nullptr ? root : ".") + "/" + kViewerDatabase;
  v.database = _sSceneDatabase::createFromFile(path.c_str(), 0, 0);
  if (v.database == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[viewer] the scene database %s did not load: the overlay shows alone.\n",
                             path.c_str());
    v.name = "none";
    return;
  }
  v.name = v.database->name.c_str();
  v.tree.initialize(&v.layer, v.database);
  v.tree.mtxBase = r;
}

void viewerExecute() {
  if (g_viewer == nullptr) return;
  Viewer& v = *g_viewer;
  v.layer.beginPacketList();
  if (v.database != nullptr) {
    v.tree.update();
    v.tree.addScene();
  }
  _sFix::put(0, 0, "frame %u", _sSystem::ulCount);
  _sFix::put(0, 1, "%u fps", _sSystem::getFPS());
  _sFix::put(0, 2, "scene database: %s", v.name.c_str());
}

void viewerTerminate() {
  if (g_viewer == nullptr) return;
  Viewer& v = *g_viewer;
  v.tree.destroy();
  if (v.database != nullptr) v.database->destroy();
  v.sun.terminate();
  v.layer.terminate();
  delete g_viewer;
  g_viewer = nullptr;
}
