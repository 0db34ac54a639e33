// The layout runtime's system object on real scene managers: start-up and
// shutdown, the scene-manager tables and their environments, the frame hooks,
// the tool blend modes, the switches, the text-table map and the performance
// overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/text/Fix.h"
#include "engine/text/FontManager.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/RenderFixtures.h"

namespace system_test {

namespace {

using ov::_sScene;
using ov::_sSystem;
using rendertest::RenderSuite;

// A font manager that says when it is drawn, and whether the deferred
// deletion had run by then.
class DrawnFonts : public ov::_sFontManager {
 public:
  // The manager is initialised here, so a fixture can queue text right after declaring it. The log
  // is only borrowed and must outlive the manager, so each test declares the vector first.
  explicit DrawnFonts(std::vector<std::string>* log) : m_log(log) { initialize(1, 16); }
  // Text reserved this frame: draw() goes on to drawFonts.
  void queue() { reserveString(1); }
  // The list count is written before the base class draws, so the log entry keeps the state at the
  // moment of drawing. A count above zero means that released containers were still waiting.
  s32 drawFonts() override {
    m_log->push_back("fonts, list holds " + std::to_string(QvContainer::getDeleteListCount()));
    return _sFontManager::drawFonts();
  }

 private:
  std::vector<std::string>* m_log;
};

// Tests may leave the system they initialised running, since the fixture ends it after each one.
class LayoutSystem : public RenderSuite {
 protected:
  void TearDown() override {
    // The system goes before the base suite tears down, because it was given scene managers
    // obtained from that suite. Deleting null does nothing, which covers tests that made no system
    // or deleted it themselves.
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    RenderSuite::TearDown();
  }
};

TEST_F(LayoutSystem, StartUpOneFrameAndShutdown) {
  // An all-ones size is replaced by 512, while 2048 is kept as asked. The second pass also proves
  // that the system can start again after a complete shutdown in the same process.
  for (auto [asked, kept] : {std::pair{0xFFFFFFFFu, 512u}, {2048u, 2048u}}) {
    SCOPED_TRACE(asked);
    ov::_sSceneManager* main = manager(8);
    ov::_sSceneManager* layer = manager(1);
    std::vector<std::string> log;
    DrawnFonts fonts(&log);
    ixo::AnimDatabase::initialize(4);
    VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, main, nullptr, asked);
    ASSERT_EQ(VudFenwirthSystem::_pInstance, system);
    EXPECT_EQ(g_heapID, 1u);
    EXPECT_EQ(system->getDeferredDeleteSize(), kept);
    EXPECT_EQ(QvContainer::getDeleteListSize(), kept);
    EXPECT_EQ(_gpFnkInit, 1);
    EXPECT_EQ(_gpFnkHeap, system->getHeap());
    EXPECT_EQ(system->getHeap()->_heapId, 1u);
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), system->getMomentumServer());
    EXPECT_NE(system->getMomentumServer()->_GetMomentumSetup(1002), nullptr);
    // Calling the registration again must add nothing: 0 shows that initialize already did this
    // work.
    EXPECT_EQ(system->initializeMomentums(), 0u) << "every kind is registered already";
    EXPECT_NE(palvoren::Serializer::getHandlerByExtension("ttd"), nullptr);
    EXPECT_NE(QvEnv::g_pSceneDatabaseMap, nullptr);
    EXPECT_EQ(QvEnv::_defaultID, 8u);
    EXPECT_EQ(system->getSceneManagerCount(), 1u);

    // The first manager took entry 0 during initialize, so this one gets entry 1. The system's
    // getters below take that table index, while QvEnv::get takes the manager's number; here both
    // happen to be 1.
    system->addSceneManager(layer, &fonts, false, 0);
    EXPECT_EQ(system->getSceneManagerCount(), 2u);
    EXPECT_EQ(system->getSceneManager(1), layer);
    EXPECT_EQ(system->getFontManager(1), &fonts);
    ASSERT_NE(QvEnv::get(1), nullptr);
    EXPECT_EQ(QvEnv::get(1)->_pFontManager, &fonts);
    EXPECT_EQ(QvEnv::_cameraID2SceneManIDTable[1], 1u) << "camera id 0: the manager's own id";

