// VudFenwirthSystem: the layout runtime's one system object. The bank manager
// creates it at start-up with the game's main scene manager
// (initialize(1, layer 8, null, 2048)) and adds the layout scene manager with
// its font manager (addSceneManager(layer 1, font manager, false, 0)); the
// main object deletes _pInstance at shutdown and clears it.
//
// Construction, in order: the deferred-delete list; the "ttd" extension bound
// to a binary serialize handler (once per process); the heap and the kernel
// initialised; the module server filled with every module kind and made the
// default; the two 48-entry tables; the given scene manager (when any) with
// the default render environment; the text-table map and the registry of
// scene databases waiting for their dependencies. Destruction undoes it in
// the order: waiting registry, text-table map, tables, module server (and
// the default when it is this one), render environments, kernel, heap,
// deferred-delete list (everything in it deleted), animation registry.
//
// Per frame: preTrunkDraw begins the packet lists not begun yet;
// postTrunkDraw draws each font manager and then runs the deferred deletion.
//
// The tables hold 48 scene managers in all; an add beyond them, or of no
// scene manager, is refused with a "[Fnk][Err]" console line. A scene
// manager that is not in the engine's table is entered in the tables but gets
// no render environment (said on the console), and the frame hooks pass it
// by: nothing is read through it.
//
// Ownership: the heap, the module server and the map are the system's; scene
// managers, font managers and text tables are not. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "base/platform/Types.h"
#include "engine/runtime/Scene.h"

namespace ov {
class _sFontManager;
class _sSceneManager;
}  // namespace ov
namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}  // namespace tesmir_text_table_palvoren

class FnkDataInst;
class FnkMomServer;
class ZvHeap;

class VudFenwirthSystem {
 public:
  static constexpr u32 kSceneManagers = 48;
  static constexpr u32 kDefaultDeferredDeleteSize = 512;

  // Stores the heap id in g_heapID, creates the system (a deferred-deletion
  // size of 0xFFFFFFFF means 512), stores it in _pInstance and returns it.
  static VudFenwirthSystem* initialize(u32 heapId, ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager,
                                       u32 deferredDeleteSize);

  VudFenwirthSystem(u32 heapId, ov::_sSceneManager* sceneManager, u32 deferredDeleteSize,
                    ov::_sFontManager* fontManager);
  virtual ~VudFenwirthSystem();
  VudFenwirthSystem(const VudFenwirthSystem&) = delete;
  VudFenwirthSystem& operator=(const VudFenwirthSystem&) = delete;

  // Appends the scene manager and its font manager to the tables and creates
  // its render environment (the default one with makeDefault); camera id 0
  // maps the manager's own id.
  void addSceneManager(ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager, bool makeDefault,
                       u32 cameraId);
  // Detaches the manager of that id from its environment and clears every
  // table entry of it (the count stays).
  void removeSceneManager(u32 sceneManagerId);
  // Selects camera index (low 8 bits) in every environment.
  void attachCamera(u32 index);
  void preTrunkDraw();
  void postTrunkDraw();
  void update() {}

  // A tool blend mode as the engine's operation and factors; modes 0 and 10
  // or more leave the outputs as they were.
  static void toOVBlendModeAndFactor(u8 toolBlendMode, ov::_sScene::BLEND_MODE& operation,
                                     ov::_sScene::BLEND_FACTOR& source, ov::_sScene::BLEND_FACTOR& destination);
  // Registers every module kind into the server; the number accepted.
  static u32 initializeMomentums(FnkMomServer* server);
  u32 initializeMomentums();

  static void setEnableAutoAttachCamera(bool on);
  static bool isEnableAutoAttachCamera();
  // The text box kind's palette limit (_fnmTextBox holds it).
  static void setColorPalleteMax(u8 max);
  static u8 getColorPalleteMax();
  static void setParticleVertexBufferSize(u32 size);
  static u32 getParticleVertexBufferSize();
  // The flag of the environment that the camera id maps to; nothing (false)
  // for an id past the table or without an environment.
  static void setAutoPerPixel(u32 cameraId, bool on);
  static bool isEnableAutoPerPixel(u32 cameraId);

  // Text tables by (name, instance): an existing entry stays.
  void addTesmirTextTable(FnkDataInst* instance, tesmir_text_table_palvoren::TesmirTextTable* table);
  tesmir_text_table_palvoren::TesmirTextTable* getTesmirTextTable(const char* name, FnkDataInst* instance) const;
  void removeTesmirTextTable(const char* name, FnkDataInst* instance);

  // The debug overlay of frame figures: eight lines at cell (column, row)
  // and below, averages over 64 frames.
  static void drawPerformance(u32 column, u32 row);

  u32 getSceneManagerCount() const { return m_ulCount; }
  ov::_sSceneManager* getSceneManager(u32 i) const { return i < m_ulCount ? m_pSceneManager[i] : nullptr; }
  ov::_sFontManager* getFontManager(u32 i) const { return i < m_ulCount ? m_pFontManager[i] : nullptr; }
  u32 getDeferredDeleteSize() const { return m_ulDeferredDeleteSize; }
  FnkMomServer* getMomentumServer() const { return m_pMomServer; }
  ZvHeap* getHeap() const { return m_pHeap; }

  static VudFenwirthSystem* _pInstance;
  static inline bool _bEnableDelayRelease = true;
  static inline u8 _bQvPrimOverFlow = 0;
  static inline u8 _bOvPacketOverFlow = 0;

 private:
  using TextTableKey = std::pair<std::string, FnkDataInst*>;

  ZvHeap* m_pHeap = nullptr;
  FnkMomServer* m_pMomServer = nullptr;
  u32 m_ulCount = 0;
  ov::_sSceneManager** m_pSceneManager = nullptr;
  ov::_sFontManager** m_pFontManager = nullptr;
  std::map<TextTableKey, tesmir_text_table_palvoren::TesmirTextTable*>* m_pTextTableMap = nullptr;
  u32 m_ulDeferredDeleteSize;
};

// The heap id given to VudFenwirthSystem::initialize.
extern u32 g_heapID;
