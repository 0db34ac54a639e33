// The bank check tools on the real task system, render layers and bank
// manager: one viewer at a time, the texture viewer's mouse, fit and overlay
// rows, the scene-object viewer's node list, bytes, axes and play, the collision
// holder's object, and the surveys' counts and labels.
#include <gtest/gtest.h>

// The vertex formats before the window system's headers (their None macro).
#include "engine/math/Vertex.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "anim/SceneObject.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "engine/text/Fix.h"
#include "engine/text/tests/FixCells.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/debug/BankCheck.h"
#include "game/shell/tests/BankFixtures.h"
#include "platform/arcade/input/Interface.h"

namespace banktest {

namespace bank_check_test {
namespace {

using ov::_sFix;
using ov::_sNode;
using ov::_sSystem;
using ov::_sSerial::_sTexture;

// One call of the menu sink. The strings are copies, so they outlast the buffers they were passed
// in; the data pointer is kept as given and can be used only while its target lives.
struct MenuLabel {
  std::string path, label;
  BankCheckMenuAction action;
  void* data;
};
// Grows with each sink call and is emptied in SetUp, so a test sees the labels of all the menus it
// has built so far, in the order they arrived.
std::vector<MenuLabel> g_labels;

void record(const char* path, const char* label, BankCheckMenuAction action, void* data) {
  g_labels.push_back({path, label, action, data});
}

// The labels of one menu path.
std::vector<std::string> labelsAt(const std::string& path) {
  // The path must match exactly; labels of submenus are not included.
  std::vector<std::string> out;
  for (const MenuLabel& l : g_labels) {
    if (l.path == path) out.push_back(l.label);
  }
  return out;
}

// A database with one texture per entry of `textures` (name, width, height),
// each over its own image unless `shareImage`, and with a skeleton when
// `bones` is not empty: bone i named bones[i].first under bones[i].second
// (empty: the root), the first two drawing a quad.
std::vector<u8> databaseBytes(const std::string& name, const std::vector<std::tuple<std::string, int, int>>& textures,
                              const std::vector<std::pair<std::string, std::string>>& bones = {},
                              bool shareImage = false) {
  ov::sdb::SceneBuilder b(name);
  ov::_sSerial::_sTextureImage* shared = nullptr;
  for (const auto& [texture, w, h] : textures) {
    // With shareImage the first entry makes the image, under its own name and size, and later
    // entries reuse it: {"a", 16, 8} and {"b", 16, 8} give two textures over the image "a". The
    // sizes of the later entries are then ignored.
    ov::_sSerial::_sTextureImage* image = shared;
    if (image == nullptr) {
      image = b.addImage(texture, ov::dds::dxtHeader('1', static_cast<u32>(w), static_cast<u32>(h), 1));
      if (shareImage) shared = image;
    }
    b.addTexture(texture, image);
  }
  if (!bones.empty()) {
    auto* material = b.addMaterial(name + "_material", {});
    // One header serves both drawing bones. Bone i is moved by (i, 1, 0) from its parent, so
    // positions down a chain add up to numbers that are easy to check.
    auto* header = b.addShapeHeader("body", {{b.addQuad("quad"), material}});
    auto* skeleton = b.addSkeleton(name);
    for (size_t i = 0; i < bones.size(); ++i) {
      b.addBone(skeleton, bones[i].first,
                {.parent = bones[i].second,
                 .shapeHeader = i < 2 ? header : nullptr,
                 .translation = {static_cast<f32>(i), 1, 0}});
    }
  }
  return b.bytes();
}

_sSceneDatabase* loadDatabase(const std::vector<u8>& bytes) {
  // Callers pass a temporary vector that is gone after the statement, while they go on using the
  // database. The result can be null, so each caller asserts on it.
  return _sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
}

class BankCheck : public BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    ov::_sIdManager::initialize();
    base = new _acpTaskManager();
    base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    // The expected positions in the tests are worked out from this 640 x 480 window.
    _sSystem::ulWindowSizeX = 640;
    _sSystem::ulWindowSizeY = 480;
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x800);
    g_labels.clear();
    g_pBankCheckMenuSink = &record;
    // Opens layer 8's packet list, so that a test may look at the layer before it runs its first
    // frame.
    newFrame();
  }
  void TearDown() override {
    // Ends the running viewer and empties the texture list while the task manager still exists;
    // the manager is deleted after it.
    delDatabaseMenu(nullptr);
    delete base;
    g_pBankCheckMenuSink = &bankCheckIgnoreLabel;
    // The tests point this at the bank manager owned by the fixture, so it must not outlive the
    // test. The selected node below may likewise belong to an instance that is already destroyed.
    g_pBankManager = nullptr;
    SOSelectNode = nullptr;
    view_tex_num = 0;
    keys(0, 0, 0);
    _sFix::clear();
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sPrimitive::resetCurrentState();
    BankSuite::TearDown();
  }

