#include "engine/runtime/scene/Tree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/Skeleton.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"

namespace ov {

using _sSerial::_sBone;
using _sSerial::_sMatrix34;
using _sSerial::_sSceneDatabase;
using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;
using _sSerial::_sVector4d;

_sTree::Hook _sTree::_fpPreDestroy = nullptr;
_sTree::Hook _sTree::_fpPostInitialize = nullptr;

namespace {

// What the tree passes to every node it makes: local matrix changed, made
// by a tree.
constexpr u32 kCreatedFlags = _sNode::NODE_FLAG_LOCAL_CHANGED | _sNode::NODE_FLAG_CREATED;

// out = a*b as _sMatrix34::setMul forms it: each row four lanes at a time as
// (a1*B1 + a0*B0) + (a2*B2 + a3*B3), B3 the implicit row (0, 0, 0, 1). Here
// in line, since the world walk does one per node every frame; the tree's
// update test holds it to setMul bit for bit.
typedef f32 Row4 __attribute__((vector_size(16)));

inline Row4 loadRow(const f32* p) {
  Row4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void mulAffine(_sMatrix34& out, const _sMatrix34& a, const _sMatrix34& b) {
  const Row4 b0 = loadRow(b.m[0]), b1 = loadRow(b.m[1]), b2 = loadRow(b.m[2]);
  const Row4 b3 = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int r = 0; r < 3; ++r) {
    const f32 a0 = a.m[r][0], a1 = a.m[r][1], a2 = a.m[r][2], a3 = a.m[r][3];
    const Row4 row = (a1 * b1 + a0 * b0) + (a2 * b2 + a3 * b3);
    std::memcpy(out.m[r], &row, sizeof row);
  }
}

// How far ahead the world walk asks for a node's lines, and the asking:
// only addresses are formed, nothing is read.
constexpr size_t kNodesAhead = 16;
inline void fetchNodeMatrices(const _sSceneNode* node) {
  const char* first = reinterpret_cast<const char*>(&node->mtxL);
  const char* last = reinterpret_cast<const char*>(&node->vBSphere + 1) - 1;
  for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p, 1);
  __builtin_prefetch(last, 1);
}

// _sSceneNode::mergeBSphere with its two early ends in line: most children
// of a skeleton's scene nodes carry no sphere.
inline void mergeSphere(_sVector4d& a, const _sVector4d& b) {
  if (a == _sVector4d::zero) {
    a = b;
  } else if (!(b == _sVector4d::zero)) {
    _sSceneNode::mergeBSphere(&a, &b);
  }
}

// The sphere of one scene node from its model and its visible children's.
void nodeSphere(_sSceneNode* node) {
  const _sNode* n = node;
  node->vBSphere = _sVector4d::zero;
  if (n->hasType(_sNode::TYPE_MODEL_NODE)) {
    const _sModel* model = static_cast<const _sModelNode*>(n)->getModel();
    const _sShapeHeader* header = model != nullptr ? model->getShapeHeader() : nullptr;
    if (header != nullptr) {
      const _sVector4d& s = header->BSphere;
      const _sMatrix34& w = node->mtxW;
      node->vBSphere = {w.m[0][0] * s.x + w.m[0][1] * s.y + w.m[0][2] * s.z + w.m[0][3],
                        w.m[1][0] * s.x + w.m[1][1] * s.y + w.m[1][2] * s.z + w.m[1][3],
                        w.m[2][0] * s.x + w.m[2][1] * s.y + w.m[2][2] * s.z + w.m[2][3],
                        n->hasType(_sNode::TYPE_VB_MODEL_NODE) ? s.w * 2.0f : s.w};
    }
  }
  for (const _sNode* c = n->pChild; c != nullptr; c = c->pSibling) {
    if ((c->ulNodeFlags & _sNode::NODE_FLAG_HIDE) != 0 || !c->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    mergeSphere(node->vBSphere, static_cast<const _sSceneNode*>(c)->vBSphere);
  }
}

}  // namespace

_sTree::_sTree() : pNameMap(std::make_unique<NameMap>()), pNameCountMap(std::make_unique<NameCountMap>()) {}

_sTree::~_sTree() { destroy(); }

const char* _sTree::nameOf(const _sNode* node) { return node->name.text(); }

void _sTree::registerName(_sNode* node) {
  const char* name = nameOf(node);
  auto count = pNameCountMap->find(name);
  if (count == pNameCountMap->end()) {
    pNameCountMap->emplace(name, 0u);
  } else {
    ++count->second;
  }
  pNameMap->emplace(name, node);  // after the nodes of an equal name
}

void _sTree::unregisterName(_sNode* node) {
  const char* name = nameOf(node);
  // lower_bound, not equal_range: the latter walks every entry of a name
  // when given a plain text.
  for (auto it = pNameMap->lower_bound(name); it != pNameMap->end() && it->first == name; ++it) {
    if (it->second != node) continue;
    pNameMap->erase(it);
    auto count = pNameCountMap->find(name);
    if (count != pNameCountMap->end()) {
      if (count->second > 0) {
        --count->second;
      } else {
        pNameCountMap->erase(count);
      }
    }
    return;
  }
}

void _sTree::adopt(_sSceneNode* node) {
  invalidateWalk();
  registerName(node);
  if (!node->hasType(_sNode::TYPE_MODEL_NODE)) return;
  auto* modelNode = static_cast<_sModelNode*>(node);
  mapModelNode[node->ulNodeIndex] = modelNode;
  // A bone of another skeleton may ask for more blend matrices than this
  // tree holds: the model reads and the blend update writes only the array.
  _sModel* model = modelNode->getModel();
  if (node->hasType(_sNode::TYPE_VB_MODEL_NODE) && model != nullptr && model->isVertexBlendModel()) {
    auto* skinned = static_cast<_sVertexBlendModel*>(model);
    skinned->setVertexBlendMtx(pBlendMatrixList.get(),
                               std::min(skinned->getVertexBlendMtxNumber(), ulBlendMatrixNumber));
  }
}

bool _sTree::contains(const _sNode* node) const {
  for (const _sNode* n = pRoot; n != nullptr; n = n->getNext()) {
    if (n == node) return true;
  }
  return false;
}

void _sTree::collectChain(const _sNode* node) {
  m_walk.clear();
  // Pre-order without recursion: a file's skeleton may be one long chain.
  // The walk ends where it would climb to the start's parent.
  const _sNode* stop = node != nullptr ? node->pParent : nullptr;
  for (const _sNode* n = node; n != nullptr;) {
    m_walk.push_back(const_cast<_sNode*>(n));
    if (n->pChild != nullptr) {
      n = n->pChild;
      continue;
    }
    const _sNode* up = n;
    while (up != nullptr && up != stop && up->pSibling == nullptr) up = up->pParent;
    n = up != nullptr && up != stop ? up->pSibling : nullptr;
  }
}

void _sTree::removeChain(_sNode* node) {
  invalidateWalk();
  if (node == nullptr) return;
  collectChain(node);
  std::vector<_sNode*> doomed;
  doomed.swap(m_walk);
  for (_sNode* n : doomed) {
    unregisterName(n);
    if (n->hasType(_sNode::TYPE_MODEL_NODE)) {
      auto entry = mapModelNode.find(n->ulNodeIndex);
      if (entry != mapModelNode.end() && entry->second == n) mapModelNode.erase(entry);
    }
    delete n;  // a model node deletes its model
  }
  doomed.clear();
  m_walk.swap(doomed);
}

_sNode** _sTree::linkTo(const _sNode* node) {
  if (node == pRoot) return &pRoot;
  _sNode* parent = node->pParent;
  if (parent == nullptr) return nullptr;
  _sNode** link = &parent->pChild;
  while (*link != nullptr && *link != node) link = &(*link)->pSibling;
  return *link == node ? link : nullptr;
}

void _sTree::removeNode(_sNode* node) {
  if (node == nullptr) return;
  if (!contains(node)) {
    _sDebug::putConsole("[_sTree] err: removeNode() of node <%s>, which is not in this tree.", nameOf(node));
    return;
  }
  // The removed chain leaves no link behind in the nodes that stay.
  if (_sNode** link = linkTo(node)) *link = nullptr;
  removeChain(node);
}

void _sTree::removeNode() {
  removeChain(pRoot);
  pRoot = nullptr;
}

void _sTree::releaseContent() {
  removeNode();
  mapModelNode.clear();
  pBlendMatrixList.reset();
  ulBlendMatrixNumber = 0;
}

void _sTree::destroy() {
  if (_fpPreDestroy != nullptr) _fpPreDestroy(this);
  removeNode();
  pBlendMatrixList.reset();
  ulBlendMatrixNumber = 0;
}

_sSceneNode* _sTree::createSceneNode(_sSceneDatabase* database, _sSkeleton* skeleton, _sBone* bone, u32 index,
                                     _sMatrix34* blendList) {
  if (bone == nullptr) {
    _sDebug::putConsole("[_sTree] err: createSceneNode() without a bone (node %u).", index);
    return nullptr;
  }
  _sShapeHeader* header = bone->shapeHeader;
  _sSceneNode* node;
  if (header == nullptr) {
    node = new _sSceneNode(index, bone, kCreatedFlags);
  } else if ((header->flag & _sShapeHeader::FLAG_VERTEX_BLEND) != 0) {
    auto* skinned = new _sVBModelNode(index, bone, kCreatedFlags);
    skinned->createModel(database, skeleton, bone, blendList);
    node = skinned;
  } else {
    auto* plain = new _sModelNode(index, bone, kCreatedFlags);
    plain->createModel(database, skeleton, bone);
    node = plain;
  }
  node->setLocalMatrix(&bone->mtxLocal);
  node->setDefaultMatrix(&bone->mtxDefault);
  node->slBlendIndex = bone->blendIndex;
  node->setName(bone->name.c_str());
  return node;
}

_sSceneNode* _sTree::createSceneNode(u32 slot, u32 skeleton, u32 bone, u32 index, _sMatrix34* blendList) {
  _sSceneDatabase* database = _sSceneDatabase::get(slot);
  if (database == nullptr) {
    _sDebug::putConsole("[_sTree] err: createSceneNode(): no scene database in slot %u.", slot);
    return nullptr;
  }
  const s32 skeletons = database->skeleton.getSize();
  _sSkeleton* s = skeleton < static_cast<u32>(std::max(skeletons, 0)) ? database->getSkeleton(skeleton) : nullptr;
  if (s == nullptr) {
    _sDebug::putConsole("[_sTree] err: createSceneNode(): database <%s> has no skeleton %u.", database->name.text(),
                        skeleton);
    return nullptr;
  }
  if (bone >= static_cast<u32>(std::max(s->getBoneNumber(), 0))) {
    _sDebug::putConsole("[_sTree] err: createSceneNode(): skeleton <%s> has no bone %u.", s->name.text(), bone);
    return nullptr;
  }
  return createSceneNode(database, s, s->getBone(static_cast<s32>(bone)), index, blendList);
}

void _sTree::initialize(_sSceneManager* manager, _sSceneDatabase* database) {
  _sSkeleton* skeleton = nullptr;
  if (database != nullptr && database->skeleton.getSize() > 0) skeleton = database->getSkeleton(0);
  if (skeleton == nullptr) {
    releaseContent();
    pSceneManager = manager;
    pSceneDatabase = database;
    ulNodeNumber = 0;
    _sDebug::putConsole("[_sTree] err: initialize(): database <%s> has no skeleton 0.",
                        database != nullptr ? database->name.text() : "");
    return;
  }
  initialize(manager, database, skeleton);
}

void _sTree::initialize(_sSceneManager* manager, _sSceneDatabase* database, _sSkeleton* skeleton) {
  releaseContent();
  pSceneManager = manager;
  pSceneDatabase = database;
  ulNodeNumber = 0;
  if (skeleton == nullptr) {
    _sDebug::putConsole("[_sTree] err: initialize() without a skeleton.");
    return;
  }
  const s32 bones = skeleton->getBoneNumber();
  if (bones <= 0) return;

  ulFlags = 0;
  ulBlendMatrixNumber = skeleton->blendBoneNumber;
  if (ulBlendMatrixNumber > kMaxBlendMatrices) {
    _sDebug::putConsole("[_sTree] err: skeleton <%s> asks for %u blend matrices; at most %u are made, so none are.",
                        skeleton->name.text(), ulBlendMatrixNumber, kMaxBlendMatrices);
    ulBlendMatrixNumber = 0;
  }
  if (ulBlendMatrixNumber != 0) pBlendMatrixList = std::make_unique<_sMatrix34[]>(ulBlendMatrixNumber);

  // made[i]: the node of bone i, null for a refused bone. A parent must be an
  // earlier bone with a node, so every node hangs below the root and the tree
  // can walk, update and remove all of them.
  std::vector<_sSceneNode*> made(static_cast<size_t>(bones), nullptr);
  for (s32 i = 0; i < bones; ++i) {
    const u32 index = ulNodeNumber++;  // a refused bone keeps its index
    _sBone* bone = skeleton->getBone(i);
    if (bone == nullptr) {
      _sDebug::putConsole("[_sTree] err: skeleton <%s> bone %d is missing; no node made.", skeleton->name.text(), i);
      continue;
    }
    const s32 parent = bone->parentIndex;
    const bool refused = i == 0 ? parent != -1 : parent < 0 || parent >= i || made[static_cast<size_t>(parent)] == nullptr;
    if (refused) {
      if (i > 0 && parent == -1) {
        _sDebug::putConsole("[_sTree] err: skeleton <%s> bone %d <%s> is a second root; no node made.",
                            skeleton->name.text(), i, bone->name.text());
      } else {
        _sDebug::putConsole(
            "[_sTree] err: skeleton <%s> bone %d <%s> has parent index %d, which names no earlier bone with a node; "
            "no node made.",
            skeleton->name.text(), i, bone->name.text(), static_cast<int>(parent));
      }
      continue;
    }
    _sSceneNode* node = createSceneNode(database, skeleton, bone, index, pBlendMatrixList.get());
    adopt(node);
    made[static_cast<size_t>(i)] = node;
    if (i == 0) {
      pRoot = node;
    } else {
      made[static_cast<size_t>(parent)]->addChild(node);
    }
  }

  mtxBase = _sMatrix34::unit;
  updateWorldMatrix();
  updateVertexBlendMatrix();
  updateBSphere(pRoot);
  if (_fpPostInitialize != nullptr) _fpPostInitialize(this);
}

void _sTree::update() {
  updateWorldAndBSphere();
  updateVertexBlendMatrix();
  if (isEnableCulling() && pSceneManager != nullptr) {
    if (_sCamera* camera = pSceneManager->getAttachedCamera()) camera->updateViewFrustum();
  }
}

const std::vector<_sTree::WalkEntry>& _sTree::sceneWalk() {
  if (m_sceneWalkRoot == pRoot && !m_sceneWalk.empty()) return m_sceneWalk;
  m_sceneWalk.clear();
  m_sphereWalk.clear();
  m_sceneWalkRoot = pRoot;
  for (_sNode* n = pRoot; n != nullptr; n = n->getNext()) {
    if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    const _sNode* parent = n->pParent;
    const _sMatrix34* p = parent != nullptr && parent->hasType(_sNode::TYPE_SCENE_NODE)
                              ? &static_cast<const _sSceneNode*>(parent)->mtxW
                              : &mtxBase;
    m_sceneWalk.push_back({static_cast<_sSceneNode*>(n), p});
  }
  // A model node and the scene nodes above it up to the first that is not
  // one (a node that is not a scene node passes no sphere up).
  std::unordered_set<const _sNode*> withModel;
  for (const WalkEntry& e : m_sceneWalk) {
    if (!e.node->hasType(_sNode::TYPE_MODEL_NODE)) continue;
    for (const _sNode* n = e.node; n != nullptr && n->hasType(_sNode::TYPE_SCENE_NODE) && withModel.insert(n).second;
         n = n->pParent) {
    }
  }
  for (auto it = m_sceneWalk.rbegin(); it != m_sceneWalk.rend(); ++it) {
    if (withModel.count(it->node) != 0) m_sphereWalk.push_back(it->node);
  }
  return m_sceneWalk;
}

void _sTree::updateWorldMatrix() {
  // Parents come before their children in the walk, so each product reads
  // the parent's new world matrix.
  for (const WalkEntry& e : sceneWalk()) mulAffine(e.node->mtxW, *e.parent, e.node->mtxL);
}

void _sTree::updateWorldAndBSphere() {
  const std::vector<WalkEntry>& walk = sceneWalk();
  const size_t count = walk.size();
  for (size_t i = 0; i < count; ++i) {
    // Nodes are separate heap objects: on a skeleton of thousands the walk
    // would wait on each in turn. The cache is asked for the lines a node a
    // few places ahead reads and writes (both matrices and its sphere).
    if (i + kNodesAhead < count) fetchNodeMatrices(walk[i + kNodesAhead].node);
    const WalkEntry& e = walk[i];
    mulAffine(e.node->mtxW, *e.parent, e.node->mtxL);
    e.node->vBSphere = _sVector4d::zero;
  }
  // The blend matrices, made between the two in update(), read no sphere.
  for (_sSceneNode* node : m_sphereWalk) nodeSphere(node);
}

void _sTree::updateVertexBlendMatrix() {
  // One vertex-blend node fills the shared array for every skinned model.
  for (auto& [index, node] : mapModelNode) {
    if (node->hasType(_sNode::TYPE_VB_MODEL_NODE)) {
      static_cast<_sVBModelNode*>(node)->setVertexBlendMatrix(pRoot);
      return;
    }
  }
}

void _sTree::updateBSphere(const _sNode* start) {
  if (start == nullptr) return;
  // In reverse pre-order every node comes after all its descendants. From
  // the root that is the kept walk read backwards.
  if (start == pRoot) {
    const std::vector<WalkEntry>& walk = sceneWalk();
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) nodeSphere(it->node);
    return;
  }
  collectChain(start);
  for (auto it = m_walk.rbegin(); it != m_walk.rend(); ++it) {
    if ((*it)->hasType(_sNode::TYPE_SCENE_NODE)) nodeSphere(static_cast<_sSceneNode*>(*it));
  }
}

