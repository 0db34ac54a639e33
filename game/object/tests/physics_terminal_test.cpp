// The body separation terminal on the game task system: registration and
// the terminal's life with its owners, the pairing and pushing of one
// frame, and the area blasts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/tests/ObjectFixture.h"

namespace physics_terminal_test {

namespace {

using Body = VrbObjModulePhysicsCore;
using Terminal = TVrbObjModulePhysicsCoreTerminal;
using V = ov::_sSerial::_sVector3d;

// An owner that lives until its time runs out or it is told to end.
class Owner : public TObjBase {
 public:
  void calc() override { alivetimer(); }
};

void place(Body* b, const V& p) {
  b->m_matWorld.m[0][3] = p.x;
  b->m_matWorld.m[1][3] = p.y;
  b->m_matWorld.m[2][3] = p.z;
}
V positionOf(const Body& b) { return {b.m_matWorld.m[0][3], b.m_matWorld.m[1][3], b.m_matWorld.m[2][3]}; }
int cells() {
  int n = 0;
  if (Terminal::s_pPhysicsCoreTerminal == nullptr) return 0;
  for (Terminal::_sCell* c = Terminal::s_pPhysicsCoreTerminal->m_pCellHead; c != nullptr; c = c->m_pNext) ++n;
  return n;
}

class SeparationTerminal : public objtest::ObjectSuite {
 protected:
  Owner* owner() { return new Owner; }
  // A body with no motion of its own, registered under `o` at p.
  Body& body(Owner* o, const V& p) {
    bodies.push_back(std::make_unique<Body>());
    Body& b = *bodies.back();
    b.m_vGravity = V::zero;
    place(&b, p);
    Terminal::add(&b, o->m_iID);
    return b;
  }
  // One terminal frame alone, without moving the bodies.
  void separate() { Terminal::s_pPhysicsCoreTerminal->calc(); }