  // The engine's draw phase without drawing, then the game's frame start.
  void newFrame() {
    // The last frame's packets and text cells are dropped here, before the new packet list begins.
    // What a test reads after frame() therefore comes from that one frame.
    stack.drawn();
    ov::_sPrimitive::reset();
    _sFix::clear();
    stack.frame();
    layer8().initializePacketList();
    layer8().beginPacketList();
  }
  // One frame of the task system: calc, then draw.
  void frame() {
    newFrame();
    // The packets stay queued after this call, which is what lets primitives() and models() read
    // them.
    base->execute();
  }
  static void keys(u32 held, s32 dx, s32 dy) {
    // Record 0 is where the viewer reads its buttons. The values hold until the next call, so a
    // movement left set is applied again in each further frame.
    _sInterface::getDevInfo(0)->status = held;
    _sInterface::mouseVecX = dx;
    _sInterface::mouseVecY = dy;
  }
  ov::_sSceneManager& layer8() { return *stack.layer(8); }
  // The points of the queued primitives of layer 8, packet by packet.
  std::vector<std::vector<ov::_sSerial::_sVector3d>> primitives(u32 stride) {
    // The stride does not select packets: every primitive packet is read with it, and the first
    // three floats of each vertex are taken as its position. It must be the size of the vertex
    // format that the viewer under test draws with.
    std::vector<std::vector<ov::_sSerial::_sVector3d>> out;
    for (u32 i = 0; i < layer8().getPacketNumber(); ++i) {
      const ov::scenePacket* p = layer8().getPacket(i);
      if (p->kind != ov::scenePacket::kPrimitive) continue;
      std::vector<ov::_sSerial::_sVector3d> points;
      const auto* bytes = static_cast<const u8*>(p->primitive.vertices);
      for (u32 v = 0; v < p->primitive.count; ++v) {
        const auto* xyz = reinterpret_cast<const f32*>(bytes + v * stride);
        points.push_back({xyz[0], xyz[1], xyz[2]});
      }
      out.push_back(points);
    }
    return out;
  }
  // The distinct models queued in layer 8.
  u32 models() {
    // Counted by model address, so a model queued in several packets counts once. Two bones over
    // the same shape header still count as two.
    std::vector<const ov::_sModel*> seen;
    for (u32 i = 0; i < layer8().getPacketNumber(); ++i) {
      const ov::scenePacket* p = layer8().getPacket(i);
      if (p->kind == ov::scenePacket::kShapeList && std::find(seen.begin(), seen.end(), p->shape.model) == seen.end())
        seen.push_back(p->shape.model);
    }
    return static_cast<u32>(seen.size());
  }

  vrtest::PresentationStack stack;
  _acpTaskManager* base = nullptr;
};

