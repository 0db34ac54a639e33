// _sLight: an engine light, a camera with a slot in the global light table
// (_sScene::pLightList), a kind, an enabled flag and three colours.
//
// At most four lights are active at once. The active ones and a summary of
// their kinds are one global 8-byte record, _sLight::LightInfo, which every
// scene manager copies into each model it queues; the renderer lights the
// model with the kind-1 lights of that copy. Kind 1 is a directional light
// (its direction is -vDirection); kind 2 is counted and listed after the
// kind-1 lights but not lit by this renderer.
//
// Life of a light: constructed (kind 0, no slot) -> initialize(kind, slot) ->
// enable(true/false) any number of times -> terminate() -> destroyed. The
// destructor leaves the table and the active list alone, so a light is
// terminated first. Operations report no failure: a fifth light is silently
// not made active (it still counts as enabled).
//
// Thread rules: main thread only.
#pragma once

#include "engine/runtime/Camera.h"

namespace ov {

class _sLight : public _sCamera {
 public:
  static constexpr u32 kMaxActive = 4;

  // The summary of the active lights.
  struct LIGHT_INFO {
    u8 ucCode;         // combination code of the kinds (see recount)
    u8 ucCount;        // active lights, 0 to 4
    u8 ucKind1;        // active lights of kind 1
    u8 ucKind12;       // active lights of kind 1 or 2
    u8 ucSlot[kMaxActive];  // their slots: kind 1 first, each kind in order of activation
    bool operator==(const LIGHT_INFO&) const = default;
  };
  static_assert(sizeof(LIGHT_INFO) == 8, "the light record is copied into models as 8 bytes");

  ~_sLight() override = default;

  // The light table, by slot; slots outside the table read null and are not
  // written.
  static _sLight* get(u32 slot);
  static void entry(u32 slot, _sLight* light);
  static void erase(u32 slot);

  // Takes slot (0: the first free slot from 1 up), enters the light there
  // (overwriting an explicit slot's occupant) and stores the kind.
  void initialize(u32 kind, u32 slot);
  // Adds the light to the active list; nothing when four are active or it is
  // already there.
  void attach();
  // Removes the light from the active list, keeping the others' order.
  void detach();
  // Nothing when on equals bEnable; otherwise attach or detach, then
  // bEnable = on (also when attach refused a fifth light).
  void enable(bool on);
  // Out of the active list (when enabled) and the table; kind, slot and flag 0.
  void terminate();

  u32 ulSlot = 0;
  u32 ulKind = 0;
  bool bEnable = false;
  _sSerial::_sVector4d vAmbient = _sSerial::_sVector4d::zero;
  _sSerial::_sVector4d vDiffuse = _sSerial::_sVector4d::zero;
  _sSerial::_sVector4d vSpecular = _sSerial::_sVector4d::zero;

  static LIGHT_INFO LightInfo;
};

}  // namespace ov
