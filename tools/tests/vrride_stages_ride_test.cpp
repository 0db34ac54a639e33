// A game on the data set the build wrote, played through three stages from
// two banks in the program's main loop (see InProcessHarness.h): each
// stage's opening scenes, its sky and far hills, the HUD over the first;
// between the stages the stage result and the route choice, at the end the
// final score, kept as "result_stage1.png", "route_choice.png" and
// "final_score.png" in the build folder.
// A test program of its own: the longest of the program's runs, it goes
// beside the others rather than after them.
#include "tools/tests/InProcessHarness.h"
#include "game/presentation/Shader.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace vrride_stages_ride_test {

namespace {

using namespace vrridetest;

// On the data set the build wrote, a game bought with a coin shows each
// stage's sky over the window once the stage has loaded:
// stage 1's, then (its end forced, the route set to stage 6) stage 6's from
// another bank, then stage 7's night sky and its far model, a nearer ring of
// hills, from the common bank. Each stage first plays its opening scenes
// (a frame of stage 1's is kept as a picture); the pictures are taken after
// them and show the ride's own view. Over the first the HUD layout's life
// gauge (that frame is kept as a picture). Its end forced too, the game ends:
// the run stops at the game over screen (the way back to attract mode on the
// data set is the waves ride's, and a game over's whole flow of screens
// would double this run's time).
// The sky shader is one of the game's extra shaders, found beside the data
// in VUD_DIR.
TEST_F(ProgramInProcess, OnTheDataSetAGameShowsEachStagesSky) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr size_t kSize = static_cast<size_t>(kWidth) * kHeight * 4;
  constexpr int kStages[] = {1, 6, 7};
  constexpr size_t kLooks = std::size(kStages);
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    int gameFrame = -1, shownAt = -1, overFrame = -1;
    size_t next = 0;
    std::vector<uint8_t> pictures[kLooks];
    int scenes = 0, lastScene = -1, sceneFrames = 0;  // opening scenes played
    bool opened = false;                                // the shown stage's scenes began
    bool lastOpening = false;                           // and its last one
    bool boarded = false;                               // the riders boarded for the game
    std::vector<uint8_t> scenePicture;  // stage 1's, a second into it
    std::vector<uint8_t> resultPicture, choicePicture;  // stage 1's result, the route choice
    std::vector<uint8_t> scorePicture;  // the final score
    int resultFrames = 0, choiceFrames = 0, scoreFrames = 0;
    bool stage7FarHills = false;
    DrawnLead lead;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) {
        g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
      }
      // Where the ride is, on standard error as it changes.
      {
        static std::string last;
        std::string now = gameFrame < 0 ? "attract" : "game mode " + std::to_string(g_GameMode);
        if (pGameLoop != nullptr) now += ", stage " + std::to_string(pGameLoop->m_iStage);
        if (g_pFNScene != nullptr && g_pFNScene->m_iState == vrbFNScene::kStatePlaying) {
          now += ", scene " + std::to_string(g_pFNScene->m_iSceneNo);
        }
        if (pResultStage != nullptr) now += ", result step " + std::to_string(pResultStage->m_iStep);
        if (pStageSelect != nullptr && pStageSelect->m_bSelectMode) now += ", route choice";
        if (pScoreOver != nullptr) now += ", final score";
        if (pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_BOARDING) now += ", boarding";
        if (now != last) std::fprintf(stderr, "stages: frame %d: %s\n", w.frames, now.c_str());
        last = now;
      }
      // Frames are drawn from kPictureLead frames (and a few) before each
      // picture: from the riders' boarding to stage 1's result, from the
      // result's last step to the route choice's picture, from each later
      // stage's last opening scene to its picture, and at the end of the
      // final score's count.
      boarded = boarded || (pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_BOARDING);
      const bool inStage = pGameLoop != nullptr && next < kLooks && pGameLoop->m_iStage == kStages[next];
      lead.frame((boarded && resultPicture.empty()) ||
                 (!resultPicture.empty() && choicePicture.empty() &&
                  (pResultStage == nullptr || pResultStage->m_iStep >= 6)) ||
                 (next > 0 && inStage && lastOpening) ||
                 (pScoreOver != nullptr && scorePicture.empty() && scoreFrames + kPictureLead + 10 >= 450));
      auto grab = [&](const std::string& name) {
        lead.noteShortLead(name, w.frames);
        vrtest::WindowManager wm(s_server->display());
        return wm.grab(ov::g_hWin, kWidth, kHeight);
      };
      // Stage 1's result, two and a half seconds after it began to count up.
      if (pResultStage != nullptr && pGameLoop != nullptr && pGameLoop->m_iStage == 1 && resultPicture.empty() &&
          ++resultFrames == 150) {
        resultPicture = grab("result");
      }
      // Stage 6 is no icon's route: half a second after the choice opened
      // (its icons, timer and sights shown) it is committed as the
      // screen's chosen stage.
      if (pStageSelect != nullptr && pStageSelect->m_bSelectMode && pStageSelect->m_iStep == StageSelect::kChoiceStep &&
          ++choiceFrames == 30) {
        choicePicture = grab("route choice");
        pStageSelect->m_iChosen = 6;
        pStageSelect->setnext();
      }
      if (gameFrame < 0 && pLoopManager->checkMode("game")) {
        gameFrame = w.frames;
        // The sky's cloud layer drifts from power-on, and on the data set
        // that layer carries the sky's own gradient, so where the dome's
        // pale band stands depends on how long attract mode ran before the
        // coin. The pictures count its drift from the game's start.
        if (g_pShader != nullptr) std::fill(std::begin(g_pShader->m_fSkyScroll), std::end(g_pShader->m_fSkyScroll), 0.0f);
      }
      // Each stage opens with its story scenes: the ride goes on beneath
      // them, and the stage's own view comes back when the last one ends.
      if (g_pFNScene != nullptr && g_pFNScene->m_iState == vrbFNScene::kStatePlaying) {
        if (g_pFNScene->m_iSceneNo != lastScene) ++scenes;
        lastScene = g_pFNScene->m_iSceneNo;
        if (next < kLooks && pGameLoop != nullptr && pGameLoop->m_iStage == kStages[next]) {
          opened = true;
          lastOpening = lastOpening || g_pFNScene->m_iQueueLength <= 1;
        }
        if (scenePicture.empty() && pGameLoop != nullptr && pGameLoop->m_iStage == 1 && ++sceneFrames == 60) {
          scenePicture = grab("scene");
        }
      }
      // A stage is shown from its first frame of play after its opening
      // scenes; 150 frames later the picture is taken and the stage ends.
      if (next < kLooks && gameFrame > 0 && pGameLoop != nullptr && pGameLoop->m_iStage == kStages[next] &&
          g_GameMode == 7 && shownAt < 0 && opened && g_pFNScene != nullptr && g_pFNScene->m_bIdle) {
        shownAt = w.frames;
      }
      if (shownAt > 0 && w.frames == shownAt + 150) {
        pictures[next] = grab("stage " + std::to_string(kStages[next]));
        ++next;
        if (kStages[next - 1] == 7) stage7FarHills = g_pStage != nullptr && g_pStage->m_bFarModelActive;
        shownAt = -1;
        opened = lastOpening = false;
        pGameLoop->m_bStageEnd = true;
      }
      // The final score once its totals have counted up (its panel waits
      // 320 frames, then counts for 60).
      if (pScoreOver != nullptr && scorePicture.empty() && ++scoreFrames == 450) {
        scorePicture = grab("final score");
      }
      // After the last stage the game ends: its game over screen.
      if (next == kLooks && overFrame < 0 && g_GameMode == 17) overFrame = w.frames;
      if (overFrame > 0 && w.frames == overFrame + 30) w.closeWindow();
      if (w.frames == 20000) w.closeWindow();  // fail-safe
    };
    // Player 1 joins with the trigger, aiming low on the right, clear of
    // the sky the pictures look at, so that the result and the final score
    // show a player's panel.
    std::string script = "at 100 tap coin2\nat 110 aim 1 0.9 0.9\n";
    for (int f = 200; f <= 2000; f += 60) script += "at " + std::to_string(f) + " tap start1\n";
    script += inStage(30, "tap trigger1");
    runProgram({}, script.c_str(), watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, kDrawAsked});
    expect(gameFrame > 0, "the game started");
    expect(lead.shortLeads().empty(), "each picture follows " + std::to_string(kPictureLead) +
                                          " drawn frames; fewer before: " + lead.shortLeads());
    expect(next == kLooks, "stages 1, 6 and 7 shown; " + std::to_string(next) + " of them");
    expect(stage7FarHills, "stage 7's far model loaded");
    expect(scenes >= 3, "the stages played their opening scenes; " + std::to_string(scenes) + " of them");
    expect(scenePicture.size() == kSize, "a frame of stage 1's opening scene grabbed");
    if (scenePicture.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/scene_stage1.png", kWidth, kHeight, scenePicture);
    }
    expect(resultPicture.size() == kSize, "a frame of stage 1's result grabbed");
    if (resultPicture.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/result_stage1.png", kWidth, kHeight, resultPicture);
    }
    expect(choicePicture.size() == kSize, "a frame of the route choice grabbed");
    if (choicePicture.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/route_choice.png", kWidth, kHeight, choicePicture);
    }
    expect(scorePicture.size() == kSize, "a frame of the final score grabbed");
    if (scorePicture.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/final_score.png", kWidth, kHeight, scorePicture);
    }
    expect(overFrame > 0, "the game over screen after the last stage");
    // Left of the view's centre: overhead the dome's colour; at the horizon
    // the far hills, darker than the sky above them. Without the sky the
    // window stays the cleared black; without the hills the dome's gradient
    // grows paler there.
    for (size_t i = 0; i < next; ++i) {
      const std::vector<uint8_t>& picture = pictures[i];
      const std::string stage = "stage " + std::to_string(kStages[i]) + ": ";
      expect(picture.size() == kSize, stage + "the window grabbed");
      if (picture.size() != kSize) continue;
      // Overhead, below the HUD's life gauge and the boss's life meter.
      const Mean top = meanColour(picture, kWidth, 300, 120, 700, 180);
      const Mean above = meanColour(picture, kWidth, 300, 260, 700, 290);
      const Mean hills = meanColour(picture, kWidth, 300, 340, 700, 400);
      // Over the first stage's sky the HUD layout's shared life gauge: its
      // full yellow bar across the top of the window's middle (the stages
      // after a forced end start with the gauge hidden).
      const Mean gauge = meanColour(picture, kWidth, 812, 34, 1212, 42);
      if (kStages[i] == 1) {
        expect(gauge.r > 200 && gauge.g > 150 && gauge.b < 80, stage + "the life gauge's bar: " + said(gauge));
        vrtest::writePng(std::string(VR_PICTURE_DIR) + "/hud_stage1.png", kWidth, kHeight, picture);
      }
      switch (kStages[i]) {
        case 1: {
          expect(top.b > 50 && top.b > top.r + 20 && top.b > top.g + 10, stage + "blue overhead: " + said(top));
          // Just below the hills the dome's side reaches the paler end of
          // its gradient. (Lower down, the dark band at the view's bottom
          // begins higher or lower by what the game showed before the stage.)
          const Mean low = meanColour(picture, kWidth, 300, 440, 700, 520);
          expect(low.b > low.r && low.r > top.r + 10 && low.g > top.g + 10,
                 stage + "paler towards the horizon: " + said(low) + " below " + said(top));
          break;
        }
        case 6:
          expect(top.g > top.r + 12 && top.g > top.b + 12, stage + "green overhead: " + said(top));
          break;
        case 7:
          expect(top.b > top.g + 15 && top.r > top.g + 10, stage + "night purple overhead: " + said(top));
          break;
      }
      expect(hills.r + hills.g + hills.b + 30 < above.r + above.g + above.b,
             stage + "hills " + said(hills) + " darker than the sky above them " + said(above));
    }
    expectOrderlyEnd();
    finish();
  };
  // On the data set, as on an empty folder, standard error follows the coin,
  // the credit, START and each stage.
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0),
              "vrride: coin \\(1 in all\\).*vrride: credits 1.*vrride: START 1.*vrride: game start.*"
              "vrride: stage 1.*vrride: stage 6.*vrride: stage 7")
      << "see CHECK FAILED above";
}

}  // namespace

}  // namespace vrride_stages_ride_test