TEST_F(BankCheck, OneViewerRunsAtATimeAndTheMenuTeardownEndsItAndTheList) {
  _sSceneDatabase* db = loadDatabase(databaseBytes("arm", {{"skin", 64, 32}}, {{"hip", ""}, {"knee", "hip"}}));
  ASSERT_NE(db, nullptr);
  // Fills texture_container, from which checkTextureViewer picks the entry numbered view_tex_num,
  // here 0.
  checkSceneDatabase();
  ASSERT_EQ(texture_container.size(), 1u);

  checkTextureViewer(nullptr);
  ASSERT_NE(g_pTCheckTexture, nullptr);
  EXPECT_EQ(g_pTCheckTexture->m_pTexture, db->getTexture(0));
  checkSceneObject(db);
  EXPECT_EQ(g_pTCheckTexture, nullptr);
  ASSERT_NE(g_pTCheckSceneObject, nullptr);
  // Selects a node of the running viewer, so that ending this viewer below has a selection to
  // clear.
  menuSetNodeID(g_pTCheckSceneObject->getNode(1));
  frame();
  EXPECT_TRUE(vrtest::fixCells().empty());  // only the scene-object viewer ran
  EXPECT_GT(models(), 0u);

  // The name matches no object, yet a holder is started, and starting it ends the scene-object
  // viewer.
  checkCollision(const_cast<char*>("nothing.pvo"));
  EXPECT_EQ(g_pTCheckSceneObject, nullptr);
  EXPECT_EQ(SOSelectNode, nullptr);  // it was a node of the ended viewer
  ASSERT_NE(g_pTCheckCollision, nullptr);
  frame();
  EXPECT_EQ(models(), 0u);

  checkTexture(db->getTexture(0));
  EXPECT_EQ(g_pTCheckCollision, nullptr);
  delDatabaseMenu(nullptr);
  EXPECT_EQ(g_pTCheckTexture, nullptr);
  EXPECT_TRUE(texture_container.empty());
  frame();
  EXPECT_TRUE(vrtest::fixCells().empty());
  EXPECT_EQ(layer8().getPacketNumber(), 0u);

  // Nothing to show starts nothing; a viewer dies with its task manager.
  checkTexture(nullptr);
  // The list was emptied above, so any index is past its end. This call and the null texture
  // before it make up the two "no texture" reports.
  view_tex_num = 3;
  checkTextureViewer(nullptr);
  checkSceneObject(nullptr);
  EXPECT_EQ(g_pTCheckTexture, nullptr);
  EXPECT_EQ(g_pTCheckSceneObject, nullptr);
  EXPECT_EQ(count("CheckTexture: no texture"), 2);
  EXPECT_EQ(count("CheckSceneObject: no database"), 1);
  // A second manager on system 0 takes the next viewer, so deleting it must end that viewer and
  // clear the global pointer.
  auto* loop = new _acpTaskManager();
  loop->initialize(0);
  checkSceneObject(db);
  ASSERT_NE(g_pTCheckSceneObject, nullptr);
  delete loop;
  EXPECT_EQ(g_pTCheckSceneObject, nullptr);
}