void _sTree::setDefaultData() {
  for (_sNode* n = pRoot; n != nullptr; n = n->getNext()) {
    if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    auto* node = static_cast<_sSceneNode*>(n);
    node->setLocalMatrix(&node->mtxDefault);
  }
  updateWorldMatrix();
}

void _sTree::addScene(_sSceneManager* manager) const {
  _sSceneManager* target = manager != nullptr ? manager : pSceneManager;
  if (target == nullptr) return;
  // Culling asks the tree's own camera, whichever manager receives the models.
  const _sCamera* camera =
      isEnableCulling() && pSceneManager != nullptr ? pSceneManager->getAttachedCamera() : nullptr;
  for (const auto& [index, node] : mapModelNode) {
    if ((node->ulNodeFlags & _sNode::NODE_FLAG_HIDE) != 0) continue;
    if (camera != nullptr && !camera->isVisible(&node->vBSphere)) continue;
    if (node->bDraw != 0 && node->getModel() != nullptr) target->addModel(node->getModel());
  }
}

void _sTree::addScene(const _sNode*) const {}

_sNode* _sTree::getNodeByName(const char* name) const {
  if (name == nullptr) return nullptr;
  auto count = pNameCountMap->find(name);
  if (count == pNameCountMap->end() || count->second != 0) return nullptr;
  auto node = pNameMap->find(name);
  return node != pNameMap->end() ? node->second : nullptr;
}

