// The layout table's debug aids: the per-layout counters and the test
// spawner, and their debug-menu entries.
#include "game/layout/Fenwirth.h"

// Menu entries reach the table through g_pFenwirth and do nothing while it is null, except the
// clearing one, which touches only the global arrays. A test start takes its mode, trunk and
// vectors from the g_testfn_ globals.
s32 g_fn_count[kFnDebugEntries] = {};
bool g_fn_disp[kFnDebugEntries] = {};
bool g_fn_menu = false;
s32 g_testfn_id = 0;
s32 g_testfn_mode = 1;
s32 g_testfn_trunkNo = 0;
ov::_sSerial::_sVector3d g_testfn_p = {0, 0, 0};
ov::_sSerial::_sVector3d g_testfn_v = {0, 0, 0};

// Adds to the counters without clearing them: two passes over one running slot of data 5 raise
// g_fn_count[5] by 2. Data numbers from 1024 up are not counted.
void vrbFenwirth::checkFNDatabase() {
  for (const SSlot& s : m_slot) {
    if ((s.iState == STATE_RUNNING || s.iState == STATE_ENDED) && s.iDataNo >= 0 && s.iDataNo < kFnDebugEntries) {
      ++g_fn_count[s.iDataNo];
    }
  }
}

int vrbFenwirth::TestEffect(int dataNo) {
  if (dataNo < 0) return -1;
  const float scale = 1.0f;
  switch (g_testfn_mode) {
    // Mode 0 passes no vectors, so g_testfn_p and g_testfn_v have no effect here.
    case 0: return set(dataNo, MOVE_NONE, g_testfn_trunkNo);
    case 1: return set(dataNo, g_testfn_p, g_testfn_v, &scale, MOVE_POS_DIR, g_testfn_trunkNo);
    case 5: return set(dataNo, g_testfn_p, g_testfn_v, &scale, MOVE_EULER, g_testfn_trunkNo);
    default: return -1;
  }
}

void makeFNDatabaseMenu(void* /*arg*/) {
  if (g_pFenwirth != nullptr) g_pFenwirth->checkFNDatabase();
}

void delFNDatabaseMenu(void* /*arg*/) {
  for (int i = 0; i < kFnDebugEntries; ++i) {
    g_fn_disp[i] = true;
    g_fn_count[i] = 0;
  }
}

void new_TestFN(void* /*arg*/) {
  if (g_pFenwirth != nullptr) g_pFenwirth->TestEffect(g_testfn_id);
}

void del_TestFN(void* /*arg*/) {
  if (g_pFenwirth == nullptr) return;
  for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
    const s32 state = g_pFenwirth->m_slot[i].iState;
    // Reserved slots are passed over, while running ones in the reserve from 245 up are freed too.
    if (state == vrbFenwirth::STATE_RUNNING || state == vrbFenwirth::STATE_ENDED) g_pFenwirth->del(i);
  }
}

void set_VirtualResourceFN(void* /*arg*/) {
  if (g_pFenwirth != nullptr) g_pFenwirth->setVirtualResource(1);
}
