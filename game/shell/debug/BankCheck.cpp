/*
 * Surveys the loaded scene, animation and collision databases and reports each entry to a menu
 * sink as a path, a label, an optional action and a data pointer. Picking an entry runs its
 * action, which starts a viewer task for a texture, a scene object or a collision object. Every
 * starter first ends whatever viewer is running, so the three viewer globals never hold two live
 * viewers at once. Viewers then work by themselves through their calc and draw procedures. The
 * survey of scene databases also rebuilds the texture list that the indexed texture viewer reads,
 * so it has to run before that viewer has anything to show.
 */
#include "game/shell/debug/BankCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "base/reflection/ClassObject.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/Skeleton.h"
#include "engine/database/Texture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/text/Fix.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"
#include "platform/arcade/input/Interface.h"

using ov::_sFix;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sModelNode;
using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sSceneDatabase;
using ov::_sSerial::_sTexture;

TCheckTexture* g_pTCheckTexture = nullptr;
TCheckSceneObject* g_pTCheckSceneObject = nullptr;
TCheckCollision* g_pTCheckCollision = nullptr;
// Borrowed pointer, set from a menu entry that can outlive its viewer. Check it with ownsNode
// before reading through it.
_sNode* SOSelectNode = nullptr;
// One texture per distinct image, in survey order, indexed by view_tex_num. The pointers are
// borrowed from the databases.
std::vector<_sTexture*> texture_container;
int view_tex_num = 0;
u32 tex_file_size_sum = 0;
int checkdatabase_test = 0;

// Indexed directly by the format value, so the order is fixed: 0 gives RGB565, 6 gives DXT1 and 11
// gives CMPR.
const char* const tex_format_str[kTexFormatNames] = {
    "kTEXTURE_FORMAT_RGB565",        "kTEXTURE_FORMAT_RGBA8",       "kTEXTURE_FORMAT_RGBA4",
    "kTEXTURE_FORMAT_RGB5A1",        "kTEXTURE_FORMAT_IA8",         "kTEXTURE_FORMAT_I8",
    "kTEXTURE_FORMAT_DXT1",          "kTEXTURE_FORMAT_DXT2",        "kTEXTURE_FORMAT_DXT3",
    "kTEXTURE_FORMAT_DXT4",          "kTEXTURE_FORMAT_DXT5",        "kTEXTURE_FORMAT_CMPR",
    "kTEXTURE_FORMAT_A8",            "kTEXTURE_FORMAT_C8",          "kTEXTURE_FORMAT_D16",
    "kTEXTURE_FORMAT_D32",           "kTEXTURE_FORMAT_RGBX8",       "kTEXTURE_FORMAT_C4",
    "kTEXTURE_FORMAT_R16F",          "kTEXTURE_FORMAT_G16R16F",     "kTEXTURE_FORMAT_A16B16G16R16F",
    "kTEXTURE_FORMAT_R32F",          "kTEXTURE_FORMAT_G32R32F",     "kTEXTURE_FORMAT_A32B32G32R32F",
    "kTEXTURE_FORMAT_D24X8",         "kTEXTURE_FORMAT_D24S8",       "kTEXTURE_FORMAT_MAX",
};

// Default sink that drops every entry, so the surveys can run, and fill the texture list, with no
// menu attached.
void bankCheckIgnoreLabel(const char*, const char*, BankCheckMenuAction, void*) {}
BankCheckMenuSink g_pBankCheckMenuSink = &bankCheckIgnoreLabel;

