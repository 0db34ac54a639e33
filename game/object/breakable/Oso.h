// VRBOso: the common part of every breakable piece of scenery (the
// stalactites and the signboard set): its identity, state, placement, model,
// collision body and the projections of its score sights; and
// OsoCollisionModule, the body that records which player's shot hit it.
//
//   VRBOso& oso = piece->m_Oso;
//   oso.getProject(&screen, &point, nullptr);         // pixels of the main view
//   float r = oso.getProjectLength(&point, 10, &unit); // 10 units in pixels there
//
// The projections read the game camera and the main view's viewport; with
// no game camera they give zeros (and 0 for a length). Main thread only.
#pragma once

#include <span>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionGridModule.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class VRBOsoSightModule;

// A polygon body that, on a reported segment hit, keeps the low-level hit
// position and the shooting player.
class OsoCollisionModule : public VRBCollisionModelModule {
 public:
  OsoCollisionModule() : VRBCollisionModelModule(1) {}

  // The model body's segment test; a hit asked to be reported (check flag 1)
  // also records the hit as setHitData does. The hit's type word, 0 for none.
  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data) override;
  int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) override;
  // With a result and a check asking for reports: the hit flag set, the
  // result's position kept, and the player taken from the check's flags
  // (player 1 bit: 0, else player 2 bit: 1; neither: kept). Nothing for a
  // null result or a check that asks for no report.
  void setHitData(const tagNL_COLLI_RESULT* result, const VRBCollisionCheckModule* check);
};

class VRBOso {
 public:
  enum Type : int { TYPE_SHOUNYU = 1, TYPE_DAINYU = 2, TYPE_KANBAN = 3 };
  enum State : int { STATE_BROKEN = 1, STATE_INTACT = 2 };

  // The model follows the world matrix (identity until placed).
  VRBOso();
  VRBOso(const VRBOso&) = delete;
  VRBOso& operator=(const VRBOso&) = delete;

  // The world point in pixels of the main view (y down) through the game
  // camera, the depth as clip w / 16777215. The matrix is not used.
  void getProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                  const ov::_sSerial::_sMatrix34* matrix);
  // The same point on the 2D layer, whose width is the game camera's aspect
  // x 768 and whose height is 768. The matrix is not used.
  void getProjectSprite(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                        const ov::_sSerial::_sMatrix34* matrix);
  // A world length at matrix x point in pixels of the main view (null
  // matrix: the point as it stands).
  float getProjectLength(const ov::_sSerial::_sVector3d* in, float length, const ov::_sSerial::_sMatrix34* matrix);

  // The hit position every module of the piece shares: the collision
  // module's.
  ov::_sSerial::_sVector3d& hitPosition() { return m_Collision.m_HitResult.pos; }

  int m_iID = 0;       // index in the manager's table at creation
  int m_iType = 0;     // Type
  int m_iState = STATE_INTACT;
  int m_iTimer = 0;    // frames; the piece counts it down
  ov::_sSerial::_sVector3d m_vPosition = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sMatrix34 m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  int m_iWork[2] = {};
  ov::_sSerial::_sSceneDatabase* m_pSceneDatabase = nullptr;  // not owned
  ov::_sStandardModel m_Model;
  OsoCollisionModule m_Collision;
  VRBCollisionCheckModule m_Check;
};

// A breakable in the breakable-scenery manager's handle table while both
// live, with the sight sets the auto-player reads.
class TOsoBase {
 public:
  // Joins g_pOsoManager's handles when it exists.
  explicit TOsoBase(int kind);
  // Leaves the handles of g_pOsoManager when it is still there.
  virtual ~TOsoBase();
  TOsoBase(const TOsoBase&) = delete;
  TOsoBase& operator=(const TOsoBase&) = delete;

  virtual std::span<VRBOsoSightModule> sightModules() = 0;

  int m_iKind;  // VRBOso::Type
};
