// A two-player game on the data set the build wrote, played through the
// desktop panel as a person plays it (InProcessHarness.h): the keys, the
// mouse buttons and the pointer reach the game through the simulated
// cabinet, moved with the X test extension. The picture spans the whole
// window, the cabinet's one wide screen, and the pointer's player's sight
// stands under the pointer at the window's four corners and its centre: on
// a 2048 x 768 screen, where the window is the game's frame, and on a
// 1920 x 1080 screen, where the window (1920 x 720) shows the frame scaled.
// The pictures of each aim are kept as "pointer_sight_<width>_<n>.png" in
// the build folder.
#include "tools/tests/InProcessHarness.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vrride_pointer_sight_test {

namespace {

using namespace vrridetest;

// A game's setting: the window's size on the screen and the gun the pointer
// aims (the panel's key map says which).
struct Setting {
  int width, height;
  int gun;  // 0 player 1, 1 player 2
};

// The players' reticle colours in the data set's HUD layout: player 1's red,
// player 2's green.
bool reticleColour(const uint8_t* p, int gun) {
  const int mine = gun == 0 ? p[0] : p[1], other = gun == 0 ? p[1] : p[0];
  return mine > 200 && other < 80 && p[2] < 80;
}

// Where a reticle stands in a picture near a point: the column and the row
// with the most pixels of its colour within `reach` of the point (its two
// bars), and those counts.
struct Found {
  int x = -1, y = -1, column = 0, row = 0;
};
Found findReticle(const std::vector<uint8_t>& picture, int width, int height, int gun, int atX, int atY, int reach) {
  const int x0 = std::max(0, atX - reach), x1 = std::min(width, atX + reach + 1);
  const int y0 = std::max(0, atY - reach), y1 = std::min(height, atY + reach + 1);
  std::vector<int> columns(static_cast<size_t>(width), 0), rows(static_cast<size_t>(height), 0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!reticleColour(&picture[(static_cast<size_t>(y) * width + x) * 4], gun)) continue;
      ++columns[static_cast<size_t>(x)];
      ++rows[static_cast<size_t>(y)];
    }
  }
  Found f;
  for (int x = x0; x < x1; ++x) {
    if (columns[static_cast<size_t>(x)] > f.column) f.column = columns[static_cast<size_t>(x)], f.x = x;
  }
  for (int y = y0; y < y1; ++y) {
    if (rows[static_cast<size_t>(y)] > f.row) f.row = rows[static_cast<size_t>(y)], f.y = y;
  }
  return f;
}

// The share of a column band's pixels (every fourth each way) that are not
// black.
double litShare(const std::vector<uint8_t>& picture, int width, int height, int x0, int x1) {
  int lit = 0, all = 0;
  for (int y = 0; y < height; y += 4) {
    for (int x = x0; x < x1; x += 4) {
      const uint8_t* p = &picture[(static_cast<size_t>(y) * width + x) * 4];
      lit += p[0] + p[1] + p[2] > 0;
      ++all;
    }
  }
  return all > 0 ? static_cast<double>(lit) / all : 0.0;
}