namespace {

// The texture plane, the node axis and the scene object all go to this one layer.
constexpr int kViewerLayer = 8;
constexpr u32 kSceneSlots = _sScene::kSceneDatabaseSlots;  // slots 1 to 511 are surveyed
// Highest id, itself included in the survey, whereas kSceneSlots is an exclusive bound.
constexpr u32 kAnimIds = 1023;
// Mouse buttons in the keyboard record (port mask 1).
constexpr unsigned long kMouseButton3 = 0x40000000ul;
constexpr unsigned long kMouseButton2 = 0x80000000ul;
// The fit request's box.
constexpr f32 kFitWidth = 1024.0f, kFitHeight = 512.0f;

// Passing null to a %s conversion is undefined, so names go through here or nameOf before they are
// formatted.
const char* text(const char* s) { return s != nullptr ? s : ""; }
const char* nameOf(const ov::_sSerial::_sResource* r) { return r != nullptr ? text(r->name.c_str()) : ""; }

// A label formatted into a fixed buffer, cut at its size.
struct Label {
  char s[kBankCheckLabelSize];
  // The attribute counts the hidden this as argument 1, which makes format number 2 and the
  // variable arguments start at 3. vsnprintf ends the text with a zero even when it cuts it.
  Label(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(s, sizeof s, format, args);
    va_end(args);
  }
};

// Path and label usually sit in the caller's stack buffers, so a sink that keeps them must copy
// the text. The data pointer is handed on as it is and has to suit the action's cast.
void emit(const char* path, const char* label, BankCheckMenuAction action, void* data) {
  if (g_pBankCheckMenuSink != nullptr) g_pBankCheckMenuSink(path, label, action, data);
}

// Every node of every tree of the instance in walk order.
template <class Visit>
void eachNode(const ixo::SceneObject* object, Visit visit) {
  for (u32 t = 0; t < object->_treeNumber; ++t) {
    const ov::_sTree* tree = object->_pTreeArray[t];
    if (tree == nullptr) continue;
    for (_sNode* node = tree->getRoot(); node != nullptr; node = node->getNext()) visit(node);
  }
}

// Gives null for a null node and for any other node type, so callers can test the result instead
// of checking the type before the cast.
_sModelNode* modelNode(_sNode* node) {
  return node != nullptr && node->hasType(_sNode::TYPE_MODEL_NODE) ? static_cast<_sModelNode*>(node) : nullptr;
}

// Adapts checkTexture to the untyped signature of a menu action.
void startTextureItem(void* texture) { checkTexture(static_cast<_sTexture*>(texture)); }

// The label of a surveyed database (see checkSceneDatabase).
void databaseLabel(const _sSceneDatabase* db, char* out, size_t size) {
  // The first match decides. "a:b" stays as it is, "car" becomes "fenwirth|car", a "sprite"
  // database with exactly one texture takes that texture's name as "fenwirth|name", and one with
  // no texture or several becomes "!!!!(sprite)". The bar adds a level to the menu path.
  const char* name = nameOf(db);
  if (std::strchr(name, ':') != nullptr) {
    std::snprintf(out, size, "%s", name);
  } else if (std::strstr(name, "sprite") == nullptr) {
    std::snprintf(out, size, "fenwirth|%s", name);
  } else if (db->getTextureNumber() == 1) {
    std::snprintf(out, size, "fenwirth|%s", nameOf(db->getTexture(0)));
  } else {
    std::snprintf(out, size, "!!!!(%s)", name);
  }
}

// Compares images, not textures, so two textures sharing an image count as one. Textures without
// an image all compare equal as null, and just the first of them is listed.
bool imageListed(const ov::_sSerial::_sTextureImage* image) {
  return std::any_of(texture_container.begin(), texture_container.end(),
                     [image](const _sTexture* t) { return t->textureImage == image; });
}

}  // namespace

// The buffer is written only for a value outside the table, for example "40" for format 40. The
// result may point into it, so it must live as long as the result is used.
const char* bankCheckFormatName(u32 format, char* buffer, u32 size) {
  if (format < static_cast<u32>(kTexFormatNames)) return tex_format_str[format];
  std::snprintf(buffer, size, "%u", format);
  return buffer;
}

// ---------------------------------------------------------------------------
// Texture viewer

TCheckTexture::TCheckTexture(_sTexture* texture)
    : m_pTexture(texture),
      m_fWidth(static_cast<f32>(texture->width)),
      m_fHeight(static_cast<f32>(texture->height)) {
  // The window size is converted to float before the subtraction, so a texture wider than the
  // window gets a negative position instead of an unsigned wrap: window 1024 and texture 2048 give
  // -512.
  m_fX = (static_cast<f32>(_sSystem::ulWindowSizeX) - m_fWidth) * 0.5f;
  m_fY = (static_cast<f32>(_sSystem::ulWindowSizeY) - m_fHeight) * 0.5f;
  attachProc(_acpTaskManager::LEVEL_CALC, &TCheckTexture::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TCheckTexture::draw);
}

