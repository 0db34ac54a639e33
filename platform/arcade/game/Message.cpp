/*
 * Keeps one message request and, on each calc, turns it into panel settings, queued text and, for
 * a safety stop, speech requests. setMsg only stores the kind, index and number. calc then picks
 * the text for the region, chooses a panel set, steps the three layout slots, queues the text
 * twice and advances the counter that times the banner and the speech. The slot ids are globals
 * filled by the constructor and put back to -1 by the destructor, and a negative id makes calc and
 * Restart2D skip that slot.
 */
#include "platform/arcade/game/Message.h"

#include <cstdio>
#include <iterator>

#include "audio/frontend/vrb_sound.h"
#include "game/screens/AdvLoop.h"
#include "platform/arcade/game/MessageTexts.h"
#include "platform/arcade/game/SysDisplay.h"
#include "platform/arcade/game/System.h"

int g_gsysFenId1 = -1;
int g_gsysFenId2 = -1;
int g_gsysFenId3 = -1;
gsysMessage* g_pMessage = nullptr;

namespace {

// What calc wants of one slot in the current frame. Height, y and alpha are used for the first two
// slots only.
struct Panel {
  bool shown;
  f32 height;
  f32 y;
  int alpha;
};

constexpr Panel kHidden = {false, 0.0f, 0.0f, 0};
constexpr Panel kNoticePanel = {true, 744.0f, 0.0f, 255};
constexpr Panel kBannerPanel = {true, 50.0f, -264.0f, 127};
// Safe guards: the first panel by index, the second always the same.
constexpr Panel kGuardPanel[] = {{true, 35.0f, 113.0f, 127}, {true, 35.0f, 80.0f, 127}, {true, 70.0f, 97.0f, 127}};
constexpr Panel kGuardPanel2 = {true, 70.0f, -97.0f, 127};

constexpr int kNoticeWithNumber = 5;  // shown as "%s Error %d"
constexpr int kSafetyOther = 4;       // any safety index outside 0-3

// The layouts advance while their time is below this, then hold.
constexpr f32 kPanelHoldTime = 5.0f;

// The banner scrolls 2 pixels a frame from the right edge; its copy runs
// half a lap (512 frames) behind.
constexpr int kBannerLap = 1024;
constexpr int kBannerCopy = 512;
constexpr f32 kBannerY = -8.0f;

constexpr f32 kTextScale = 1.2f;
constexpr int kAlignCentre = 4;
constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kBlack = 0xFF000000;

// The safety-stop announcements: the first at frame 30, the second later.
struct Announcement {
  const char* first;
  int laterFrame;
  const char* later;
};
constexpr int kFirstAnnouncement = 30;
// [game stop (indices 2 and 3)][Japanese]
constexpr Announcement kAnnouncements[2][2] = {
    {{"RIK_SP_019.osq", 186, "RIK_SP_020.osq"}, {"RIK_SP_019J.osq", 156, "RIK_SP_020J.osq"}},
    {{"RIK_SP_021.osq", 180, "RIK_SP_020.osq"}, {"RIK_SP_021J.osq", 162, "RIK_SP_020J.osq"}},
};

// Reads the globals afresh on each call, so an id set back to -1 is seen at once. i must be 0 to
// 2.
int panelSlot(int i) {
  const int slots[] = {g_gsysFenId1, g_gsysFenId2, g_gsysFenId3};
  return slots[i];
}

const char* pick(const gsysMessageText& m, bool japanese) { return japanese ? m.ja : m.en; }

}  // namespace

// Both panels are separate instances of the same layout resource. They are created once here, and
// calc later only changes their visibility and placement.
gsysMessage::gsysMessage() {
  gsysDisplay& d = gsysGetDisplay();
  const int panels = d.getDataNo("qv_dummy.fnr");
  g_gsysFenId1 = d.set(panels, 6, 0);
  g_gsysFenId2 = d.set(panels, 6, 0);
  g_gsysFenId3 = d.set(d.getDataNo("ok_sp_gamestop.fnr"), 6, 0);
  for (int i = 0; i < 3; ++i) {
    if (panelSlot(i) >= 0) d.setVisible(panelSlot(i), false);
  }
}

gsysMessage::~gsysMessage() {
  gsysDisplay& d = gsysGetDisplay();
  for (int* id : {&g_gsysFenId1, &g_gsysFenId2, &g_gsysFenId3}) {
    d.del(*id);
    *id = -1;
  }
}

// Takes effect at the next calc. The frame counter is left as it is.
void gsysMessage::setMsg(int kind, int index, int number) {
  m_iKind = kind;
  m_iIndex = index;
  m_iNumber = number;
}

void gsysMessage::delMsg() { setMsg(KIND_NONE, -1, 0); }

void gsysMessage::Restart2D() {
  for (int i = 0; i < 3; ++i) {
    if (panelSlot(i) >= 0) gsysGetDisplay().restart(panelSlot(i));
  }
}