TEST_F(BankCheck, TheTextureViewerMovesResizesFitsAndShowsItsRows) {
  ov::sdb::SceneBuilder b("wide");
  b.addTexture("sky", b.addImage("sky", ov::dds::dxtHeader('1', 2048, 512, 1)));
  // Taken from the builder itself, not loaded from bytes; the test changes this texture's size and
  // format further down.
  _sTexture* sky = b.database()->getTexture(0);
  checkTexture(sky);
  TCheckTexture* v = g_pTCheckTexture;
  ASSERT_NE(v, nullptr);
  // Starts at the texture's own size, centred in the window even when larger than it: (640 - 2048)
  // / 2 = -704 and (480 - 512) / 2 = -16.
  EXPECT_EQ(std::vector<f32>({v->m_fX, v->m_fY, v->m_fWidth, v->m_fHeight}),
            std::vector<f32>({-704, -16, 2048, 512}));

  struct Step {
    u32 held;
    s32 dx, dy;
    f32 x, y, w, h;
  };
  // The rows build on each other, as the viewer is not restarted between them: the second keeps
  // the position of the first and turns 2048 x 512 into 2048 - 48 = 2000 by 512 + 8 = 520.
  const Step steps[] = {
      {0x40000000, 5, -3, -699, -19, 2048, 512},   // button 3 moves
      {0x80000000, -48, 8, -699, -19, 2000, 520},  // button 2 resizes
      {0xC0000000, 1, 1, -698, -18, 2000, 520},    // both: it moves
      {0x20000000, 7, 7, -698, -18, 2000, 520},    // another button: nothing
  };
  for (const Step& s : steps) {
    keys(s.held, s.dx, s.dy);
    frame();
    EXPECT_EQ(std::vector<f32>({v->m_fX, v->m_fY, v->m_fWidth, v->m_fHeight}),
              std::vector<f32>({s.x, s.y, s.w, s.h}))
        << std::hex << s.held;
  }
  // Releases the mouse for the frames below. No frame is run here, so the cells and packets
  // checked next are those of the last step.
  keys(0, 0, 0);

  // The overlay rows and the plane where the viewer says.
  const std::vector<vrtest::FixCellText> rows = {{0, 43, 7, "Tex :sky"},
                                                 {0, 44, 7, "File:sky.dds"},
                                                 {0, 45, 7, "2048X 512"},
                                                 {0, 46, 7, tex_format_str[sky->format]}};
  // The size row shows the texture's own 2048 x 512, although the plane is drawn at 2000 x 520.
  EXPECT_EQ(vrtest::fixCells(), rows);
  const auto planes = primitives(sizeof(ov::_sSerial::_sVertexPT));
  ASSERT_EQ(planes.size(), 1u);
  ASSERT_EQ(planes[0].size(), 4u);
  // Points 0 and 3 are opposite corners of the plane, so together they give its position and its
  // size.
  EXPECT_FLOAT_EQ(planes[0][0].x, -698);
  EXPECT_FLOAT_EQ(planes[0][0].y, -18);
  EXPECT_FLOAT_EQ(planes[0][3].x, -698 + 2000);
  EXPECT_FLOAT_EQ(planes[0][3].y, -18 + 520);
  EXPECT_TRUE(layer8().getPacket(0)->primitive.attribute->bAlphaBlend);
  // Blending is set in the packet's own attribute; the current primitive state must be off again
  // after the viewer has drawn.
  EXPECT_FALSE(ov::_sPrimitive::bEnableAlphaBlendCurrent);

  // The fit request: into 1024 x 512, centred, whatever the drawn size was.
  struct Fit {
    int w, h;
    f32 fitW, fitH;
  };
  // The smaller of 1024 / width and 512 / height scales both sides, which keeps the proportions.
  // 2048 x 512 gives 0.5 and so 1024 x 256, placed at ((640 - 1024) / 2, (480 - 256) / 2) = (-192,
  // 112); 256 x 128 is enlarged by 4.
  for (Fit f : {Fit{2048, 512, 1024, 256}, Fit{512, 1024, 256, 512}, Fit{256, 128, 1024, 512}}) {
    sky->width = static_cast<u16>(f.w);
    sky->height = static_cast<u16>(f.h);
    // Starts a new viewer in place of the old one, so v has to be read again.
    checkTexture(sky);
    v = g_pTCheckTexture;
    v->m_bFit = true;
    frame();
    // The request lasts one frame: the viewer clears it once it has been handled.
    EXPECT_FALSE(v->m_bFit);
    EXPECT_EQ(std::vector<f32>({v->m_fX, v->m_fY, v->m_fWidth, v->m_fHeight}),
              std::vector<f32>({(640 - f.fitW) / 2, (480 - f.fitH) / 2, f.fitW, f.fitH}))
        << f.w << " x " << f.h;
  }
  // Without texels there is nothing to fit; a format past the names shows
  // its number; without alpha the plane is opaque.
  sky->width = 0;
  sky->format = 200;
  v->m_bFit = true;
  v->m_bAlpha = false;
  frame();
  EXPECT_FALSE(v->m_bFit);
  // Still the width from the last fit above; the request is cleared without changing it.
  EXPECT_EQ(v->m_fWidth, 1024);
  EXPECT_EQ(vrtest::fixCells().back().text, "200");
  EXPECT_FALSE(layer8().getPacket(0)->primitive.attribute->bAlphaBlend);
}

