// The collision grid: cell ranges of boxes around a moving centre, the
// lists of links in the cells, and what happens to links whose grid is
// missing or gone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "game/collision/CollisionGrid.h"
#include "game/collision/tests/CollisionWorld.h"

namespace collision_grid_test {

namespace {

using vrtest::V3;

// NaN compares false with everything, so a range test written as "reject if below or above" would
// let it through. The rows with these values check that the grid refuses them.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInf = std::numeric_limits<f32>::infinity();

// A grid of the context with its heads, with or without a land cell.
class Grid : public VRBCollisionManagerBase {
 public:
  // The land cell needs a head of its own: a grid of 400 cells gets 401 heads with land and 400
  // without.
  Grid(const VRBCollisionContext& context, bool land) : VRBCollisionManagerBase(context), m_land(land) {
    createHeads(m_iGridNum + (land ? 1 : 0));
  }
  // The land cell has the index just past the last cell, which is valid because the constructor
  // asked for one head more. -1 stands for no land cell.
  int getGridIDLand() const override { return m_land ? m_iGridNum : -1; }

 private:
  bool m_land;
};

// The nodes of a cell's list.
std::vector<const VRBCollisionLink*> nodes(VRBCollisionManagerBase& grid, int cell) {
  std::vector<const VRBCollisionLink*> out;
  // The head is a link that belongs to the grid and stands for no entry, so the walk starts behind
  // it. The list ends with null.
  for (const VRBCollisionLink* l = grid.getHead(cell)->m_pNext; l != nullptr; l = l->m_pNext) out.push_back(l);
  return out;
}

class CollisionGrid : public vrtest::CollisionConsole {
 protected:
  void TearDown() override {
    // The centre is static and shared by all grids. Tests move it, so it is put back here;
    // otherwise a test would depend on those run before it.
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    CollisionConsole::TearDown();
  }
};

TEST_F(CollisionGrid, TheTwoGridsReachTheirExtents) {
  const VRBCollisionManagerBase ground(CollisionManagerContext);
  const VRBCollisionManagerBase body(BodyCollisionManagerContext);
  // The 400 cells are 20 x 20. The ground spans 8000 units, so a cell is 400 wide, and the span is
  // shifted by half a cell: cell 9 covers -200 to 200 with the centre in its middle. The body grid
  // spans 1000 and is shifted by 25.
  EXPECT_EQ(ground.m_iGridNum, 400);
  EXPECT_EQ(ground.m_fMinX, -3800);
  EXPECT_EQ(ground.m_fMaxX, 4200);
  EXPECT_EQ(ground.m_fMinZ, -3800);
  EXPECT_EQ(ground.m_fMaxZ, 4200);
  EXPECT_EQ(body.m_fMinX, -475);
  EXPECT_EQ(body.m_fMaxX, 525);
  EXPECT_EQ(body.m_fMinZ, -475);
  EXPECT_EQ(body.m_fMaxZ, 525);
  EXPECT_EQ(body.getGridIDLand(), -1);
}

TEST_F(CollisionGrid, CellRangesOfBoxes) {
  const VRBCollisionManagerBase grid(CollisionManagerContext);
  // No valid result contains -7, so a range still holding it shows that a query answering 0 cells
  // wrote nothing.
  const VRBSIndexRange untouched{-7, -7, -7, -7};
  // An index is (position - centre + 3800) / 400 rounded down. For the box 100 to 300 that gives
  // 9.75 and 10.25, so cells 9 to 10 on both axes, four in all. With the centre at x = 400, 250
  // becomes -150 and falls in cell 9. A box reaching 4200 would give 20, which is clamped to 19.
  const struct {
    const char* name;
    V3 centre;
    VRBSRange box;
    int cells;
    VRBSIndexRange range;
  } rows[] = {
      {"the whole grid, last indices clamped", {0, 0, 0}, {-3800, -3800, 4200, 4200}, 400, {0, 0, 19, 19}},
      {"touching the minimum edge", {0, 0, 0}, {-4000, 0, -3800, 0}, 1, {0, 9, 0, 9}},
      {"just off the minimum edge", {0, 0, 0}, {-4000, 0, -3800.001f, 0}, 0, untouched},
      {"one cell", {0, 0, 0}, {250, 250, 300, 300}, 1, {10, 10, 10, 10}},
      {"four cells", {0, 0, 0}, {100, 100, 300, 300}, 4, {9, 9, 10, 10}},
      {"the centre moved one cell", {400, 0, 0}, {250, 250, 300, 300}, 1, {9, 10, 9, 10}},
      {"lying on the far edge", {0, 0, 0}, {4200, 4200, 4300, 4300}, 1, {19, 19, 19, 19}},
      {"reaching past every edge", {0, 0, 0}, {-1e30f, -1e30f, 1e30f, 1e30f}, 400, {0, 0, 19, 19}},
      {"inverted", {0, 0, 0}, {300, 300, 100, 100}, 0, untouched},
      {"NaN minimum", {0, 0, 0}, {kNaN, 0, 300, 300}, 0, untouched},
      {"NaN maximum", {0, 0, 0}, {0, 0, 300, kNaN}, 0, untouched},
      {"infinite", {0, 0, 0}, {-kInf, -kInf, kInf, kInf}, 0, untouched},
      {"NaN centre", {kNaN, 0, 0}, {100, 100, 300, 300}, 0, untouched},
  };
  for (const auto& row : rows) {
    VRBCollisionManagerBase::s_vecCenter = row.centre;
    VRBSIndexRange range = untouched;
    EXPECT_EQ(grid.getIndexRangeMinMax(row.box, &range), row.cells) << row.name;
    EXPECT_EQ(range.m_iMinX, row.range.m_iMinX) << row.name;
    EXPECT_EQ(range.m_iMinZ, row.range.m_iMinZ) << row.name;
    EXPECT_EQ(range.m_iMaxX, row.range.m_iMaxX) << row.name;
    EXPECT_EQ(range.m_iMaxZ, row.range.m_iMaxZ) << row.name;
    // The corner form is the same box.
    VRBSIndexRange corners = untouched;
    // The heights 5 and -5 are upside down on purpose of the check: y takes no part, so the answer
    // must be the same as for the box.
    EXPECT_EQ(grid.getIndexRangeMinMax(V3{row.box.m_fMinX, 5, row.box.m_fMinZ}, V3{row.box.m_fMaxX, -5, row.box.m_fMaxZ},
                                       &corners),
              row.cells)
        << row.name;
  }
}

TEST_F(CollisionGrid, CellsOfPositions) {
  const VRBCollisionManagerBase grid(CollisionManagerContext);
  // The cell is the x index times 20 plus the z index. (4199, 250) has the indices 19 and 10, so
  // 390. Unlike a box, a position on the far edge at 4200 is outside, and -1 is the answer for
  // whatever has no cell.
  const struct {
    V3 centre, position;
    int cell;
  } rows[] = {
      {{0, 0, 0}, {0, 99, 0}, 9 * 20 + 9},
      {{0, 0, 0}, {-3800, 0, -3800}, 0},
      {{0, 0, 0}, {4199, 0, 250}, 19 * 20 + 10},
      {{400, 0, 400}, {0, 0, 0}, 8 * 20 + 8},
      {{0, 0, 0}, {4200, 0, 0}, -1},
      {{0, 0, 0}, {-3800.5f, 0, 0}, -1},
      {{0, 0, 0}, {kNaN, 0, 0}, -1},
      {{0, 0, 0}, {0, 0, kInf}, -1},
  };
  for (const auto& row : rows) {
    VRBCollisionManagerBase::s_vecCenter = row.centre;
    EXPECT_EQ(grid.getGridIDFromPos(row.position), row.cell) << row.position.x << ", " << row.position.z;
  }
  vrbSetCollisionCenter({1, 2, 3});
  EXPECT_EQ(VRBCollisionManagerBase::s_vecCenter, (V3{1, 2, 3}));
}

TEST_F(CollisionGrid, LinksAppendAtTheTailAndUnlinkOnce) {
  Grid grid(CollisionManagerContext, true);
  VRBCollisionLink a(&grid), b(&grid), c(&grid);
  // In an empty cell the tail is the head itself, so appending needs no special case for the first
  // link.
  EXPECT_EQ(grid.getLinkTailPtr(42), grid.getHead(42));
  // The three calls name one cell in three ways: by index 42, by the pair (2, 2), as 2 * 20 + 2 =
  // 42, and by a position, as (-3000 + 3800) / 400 = 2 on both axes.
  ASSERT_TRUE(a.setLink(42));
  ASSERT_TRUE(b.setLink(2, 2));
  ASSERT_TRUE(c.setLink(V3{-3000, 0, -3000}));  // cell (2, 2) too
  EXPECT_EQ(nodes(grid, 42), (std::vector<const VRBCollisionLink*>{&a, &b, &c}));
  EXPECT_EQ(grid.getLinkTailPtr(42), &c);
  EXPECT_EQ(a.m_pPrev, grid.getHead(42));
  b.unlink();
  b.unlink();  // harmless
  EXPECT_EQ(nodes(grid, 42), (std::vector<const VRBCollisionLink*>{&a, &c}));
  // A link that comes back goes to the tail and not to its former place between a and c.
  ASSERT_TRUE(b.setLink(42));
  EXPECT_EQ(nodes(grid, 42), (std::vector<const VRBCollisionLink*>{&a, &c, &b}));
  // The land cell is the one after the cells.
  EXPECT_EQ(grid.getGridIDLand(), 400);
  // A link has to leave its cell first, since setLink() refuses one that is still linked.
  a.unlink();
  ASSERT_TRUE(a.setLink());
  EXPECT_EQ(nodes(grid, 400), (std::vector<const VRBCollisionLink*>{&a}));
  EXPECT_EQ(count("ERROR"), 0);
}

TEST_F(CollisionGrid, RefusedLinksLinkNothingAndSaySoOnce) {
  Grid body(BodyCollisionManagerContext, false);
  VRBCollisionLink land(&body);
  EXPECT_FALSE(land.setLink());  // the body grid has no land cell
  // The second refusal of the same link is silent, so the count below stays at 1.
  EXPECT_FALSE(land.setLink());
  EXPECT_FALSE(land.isLinked());
  EXPECT_EQ(count("the grid has no land cell"), 1);

  VRBCollisionLink outside(&body);
  // Three ways to miss the grid: a position that is NaN, an x index of 20 where 19 is the last,
  // and the index 400, which would be the land cell in a grid that has one. One link makes the
  // three calls, so one message is expected.
  EXPECT_FALSE(outside.setLink(V3{kNaN, 0, 0}));
  EXPECT_FALSE(outside.setLink(20, 0));
  EXPECT_FALSE(outside.setLink(400));
  EXPECT_EQ(count("outside the grid"), 1);

  // A link made without a grid takes the global collision manager. The check makes sure there is
  // none, as the rest of this part depends on it.
  ASSERT_EQ(g_pCollisionManager, nullptr);
  VRBCollisionLink none;  // made while no collision manager exists
  EXPECT_EQ(none.m_pManager, nullptr);
  EXPECT_FALSE(none.setLink(3));
  EXPECT_FALSE(none.setLink());
  EXPECT_EQ(count("it has no grid"), 1);

  VRBCollisionLink twice(&body);
  ASSERT_TRUE(twice.setLink(7));
  // A linked link is not moved: the call fails and leaves it in cell 7.
  EXPECT_FALSE(twice.setLink(8));
  EXPECT_EQ(nodes(body, 7).size(), 1u);
  EXPECT_TRUE(nodes(body, 8).empty());
}

TEST_F(CollisionGrid, AGridThatGoesDetachesItsLinksAndTheyStayAway) {
  // Declared before the grids and made without one, so they outlive the grid deleted below.
  VRBCollisionLink a, b, c, idle;
  auto* grid = new Grid(CollisionManagerContext, true);
  for (VRBCollisionLink* l : {&a, &b, &c, &idle}) l->setManager(grid);
  ASSERT_TRUE(a.setLink(5));
  ASSERT_TRUE(b.setLink(5));
  ASSERT_TRUE(c.setLink());
  delete grid;
  // Three links were in cells. The idle one was bound but not linked, so it is not counted, yet it
  // must lose its pointer to the grid as well.
  EXPECT_EQ(count("collision grid destroyed; links still in its cells: 3"), 1);
  for (VRBCollisionLink* l : {&a, &b, &c, &idle}) {
    EXPECT_FALSE(l->isLinked());
    EXPECT_EQ(l->m_pManager, nullptr);
  }
  b.unlink();  // touches nothing freed
  EXPECT_FALSE(idle.setLink(5));
  EXPECT_FALSE(a.setLink());
  // Two links were refused, idle and a, and each reports it once.
  EXPECT_EQ(count("its grid was destroyed"), 2);
  // Bound again, it links as any other.
  Grid next(CollisionManagerContext, true);
  // Binding to a new grid lifts the refusal. At the end of the test next is destroyed before idle,
  // so the grid detaches a link that is still in its cell.
  idle.setManager(&next);
  EXPECT_TRUE(idle.setLink(5));
}

// The plain twin of the cells: nodes numbered 0..n-1 in per-cell doubly
// linked lists that find their tail by walking from the head at every
// append, the way the grid appended before it kept its tails. The grid's
// lists must hold the same nodes in the same order, since the order of a
// cell is the order queries meet its modules in.
class PlainCells {
 public:
  PlainCells(int grids, int cells, int nodes)
      : m_cells(cells), m_heads(static_cast<size_t>(grids * cells)), m_nodes(static_cast<size_t>(nodes)) {}