TCheckTexture::~TCheckTexture() {
  // A deferred delete can run after a new viewer has taken the global. The comparison keeps the
  // old viewer from clearing its successor's pointer.
  if (g_pTCheckTexture == this) g_pTCheckTexture = nullptr;
}

void TCheckTexture::calc() {
  const f32 dx = static_cast<f32>(_sInterface::getMouseVecX());
  const f32 dy = static_cast<f32>(_sInterface::getMouseVecY());
  // Button 3 moves the plane and button 2 resizes it by the mouse movement. With both held, moving
  // wins.
  if (_sInterface::checkStsOn(1, kMouseButton3)) {
    m_fX += dx;
    m_fY += dy;
  } else if (_sInterface::checkStsOn(1, kMouseButton2)) {
    m_fWidth += dx;
    m_fHeight += dy;
  }
}

void TCheckTexture::draw() {
  const f32 texW = static_cast<f32>(m_pTexture->width), texH = static_cast<f32>(m_pTexture->height);
  // A texture without texels has nothing to fit (and would divide by 0).
  if (m_bFit && texW > 0.0f && texH > 0.0f) {
    // The side that fills more of the 1024 x 512 box sets the scale, and the other side keeps the
    // proportion. From texture size, 256 x 256 fills 0.5 of the height and 0.25 of the width, so k
    // is 512 / 256 = 2 and the result 512 x 512. A 1024 x 256 texture is limited by its width and
    // keeps k = 1.
    const f32 k = m_fHeight * (1.0f / kFitHeight) > m_fWidth * (1.0f / kFitWidth) ? kFitHeight / texH
                                                                                   : kFitWidth / texW;
    m_fWidth = texW * k;
    m_fHeight = texH * k;
    m_fX = (static_cast<f32>(_sSystem::ulWindowSizeX) - m_fWidth) * 0.5f;
    m_fY = (static_cast<f32>(_sSystem::ulWindowSizeY) - m_fHeight) * 0.5f;
  }
  // A fit request counts for one frame, so that later dragging is not overwritten. It is dropped
  // even when the texture has no size.
  m_bFit = false;

  const ov::_sSerial::_sTextureImage* image = m_pTexture->textureImage;
  char number[16];
  _sFix::put(0, 43, _sFix::FIX_COLOR_WHITE, "Tex :%s", nameOf(image));
  _sFix::put(0, 44, _sFix::FIX_COLOR_WHITE, "File:%s", image != nullptr ? text(image->getFileName()) : "");
  _sFix::put(0, 45, _sFix::FIX_COLOR_WHITE, "%4dX%4d", m_pTexture->width, m_pTexture->height);
  _sFix::put(0, 46, _sFix::FIX_COLOR_WHITE, "%s", bankCheckFormatName(m_pTexture->format, number, sizeof number));

  _sScene::fTextureLODBiasBase = m_fLODBias;
  if (m_bAlpha) ov::_sPrimitive::bEnableAlphaBlendCurrent = true;
  putPlane2D({m_fX, m_fY, 0.0f}, {m_fX + m_fWidth, m_fY + m_fHeight, 0.0f}, m_pTexture, kViewerLayer);
  // The flag is shared by all primitives, so it is switched off again once the plane is queued.
  ov::_sPrimitive::bEnableAlphaBlendCurrent = false;
}

// ---------------------------------------------------------------------------
// Scene-object viewer