// The buffer is cleared first, so a false return leaves an empty text, which putTexts still
// queues.
bool gsysMessage::selectText(bool japanese) {
  m_text[0] = '\0';
  const int i = m_iIndex;
  switch (m_iKind) {
    case KIND_NOTICE:
      if (i < 0 || i >= static_cast<int>(std::size(gsysMessageTableN))) return false;
      if (i == kNoticeWithNumber) {
        // Bounded: a long number cuts the text, never writes past it.
        if (std::snprintf(m_text, sizeof m_text, "%s Error %d", pick(gsysMessageTableN[i], japanese), m_iNumber) <
            0) {
          m_text[0] = '\0';
        }
      } else {
        // The table text is an argument and not the format, so a percent sign in it is printed as
        // it stands.
        std::snprintf(m_text, sizeof m_text, "%s", pick(gsysMessageTableN[i], japanese));
      }
      return true;
    case KIND_SAFETY:
      // An index such as -1 or 7 becomes 4, so a safety stop never fails for its index.
      std::snprintf(m_text, sizeof m_text, "%s",
                    pick(gsysMessageTableS[i >= 0 && i < kSafetyOther ? i : kSafetyOther], japanese));
      return true;
    case KIND_SAFE_GUARD:
      if (i < 0 || i >= static_cast<int>(std::size(gsysMessageTableG))) return false;
      std::snprintf(m_text, sizeof m_text, "%s", pick(gsysMessageTableG[i], japanese));
      return true;
    case KIND_BANNER:
      // The banner has the single index 0 and needs g_IDRating to be -1; otherwise calc gets false
      // and hides its panel.
      if (i != 0 || g_IDRating != -1) return false;
      std::snprintf(m_text, sizeof m_text, "%s", pick(gsysMessageTableB[0], japanese));
      return true;
    default:
      return false;
  }
}

void gsysMessage::calc() {
  gsysDisplay& d = gsysGetDisplay();
  const bool japanese = acpSystem::getRegion() == 1;
  // Any kind outside 1 to 4 hides everything and queues no text. The counter goes back to 0, so a
  // banner or safety stop that follows starts its timing afresh.
  if (m_iKind <= KIND_NONE || m_iKind > KIND_BANNER) {
    for (int i = 0; i < 3; ++i) {
      if (panelSlot(i) >= 0) d.setVisible(panelSlot(i), false);
    }
    m_iCounter = 0;
    m_text[0] = '\0';
    return;
  }

  // Starting from hidden turns off what the previous message left visible, both for slots this
  // kind does not use and for a rejected index.
  Panel panels[3] = {kHidden, kHidden, kHidden};
  if (selectText(japanese)) {
    switch (m_iKind) {
      case KIND_NOTICE:
        panels[0] = kNoticePanel;
        break;
      case KIND_SAFETY:
        panels[2] = {true, 0.0f, 0.0f, 255};
        break;
      case KIND_SAFE_GUARD:
        // The index is 0 to 2 here, because selectText has refused any other and its table has as
        // many entries as kGuardPanel.
        panels[0] = kGuardPanel[m_iIndex];
        panels[1] = kGuardPanel2;
        break;
      default:
        panels[0] = kBannerPanel;
        break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const int slot = panelSlot(i);
    if (slot < 0) continue;
    d.setVisible(slot, panels[i].shown);
    // The game-stop sign keeps its own placement.
    if (panels[i].shown && i < 2) d.place(slot, panels[i].height, panels[i].y, panels[i].alpha);
    // Hidden slots are stepped too, so a layout can already be at its hold time when a message
    // first shows it.
    d.serverExec(slot, d.getNowTime(slot) < kPanelHoldTime ? 1.0f : 0.0f);
  }

  // The text is queued before the counter moves and the speech is checked after it. Counting from
  // 0, the first banner frame is drawn with 0, while the first safety frame is checked with 1.
  putTexts();
  if (m_iKind == KIND_SAFETY || m_iKind == KIND_BANNER) {
    m_iCounter += 1;
  } else {
    m_iCounter = 0;
  }
  if (m_iKind == KIND_SAFETY) announce(japanese);
}

void gsysMessage::putTexts() const {
  gsysTextEntry text;
  text.styled = true;
  text.scaleX = kTextScale;
  text.scaleY = kTextScale;
  text.align = kAlignCentre;
  text.text = m_text;
  text.priority = 255;
  // Copied before position and colour are set, so those must be given to each entry separately
  // below.
  gsysTextEntry shadow = text;
  shadow.priority = 253;
  if (m_iKind == KIND_BANNER) {
    text.y = shadow.y = kBannerY;
    // At counter 0 the text is at x = 1024 and the copy at 1024 - 2 * 512 = 0. At 1023 the text is
    // at -1022, and the next frame puts it back at 1024.
    text.x = static_cast<f32>(kBannerLap - 2 * (m_iCounter % kBannerLap));
    shadow.x = static_cast<f32>(kBannerLap - 2 * ((m_iCounter + kBannerCopy) % kBannerLap));
  } else {
    shadow.x = 3.0f;
    shadow.y = 3.0f;
    for (u32& c : shadow.colour) c = kBlack;
  }
  for (u32& c : text.colour) c = kWhite;
  gsysDisplay& d = gsysGetDisplay();
  d.putText(text);
  d.putText(shadow);
}

void gsysMessage::announce(bool japanese) const {
  const bool gameStop = m_iIndex == 2 || m_iIndex == 3;
  const Announcement& a = kAnnouncements[gameStop ? 1 : 0][japanese ? 1 : 0];
  // Comparing for equality requests each clip on one count only: a Japanese game stop speaks at 30
  // and 162.
  if (m_iCounter == kFirstAnnouncement) test_request_osq_system(a.first, 0);
  if (m_iCounter == a.laterFrame) test_request_osq_system(a.later, 0);
}