  // The node must be detached, as nothing here checks it: linking it twice would overwrite its
  // pointers and damage the first list. The heads of all grids lie in one array, those of grid 1
  // after those of grid 0.
  void link(int grid, int cell, int node) {
    Node* tail = &m_heads[static_cast<size_t>(grid * m_cells + cell)];
    while (tail->next != nullptr) tail = tail->next;
    Node& n = m_nodes[static_cast<size_t>(node)];
    tail->next = &n;
    n.prev = tail;
    n.next = nullptr;
  }
  void unlink(int node) {
    Node& n = m_nodes[static_cast<size_t>(node)];
    // A linked node has a head or another node before it, so a null prev means it is in no list.
    // This makes a second unlink harmless, as with the real links.
    if (n.prev == nullptr) return;
    n.prev->next = n.next;
    if (n.next != nullptr) n.next->prev = n.prev;
    n.prev = n.next = nullptr;
  }
  // A grid that goes: its lists empty, their nodes detached.
  void clear(int grid) {
    for (int c = 0; c < m_cells; ++c) {
      Node& head = m_heads[static_cast<size_t>(grid * m_cells + c)];
      for (Node* n = head.next; n != nullptr;) {
        // The next node is fetched before the pointers are cleared, or the walk would end after
        // one node.
        Node* next = n->next;
        n->prev = n->next = nullptr;
        n = next;
      }
      head.next = nullptr;
    }
  }
  std::vector<int> list(int grid, int cell) const {
    std::vector<int> out;
    for (const Node* n = m_heads[static_cast<size_t>(grid * m_cells + cell)].next; n != nullptr; n = n->next) {
      // The number of a node is its distance from the start of m_nodes. This holds because the
      // walk skips the head, which lies in the other array.
      out.push_back(static_cast<int>(n - m_nodes.data()));
    }
    return out;
  }