    // One frame: lists begun, fonts drawn, then the deferred deletion.
    auto* released = new QvContainer;  // due at the next check
    // Destroy only puts the container on the deferred list. It stays allocated until
    // postTrunkDraw, and the pointer must not be used after that.
    released->Destroy();
    system->preTrunkDraw();
    EXPECT_TRUE(main->isBeginPacketList());
    EXPECT_TRUE(layer->isBeginPacketList());
    fonts.queue();
    system->postTrunkDraw();
    // The one entry proves both the call and its order: the container was still listed while the
    // fonts were drawn, and the count of 0 below shows that it was deleted afterwards.
    EXPECT_EQ(log, std::vector<std::string>{"fonts, list holds 1"});
    EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);

    // Shutdown leaves nothing behind.
    delete system;
    // TearDown deletes whatever this pointer holds, so it must be null once the object has been
    // deleted here.
    VudFenwirthSystem::_pInstance = nullptr;
    EXPECT_EQ(QvEnv::_pEnvMap, nullptr);
    EXPECT_EQ(QvEnv::g_pSceneDatabaseMap, nullptr);
    EXPECT_EQ(QvContainer::getDeleteListSize(), 0u);
    EXPECT_EQ(_gpFnkInit, 0);
    EXPECT_EQ(_gpFnkHeap, nullptr);
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), nullptr);
    EXPECT_FALSE(ixo::AnimDatabase::_initializeFlag.load());
    // The next pass asks for managers 8 and 1 again, so those of this pass are dropped first,
    // after the system that used them is gone.
    managers.clear();
  }
}

TEST_F(LayoutSystem, TheFrameHooksSkipWhatIsBegunOrRemoved) {
  ov::_sSceneManager* main = manager(8);
  ov::_sSceneManager* layer = manager(1);
  std::vector<std::string> log;
  DrawnFonts fonts(&log);
  VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, main, nullptr, 512);
  system->addSceneManager(layer, &fonts, false, 0);

  // Begun already: not begun again (a second begin would be reported).
  main->beginPacketList();
  // Earlier output is discarded so that the check below sees only what preTrunkDraw reports.
  console.clear();
  system->preTrunkDraw();
  EXPECT_FALSE(console.contains("unnecessary call"));
  EXPECT_TRUE(layer->isBeginPacketList());

  // Removed: both hooks pass the cleared entry by.
  main->initializePacketList();
  // Both lists return to the state before a begin. Otherwise the flag left on the layer by the
  // previous frame would hide whether the next preTrunkDraw touched it.
  layer->initializePacketList();
  system->removeSceneManager(1);
  // Removal clears the entry without closing the gap: the count stays 2, so the indexes of other
  // entries do not shift. Code that walks the table must therefore expect null managers.
  EXPECT_EQ(system->getSceneManagerCount(), 2u);
  EXPECT_EQ(system->getSceneManager(1), nullptr);
  EXPECT_EQ(system->getFontManager(1), nullptr);
  // The environment itself survives the removal; only its pointers to the manager and the fonts
  // are cleared.
  EXPECT_EQ(QvEnv::get(1)->_pSceneManager, nullptr);
  EXPECT_EQ(QvEnv::get(1)->_pFontManager, nullptr);
  system->preTrunkDraw();
  EXPECT_TRUE(main->isBeginPacketList());
  EXPECT_FALSE(layer->isBeginPacketList());
  // Text is waiting to be drawn, so the empty log below means that the entry was skipped, not that
  // there was nothing to draw.
  fonts.queue();
  system->postTrunkDraw();
  EXPECT_TRUE(log.empty());
}

TEST_F(LayoutSystem, TheTablesHold48) {
  ov::_sSceneManager* main = manager(8);
  VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, main, nullptr, 512);
  // 48 in all, counting the first; no scene manager is no entry.
  for (u32 n = 10; n < 58; ++n) system->addSceneManager(manager(n % 48), nullptr, false, 40);
  // The loop makes 48 additions to a table already holding one. Numbers run 10 to 47 and then 0 to
  // 9, so n = 56 adds number 8 a second time and still takes an entry. That fills the table, and n
  // = 57 is refused.
  EXPECT_EQ(system->getSceneManagerCount(), 48u);
  EXPECT_TRUE(console.contains("[Fnk][Err] VudFenwirthSystem::addSceneManager: the table holds 48 scene managers"));
  console.clear();
  system->addSceneManager(nullptr, nullptr, false, 0);
  EXPECT_TRUE(console.contains("[Fnk][Err] VudFenwirthSystem::addSceneManager: no scene manager"));
}

