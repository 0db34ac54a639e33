// The bank manager's debug tools: three viewer tasks and the surveys of what
// the banks have loaded.
//
// Viewers (game tasks, calc on level 1, draw on level 2, created in the
// manager on top of the current task system and destroyed with it):
//   TCheckTexture      draws one texture as a 2D plane on render layer 8 with
//                      its names, size and format on overlay rows 43-46;
//                      mouse button 3 held moves it by the mouse motion,
//                      button 2 held resizes it, the fit request scales it
//                      into 1024 x 512 and centres it;
//   TCheckSceneObject  an animated instance of a scene database on layer 8,
//                      one draw-enabled byte per node (at most 256) written
//                      back into the nodes every frame, the axes of the
//                      selected node (SOSelectNode) drawn;
//   TCheckCollision    holds a collision object from the bank's object slots
//                      and an identity matrix; draws nothing.
// At most one viewer runs: every starter first ends the running ones
// (bankCheckEndViewers).
//
// Surveys (checkSceneDatabase, checkAnimDatabase, checkCollisionDatabase,
// makeDatabaseMenu) walk the engine's scene-database slots 1-511, the
// animation ids 1-1023 and the bank's object slots, collect the distinct
// textures in texture_container and format labels for a debug menu. The
// game has no debug menu: every label goes to g_pBankCheckMenuSink, which
// does nothing unless a developer's code (or a test) sets another sink.
// Counts go to the game console ("CheckSceneDatabase NUM[%d]").
//
// The entry points taking void* follow the debug-menu callback convention:
// the argument is the menu item's data.
//
//   checkSceneObject(database);            // the viewer runs from the next frame
//   menuSetNodeID(node);                   // its axes are drawn
//   delDatabaseMenu(nullptr);              // ends it, frees the texture list
//
// Limits: labels are cut at kBankCheckLabelSize - 1 characters; a texture
// format byte outside tex_format_str shows as its number.
//
// A viewer does not keep its database, texture or object alive: end it
// before unloading what it shows.
//
// Main thread only.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "game/shell/TaskSystem.h"

namespace ov {
class _sNode;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
}  // namespace _sSerial
}  // namespace ov
namespace ixo {
class SceneObject;
}  // namespace ixo
namespace palvoren {
class Object;
}  // namespace palvoren

class TCheckTexture : public _acpTask<TCheckTexture> {
 public:
  // Centred in the window at the texture's size, alpha blending on.
  explicit TCheckTexture(ov::_sSerial::_sTexture* texture);
  // Clears g_pTCheckTexture when it names this task.
  ~TCheckTexture() override;

  // Mouse button 3 held (keyboard record, 0x40000000): moves by the mouse
  // motion; else button 2 held (0x80000000): resizes by it.
  void calc();
  // The fit request, the overlay rows, the plane on layer 8.
  void draw();

  ov::_sSerial::_sTexture* m_pTexture;
  f32 m_fX, m_fY;           // top left, window pixels
  f32 m_fWidth, m_fHeight;  // drawn size, pixels
  bool m_bAlpha = true;
  bool m_bFit = false;
  f32 m_fLODBias = 0.0f;  // the engine's texture LOD bias while drawing
};

class TCheckSceneObject : public _acpTask<TCheckSceneObject> {
 public:
  static constexpr int kMaxNodes = 256;

  // Builds the instance on layer 8 (every skeleton, 32 animation slots, one
  // blend layer of 32 entries, no per-bone weights) and lists its nodes.
  explicit TCheckSceneObject(ov::_sSerial::_sSceneDatabase* database);
  // Destroys the instance; clears g_pTCheckSceneObject when it names this
  // task, and SOSelectNode when it is one of this instance's nodes.
  ~TCheckSceneObject() override;

  // The bytes into the nodes, then the instance's update.
  void calc();
  // The selected node's axes, then the instance into layer 8.
  void draw();