TEST_F(BankCheck, TheSceneObjectViewerListsItsNodesWritesTheirBytesDrawsTheSelectedAxesAndPlays) {
  _sSceneDatabase* db = loadDatabase(
      databaseBytes("walker", {}, {{"hip", ""}, {"spine", "hip"}, {"head", "spine"}, {"leg", "hip"}}));
  ASSERT_NE(db, nullptr);
  checkSceneObject(db);
  TCheckSceneObject* v = g_pTCheckSceneObject;
  ASSERT_NE(v, nullptr);
  // Each label is the node's index, its level and its name. The name of a level 2 node is set in
  // by one more space than those of levels 0 and 1.
  EXPECT_EQ(labelsAt("Database|SceneObject"),
            (std::vector<std::string>{" 0:0 hip", " 1:1 spine", " 2:2  head", " 3:1 leg"}));
  ASSERT_EQ(v->getNodeNum(), 4);
  // The level is the number of ancestors: head is below spine, which is below hip. A null node
  // gives 0.
  EXPECT_EQ(getNodeLevel(v->getNode(2)), 2);
  EXPECT_EQ(getNodeLevel(v->getNode(0)), 0);
  EXPECT_EQ(getNodeLevel(nullptr), 0);
  EXPECT_EQ(g_labels[1].action, &menuSetNodeID);
  // The item carries the node itself, so choosing it in the menu passes that node to
  // menuSetNodeID.
  EXPECT_EQ(g_labels[1].data, v->getNode(1));

  // Two model nodes: both drawn, then the hip's byte off, which wins over
  // the node's own flag every frame.
  frame();
  EXPECT_EQ(models(), 2u);
  v->m_aDrawEnable[0] = 0;
  frame();
  // The spine is a child of the hip and is still drawn: switching a node off does not hide the
  // nodes below it.
  EXPECT_EQ(models(), 1u);
  auto* hip = static_cast<ov::_sModelNode*>(v->getNode(0));
  // Sets the node's flag against the viewer's byte; the next frame must write the byte's 0 back.
  hip->bDraw = 1;
  frame();
  EXPECT_EQ(hip->bDraw, 0);
  EXPECT_EQ(models(), 1u);

  // The selected node's axes: three lines from its world position.
  frame();
  EXPECT_TRUE(primitives(sizeof(ov::_sSerial::_sVertexP)).empty());
  menuSetNodeID(v->getNode(2));
  frame();
  const auto lines = primitives(sizeof(ov::_sSerial::_sVertexP));
  ASSERT_EQ(lines.size(), 3u);
  // The fourth column of the world matrix is the node's position and the first three are its axes.
  // Each line starts at the position and runs 10 units along one axis.
  const ov::_sSerial::_sMatrix34& head = static_cast<ov::_sSceneNode*>(v->getNode(2))->mtxW;
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_EQ(lines[axis].size(), 2u);
    EXPECT_NEAR(lines[axis][0].x, head.m[0][3], 1e-4);
    EXPECT_NEAR(lines[axis][0].y, head.m[1][3], 1e-4);
    EXPECT_NEAR(lines[axis][1].y - lines[axis][0].y, 10 * head.m[1][axis], 1e-4) << axis;
  }
  EXPECT_NEAR(head.m[0][3], 0 + 1 + 2, 1e-4);  // the bones' offsets added up
  // The instance plays what is added to it: every frame's update moves the
  // hip by the animation's 0.1 a frame.
  const Bytes walk = ixo::writer::bytes(walkAnimation());
  ixo::AnimDatabase* anim = ixo::AnimDatabase::createFromMemory(walk.data(), static_cast<u32>(walk.size()), 0);
  ASSERT_NE(anim, nullptr);
  // Ids start at 1 and 0 means that nothing was added, so the animation is in slot id - 1.
  const u32 id = v->m_pSceneObject->addResource(anim, 0, true, false);
  ASSERT_NE(id, 0u);
  v->m_pSceneObject->_pAnimationArray[id - 1]->start(ixo::Animation::PLAY_LOOP, 0.0f);
  // A reference to the live matrix: every frame() below changes what it reads.
  const ov::_sSerial::_sMatrix34& hipWorld = static_cast<ov::_sSceneNode*>(v->getNode(0))->mtxW;
  std::vector<f32> heights;
  for (int f = 0; f < 4; ++f) {
    frame();
    heights.push_back(hipWorld.m[1][3]);
  }
  // Compares each height with the one before, so the height at which the animation starts does not
  // matter.
  for (int f = 1; f < 4; ++f) EXPECT_NEAR(heights[f] - heights[f - 1], 0.1f, 1e-4) << f;
  // A node of another instance is never read.
  ixo::SceneObject other(nullptr, db, false, ~0u, 1, 1, 1);
  menuSetNodeID(other._pTreeArray[0]->getRoot());
  frame();
  EXPECT_TRUE(primitives(sizeof(ov::_sSerial::_sVertexP)).empty());
}