  std::vector<std::unique_ptr<Body>> bodies;
};

TEST_F(SeparationTerminal, TwoOverlappingBodiesOfOtherOwnersPushApart) {
  Body& a = body(owner(), {0, 0, 0});
  Body& b = body(owner(), {0.6f, 0, 0});
  separate();
  // Overlap 0.4, half each by mass, once as A and once as partner.
  vrtest::CameraRig::expectNear(a.m_vVelocity, V{-0.4f, 0, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(b.m_vVelocity, V{0.4f, 0, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(a.m_vSqueeze, V{-0.2f, 0, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(b.m_vSqueeze, V{0.2f, 0, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(a.m_vSqueezePos, V{0.3f, 0, 0}, 1e-6f);
  EXPECT_TRUE(a.m_bSqueezed);
  EXPECT_TRUE(b.m_bSqueezed);
  EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal->m_pCellHead->m_pCore, &b);  // newest first

  // The push is shared by mass: the heavier body moves less.
  Body& light = body(owner(), {100, 0, 0});
  Body& heavy = body(owner(), {100.6f, 0, 0});
  heavy.m_fMass = 3.0f;
  separate();
  // Pushed once: the older of the pair finds the first pair 100 units away
  // nearer than its fallback partner, the newest cell.
  EXPECT_NEAR(light.m_vVelocity.x, -0.4f * 0.75f, 1e-5f);
  EXPECT_NEAR(heavy.m_vVelocity.x, 0.4f * 0.25f, 1e-5f);
  // Apart, or massless: nothing, and the results are cleared each frame.
  place(&heavy, {101.1f, 0, 0});
  light.m_vVelocity = heavy.m_vVelocity = V::zero;
  separate();
  EXPECT_FALSE(light.m_bSqueezed);
  EXPECT_EQ(light.m_iSqueezeTaskID, -1);
  vrtest::CameraRig::expectNear(light.m_vSqueeze, V::zero, 0);
  place(&heavy, {100.5f, 0, 0});
  light.m_fMass = heavy.m_fMass = 0;
  separate();
  vrtest::CameraRig::expectNear(light.m_vVelocity, V::zero, 0);
  vrtest::CameraRig::expectNear(heavy.m_vVelocity, V::zero, 0);
}

TEST_F(SeparationTerminal, SameOwnersPairOnlyThroughTheFirstCellFallback) {
  // An older body of another owner at `far`, then two overlapping bodies of
  // one owner: the older of the two takes the newest as its partner only
  // when no other owner's body lies within about 3162 units.
  struct Case {
    float far;
    bool pushed;
  } cases[] = {{1000, false}, {3100, false}, {3200, true}, {5000, true}};
  for (const Case& c : cases) {
    bodies.clear();
    if (Terminal::s_pPhysicsCoreTerminal != nullptr) Terminal::s_pPhysicsCoreTerminal->finish();
    body(owner(), {0, 0, c.far});
    Owner* crowd = owner();
    Body& older = body(crowd, {0, 0, 0});
    Body& newest = body(crowd, {0.5f, 0, 0});
    separate();
    EXPECT_EQ(older.m_bSqueezed, c.pushed) << c.far;
    EXPECT_EQ(newest.m_bSqueezed, c.pushed) << c.far;
    EXPECT_NEAR(newest.m_vVelocity.x, c.pushed ? 0.25f : 0.0f, 1e-6f) << c.far;
    EXPECT_NEAR(older.m_vVelocity.x, c.pushed ? -0.25f : 0.0f, 1e-6f) << c.far;
  }
}

TEST_F(SeparationTerminal, OnePointAndTwiceRegistered) {
  Body& first = body(owner(), {1, 1, 1});
  Body& second = body(owner(), {1, 1, 1});
  separate();
  // Each push goes along +y for the newer and -y for the older; the second
  // push of the pair, from the other side, takes the first one back.
  vrtest::CameraRig::expectNear(second.m_vSqueeze, V{0, 0.5f, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(first.m_vSqueeze, V{0, -0.5f, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(second.m_vVelocity, V::zero, 1e-6f);

  // The same body twice: two cells, pushed against itself to no effect.
  bodies.clear();
  Terminal::s_pPhysicsCoreTerminal->finish();
  Owner* o = owner();
  Body& twice = body(o, {0, 0, 0});
  Terminal::add(&twice, o->m_iID);
  EXPECT_EQ(cells(), 2);
  EXPECT_EQ(Terminal::s_iCount, 2);
  separate();
  vrtest::CameraRig::expectNear(twice.m_vVelocity, V::zero, 1e-6f);
  Terminal::dellByTaskId(o->m_iID);
  EXPECT_EQ(cells(), 0);
  EXPECT_EQ(Terminal::s_iCount, 0);
}

TEST_F(SeparationTerminal, AreaBlasts) {
  Owner* o = owner();
  Body& near = body(o, {3, 4, 0});
  Body& centre = body(o, {0, 0, 0});
  Body& far = body(owner(), {0, 0, 10.5f});
  Body& edge = body(owner(), {0, 10, 0});
  Terminal::addVPos(50, {0, 0, 0}, 10);
  vrtest::CameraRig::expectNear(near.m_vVelocity, V{30, 40, 0}, 1e-4f);
  vrtest::CameraRig::expectNear(centre.m_vVelocity, V{0, 50, 0}, 1e-4f);
  vrtest::CameraRig::expectNear(edge.m_vVelocity, V{0, 50, 0}, 1e-4f);
  vrtest::CameraRig::expectNear(far.m_vVelocity, V::zero, 0);
  Terminal::addV({1, 2, 3}, {0, 0, 10}, 1);
  vrtest::CameraRig::expectNear(far.m_vVelocity, V{1, 2, 3}, 0);
  Terminal::addA({0, 0, 7}, {3, 4, 0}, 0.5f);
  vrtest::CameraRig::expectNear(near.m_vAccelWorld, V{0, 0, 7}, 0);
  Terminal::addAPos(2, {3, 4, 0}, 5.5f);
  vrtest::CameraRig::expectNear(centre.m_vAccelWorld, V{-1.2f, -1.6f, 0}, 1e-5f);
  vrtest::CameraRig::expectNear(edge.m_vAccelWorld, V::zero, 0);
}

TEST_F(SeparationTerminal, LivesWhileBodiesAreRegistered) {
  Body loose;
  // Nothing happens without a terminal.
  ASSERT_EQ(Terminal::s_pPhysicsCoreTerminal, nullptr);
  Terminal::dellByTaskId(1);
  Terminal::addV({1, 0, 0}, {0, 0, 0}, 100);
  Terminal::addVPos(1, {0, 0, 0}, 100);
  Terminal::addA({1, 0, 0}, {0, 0, 0}, 100);
  Terminal::addAPos(1, {0, 0, 0}, 100);
  EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal, nullptr);

  // The first add makes it, as the last task of the group.
  Owner* before = owner();
  Body& b = body(before, {0, 0, 0});
  Terminal* terminal = Terminal::s_pPhysicsCoreTerminal;
  ASSERT_NE(terminal, nullptr);
  // The group's last task before the next leader (or the list's end).
  ov::_sTask* last = before;
  for (ov::_sTask* t = before->pNext; t != nullptr && t != before && !(t->ucFlags & ov::_sTask::FLAG_LEADER);
       t = t->pNext)
    last = t;
  EXPECT_EQ(last, terminal);
  Owner* after = owner();
  body(after, {0.6f, 0, 0});
  step();
  EXPECT_NE(b.m_vVelocity.x, 0);  // pushed in the frame
  EXPECT_EQ(cells(), 2);

  // The owners go: their cells go and the terminal ends in that frame.
  const int id = before->m_iID;
  after->setTerminate(true);
  step();  // `after` ends in its calc and is deleted after the walk
  EXPECT_EQ(cells(), 2);
  before->setTerminate(true);
  step();  // the terminal drops `after`'s cell; `before` goes after the walk
  EXPECT_EQ(cells(), 1);
  ASSERT_EQ(ov::_sIdManager::get(static_cast<u32>(id)), nullptr);
  EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal, terminal);
  step();  // the terminal drops the cell and ends
  EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal, nullptr);
  EXPECT_EQ(Terminal::s_iCount, 0);
  Terminal::dellByTaskId(id);

  // A later add makes a new one.
  Owner* next = owner();
  Terminal::add(&loose, next->m_iID);
  EXPECT_NE(Terminal::s_pPhysicsCoreTerminal, nullptr);
  EXPECT_EQ(Terminal::s_iCount, 1);
}

// The grid's pairing against the plain scan over every later cell, on
// crowds large enough for the grid (small ones take the scan) where the grid's shortcuts could go wrong: ties of distance, cells
// sharing an owner, bodies registered twice, radii of zero, below zero and
// of several sizes, cells far outside the grid, at infinity and not a
// number, and a last cell that falls back to the head. Every pushed field
// must come out bit for bit the same.
TEST_F(SeparationTerminal, TheGridPairsAndPushesExactlyAsThePlainScan) {
  struct Crowd {
    const char* name;
    int count;
    float spread;  // positions on a lattice of this step, or random within it
    bool lattice;
    float radius;
    int owners;  // cells share owners when fewer than count
    bool oddities;
  };
  const Crowd crowds[] = {
      {"a dense crowd", 200, 8.0f, false, 0.5f, 200, false},
      {"a lattice of equal distances", 160, 0.8f, true, 0.5f, 160, false},
      {"shared owners", 150, 7.0f, false, 0.6f, 30, false},
      {"sparse", 140, 2000.0f, false, 0.5f, 140, false},
      {"radii of every kind and far cells", 160, 10.0f, false, 0.7f, 90, true},
  };
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (const Crowd& c : crowds) {
    SCOPED_TRACE(c.name);
    std::vector<Owner*> owners;
    for (int i = 0; i < c.owners; ++i) owners.push_back(owner());
    std::vector<Body*> crowd;
    for (int i = 0; i < c.count; ++i) {
      V p = c.lattice ? V{static_cast<float>(i % 4) * c.spread, static_cast<float>(i / 4 % 4) * c.spread,
                          static_cast<float>(i / 16) * c.spread}
                      : V{next() * c.spread, next() * c.spread * 0.2f, next() * c.spread};
      Body& b = body(owners[static_cast<size_t>(i % c.owners)], p);
      b.m_fSqueezeR = c.radius * (c.oddities ? 0.2f + 2 * next() : 1.0f);
      b.m_fMass = 0.5f + next();
      crowd.push_back(&b);
    }
    if (c.oddities) {
      crowd[3]->m_fSqueezeR = 0;
      crowd[5]->m_fSqueezeR = -1;
      crowd[7]->m_fSqueezeR = NAN;
      place(crowd[9], {2e5f, 0, 0});
      place(crowd[10], {2e5f + 0.5f, 0, 0});
      place(crowd[11], {INFINITY, 0, 0});
      place(crowd[12], {NAN, 1, 1});
      place(crowd[13], positionOf(*crowd[14]));  // the same spot: a zero distance
      Terminal::add(crowd[20], owners[1]->m_iID);  // registered twice
    }
    // A last cell (the oldest) beside the head, with no later cell near it.
    Body& last = *crowd.front();
    place(&last, positionOf(*Terminal::s_pPhysicsCoreTerminal->m_pCellHead->m_pCore) + V{0.1f, 0, 0});

    auto fields = [&] {
      std::vector<float> out;
      for (Body* b : crowd) {
        for (float f : {b->m_vVelocity.x, b->m_vVelocity.y, b->m_vVelocity.z, b->m_vSqueeze.x, b->m_vSqueeze.y,
                        b->m_vSqueeze.z, b->m_vSqueezePos.x, b->m_vSqueezePos.y, b->m_vSqueezePos.z})
          out.push_back(f);
        out.push_back(static_cast<float>(b->m_iSqueezeTaskID));
        out.push_back(b->m_bSqueezed ? 1.0f : 0.0f);
      }
      return out;
    };
    auto reset = [&] {
      for (Body* b : crowd) b->m_vVelocity = V::zero;
    };
    Terminal* terminal = Terminal::s_pPhysicsCoreTerminal;
    reset();
    terminal->calcCollisionNearlyPlain();
    const std::vector<float> plain = fields();
    reset();
    terminal->calcCollisionNearly();
    const std::vector<float> grid = fields();
    ASSERT_EQ(plain.size(), grid.size());
    int pushed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(std::memcmp(&plain[i], &grid[i], sizeof(float)), 0) << "field " << i % 11 << " of body " << i / 11;
    }
    for (Body* b : crowd) pushed += b->m_bSqueezed ? 1 : 0;
    if (c.spread < 100) {
      EXPECT_GT(pushed, 0) << "the crowd has overlapping pairs";
    }
    EXPECT_TRUE(last.m_bSqueezed) << "the oldest cell pairs with the head beside it";
    Terminal::dellByTaskId(-1);
    while (terminal->m_pCellHead != nullptr) Terminal::dellByTaskId(terminal->m_pCellHead->m_iTaskID);
    for (Owner* o : owners) o->setTerminate(true);
    bodies.clear();
  }
}

}  // namespace

}  // namespace physics_terminal_test