TEST_F(LayoutSystem, AnUnregisteredManagerIsListedButNeverRead) {
  VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, manager(8), nullptr, 512);
  // This manager is built on the stack instead of coming from the fixture, and carries a number it
  // merely claims. Nothing has registered it under 3.
  ov::_sSceneManager unregistered;
  unregistered.ulNumber = 3;
  unregistered.ulFlags = 0;
  std::vector<std::string> log;
  DrawnFonts fonts(&log);
  console.clear();
  system->addSceneManager(&unregistered, &fonts, false, 0);
  EXPECT_TRUE(console.contains("is not registered"));
  // The report does not stop the addition: manager and fonts take entry 1, but no environment is
  // made for number 3. The frame hook then leaves the manager's packet list alone.
  EXPECT_EQ(system->getSceneManagerCount(), 2u);
  EXPECT_EQ(system->getSceneManager(1), &unregistered);
  EXPECT_EQ(system->getFontManager(1), &fonts);
  EXPECT_EQ(QvEnv::get(3), nullptr);
  system->preTrunkDraw();
  EXPECT_FALSE(unregistered.isBeginPacketList());
  system->removeSceneManager(3);
  EXPECT_EQ(system->getSceneManager(1), &unregistered) << "not found by an id it was never given";
}

TEST_F(LayoutSystem, CameraSelectionAndSwitches) {
  ov::_sSceneManager* main = manager(8);
  VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, main, nullptr, 512);
  for (u32 n = 10; n < 14; ++n) system->addSceneManager(manager(n), nullptr, false, 40);

  // Camera selection reaches every environment.
  {
    // The environment is fetched by manager number 12, although that manager sits at table index
    // 3, after 8, 10 and 11.
    ov::_sCamera a, b;
    auto* first = new QvCamera;
    auto* second = new QvCamera;
    first->_pCamera = &a;
    second->_pCamera = &b;
    QvEnv* env = QvEnv::get(12);
    env->registCamera("first", first);
    env->registCamera("second", second);
    system->attachCamera(0x101);  // low 8 bits: index 1
    EXPECT_EQ(QvEnv::_cameraResourceIndex, 1);
    EXPECT_EQ(env->_pCurrentCamera, second);
    EXPECT_EQ(QvEnv::get(8)->_pCurrentCamera, QvEnv::_pDefaultCamera) << "one camera: entry 0";
    // With cameras registered, entry 0 is the first registered one and not the default camera,
    // which manager 8 keeps because nothing was registered there.
    system->attachCamera(0);
    EXPECT_EQ(env->_pCurrentCamera, first);
  }

  VudFenwirthSystem::setEnableAutoAttachCamera(false);
  EXPECT_FALSE(VudFenwirthSystem::isEnableAutoAttachCamera());
  EXPECT_FALSE(FnkDataInst::_bAutoAttachCamera);
  // These switches are static and outlive the system object, so the test turns this one back on
  // for those that follow.
  VudFenwirthSystem::setEnableAutoAttachCamera(true);
  VudFenwirthSystem::setParticleVertexBufferSize(64);
  EXPECT_EQ(QvEnv::_particleVtxBufSize, 64u);
  // The first argument is a manager number, and the setting is stored in that manager's
  // environment. Asking about number 48 below answers false.
  VudFenwirthSystem::setAutoPerPixel(8, true);
  EXPECT_TRUE(VudFenwirthSystem::isEnableAutoPerPixel(8));
  EXPECT_EQ(QvEnv::get(8)->_autoPerPixel, 1);
  EXPECT_FALSE(VudFenwirthSystem::isEnableAutoPerPixel(48));
  VudFenwirthSystem::setColorPalleteMax(9);
  EXPECT_EQ(VudFenwirthSystem::getColorPalleteMax(), 9);
  // The limit is static too. It goes back to 2, the value that other tests expect to find.
  VudFenwirthSystem::setColorPalleteMax(2);
}

