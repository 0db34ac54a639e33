#include "platform/arcade/game/SysDisplay.h"

namespace {

// No layout table and no text queue: nothing starts, nothing shows.
class NullDisplay final : public gsysDisplay {
 public:
  int getDataNo(const char*) override { return -1; }
  int set(int, int, int) override { return -1; }
  void del(int) override {}
  void setVisible(int, bool) override {}
  void attachText(int) override {}
  void setTextEntry(int, const char*) override {}
  void restart(int) override {}
  void place(int, f32, f32, int) override {}
  f32 getNowTime(int) override { return 0.0f; }
  void serverExec(int, f32) override {}
  void putText(const gsysTextEntry&) override {}
};

NullDisplay g_nullDisplay;
gsysDisplay* g_display = &g_nullDisplay;

}  // namespace

gsysDisplay& gsysGetDisplay() { return *g_display; }

void gsysSetDisplay(gsysDisplay* display) { g_display = display != nullptr ? display : &g_nullDisplay; }