 private:
  struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  int m_cells;
  std::vector<Node> m_heads;
  // Neither vector changes its size after construction, so the pointers between nodes stay valid.
  std::vector<Node> m_nodes;
};

// The last node of a cell's list found by walking it.
const VRBCollisionLink* walkedTail(VRBCollisionManagerBase& grid, int cell) {
  // Starts at the head, so an empty cell gives the head, as getLinkTailPtr() does.
  const VRBCollisionLink* at = grid.getHead(cell);
  while (at->m_pNext != nullptr) at = at->m_pNext;
  return at;
}

TEST_F(CollisionGrid, KeptTailsGiveTheSameListsAsWalkingToTheTail) {
  // A few cells of two grids, the land cell among them, so that lists grow
  // long and every position in them gets unlinked.
  constexpr int kCells[] = {0, 42, 221, 399, 400};
  // PlainCells is given positions in kCells, the real grids the cell numbers stored there:
  // position 4 is cell 400, the land cell.
  constexpr int kCellNum = static_cast<int>(std::size(kCells));
  constexpr int kLinks = 48;
  constexpr int kSteps = 6000;
  enum Op { LINK, UNLINK, RELINK, MOVE_GRID, DESTROY_LINK, REBUILD_GRID, OP_NUM };

  std::unique_ptr<Grid> grids[2] = {std::make_unique<Grid>(CollisionManagerContext, true),
                                    std::make_unique<Grid>(CollisionManagerContext, true)};
  std::vector<std::unique_ptr<VRBCollisionLink>> links;
  // The grid each link is bound to. It must change together with setManager(), since linkTo()
  // picks the plain list by it.
  std::vector<int> gridOf(kLinks, 0);
  for (int i = 0; i < kLinks; ++i) links.push_back(std::make_unique<VRBCollisionLink>(grids[0].get()));
  PlainCells plain(2, kCellNum, kLinks);
  // Gives -1 for a pointer that is no longer one of the links. Such a number is in no plain list,
  // so a destroyed link left in a cell fails the comparison.
  auto indexOf = [&](const VRBCollisionLink* l) {
    for (int i = 0; i < kLinks; ++i) {
      if (links[static_cast<size_t>(i)].get() == l) return i;
    }
    return -1;
  };
  // Makes the same append on both sides. A failed assertion leaves just the lambda, so a refused
  // link is not put into the plain list either.
  auto linkTo = [&](int i, int c) {
    ASSERT_TRUE(links[static_cast<size_t>(i)]->setLink(kCells[c]));
    plain.link(gridOf[static_cast<size_t>(i)], c, i);
  };

  // The seed is fixed and the generator's numbers are defined by the standard, so a step named in
  // a failure can be reached again by running the test once more.
  std::mt19937 random(166);
  int ops[OP_NUM] = {};
  for (int step = 0; step < kSteps; ++step) {
    const int i = static_cast<int>(random() % kLinks);
    const int c = static_cast<int>(random() % kCellNum);
    // Mostly relinks, as the modules do every frame; now and then a link
    // changes grids, is destroyed in its list, or a grid is rebuilt.
    const unsigned roll = random() % 100;
    // Of 100 rolls 25 link, 20 unlink, 48 relink, 3 change the grid, 3 destroy a link and 1
    // rebuilds a grid, which makes about 60 rebuilds in 6000 steps.
    const Op op = roll < 25   ? LINK
                  : roll < 45 ? UNLINK
                  : roll < 93 ? RELINK
                  : roll < 96 ? MOVE_GRID
                  : roll < 99 ? DESTROY_LINK
                              : REBUILD_GRID;
    ++ops[op];
    VRBCollisionLink& link = *links[static_cast<size_t>(i)];
    switch (op) {
      case LINK:
        // A link already in a cell would be refused, so the step does nothing then.
        if (!link.isLinked()) linkTo(i, c);
        break;
      case UNLINK:
        link.unlink();
        plain.unlink(i);
        break;
      case RELINK:
        link.unlink();
        plain.unlink(i);
        linkTo(i, c);
        break;
      case MOVE_GRID:
        // The xor switches between 0 and 1. It comes first because both setManager() and linkTo()
        // use the new number. The link may still be in a cell of the old grid, which setManager()
        // has to take it out of.
        gridOf[static_cast<size_t>(i)] ^= 1;
        link.setManager(grids[gridOf[static_cast<size_t>(i)]].get());
        plain.unlink(i);
        linkTo(i, c);
        break;
      case DESTROY_LINK: {
        VRBCollisionManagerBase* grid = grids[gridOf[static_cast<size_t>(i)]].get();
        // The new link is made before the assignment destroys the old one, which must take itself
        // out of its cell. The new one starts unlinked, so the plain side needs just an unlink.
        links[static_cast<size_t>(i)] = std::make_unique<VRBCollisionLink>(grid);
        plain.unlink(i);
        break;
      }
      case REBUILD_GRID: {
        const int g = static_cast<int>(random() % 2);
        // The old grid is destroyed by this assignment with links still in its cells. It detaches
        // them, and the plain side does the same with clear().
        grids[g] = std::make_unique<Grid>(CollisionManagerContext, true);
        plain.clear(g);
        for (int k = 0; k < kLinks; ++k) {
          // Links of the old grid have lost their manager and would be refused, so they are bound
          // to the new one. They stay out of its cells until a later step links them.
          if (gridOf[static_cast<size_t>(k)] == g) links[static_cast<size_t>(k)]->setManager(grids[g].get());
        }
        break;
      }
      default:
        break;
    }
    // Both grids are compared after each step, so a wrong edit is reported with the step that made
    // it, and an edit that reaches into another cell or grid is caught too.
    for (int g = 0; g < 2; ++g) {
      for (int k = 0; k < kCellNum; ++k) {
        std::vector<int> real;
        for (const VRBCollisionLink* l : nodes(*grids[g], kCells[k])) real.push_back(indexOf(l));
        ASSERT_EQ(real, plain.list(g, k)) << "step " << step << ", op " << op << ", grid " << g << ", cell "
                                          << kCells[k];
        // A wrong tail does no harm to the lists until the next append, so it is checked here by
        // itself.
        ASSERT_EQ(grids[g]->getLinkTailPtr(kCells[k]), walkedTail(*grids[g], kCells[k]))
            << "step " << step << ", op " << op << ", grid " << g << ", cell " << kCells[k];
      }
    }
  }
  // The sequence made every kind of edit, grids going with links in them
  // among them.
  for (int op = 0; op < OP_NUM; ++op) EXPECT_GT(ops[op], 0) << op;
  // Shows that at least one grid was destroyed while links were in it, and not just empty ones.
  EXPECT_GT(count("collision grid destroyed; links still in its cells"), 0);
}

}  // namespace

}  // namespace collision_grid_test