TEST_F(BankCheck, AnInstanceOfMoreThan256NodesListsTheFirst256) {
  std::vector<std::pair<std::string, std::string>> bones = {{"root", ""}};
  // With the root this makes 300 nodes, 44 more than the list holds.
  for (int i = 1; i < 300; ++i) bones.push_back({"b" + std::to_string(i), "root"});
  _sSceneDatabase* db = loadDatabase(databaseBytes("crowd", {}, bones));
  ASSERT_NE(db, nullptr);
  checkSceneObject(db);
  ASSERT_NE(g_pTCheckSceneObject, nullptr);
  EXPECT_EQ(g_pTCheckSceneObject->getNodeNum(), TCheckSceneObject::kMaxNodes);
  EXPECT_EQ(labelsAt("Database|SceneObject").size(), 256u);
  EXPECT_EQ(count("crowd has 300 nodes, only the first 256 are listed"), 1);
  frame();
  // The two drawing bones are the first two, so they are among the listed nodes.
  EXPECT_EQ(models(), 2u);
}

TEST_F(BankCheck, TheCollisionHolderKeepsOnlyCollisionObjectsAndLoadsOnDemand) {
  // A reflected object that is not a collision object.
  auto* file = make<VRBPal::FileObject>();
  file->m_DataName.set("readme");
  const std::string path = dir.file("file.pvo");
  {
    // The block ends the writer before the file is read back.
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(file, path.c_str()));
  }
  file->unlink();
  std::map<std::string, Bytes> files = systemFiles(dir);
  files["system/other/file.pvo"] = vrtest::readFile(path);
  banks = std::make_unique<vrbBankManager>();
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, pack(dir, "system.xaf", files).c_str()));
  g_pBankManager = banks.get();
  banks->load("other/file.pvo", false);
  // Shows that the bank can find the object by this name. The empty holder in the first row is
  // then due to its type and not to a failed lookup.
  ASSERT_NE(banks->getPalvorenObject("other/file.pvo", 2), nullptr);

  struct Row {
    const char* name;
    bool held;
    int loaded;  // the file's state afterwards, -1: no such file
  };
  // The second file has not been asked for before, so its state 4, the same as that of the file
  // loaded above, shows that checkCollision loaded it.
  const Row rows[] = {{"other/file.pvo", false, 4}, {"box_col.pvo", true, 4}, {"nothing.pvo", false, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    checkCollision(const_cast<char*>(r.name));
    ASSERT_NE(g_pTCheckCollision, nullptr);
    if (r.held) {
      EXPECT_EQ(g_pTCheckCollision->m_pCollisionObject, banks->getPalvorenObject(r.name, 2));
      EXPECT_NE(g_pTCheckCollision->m_pCollisionObject, nullptr);
    } else {
      EXPECT_EQ(g_pTCheckCollision->m_pCollisionObject, nullptr);
    }
    if (r.loaded >= 0) {
      // box_col.pvo is given without a folder and found under collision/, while other/file.pvo is
      // found by its path below system/.
      EXPECT_EQ(stateOf(0, std::string("system:system/") + (r.held ? "collision/" : "") + r.name), r.loaded);
    }
  }
  EXPECT_EQ(count("cannot find [ nothing.pvo ]"), 1);
  // The holder left by the loop is the one for the missing file, so the matrix is put back each
  // frame even with no object held.
  g_pTCheckCollision->m_matrix.m[1][2] = 7;
  frame();
  EXPECT_EQ(g_pTCheckCollision->m_matrix.m[1][2], 0);
  EXPECT_EQ(g_pTCheckCollision->m_matrix.m[1][1], 1);
}

