// The arrangement's debug drawing: the active points of the kinds switched
// on, as boxes and axes in the world and labels on the debug overlay.
#include <cstring>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyBase.h"
#include "game/shell/Main.h"
#include "game/shell/debug/DebugPrint.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kDebugLayer = 8;        // the game view's 3D layer
constexpr float kBoxHalfSize = 5.0f;  // boxes of 10 units around a point

// The kinds of point the drawing tells apart, each with its switch and its
// colour (an ARGB word and the overlay's colour code).
struct PointKind {
  const char* separated;  // the kind as it stands between the separators
  bool TEnemyArrange::*on;
  _sColor8 colour;
  ov::_sFix::FIX_COLOR_TYPE text;
};
const PointKind kKinds[] = {
    {"__nrm__", &TEnemyArrange::m_bDispNrm, _sColor8::white, ov::_sFix::FIX_COLOR_WHITE},
    {"__gaz__", &TEnemyArrange::m_bDispGaz, _sColor8::yellow, ov::_sFix::FIX_COLOR_YELLOW},
    {"__ssp__", &TEnemyArrange::m_bDispSsp, _sColor8::red, ov::_sFix::FIX_COLOR_RED},
    {"__rly__", &TEnemyArrange::m_bDispRly, _sColor8::cyan, ov::_sFix::FIX_COLOR_CYAN},
};

// The kind of a point's name; null for a kind the drawing does not know.
const PointKind* kindOf(const char* name) {
  // The kind is the part after the first separator.
  const char* first = std::strstr(name, "__");
  if (first == nullptr) return nullptr;
  for (const PointKind& kind : kKinds) {
    if (std::strncmp(first, kind.separated, std::strlen(kind.separated)) == 0) return &kind;
  }
  return nullptr;
}

void label(const VRBArrangeArrayElem& point, const _sVector3d& at, int mode, ov::_sFix::FIX_COLOR_TYPE colour) {
  if (!VRBEnemyBase::dpLocate3D(&at)) return;
  const ov::_sSceneManager* view = VRBEnemyBase::getSceneManager();
  _sVector3d screen;
  view->getProject(&screen, &at, &_sMatrix34::unit);
  // Text starts at a cell; a place left of or above the view has none.
  if (screen.x < 0 || screen.y < 0) return;
  dbgPrint::locatePx(static_cast<u32>(screen.x), static_cast<u32>(screen.y));
  const ov::_sFix::FIX_COLOR_TYPE before = dbgPrint::getColor();
  dbgPrint::setColor(colour);
  const char* name = point.entry->bone->name.c_str();
  if (mode == 1) {
    dbgPrint::printf("%s", name);
  } else {
    dbgPrint::printf("%s %d %.1f", name, point.rank, static_cast<double>(point.distance));
  }
  dbgPrint::setColor(before);
}

}  // namespace

void TEnemyArrange::draw() {
  const _sVector3d lo{-kBoxHalfSize, -kBoxHalfSize, -kBoxHalfSize};
  const _sVector3d hi{kBoxHalfSize, kBoxHalfSize, kBoxHalfSize};
  for (const VRBArrangeArrayElem& point : m_active) {
    const PointKind* kind = kindOf(point.entry->bone->name.c_str());
    if (kind == nullptr || !(this->*(kind->on))) continue;
    const _sMatrix34 world = worldMatrix(point);
    putCube(lo, hi, kind->colour, world, kDebugLayer);
    putAxis(&world, kDebugLayer);
    if (m_iDispLabel > 0) label(point, {world.m[0][3], world.m[1][3], world.m[2][3]}, m_iDispLabel, kind->text);
  }
}