class PointerSight : public ProgramInProcess {
 protected:
  void play(const Setting& run) {
    m_dir.write("root/var/tmp/seatini", {});
    copyDataSet();
    // With the pointer on player 2's gun, player 1's sight gets a key of its
    // own (KP_6) that sends it to the right edge: left at the centre, the two
    // sights would overlap there and which one draws on top is the packet
    // sort's order of equal keys, which any other HUD leaf can change.
    const std::string keyMap = run.gun == 0 ? "pointer = gun1\n" : "pointer = gun2\nkey KP_6 = right1\n";
    m_dir.write("panel.conf", std::vector<unsigned char>(keyMap.begin(), keyMap.end()));
    const int w = run.width, h = run.height;
    struct Aim {
      const char* name;
      int x, y;
    };
    const Aim aims[] = {{"top left", 0, 0},
                        {"top right", w - 1, 0},
                        {"bottom right", w - 1, h - 1},
                        {"bottom left", 0, h - 1},
                        {"centre", w / 2, h / 2}};
    constexpr int kAimFrames = 8;  // each aim is held, and its picture taken in the last frame
    auto scenario = [&] {
      Watcher watcher(vrbGetProgramCabinet(), s_server->display());
      std::unique_ptr<DesktopHands> hands;
      std::vector<std::pair<KeySym, int>> keysUp;  // keys to let go, at a frame
      int buttonUp = -1;                           // the frame to let the button go
      int gameFrame = -1, boardFrame = -1, playFrame = -1, aimFrom = -1, sizeX = 0, sizeY = 0;
      std::vector<std::vector<uint8_t>> pictures;
      DrawnLead lead;
      // A key pressed now and let go at frame `upAt`.
      auto hold = [&](KeySym key, int upAt) {
        hands->input().key(key, true);
        keysUp.emplace_back(key, upAt);
      };
      auto tap = [&](KeySym key, int frame) { hold(key, frame + 2); };
      watcher.onFrame = [&](Watcher& f) {
        if (f.frames == 1) g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
        // Frames are drawn from the game's start to the last aim.
        lead.frame(gameFrame > 0 && pictures.size() < std::size(aims));
        if (f.frames == 5) {
          hands = std::make_unique<DesktopHands>(s_server->display());
          if (!hands->ready()) fail("no X test extension");
          hands->input().moveTo(w / 2, h / 2);  // the keys count with the pointer in the window
        }
        if (hands == nullptr) return;
        if (f.frames == buttonUp) hands->input().button(1, false);
        for (auto it = keysUp.begin(); it != keysUp.end();) {
          if (it->second == f.frames) {
            hands->input().key(it->first, false);
            it = keysUp.erase(it);
          } else {
            ++it;
          }
        }
        // A coin and START, as the fixture rides script them: player 1 joins
        // with its trigger, player 2 with a coin, its START and its trigger.
        if (f.frames == 80) tap(XK_6, f.frames);
        if (gameFrame < 0 && pLoopManager->checkMode("game")) gameFrame = f.frames;
        if (gameFrame < 0 && f.frames >= 200 && f.frames % 60 == 20) tap(XK_1, f.frames);
        if (boardFrame < 0 && g_pCbord != nullptr && g_pCbord->m_uRequest == 12) boardFrame = f.frames;
        if (boardFrame > 0) {
          const int since = f.frames - boardFrame;
          if (since == 30) {
            hands->input().button(1, true);
            buttonUp = f.frames + 2;
          }
          if (since == 35) tap(XK_6, f.frames);
          if (since == 45) tap(XK_2, f.frames);
          if (since == 50) tap(XK_space, f.frames);
        }
        // The ride's own view from the start: no opening scene.
        if (gameFrame > 0) refuseRequestedScene();
        const bool bothIn =
            g_pPlayer1 != nullptr && g_pPlayer1->isInPlay() && g_pPlayer2 != nullptr && g_pPlayer2->isInPlay();
        if (playFrame < 0 && bothIn) playFrame = f.frames;
        // Player 2's sight, moved by its keys while the pointer aims player
        // 1's gun, goes to the left edge, out of the aims' way (at the centre
        // it would hide player 1's).
        if (run.gun == 0 && playFrame > 0 && f.frames == playFrame + 1) hold(XK_Left, playFrame + 58);
        if (run.gun == 1 && playFrame > 0 && f.frames == playFrame + 1) hold(XK_KP_6, playFrame + 58);
        // A second for the arms to come up, then the aims.
        if (playFrame > 0 && aimFrom < 0 && f.frames == playFrame + 60) aimFrom = f.frames;
        if (aimFrom > 0) {
          const int step = (f.frames - aimFrom) / kAimFrames, at = (f.frames - aimFrom) % kAimFrames;
          if (step < static_cast<int>(std::size(aims))) {
            if (at == 0) hands->input().moveTo(aims[step].x, aims[step].y);
            if (at == kAimFrames - 1) {
              lead.noteShortLead(aims[step].name, f.frames);
              vrtest::WindowManager wm(s_server->display());
              XWindowAttributes a{};
              XGetWindowAttributes(wm.display(), ov::g_hWin, &a);
              sizeX = a.width;
              sizeY = a.height;
              pictures.push_back(wm.grab(ov::g_hWin, static_cast<unsigned>(w), static_cast<unsigned>(h)));
            }
          } else if (step == static_cast<int>(std::size(aims)) && at == 0) {
            f.closeWindow();
          }
        }
        if (f.frames == 12000) f.closeWindow();  // fail-safe
      };
      const std::string config = m_dir.file("panel.conf");
      runProgram({}, nullptr, watcher,
                 {{"VUD_DIR", m_dir.file("work").c_str()}, {"VR_PANEL_CONFIG", config.c_str()}, kDrawAsked});
      expect(gameFrame > 0, "the game started");
      expect(lead.shortLeads().empty(), "each picture follows " + std::to_string(kPictureLead) +
                                            " drawn frames; fewer before: " + lead.shortLeads());
      expect(playFrame > 0, "both players joined");
      expect(sizeX == w && sizeY == h, "a window of " + std::to_string(sizeX) + " x " + std::to_string(sizeY));
      expect(pictures.size() == std::size(aims), "every aim's picture taken: " + std::to_string(pictures.size()));
      const std::string prefix = std::string(VR_PICTURE_DIR) + "/pointer_sight_" + std::to_string(w) + "_";
      for (size_t i = 0; i < pictures.size() && i < std::size(aims); ++i) {
        const std::vector<uint8_t>& p = pictures[i];
        const Aim& aim = aims[i];
        if (p.size() != static_cast<size_t>(w) * h * 4) {
          expect(false, std::string(aim.name) + ": the window grabbed");
          continue;
        }
        vrtest::writePng(prefix + std::to_string(i) + ".png", static_cast<unsigned>(w), static_cast<unsigned>(h), p);
        // The picture spans the window: its left and right quarters are
        // drawn as its middle is.
        for (const auto& [from, to] : {std::pair{0, w / 4}, std::pair{w * 3 / 4, w}}) {
          const double share = litShare(p, w, h, from, to);
          expect(share > 0.9, std::string(aim.name) + ": columns " + std::to_string(from) + " to " +
                                  std::to_string(to) + " drawn, " + std::to_string(share));
        }
        // The reticle's two bars cross under the pointer, within a few
        // pixels; a sight anywhere else is not found near it.
        const Found r = findReticle(p, w, h, run.gun, aim.x, aim.y, 96);
        expect(r.column >= 8 && r.row >= 8 && std::abs(r.x - aim.x) <= 3 && std::abs(r.y - aim.y) <= 3,
               std::string(aim.name) + ": the pointer at " + std::to_string(aim.x) + ", " + std::to_string(aim.y) +
                   ", the sight at " + std::to_string(r.x) + ", " + std::to_string(r.y) + " (" +
                   std::to_string(r.column) + " and " + std::to_string(r.row) + " pixels)");
      }
      // Player 2's sight, sent left by its key, stands at the window's left
      // edge: its gun's swing covers the window too.
      if (run.gun == 0 && pictures.size() == std::size(aims) &&
          pictures.back().size() == static_cast<size_t>(w) * h * 4) {
        const Found r = findReticle(pictures.back(), w, h, 1, 0, h / 2, 96);
        expect(r.column >= 8 && r.row >= 8 && r.x <= 3 && std::abs(r.y - h / 2) <= 3,
               "player 2's sight at the left edge: at " + std::to_string(r.x) + ", " + std::to_string(r.y));
      }
      expectOrderlyEnd();
      finish();
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "vrride: game start") << "see CHECK FAILED above";
  }
};

// The game's window on a screen of its own size: player 1's gun.
TEST_F(PointerSight, OnTheGamesOwnScreenPlayerOnesSightStandsUnderThePointer) { play({2048, 768, 0}); }

// A desktop screen smaller than the game's 2048 x 768: the window fits it
// (1920 x 720) and shows the frame scaled; player 2's gun.
class PointerSightOnASmallScreen : public PointerSight {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>("1920x1080x24"); }
};

TEST_F(PointerSightOnASmallScreen, OnAScaledWindowPlayerTwosSightStandsUnderThePointer) { play({1920, 720, 1}); }

}  // namespace

}  // namespace vrride_pointer_sight_test