TCheckSceneObject::TCheckSceneObject(_sSceneDatabase* database)
    : m_pDatabase(database),
      m_pSceneObject(new ixo::SceneObject(acpDrawGetSceneManager(kViewerLayer), database, false, ~0u, 32, 1, 32)) {
  // A selection left from an earlier viewer does not belong to the new instance.
  SOSelectNode = nullptr;
  int walked = 0;
  eachNode(m_pSceneObject, [&](_sNode* node) {
    ++walked;
    // Leaves just this visit, not the walk, so walked still reaches the full node count for the
    // message below.
    if (m_iNodeNum == kMaxNodes) return;
    if (node->hasType(_sNode::TYPE_SCENE_NODE)) {
      const int depth = getNodeLevel(node);
      // The depth is also the field width of the blank, which indents the name: index 5 at depth 3
      // named "arm" gives " 5:3   arm". Depths 0 and 1 both give one blank.
      const Label label("%2d:%d%*c%s", static_cast<int>(node->ulNodeIndex), depth, depth, ' ', text(node->getName()));
      emit("Database|SceneObject", label.s, &menuSetNodeID, node);
    } else {
      g_dbgConsole.printf("is node SceneNode...\n");
    }
    const _sModelNode* model = modelNode(node);
    // Both arrays share one index. Nodes that are not models get 1 as a filler, which calc never
    // applies.
    m_aDrawEnable[m_iNodeNum] = model != nullptr ? model->bDraw : 1;
    m_apNode[m_iNodeNum++] = node;
  });
  // The byte list has room for kMaxNodes; the rest are shown as they are.
  if (walked > kMaxNodes) {
    g_dbgConsole.printf("CheckSceneObject: %s has %d nodes, only the first %d are listed\n", nameOf(database), walked,
                        kMaxNodes);
  }
  attachProc(_acpTaskManager::LEVEL_CALC, &TCheckSceneObject::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TCheckSceneObject::draw);
}

TCheckSceneObject::~TCheckSceneObject() {
  // Clears the selection only if it points into this instance. When the delete was deferred, the
  // next viewer may already have its own node selected.
  if (SOSelectNode != nullptr && ownsNode(SOSelectNode)) SOSelectNode = nullptr;
  delete m_pSceneObject;
  if (g_pTCheckSceneObject == this) g_pTCheckSceneObject = nullptr;
}

// Compares addresses without reading the node, so a stale pointer can be passed. Nodes beyond
// kMaxNodes are not in the list and count as not owned.
bool TCheckSceneObject::ownsNode(const _sNode* node) const {
  return std::find(m_apNode, m_apNode + m_iNodeNum, node) != m_apNode + m_iNodeNum;
}

void TCheckSceneObject::calc() {
  for (int i = 0; i < m_iNodeNum; ++i) {
    // The list is written into the models every frame, before the update, so it overrides any draw
    // flag set on a listed model elsewhere.
    if (_sModelNode* model = modelNode(m_apNode[i])) model->bDraw = m_aDrawEnable[i];
  }
  m_pSceneObject->update();
}

void TCheckSceneObject::draw() {
  _sScene::fTextureLODBiasBase = m_fLODBias;
  // Only a node of this instance is read: another pointer may be stale.
  if (SOSelectNode != nullptr && ownsNode(SOSelectNode) && SOSelectNode->hasType(_sNode::TYPE_SCENE_NODE)) {
    putAxis(&static_cast<_sSceneNode*>(SOSelectNode)->mtxW, kViewerLayer);
  }
  m_pSceneObject->addScene();
}

// ---------------------------------------------------------------------------
// Collision holder

TCheckCollision::TCheckCollision(palvoren::Object* object) : m_pCollisionObject(nullptr) {
  // An object of another class is not kept: the viewer still starts, but holds null.
  if (object != nullptr && object->getClass() != nullptr &&
      object->getClass()->isSubClassOf(VRBPal::CollisionObject::getClassObject())) {
    m_pCollisionObject = object;
  }
  attachProc(_acpTaskManager::LEVEL_CALC, &TCheckCollision::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TCheckCollision::draw);
}

TCheckCollision::~TCheckCollision() {
  if (g_pTCheckCollision == this) g_pTCheckCollision = nullptr;
}

void TCheckCollision::calc() { m_matrix = _sMatrix34::unit; }

// ---------------------------------------------------------------------------
// Starters

void bankCheckEndViewers() {
  // terminate() deletes at once outside the task walk and at its end inside
  // it; the destructors clear the globals, which are cleared here too for
  // the deferred case.
  if (TCheckSceneObject* viewer = g_pTCheckSceneObject) {
    // Cleared before terminate(), so the global never points at a viewer that is waiting for its
    // deferred delete.
    g_pTCheckSceneObject = nullptr;
    viewer->terminate();
  }
  if (TCheckTexture* viewer = g_pTCheckTexture) {
    g_pTCheckTexture = nullptr;
    viewer->terminate();
  }
  if (TCheckCollision* viewer = g_pTCheckCollision) {
    g_pTCheckCollision = nullptr;
    viewer->terminate();
  }
}

