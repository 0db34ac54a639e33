/*
 * Collects text requests in a fixed array and turns them into drawn text boxes once per frame. add
 * and puts only store values and advance m_iEntryNum; exec walks that many entries, copies the
 * request fields into each box, draws through the shared font manager and sets the count back to
 * 0. init must run before the first exec, since it gives each box its manager pointer, and the
 * constructor sees to that.
 */
#include "game/shell/GameFont.h"

#include <cstring>

#include "engine/text/Font.h"
#include "engine/text/FontDatabase.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

vrbFont* g_pVRBFont = nullptr;

namespace {

// The bank manager's font database of "vrbFont_0000.mfo".
constexpr int kBankFont = 1;

// The values every used entry returns to after a frame.
void resetEntry(vrbFont::Entry& e) {
  e.box.ulSlot = 0;
  // Differs from the 255 set by init, so an entry starts at 255 on its first use and at 249 on
  // later ones.
  e.priority = vrbFont::kPriorityReset;
  e.box.slAlign = 0;
  e.scaleX = e.scaleY = 1.0f;
  e.depth = vrbFont::kDepth;
}

}  // namespace

vrbFont::vrbFont() { init(); }

vrbFont::~vrbFont() { finish(); }

void vrbFont::init() {
  m_fontManager.initialize(kFontSlots, kGlyphs);
  m_fontManager.ulRenderMode = 0;
  ov::_sFontDatabase* font = g_pBankManager != nullptr ? g_pBankManager->getFontDatabase(kBankFont) : nullptr;
  if (font != nullptr && font->pDatabase != nullptr) {
    m_fontManager.setDatabase(0, font, g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr);
  }
  ov::_sFont::_idEncoding = ov::_sFont::ENCODING_SJIS;
  for (Entry& e : m_entry) {
    e.boxWidth = kWidth;
    e.boxHeight = kHeight;
    e.box.ulSlot = 0;
    e.box.pManager = &m_fontManager;
    e.box.drawItem.ulBlendMode = 0;
    e.priority = kPriorityInit;
    for (u32& corner : e.colorTable[0]) corner = 0xFFFFFFFFu;
    e.depth = kDepth;
    e.scaleX = e.scaleY = 1.0f;
  }
  m_iEntryNum = 0;
  m_ulDropped = 0;
}

vrbFont::Entry* vrbFont::add() {
  if (m_iEntryNum >= kEntryNum) {
    ++m_ulDropped;
    return nullptr;
  }
  return &m_entry[m_iEntryNum++];
}

void vrbFont::puts(s32 x, s32 y, u32 colour, const char* text) {
  Entry* e = add();
  if (e == nullptr) return;
  e->x = x;
  e->y = y;
  for (u32& corner : e->colorTable[0]) corner = colour;
  // Null text counts as length 0, and the test below keeps it out of memcpy; the entry then holds
  // an empty string and still takes a place. At most 255 bytes are copied, which leaves index 255
  // for the terminator.
  const size_t length = text != nullptr ? strnlen(text, kTextSize - 1) : 0;
  if (length > 0) std::memcpy(e->text, text, length);
  e->text[length] = '\0';
}

void vrbFont::exec() {
  ov::_sFont::_idEncoding = ov::_sFont::ENCODING_EUC;
  for (int i = 0; i < m_iEntryNum; ++i) {
    Entry& e = m_entry[i];
    ov::_sFontTextBox& box = e.box;
    box.fScaleX = e.scaleX;
    box.fScaleY = e.scaleY;
    for (u32 p = 0; p < ov::_sFontTextBox::kPaletteSize; ++p) {
      for (int c = 0; c < 4; ++c) box.colorTable[p][c] = ov::_sSerial::_sColor8(e.colorTable[p][c]);
    }
    box.fBoxWidth = static_cast<f32>(e.boxWidth);
    box.fBoxHeight = static_cast<f32>(e.boxHeight);
    box.fBoxZ = e.depth;
    // An entry at x 100, y 40 lands at 100 - 680 = -580 and 384 - 40 = 344.
    box.fBoxX = static_cast<f32>(e.x) - static_cast<f32>(kWidth / 2);
    box.fBoxY = static_cast<f32>(kHeight / 2) - static_cast<f32>(e.y);
    box.drawItem.slPriority = e.priority;
    // A direct filler may have written all 256 bytes.
    e.text[kTextSize - 1] = '\0';
    box.putText(e.text);
  }
  m_fontManager.draw();
  ov::_sFont::_idEncoding = ov::_sFont::ENCODING_UTF8;
  // Needs the old count, so it runs before m_iEntryNum goes to 0.
  for (int i = 0; i < m_iEntryNum; ++i) resetEntry(m_entry[i]);
  m_iEntryNum = 0;
  if (m_ulDropped > 0) {
    g_dbgConsole.errPrintf("vrbFont: %u texts dropped, the queue holds %d a frame\n", m_ulDropped, kEntryNum);
    m_ulDropped = 0;
  }
}

void vrbFont::finish() {
  m_fontManager.unsetDatabase(0);
  m_fontManager.terminate();
}

void vrbFont::draw() { m_fontManager.draw(); }
