// A display that records what the coin handler, the system message, the
// error screen and the screen manager ask of the layouts and the text queue:
// every started slot with its visibility, scale, branch calls, placement and
// animation time, the layout text table, and the texts queued since the last
// take. Installed for its lifetime.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/arcade/game/SysDisplay.h"

namespace cabinettest {

class DisplayRecorder final : public gsysDisplay {
 public:
  struct Slot {
    int data = -1;
    int moveType = 0;
    int branch = 0;
    bool visible = true;
    bool textAttached = false;
    int restarts = 0;
    f32 height = 0.0f;
    f32 y = 0.0f;
    int alpha = -1;
    f32 time = 0.0f;
    f32 scale = 1.0f;
    std::vector<std::string> branches;  // "start 1", "sleep 0", in call order
  };
  struct Text {
    gsysTextEntry entry;
    std::string text;  // the entry's text, copied
  };

  // Layout files: data number = position + 10.
  explicit DisplayRecorder(std::vector<std::string> files = {"ok_system.fnr", "ok_43_system.fnr",
                                                             "qv_dummy.fnr", "ok_sp_gamestop.fnr"})
      : m_files(std::move(files)) {
    gsysSetDisplay(this);
  }
  ~DisplayRecorder() override { gsysSetDisplay(nullptr); }

  int getDataNo(const char* file) override {
    for (size_t i = 0; i < m_files.size(); ++i) {
      if (m_files[i] == file) return static_cast<int>(i) + 10;
    }
    return -1;
  }
  int set(int data, int moveType, int branch) override {
    if (data < 0) return -1;
    const int slot = m_next++;
    Slot& s = m_slots[slot] = Slot{};
    s.data = data;
    s.moveType = moveType;
    s.branch = branch;
    return slot;
  }
  void del(int slot) override { m_slots.erase(slot); }
  void setVisible(int slot, bool visible) override { at(slot).visible = visible; }
  void setScale(int slot, f32 scale) override { at(slot).scale = scale; }
  void startBranch(int slot, int branch, u32) override {
    at(slot).branches.push_back("start " + std::to_string(branch));
  }
  void sleepBranch(int slot, int branch) override {
    at(slot).branches.push_back("sleep " + std::to_string(branch));
  }
  void attachText(int slot) override { at(slot).textAttached = true; }
  void setTextEntry(int entry, const char* text) override { m_entries.at(entry) = text; }
  void restart(int slot) override { at(slot).restarts += 1; }
  void place(int slot, f32 height, f32 y, int alpha) override {
    Slot& s = at(slot);
    s.height = height;
    s.y = y;
    s.alpha = alpha;
  }
  f32 getNowTime(int slot) override { return at(slot).time; }
  void serverExec(int slot, f32 step) override { at(slot).time += step; }
  void putText(const gsysTextEntry& entry) override { m_texts.push_back({entry, entry.text}); }

  // A started slot; a test fails on an unknown one.
  Slot& at(int slot) {
    auto it = m_slots.find(slot);
    if (it == m_slots.end()) {
      ADD_FAILURE() << "no layout in slot " << slot;
      static Slot none;
      return none;
    }
    return it->second;
  }
  bool visible(int slot) { return slot >= 0 && at(slot).visible; }
  // The texts queued since the last call.
  std::vector<Text> takeTexts() { return std::exchange(m_texts, {}); }

  std::vector<std::string> m_files;
  std::map<int, Slot> m_slots;
  std::vector<const char*> m_entries = std::vector<const char*>(18, nullptr);
  std::vector<Text> m_texts;
  int m_next = 0;
};

}  // namespace cabinettest