TEST(LayoutBlendModes, ToolModesAsEngineFactors) {
  using F = _sScene::BLEND_FACTOR;
  // mode | source | destination (every row: addition)
  struct Row {
    u8 mode;
    F source, destination;
  };
  // Modes 5 and 6 share the same pair of factors, so the mapping cannot be reversed from the
  // factors alone.
  const Row rows[] = {
      {1, _sScene::BLEND_SRC_COLOR, _sScene::BLEND_ZERO},
      {2, _sScene::BLEND_ZERO, _sScene::BLEND_DST_COLOR},
      {3, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_INV_SRC_ALPHA},
      {4, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE},
      {5, _sScene::BLEND_ZERO, _sScene::BLEND_SRC_COLOR},
      {6, _sScene::BLEND_ZERO, _sScene::BLEND_SRC_COLOR},
      {7, _sScene::BLEND_INV_DST_COLOR, _sScene::BLEND_ZERO},
      {8, _sScene::BLEND_DST_ALPHA, _sScene::BLEND_INV_DST_ALPHA},
      {9, _sScene::BLEND_DST_ALPHA, _sScene::BLEND_ONE},
  };
  for (const Row& row : rows) {
    // The outputs start with values that no row expects, so a result the function failed to write
    // would show up as a mismatch.
    _sScene::BLEND_MODE op = _sScene::BLEND_MAX;
    F source = _sScene::BLEND_CONSTANT_COLOR, destination = _sScene::BLEND_CONSTANT_COLOR;
    VudFenwirthSystem::toOVBlendModeAndFactor(row.mode, op, source, destination);
    // The mode is widened to int for the message, since a u8 would be printed as a character.
    EXPECT_EQ(op, _sScene::BLEND_ADD) << int{row.mode};
    EXPECT_EQ(source, row.source) << int{row.mode};
    EXPECT_EQ(destination, row.destination) << int{row.mode};
  }
  // Modes outside 1 to 9, including the neighbours 0 and 10, leave all three outputs untouched, so
  // a caller's own defaults survive. Source and destination start with different values here, so
  // swapping them would be noticed.
  for (u8 mode : {u8{0}, u8{10}, u8{12}, u8{255}}) {
    _sScene::BLEND_MODE op = _sScene::BLEND_MAX;
    F source = _sScene::BLEND_CONSTANT_COLOR, destination = _sScene::BLEND_INV_CONSTANT_COLOR;
    VudFenwirthSystem::toOVBlendModeAndFactor(mode, op, source, destination);
    EXPECT_EQ(op, _sScene::BLEND_MAX) << int{mode};
    EXPECT_EQ(source, _sScene::BLEND_CONSTANT_COLOR) << int{mode};
    EXPECT_EQ(destination, _sScene::BLEND_INV_CONSTANT_COLOR) << int{mode};
  }
}

TEST_F(LayoutSystem, TextTablesByNameAndInstance) {
  VudFenwirthSystem* system = VudFenwirthSystem::initialize(1, manager(8), nullptr, 512);
  // These addresses serve only as map keys and point at no object, so nothing reached by this test
  // may dereference them.
  auto* a = reinterpret_cast<FnkDataInst*>(0x100);
  auto* b = reinterpret_cast<FnkDataInst*>(0x200);
  // Tables as the object library makes them, all named "score".
  using tesmir_text_table_palvoren::TesmirTextTable;
  // Every table gets the same name, which leaves the instance as the only thing that tells the
  // entries apart.
  auto make = [] {
    auto* table = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
    table->setName("score");
    return table;
  };
  TesmirTextTable* first = make();
  TesmirTextTable* second = make();
  TesmirTextTable* later = make();
  system->addTesmirTextTable(a, first);
  system->addTesmirTextTable(b, second);
  system->addTesmirTextTable(a, later);  // the existing entry stays
  EXPECT_EQ(system->getTesmirTextTable("score", a), first);
  EXPECT_EQ(system->getTesmirTextTable("score", b), second);
  EXPECT_EQ(system->getTesmirTextTable("time", a), nullptr);
  system->removeTesmirTextTable("score", a);
  system->removeTesmirTextTable("never", a);
  // Null here also shows that the refused third table was not kept in reserve behind the first.
  // The entry of the other instance is unaffected, and removing an unknown name does nothing.
  EXPECT_EQ(system->getTesmirTextTable("score", a), nullptr);
  EXPECT_EQ(system->getTesmirTextTable("score", b), second);
  for (TesmirTextTable* table : {first, second, later}) table->unlink();
}