_sNode* _sTree::getNodeByName(const char* name, u32 n) const {
  if (name == nullptr) return nullptr;
  for (auto it = pNameMap->lower_bound(name); it != pNameMap->end() && it->first == name; ++it, --n) {
    if (n == 0) return it->second;
  }
  return nullptr;
}

_sNode* _sTree::getNode(u32 index) const {
  for (_sNode* n = pRoot; n != nullptr; n = n->getNext()) {
    if (n->ulNodeIndex == index) return n;
  }
  return nullptr;
}

_sMatrix34* _sTree::getNodeLocalMatrix(u32 index) const {
  _sNode* n = getNode(index);
  return n != nullptr && n->hasType(_sNode::TYPE_SCENE_NODE) ? &static_cast<_sSceneNode*>(n)->mtxL : nullptr;
}

_sMatrix34* _sTree::getNodeWorldMatrix(u32 index) const {
  _sNode* n = getNode(index);
  return n != nullptr && n->hasType(_sNode::TYPE_SCENE_NODE) ? &static_cast<_sSceneNode*>(n)->mtxW : nullptr;
}

u32 _sTree::getNodeNumber(u32 typeBits) const {
  u32 count = 0;
  for (const _sNode* n = pRoot; n != nullptr; n = n->getNext()) count += n->hasType(typeBits) ? 1 : 0;
  return count;
}

