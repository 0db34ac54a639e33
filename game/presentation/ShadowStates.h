// Shadow roles. A model takes part in the shadows through a three-byte
// descriptor placed on its render states or on the model itself, in the
// engine's user word of each (_sState::pUserData, _sModel::pUserData): casts
// a shadow, receives shadows, shadows itself, each 0 or 1. The render layers
// read it to route the casters of a frame into the shadow layers: a caster
// that shadows itself is drawn into the shadow map by layer 11, one that does
// not by layer 9 (after layer 10 drew the scene without it).
//
// The descriptors are the four constants below; code points at them and
// never owns or changes one.
//
// The draw callbacks of the roles (ShadowStates.cpp):
// - procCallBackSC casts: depth only into the shadow map, with the depth-only
//   shader of the model's kind ("VRB_writeZ_HW", "VRB_writeZ_T_HW" and their
//   two- and four-matrix vertex-blended forms), alpha-tested for punch-through
//   states; blended states cast nothing. Its polygon offset pushes the
//   casters' depths away from the light: the state's bias plus the shader
//   frame's shadow depth bias (ten times it for the orthographic fit) and
//   slope bias.
// - procCallBackSR receives: the state drawn as usual with the shadow depth
//   texture on unit 7 (border depth 1: outside the map is lit) and, for a
//   shader of the constant table, mtxShadowTexBias := the shadow texture
//   matrix times the model's world matrix, row by row. The LSG forms also
//   write the scattering, water and spot constants; the _NS forms leave the
//   blended shapes to layer 8 and the others to layer 10.
// - The combined callbacks cast on their caster layer (11; 9 for the forms
//   without self-shadow) and receive, or draw plainly, elsewhere.
//
// Main thread, in the engine's draw phase (the callbacks); the installers
// where the game sets up its models.
#pragma once

#include "base/platform/Types.h"

namespace ov {
class _sModel;
class _sTree;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov

struct ShadowUserData {
  u8 ucCaster;
  u8 ucReceiver;
  u8 ucSelfShadow;
};
static_assert(sizeof(ShadowUserData) == 3);

inline constexpr ShadowUserData SUD_SCSR{1, 1, 1};     // caster and receiver
inline constexpr ShadowUserData SUD_SCND{1, 0, 1};     // caster only
inline constexpr ShadowUserData SUD_NDSR{0, 1, 1};     // receiver only
inline constexpr ShadowUserData SUD_SCSR_NS{1, 1, 0};  // caster and receiver without self-shadow

// The descriptor a user word holds (null: none).
inline const ShadowUserData* shadowUserData(void* word) { return static_cast<const ShadowUserData*>(word); }

// The callbacks (the argument is not read).
void procCallBackSC(void* data);
void procCallBackSR(void* data);
void procCallBackSRLSG(void* data);
void procCallBackSR_NS(void* data);
void procCallBackSRLSG_NS(void* data);
void procCallBackSCSR(void* data);
void procCallBackSCSRLSG(void* data);
void procCallBackSCND(void* data);
void procCallBackSCNDLSG(void* data);
void procCallBackSCSR_NS(void* data);
void procCallBackSCSRLSG_NS(void* data);

// The installers of the four roles. `flag` selects the light-scattering
// callback. State forms: every state of the database (by name: the one the
// bank manager finds or loads), of the model's shapes or of the tree's
// models gets the role's callback, a null argument, the role's descriptor
// and the user-callback flag. Model forms: the model (or each of the tree's)
// gets the callback, user drawing and the descriptor. Null does nothing.
#define VRB_SHADOW_ROLE_INSTALLERS(Role)                                   \
  void setStateShadow##Role(const char* name, bool flag);                 \
  void setStateShadow##Role(ov::_sSerial::_sSceneDatabase* database, bool flag); \
  void setStateShadow##Role(ov::_sModel* model, bool flag);               \
  void setStateShadow##Role(ov::_sTree* tree, bool flag);                 \
  void setModelShadow##Role(ov::_sModel* model, bool flag);               \
  void setModelShadow##Role(ov::_sTree* tree, bool flag);
VRB_SHADOW_ROLE_INSTALLERS(CasterReceiver)
VRB_SHADOW_ROLE_INSTALLERS(Caster)
VRB_SHADOW_ROLE_INSTALLERS(Receiver)
VRB_SHADOW_ROLE_INSTALLERS(CasterReceiverNoSelf)
#undef VRB_SHADOW_ROLE_INSTALLERS