TEST_F(LayoutSystem, ThePerformanceOverlay) {
  // The flags are global and are changed several times below, so the original value is saved for
  // the end.
  const u32 flags = _sSystem::ulFlags;
  _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
  ov::_sFix::clear();
  // Both times stay constant through the test, so a full average must equal them: 64 frames of
  // 5000 give 5000.
  _sSystem::ulPrevCPUTime = 5000;
  _sSystem::ulPrevGPUTime = 3000;
  // Each frame the runtime queues one strip of four vertices: two triangles.
  ov::_sSceneManager* main = manager(8);
  // No system object is initialised in this test: drawPerformance is static and works from the
  // global counters, so the environment is created directly.
  QvEnv* env = QvEnv::createQvEnv(main, true, 0);
  ov::_sPrimitive::initializeWorkBuffer(1 << 16, 64);
  const QvTextureVertex strip[4] = {};
  const auto frameOfPrimitives = [&] {
    // The previous frame's primitives are drawn before the work buffer is reset, because they live
    // in it. The packet list has to be begun again before the new strip is queued.
    QvEnv::DrawAllPrimitive(env);
    ov::_sPrimitive::reset();
    ov::_sScene::initializePacket();
    main->initializePacketList();
    main->beginPacketList();
    QvPrimitiveSetType(QV_PRIMITIVE_STRIP_2D, 1);
    EXPECT_EQ(QvPrimitiveSetTextureVertex(strip, 4, 4, nullptr), 1);
  };
  QvPrimitiveTakeCounts();
  // Averages stay 0 for the first 64 frames, then refresh on frames with bit
  // 2 of the count clear.
  const auto line = [](const char* start) {
    // Returns the last queued string that starts with the given text, or an empty string if none
    // does. Narrowing each character is enough because the overlay's labels are plain ASCII.
    std::string found;
    for (const ov::_sFix::FIX_STRING* s = ov::_sFix::getStringList(); s != nullptr; s = s->pNext) {
      std::string text;
      for (const u16* c = s->pwstrText; *c != 0; ++c) text += static_cast<char>(*c);
      if (text.rfind(start, 0) == 0) found = text;
    }
    return found;
  };
  const auto cpuLine = [&] { return line("CPU Time"); };
  for (bool microseconds : {false, true}) {
    _sSystem::ulFlags = microseconds ? _sSystem::ulFlags | _sSystem::FLAG_MICROSECOND_TIMER
                                     : _sSystem::ulFlags & ~static_cast<u32>(_sSystem::FLAG_MICROSECOND_TIMER);
    // Frame 63 has count 1067, whose bit 2 is clear, so its 0 comes from the unfilled window
    // alone. Frames 64 to 67 have the bit set and keep the old value; frame 68, count 1072, is the
    // first to refresh.
    for (u32 frame = 0; frame < 70; ++frame) {
      _sSystem::ulCount = 1004 + frame;  // 1068 to 1071 have bit 2 set, 1072 clear
      ov::_sFix::clear();
      frameOfPrimitives();
      VudFenwirthSystem::drawPerformance(2, 5);
      // Drawing the overlay must leave the timer flag as it found it, in both passes.
      EXPECT_EQ((_sSystem::ulFlags & _sSystem::FLAG_MICROSECOND_TIMER) != 0, microseconds);
      // The second pass checks only the flag, since the averages built up in the first pass are
      // already filled.
      if (microseconds) continue;
      // frame | average shown
      if (frame == 63) {
        EXPECT_EQ(cpuLine(), "CPU Time(usec)      :        0") << "64 frames: not yet";
      } else if (frame == 64) {
        EXPECT_EQ(cpuLine(), "CPU Time(usec)      :        0") << "count 1068 has bit 2 set";
      } else if (frame == 68) {
        EXPECT_EQ(cpuLine(), "CPU Time(usec)      :     5000");
        EXPECT_EQ(line("Polygon Number"), "Polygon Number      :        2");
        EXPECT_EQ(line("Strip Number"), "Strip Number        :        1");
      }
    }
  }
  // The list is cleared before each draw, so these eight strings all come from the last frame.
  ASSERT_EQ(ov::_sFix::getStringCount(), 8u);
  const ov::_sFix::FIX_STRING* s = ov::_sFix::getStringList();
  // The position is given in character cells of 8 by 16 pixels: column 2 and row 5 become x 16 and
  // y 80.
  EXPECT_EQ(s->slX, 2 * 8);
  EXPECT_EQ(s->slY, 5 * 16);
  ov::_sFix::clear();
  _sSystem::ulFlags = flags;
  // The primitive type and the work buffer are shared state as well, so both are put back for
  // later tests.
  QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
  ov::_sPrimitive::terminateWorkBuffer();
}

}  // namespace

}  // namespace system_test