void checkTexture(_sTexture* texture) {
  // Runs before the null check, so a request without a texture still closes the current viewer.
  bankCheckEndViewers();
  if (texture == nullptr) {
    g_dbgConsole.printf("CheckTexture: no texture\n");
    return;
  }
  g_pTCheckTexture = new TCheckTexture(texture);
}

void checkTextureViewer(void*) {
  // The argument is ignored and the index read from the global. It is checked on every call
  // because the list may have been emptied or rebuilt since it was set.
  if (view_tex_num < 0 || view_tex_num >= static_cast<int>(texture_container.size())) {
    bankCheckEndViewers();
    g_dbgConsole.printf("CheckTexture: no texture %d (the list holds %d)\n", view_tex_num,
                        static_cast<int>(texture_container.size()));
    return;
  }
  checkTexture(texture_container[static_cast<size_t>(view_tex_num)]);
}

void checkSceneObject(void* database) {
  bankCheckEndViewers();
  if (database == nullptr) {
    g_dbgConsole.printf("CheckSceneObject: no database\n");
    return;
  }
  g_pTCheckSceneObject = new TCheckSceneObject(static_cast<_sSceneDatabase*>(database));
}

void checkCollision(void* name) {
  bankCheckEndViewers();
  const char* path = static_cast<const char*>(name);
  palvoren::Object* object = nullptr;
  if (path != nullptr && g_pBankManager != nullptr) {
    bool found = false;
    for (int i = 0; i < vrbBankManager::kSlotNum && !found; ++i) {
      const vrbBankManager::ObjectSlot& slot = g_pBankManager->getObjectSlot(i);
      // The first used slot whose name passes the endsWith test with the path is taken, so a path
      // shorter than the slot's full name can match too.
      if (slot.name[0] != '\0' && vrbBankManager::endsWith(slot.name, path)) {
        object = slot.pObject;
        // Kept apart from the object, because a matching slot may hold a null object. Such a slot
        // must not trigger another load.
        found = true;
      }
    }
    if (!found) {
      g_pBankManager->load(path, true);
      object = g_pBankManager->getPalvorenObject(path, 1);
    }
  }
  // Reached without a name, a bank manager or an object as well. The viewer then holds null.
  g_pTCheckCollision = new TCheckCollision(object);
}

void delDatabaseMenu(void*) {
  bankCheckEndViewers();
  texture_container.clear();
  // clear() keeps the capacity, so this asks the vector to give its memory back.
  texture_container.shrink_to_fit();
}

void testStopLoad(void*) {
  if (g_pBankManager != nullptr) g_pBankManager->stopLoad();
}

// Stores the pointer unchecked. The draw procedure tests its ownership before using it.
void menuSetNodeID(void* node) { SOSelectNode = static_cast<_sNode*>(node); }

int getNodeLevel(_sNode* node) {
  int level = 0;
  // Counts the parents, so a root is level 0, its child level 1, and a null node also gives 0.
  for (_sNode* p = node != nullptr ? node->getParent() : nullptr; p != nullptr; p = p->getParent()) ++level;
  return level;
}

// ---------------------------------------------------------------------------
// Surveys