template <typename F>
void _sTree::forEachModel(F&& apply) {
  for (auto& [index, node] : mapModelNode) {
    if (_sModel* model = node->getModel()) apply(*model);
  }
}

void _sTree::setBlendMode(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst) {
  forEachModel([&](_sModel& m) {
    m.setBlendMode(mode);
    m.setBlendFactorSrc(src);
    m.setBlendFactorDst(dst);
  });
}

void _sTree::setEnableForcedBlendMode(bool on) {
  forEachModel([&](_sModel& m) { m.enableForcedBlendMode(on); });
}

void _sTree::setSortGroup(u16 group) {
  forEachModel([&](_sModel& m) { m.setSortGroup(group); });
}

void _sTree::setTransparency(f32 t) {
  forEachModel([&](_sModel& m) { m.setTransparency(t); });
}

void _sTree::enableForcedAlpha(bool on) {
  forEachModel([&](_sModel& m) { m.enableForcedAlpha(on); });
}

void _sTree::setFilterColor(_sSerial::_sColor8 color) {
  forEachModel([&](_sModel& m) { m.setFilterColor(color); });
}

void _sTree::enableFilterColor(bool on) {
  forEachModel([&](_sModel& m) { m.enableFilterColor(on); });
}

void _sTree::setUVOffset(const _sSerial::_sVector2d& offset, u8 uvSet) {
  if (uvSet >= _sModel::kUVSets) {
    _sDebug::putConsole("[_sTree] err: setUVOffset() of UV set %u; models have %u.", static_cast<unsigned>(uvSet),
                        _sModel::kUVSets);
    return;
  }
  forEachModel([&](_sModel& m) { m.setUVOffset(offset, uvSet); });
}

void _sTree::reportRoot() {
  _sDebug::putConsole("_sTree::dump -------------------------");
  u32 depth = 0, counter = 0;
  report(pRoot, &depth, &counter);
}

void _sTree::report(_sNode* node, u32* depth, u32* counter) {
  u32 ownCounter = 0;
  u32& count = counter != nullptr ? *counter : ownCounter;
  // Pre-order with each node's depth, without recursion.
  std::vector<std::pair<_sNode*, u32>> pending{{node, depth != nullptr ? *depth : 0}};
  std::string indent;
  while (!pending.empty()) {
    auto [n, level] = pending.back();
    pending.pop_back();
    if (n == nullptr) continue;
    indent.assign(std::min<u32>(level, 255), '\t');
    n->putConsole(indent.c_str(), count);
    _sDebug::putConsole("%s", "");
    ++count;
    pending.emplace_back(n->pSibling, level);
    pending.emplace_back(n->pChild, level + 1);
  }
}

}  // namespace ov