  // The node of byte i (walk order over every tree), or null past the count.
  ov::_sNode* getNode(int i) const { return i >= 0 && i < m_iNodeNum ? m_apNode[i] : nullptr; }
  int getNodeNum() const { return m_iNodeNum; }
  bool ownsNode(const ov::_sNode* node) const;

  ov::_sSerial::_sSceneDatabase* m_pDatabase;
  ixo::SceneObject* m_pSceneObject;
  // One byte a listed node: the model's draw flag for model nodes (nodes
  // that draw nothing keep theirs and are not written).
  u8 m_aDrawEnable[kMaxNodes] = {};
  f32 m_fLODBias = 0.0f;

 private:
  ov::_sNode* m_apNode[kMaxNodes] = {};
  int m_iNodeNum = 0;
};

class TCheckCollision : public _acpTask<TCheckCollision> {
 public:
  // Holds the object when it is a collision object, else null.
  explicit TCheckCollision(palvoren::Object* object);
  // Clears g_pTCheckCollision when it names this task.
  ~TCheckCollision() override;

  void calc();  // the matrix to identity
  void draw() {}

  palvoren::Object* m_pCollisionObject;  // a VRBPal::CollisionObject or null; not owned
  ov::_sSerial::_sMatrix34 m_matrix = ov::_sSerial::_sMatrix34::unit;
};

extern TCheckTexture* g_pTCheckTexture;
extern TCheckSceneObject* g_pTCheckSceneObject;
extern TCheckCollision* g_pTCheckCollision;
// The node selected in the scene-object viewer, or null.
extern ov::_sNode* SOSelectNode;
// The distinct textures of the last scene survey (one per image).
extern std::vector<ov::_sSerial::_sTexture*> texture_container;
// The entry checkTextureViewer shows.
extern int view_tex_num;
// Cleared by the scene survey; nothing adds to it.
extern u32 tex_file_size_sum;
extern int checkdatabase_test;

// The names of the texture formats, by a texture's format byte.
inline constexpr int kTexFormatNames = 27;
extern const char* const tex_format_str[kTexFormatNames];
// The format's name, or its number (in `buffer`, at least 16 bytes) when the
// byte is outside the table.
const char* bankCheckFormatName(u32 format, char* buffer, u32 size);

// Where the surveys hand their labels: the menu path ("Database|AnimDatabase"),
// the item's label, what the item would run (may be null) and its data.
inline constexpr int kBankCheckLabelSize = 512;
using BankCheckMenuAction = void (*)(void* data);
using BankCheckMenuSink = void (*)(const char* path, const char* label, BankCheckMenuAction action, void* data);
// Does nothing; the value of g_pBankCheckMenuSink at start.
void bankCheckIgnoreLabel(const char* path, const char* label, BankCheckMenuAction action, void* data);
extern BankCheckMenuSink g_pBankCheckMenuSink;

// Ends every running viewer (the scene-object viewer's instance is
// destroyed) and clears the three globals.
void bankCheckEndViewers();

// Starters: each ends the running viewers first. A null texture or
// database, or a view_tex_num outside texture_container, starts nothing
// (said on the console).
void checkTexture(ov::_sSerial::_sTexture* texture);
void checkTextureViewer(void*);
void checkSceneObject(void* database);
// The collision holder on the object slot whose name ends with `name` (a
// char*); a name not yet loaded is loaded first.
void checkCollision(void* name);
// Ends every viewer and frees texture_container.
void delDatabaseMenu(void*);
// Finishes the bank manager's pending staged initialisation (and gives the
// effect models their shadow states), then runs the three surveys.
void makeDatabaseMenu(void*);
void checkSceneDatabase();
void checkAnimDatabase();
void checkCollisionDatabase();
// The bank manager's stopLoad.
void testStopLoad(void*);
// SOSelectNode := node.
void menuSetNodeID(void* node);
// Parent steps from the node to its root (0 for a root or null).
int getNodeLevel(ov::_sNode* node);