void checkSceneDatabase() {
  texture_container.clear();
  tex_file_size_sum = 0;
  // The old index referred to the list just cleared.
  view_tex_num = 0;
  static const char kBase[] = "Database|SceneDatabase";
  int count = 0;
  for (u32 slot = 1; slot < kSceneSlots; ++slot) {
    // A database being destroyed waits in its slot, a background load holds
    // a placeholder there: neither is shown nor counted.
    _sSceneDatabase* db = _sSceneDatabase::get(slot);
    if (db == nullptr || db->isDeath() || (db->getFlags() & _sSceneDatabase::FLAG_PLACEHOLDER) != 0) continue;
    ++count;
    char label[kBankCheckLabelSize];
    databaseLabel(db, label, sizeof label);
    if (std::strstr(label, "ViewerMode") != nullptr) g_dbgConsole.errPrintf("found:(ViewerMode) %s\n", label);
    const int id = static_cast<int>(slot);

    const s16 skeletons = db->getSkeletonNumber();
    for (s32 i = 0; i < skeletons; ++i) {
      const ov::_sSerial::_sSkeleton* skeleton = db->getSkeleton(i);
      // The slot number in the path keeps databases with equal labels apart, such as "car(3)" and
      // "car(7)".
      const Label path("%s|%s(%d)|Skeleton", kBase, label, id);
      const Label item("%d:%s(%d bones)", static_cast<int>(i), nameOf(skeleton),
                       skeleton != nullptr ? static_cast<int>(skeleton->getBoneNumber()) : 0);
      // Every skeleton entry carries the database, so each of them opens the same scene object. A
      // database without skeletons gets no entry that starts this viewer.
      emit(path.s, item.s, &checkSceneObject, db);
    }
    const s16 shapes = db->getShapeHeaderNumber();
    for (s32 i = 0; i < shapes; ++i) {
      const Label path("%s|%s(%d)|shape", kBase, label, id);
      const Label item("%d:%s", static_cast<int>(i), nameOf(db->getShapeHeader(i)));
      // Shapes are listed for information only and have no action.
      emit(path.s, item.s, nullptr, db->getShapeHeader(i));
    }
    const s16 textures = db->getTextureNumber();
    for (s32 i = 0; i < textures; ++i) {
      _sTexture* texture = db->getTexture(i);
      if (texture == nullptr) continue;
      const Label path("%s|%s(%d)|texture|%s(w:%d h:%d)", kBase, label, id, nameOf(texture),
                       static_cast<int>(texture->width), static_cast<int>(texture->height));
      const Label item("%d:%s", static_cast<int>(i),
                       texture->textureImage != nullptr ? text(texture->textureImage->getFileName()) : "");
      emit(path.s, item.s, &startTextureItem, texture);
      // Every texture gets its menu entry above, but the indexed list takes an image once, so its
      // indices do not follow the texture numbers.
      if (!imageListed(texture->textureImage)) texture_container.push_back(texture);
    }
  }
  // Made after the loop, when the list is complete. The entry goes under the same "fenwirth" level
  // that databaseLabel uses.
  const Label viewer("TEX:%d", static_cast<int>(texture_container.size()));
  const Label fenwirth("%s|fenwirth", kBase);
  emit(fenwirth.s, viewer.s, &checkTextureViewer, &view_tex_num);
  g_dbgConsole.printf("CheckSceneDatabase NUM[%d]\n", count);
}

void checkAnimDatabase() {
  int count = 0;
  for (u32 id = 1; id <= kAnimIds; ++id) {
    ixo::AnimDatabase* db = ixo::AnimDatabase::getSlot(id);
    // The loading mark is a marker and not a database, so it is ruled out before any field is
    // read.
    if (db == nullptr || db == ixo::AnimDatabase::loadingMark()) continue;
    ++count;
    const char* name = db->_pSceneProperty != nullptr ? text(db->_pSceneProperty->_animationName.c_str()) : "";
    const Label item("%d:%s", static_cast<int>(id), name);
    emit("Database|AnimDatabase", item.s, nullptr, db);
  }
  g_dbgConsole.printf("CheckAnimDatabase NUM[%d]\n", count);
}

void checkCollisionDatabase() {
  if (g_pBankManager == nullptr) return;
  for (int i = 0; i < vrbBankManager::kSlotNum; ++i) {
    const vrbBankManager::ObjectSlot& slot = g_pBankManager->getObjectSlot(i);
    if (slot.name[0] == '\0') continue;
    const Label item("%d:%s", i, slot.name);
    // The data is the slot's own name, not the local label, which is gone after this pass. The
    // cast only fits the untyped parameter: checkCollision reads the name as const.
    emit("Database|CollisionDatabase", item.s, &checkCollision, const_cast<char*>(slot.name));
  }
}

void makeDatabaseMenu(void*) {
  // Without a bank manager this set-up and the collision survey are skipped, while the scene and
  // animation surveys still run, since they read their own slot tables.
  if (g_pBankManager != nullptr) {
    g_pBankManager->setInitEfo();
    g_pBankManager->setInitIxo();
    g_pBankManager->setInitPvo();
    setStateShadow_EffectModel();
  }
  checkSceneDatabase();
  checkAnimDatabase();
  checkCollisionDatabase();
}