TEST_F(BankCheck, TheSurveysCountTheDatabasesAndHandTheirLabelsToTheSink) {
  openSystem();
  g_pBankManager = banks.get();
  banks->load("system/", false);
  // Databases outside the banks, one per label rule; two textures of one
  // image are listed once.
  const std::string longName(300, 't');
  ASSERT_NE(loadDatabase(databaseBytes("plain", {{"a", 16, 8}, {"b", 16, 8}}, {}, true)), nullptr);
  ASSERT_NE(loadDatabase(databaseBytes("hud_sprite", {{"icon", 32, 32}})), nullptr);
  // A _sprite database with one texture is listed under the texture's name, as icon is for
  // hud_sprite. With two textures it goes under "!!!!" and its own name.
  ASSERT_NE(loadDatabase(databaseBytes("two_sprite", {{"c", 8, 8}, {"d", 8, 8}})), nullptr);
  ASSERT_NE(loadDatabase(databaseBytes("title:ViewerMode", {{longName, 8, 8}})), nullptr);
  makeDatabaseMenu(nullptr);

  // box.efo, solo.efo and the four above.
  EXPECT_EQ(count("CheckSceneDatabase NUM[6]"), 1);
  EXPECT_EQ(count("CheckAnimDatabase NUM[1]"), 1);
  EXPECT_EQ(count("found:(ViewerMode) title:ViewerMode"), 1);
  // In order: plain, whose two textures share an image, then hud_sprite, two_sprite and
  // title:ViewerMode. The two databases from the bank add none.
  EXPECT_EQ(texture_container.size(), 1u + 1u + 2u + 1u);

  auto has = [](const std::string& path, const std::string& label) {
    const std::vector<std::string> at = labelsAt(path);
    return std::find(at.begin(), at.end(), label) != at.end();
  };
  const std::string base = "Database|SceneDatabase|";
  // The menu path contains the database's slot, which depends on what was loaded before, so it is
  // looked up here. If no slot matches, the -1 makes the check below fail.
  const int boxSlot = [] {
    for (u32 s = 1; s < 512; ++s) {
      if (_sSceneDatabase* db = _sSceneDatabase::get(s); db != nullptr && std::string(db->name.c_str()).find("box") != std::string::npos) return static_cast<int>(s);
    }
    return -1;
  }();
  EXPECT_TRUE(has(base + "system:system/model/box.efo(" + std::to_string(boxSlot) + ")|shape", "1:lid"));
  bool plain = false, sprite = false, bang = false;
  for (const MenuLabel& l : g_labels) {
    // rfind with position 0 tests whether the path starts with the text, which leaves the slot
    // number after the bracket open.
    plain |= l.path.rfind(base + "fenwirth|plain(", 0) == 0 && l.label == "1:a.dds";
    sprite |= l.path.rfind(base + "fenwirth|icon(", 0) == 0 && l.path.find("|texture|icon(w:32 h:32)") != std::string::npos;
    bang |= l.path.rfind(base + "!!!!(two_sprite)(", 0) == 0;
    // Strictly less, which leaves room for the terminator.
    EXPECT_LT(l.path.size(), static_cast<size_t>(kBankCheckLabelSize));
  }
  EXPECT_TRUE(plain);
  EXPECT_TRUE(sprite);
  EXPECT_TRUE(bang);
  EXPECT_EQ(labelsAt("Database|AnimDatabase"), std::vector<std::string>{"1:system:system/anim/walk.ixo"});
  const std::vector<std::string> objects = labelsAt("Database|CollisionDatabase");
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0], "0:system:system/collision/box_col.pvo");
  EXPECT_EQ(labelsAt(base + "fenwirth"), std::vector<std::string>{"TEX:5"});

  // The items start their viewers.
  for (const MenuLabel& l : g_labels) {
    if (l.label == "TEX:5") {
      // The last index of the five textures listed; the item reads it when its action runs.
      view_tex_num = 4;
      l.action(l.data);
      ASSERT_NE(g_pTCheckTexture, nullptr);
      EXPECT_EQ(g_pTCheckTexture->m_pTexture, texture_container[4]);
    }
    if (l.path == "Database|CollisionDatabase" && l.label[0] == '1') {
      l.action(l.data);
      ASSERT_NE(g_pTCheckCollision, nullptr);
      EXPECT_NE(g_pTCheckCollision->m_pCollisionObject, nullptr);
    }
  }
  char number[16];
  // A known format's name does not go through the buffer: this one has 20 characters and the
  // buffer 16. Entry 26 is the last with a name, and from 27 on the number is shown.
  EXPECT_STREQ(bankCheckFormatName(6, number, sizeof number), "kTEXTURE_FORMAT_DXT1");
  EXPECT_STREQ(bankCheckFormatName(27, number, sizeof number), "27");
  EXPECT_STREQ(bankCheckFormatName(26, number, sizeof number), "kTEXTURE_FORMAT_MAX");
}

}  // namespace

}  // namespace bank_check_test
}  // namespace banktest
