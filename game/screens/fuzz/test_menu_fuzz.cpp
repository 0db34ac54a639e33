// Arbitrary bytes as what the operator test menu's pages read: the first 64
// the settings image, the next 8,888 the statistics image (missing bytes
// zero), then per frame four bytes: the buttons (bit 0 test pressed, 1
// service pressed, 2 test held, 3 service held, 4 player 1's trigger, 5
// player 2's, 6 the operator key, 7 both gun buttons held), the board's
// status byte, its position byte and one byte of its sensor word. Every page
// runs for the frames given (at most 64), with ride control on and off. No
// page may read outside its tables or write past the text queue's entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/screens/TestMenu.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

void take(void* out, size_t n, const uint8_t*& data, size_t& size) {
  std::memset(out, 0, n);
  const size_t k = size < n ? size : n;
  std::memcpy(out, data, k);
  data += k;
  size -= k;
}

void setButtons(uint8_t b) {
  constexpr unsigned long kTest = 0x2, kService = 0x4, kTrigger = 0x2000000, kGun = 0x800000;
  __sDevInfo* one = _sInterfaceJvs::getDevInfo(0);
  __sDevInfo* two = _sInterfaceJvs::getDevInfo(1);
  one->trigger = (b & 1 ? kTest : 0) | (b & 2 ? kService : 0) | (b & 0x10 ? kTrigger : 0);
  one->status = (b & 4 ? kTest : 0) | (b & 8 ? kService : 0) | (b & 0x80 ? kGun : 0);
  two->trigger = b & 0x20 ? kTrigger : 0;
  two->status = b & 0x80 ? kGun : 0;
  _sInterface::getPortInfo(1)->trigger = b & 0x40 ? 0x4000 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static acpBackup* backup = new acpBackup;
  static vrbFont* queue = new vrbFont;
  static VRBCbord* board = new VRBCbord;  // no root prefix: its port stays closed
  static TestMenu* menu = (g_pVRBFont = queue, g_pBackup = backup, g_pCbord = board, new TestMenu);
  _sInterfaceJvs::ulPortList[0] = 0;
  _sInterfaceJvs::ulPortList[1] = 1;
  VrbSettingsImage settings;
  take(&settings, sizeof settings, data, size);
  backup->settings() = settings;
  take(&backup->stats(), sizeof(VrbStatsImage), data, size);
  const uint8_t* frames = data;
  const size_t frameCount = size / 4 < 64 ? size / 4 : 64;
  for (const bool ride : {false, true}) {
    for (int item = TestMenu::ITEM_INPUT_TEST; item < TestMenu::ITEM_EXIT; ++item) {
      board->m_bSeatEnable = ride;
      board->m_bFront = true;
      board->m_status.status = 19;
      menu->m_iState = TestMenu::STATE_MENU;
      menu->m_iCursor = item;
      setButtons(1);
      menu->exec();
      for (size_t f = 0; f < frameCount; ++f) {
        const uint8_t* b = frames + 4 * f;
        setButtons(b[0]);
        board->m_status.status = b[1];
        board->m_status.position = b[2];
        board->m_uSensorFlags = static_cast<u32>(b[3]) << (8 * (f % 3));
        g_iSystemShutdown = 0;
        menu->exec();
        if (queue->getEntryNum() > vrbFont::kEntryNum) std::abort();
        for (int i = 0; i < queue->getEntryNum(); ++i) {
          if (strnlen(queue->getEntry(i).text, vrbFont::kTextSize) >= vrbFont::kTextSize) std::abort();
        }
        queue->exec();
      }
      queue->exec();
    }
  }
  setButtons(0);
  g_iSystemShutdown = 0;
  return 0;
}
