// The name entry's drawing: the entered names and the hovered preview on
// the text queue, the floors' move, and the letters, floors and back model
// in the game's main 3D scene.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/runtime/scene/SceneManager.h"
#include "game/object/ObjBoneTurn.h"
#include "game/screens/Rank.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/System.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
namespace ne = nameentry;

namespace {

constexpr f32 kNdPi = 3.14159265358979f;
constexpr f32 kNdDegree = kNdPi / 180.0f;
constexpr int kNdNameY = 592;
constexpr int kNdCharStep = 61;                           // pixels a character
constexpr int kNdNameX[2][2] = {{308, 908}, {348, 868}};  // by screen mode (0, other), player
constexpr u32 kNdPreviewColours[2][4] = {
    {0x330FC8FF, 0x330FC8FF, 0x33FFFFFF, 0x33FFFFFF},
    {0x33FF3CDC, 0x33FF3CDC, 0x33FFFFFF, 0x33FFFFFF},
};
constexpr f32 kNdFloorNear = 520.0f;
constexpr f32 kNdFloorFar = -1980.0f;
constexpr f32 kNdFloorTurn = 15.0f * kNdDegree;
constexpr f32 kNdAppearDepth = 60.0f;
constexpr int kNdAppearFrames = 50;

// Translation, then the Z, Y and X angles (X acts first on a point).
_sMatrix34 ndPlaced(const _sVector3d& pos, const _sVector3d& angle) {
  return objbone::translation(pos) * objbone::axisTurn(2, angle.z) * objbone::axisTurn(1, angle.y) *
         objbone::axisTurn(0, angle.x);
}

int ndNameX(int player) { return kNdNameX[g_iScreenMode != 0 ? 1 : 0][player]; }

// One character of a player's name on the ranking font.
void ndPutChar(int player, int k, char c, const u32 (*colours)[4]) {
  if (g_pVRBFont == nullptr) return;
  vrbFont::Entry* e = g_pVRBFont->add();
  if (e == nullptr) return;
  std::snprintf(e->text, sizeof e->text, player == 0 ? "$c1%c" : "$c2%c", c);
  e->box.ulSlot = acpRank::kFontSlot;
  e->x = ndNameX(player) + kNdCharStep * k;
  e->y = kNdNameY;
  std::memcpy(e->colorTable, acpRank::kRowColours, sizeof acpRank::kRowColours[0]);
  std::memcpy(e->colorTable[1], colours[0], sizeof colours[0]);
  std::memcpy(e->colorTable[2], colours[1], sizeof colours[1]);
}

void ndQueue(ov::_sStandardModel& model) {
  if (!model.isAvailable() || g_pAcpMain == nullptr || g_pAcpMain->m_pSceneManager8 == nullptr) return;
  g_pAcpMain->m_pSceneManager8->addModel(&model);
}

}  // namespace

_sMatrix34 acpRank::letterMatrix(int slot) const {
  const Letter& l = m_letter[slot];
  switch (l.state) {
    case LETTER_APPEAR0:
    case LETTER_APPEAR1: {
      const f32 f = 1.0f - static_cast<f32>(l.count) / static_cast<f32>(kNdAppearFrames);
      const f32 turn = (slot % ne::kColumns < ne::kColumns / 2 ? -90.0f : 90.0f) * kNdDegree * f;
      const _sVector3d at = {l.home.x, l.home.y, l.home.z - kNdAppearDepth * std::sqrt(std::fmax(f, 0.0f))};
      return objbone::axisTurn(1, turn) * ndPlaced(at, l.angle);
    }
    case LETTER_READY: return ndPlaced(l.pos, l.angle);
    default: return _sMatrix34::unit;
  }
}

void acpRank::name_entry_draw() {
  // The names, from the aim phase on while the end is not yet reported.
  if (m_iEntryPhase >= 20 && m_iEntryPhase < 33) {
    for (int p = 0; p < 2; ++p) {
      const u32(*colours)[4] = &kRowColours[1];
      for (int k = 0; k < m_iNameCount[p] && k < ne::kNameLength; ++k) ndPutChar(p, k, m_name[p][k], colours);
    }
  }
  // The hovered letter after the entered ones, blinking.
  if (m_iEntryPhase == 20 && m_iEntryCount % 40 <= 29) {
    for (int p = 0; p < 2; ++p) {
      const int hover = m_iHover[p];
      if (m_iNameCount[p] > 2 || m_bHoverShown[p] == 0 || hover < 0) continue;
      const int letter = ne::name_entry_disp_char_list[hover];
      if (letter < 0 || letter == ne::kLetterDelete || letter == ne::kLetterEnd) continue;
      ndPutChar(p, m_iNameCount[p], ne::entry_char_ascii[letter], kNdPreviewColours);
    }
  }

  // The five moving floors wrap from the far end to the near one.
  for (int k = 0; k < kFloors - 1; ++k) {
    f32 z = m_floor[k].pos.z + name_entry_stage_speed;
    if (name_entry_stage_speed < 0.0f && z <= kNdFloorFar) z = kNdFloorNear;
    if (name_entry_stage_speed >= 0.0f && z >= kNdFloorNear) z = kNdFloorFar;
    m_floor[k].pos.z = z;
  }

  for (int s = 0; s < ne::kSlots; ++s) {
    if (ne::name_entry_disp_char_list[s] < 0 || m_letter[s].state == LETTER_GONE) continue;
    m_letterMatrix[s] = letterMatrix(s);
    ndQueue(m_letterModel[s]);
  }
  const _sMatrix34 turn = objbone::axisTurn(1, kNdFloorTurn);
  for (int k = 0; k < kFloors; ++k) {
    m_floorMatrix[k] = turn * ndPlaced(m_floor[k].pos, m_floor[k].angle);
    ndQueue(m_floorModel[k]);
  }
  m_backMatrix = turn * ndPlaced(m_back.pos, m_back.angle);
  ndQueue(m_backModel);
}
