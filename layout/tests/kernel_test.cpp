// The kernel's registry of module kinds, its global switches, the light
// server and the sprite wrapper.
#include <gtest/gtest.h>

#include "engine/core/tests/ConsoleCapture.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkLightServer.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkSprite.h"
#include "layout/render/QvLight.h"
#include "layout/render/QvSprite.h"

namespace kernel_test {

namespace {

// Registers the whole list of kinds, then checks it from both sides: the bucket sizes add up to
// the number attached, and each id finds its own set-up function.
TEST(ModuleRegistry, EveryKindRegistersOnceAndIsFound) {
  FnkMomServer server;
  EXPECT_EQ(FnkAttachAllMomentums(&server), 90u);
  u32 inBuckets = 0;
  for (u32 b = 0; b < FnkMomServer::kBuckets; ++b) inBuckets += server.getBucketSize(b);
  EXPECT_EQ(inBuckets, 90u);
// Expanded once for each entry of the kind list, so a new kind is looked up here without an edit;
// the counts of 90 have to be changed by hand.
#define EXPECT_KIND_FOUND(id, name, family) \
  EXPECT_EQ(server._GetMomentumSetup(id), &FnkMomKindBinding<id>::SetUp) << #name;
  FNK_MOMENTUM_KINDS(EXPECT_KIND_FOUND)
#undef EXPECT_KIND_FOUND

  // A second pass refuses every kind and changes no lookup.
  EXPECT_EQ(FnkAttachAllMomentums(&server), 0u);
  EXPECT_EQ(server.AttachMomentum(&FnkMomKindBinding<1002>::SetUp, &FnkMomKindBinding<1002>::GetId), 0);
  EXPECT_EQ(server._GetMomentumSetup(1002), &FnkMomKindBinding<1002>::SetUp);
  // Takes the sizes off the earlier sum. It comes to 0 only if the refused pass added nothing to
  // the buckets.
  for (u32 b = 0; b < FnkMomServer::kBuckets; ++b) inBuckets -= server.getBucketSize(b);
  EXPECT_EQ(inBuckets, 0u);

  // Free ids, and ids of one bucket.
  for (u32 id : {12u, 104u, 252u, 601u, 999u, 1003u, 0xFFFFFFFFu}) EXPECT_EQ(server._GetMomentumSetup(id), nullptr) << id;
  EXPECT_EQ(server._GetMomentumSetup(5), &FnkMomKindBinding<5>::SetUp);
  EXPECT_EQ(server._GetMomentumSetup(25), &FnkMomKindBinding<25>::SetUp);
  EXPECT_EQ(server._GetMomentumSetup(45), &FnkMomKindBinding<45>::SetUp);
  EXPECT_EQ(server._GetMomentumSetup(100), &FnkMomKindBinding<100>::SetUp);
  EXPECT_EQ(server._GetMomentumSetup(1000), &FnkMomKindBinding<1000>::SetUp);
}

TEST(ModuleRegistry, NullSetUpsAreRefusedAndTheFirstDefaultStays) {
  FnkMomServer server;
  // Both functions are needed: with either one null nothing is registered, and id 7 stays free.
  EXPECT_EQ(server.AttachMomentum(nullptr, &FnkMomKindBinding<7>::GetId), 0);
  EXPECT_EQ(server.AttachMomentum(&FnkMomKindBinding<7>::SetUp, nullptr), 0);
  EXPECT_EQ(server._GetMomentumSetup(7), nullptr);

  FnkMomServer other;
  // The default is a global, so this also demands that earlier tests left none behind.
  ASSERT_EQ(_fnkGetDefaultMomentumServer(), nullptr);
  EXPECT_EQ(FnkSetDefaultMomentumServer(&server), 1);
  EXPECT_EQ(FnkSetDefaultMomentumServer(&other), 0);
  EXPECT_EQ(_fnkGetDefaultMomentumServer(), &server);
  // The servers are locals, so the default has to be erased before they go out of scope. Erasing
  // is also what makes room for another default.
  FnkEraseDefaultMomentumServer();
  EXPECT_EQ(_fnkGetDefaultMomentumServer(), nullptr);

  FnkLightServer lights, otherLights;
  EXPECT_EQ(FnkSetDefaultLightServer(&lights), 1);
  EXPECT_EQ(FnkSetDefaultLightServer(&otherLights), 0);
  EXPECT_EQ(_fnkGetDefaultLightServer(), &lights);
  FnkEraseDefaultLightServer();
  EXPECT_EQ(_fnkGetDefaultLightServer(), nullptr);
}

TEST(KernelSwitches, InitialiseOnceExitOnce) {
  ZvHeap heap(1), other(2);
  FnkInitFenwirthSystem(&heap);
  // Set between the two initialisations, so a second one that reset the mode would be noticed.
  FnkSetRuntimeMode(5);
  FnkInitFenwirthSystem(&other);  // initialised: nothing changes
  EXPECT_EQ(_gpFnkInit, 1);
  EXPECT_EQ(_gpFnkHeap, &heap);
  EXPECT_EQ(FnkGetRuntimeMode(), 5u);
  // Made between init and exit, the only stretch here in which the global heap is set.
  FnkMomServer server;
  EXPECT_EQ(server._pHeap, &heap) << "every kernel object takes the heap";
  EXPECT_EQ(server.flags, 0u);
  FnkExitFenwirthSystem();
  EXPECT_EQ(_gpFnkInit, 0);
  EXPECT_EQ(_gpFnkHeap, nullptr);
  EXPECT_EQ(FnkGetRuntimeMode(), 5u) << "kept by the exit";
  FnkExitFenwirthSystem();  // not initialised: nothing changes
  EXPECT_EQ(_gpFnkInit, 0);
  // The exit keeps the mode, so it is put back to 0 by hand for the tests that follow.
  FnkSetRuntimeMode(0);

  // Allocation works after the exit too, when the global heap pointer is null, and freeing null is
  // allowed.
  void* block = _fnkSystemHeapAlloc(64, 16);
  ASSERT_NE(block, nullptr);
  _fnkSystemHeapFree(block);
  _fnkSystemHeapFree(nullptr);
}

// The stack never steps back. A push or a pop moves on to the next pack, and a pop fills that pack
// with the state saved by the matching push. ServerExec() returns to pack 0 for a new frame.
TEST(LightServer, PushAndPopTakeTheNextPackEveryTime) {
  FnkLightServer server;
  EXPECT_EQ(server.getStackCount(), 20);
  server.GetLight(0)->_color = {0.5f, 0.25f, 0, 1};
  server.ServerExec();
  EXPECT_EQ(server.Pop(), 0) << "an unmatched pop";
  EXPECT_EQ(server.GetCurrentStackNum(), 0);

  EXPECT_EQ(server.Push(), 1);
  EXPECT_EQ(server.GetCurrentStackNum(), 1);
  EXPECT_EQ(server.getCurrentPack()->saved, server.getPack(0));
  server.GetLight(0)->_color = {1, 1, 1, 1};  // changed on the pushed level
  // Takes id 0 on the pushed level; after the pops, the use mark of light 0 must be clear again.
  EXPECT_EQ(server.PublishID(), 0);
  EXPECT_EQ(server.Pop(), 1);
  EXPECT_EQ(server.GetCurrentStackNum(), 2);
  EXPECT_EQ(server.Push(), 1);
  EXPECT_EQ(server.Pop(), 1);
  // Push, pop, push, pop: packs 1, 2, 3 and 4.
  EXPECT_EQ(server.GetCurrentStackNum(), 4);
  const FnkLightServer::_FnkLightPack* fourth = server.getPack(4);
  EXPECT_EQ(server.getCurrentPack(), fourth);
  EXPECT_EQ(fourth->light[0]->_color.r, 0.5f) << "the bottom state again";
  EXPECT_EQ(fourth->inUse[0], 0u);
  EXPECT_EQ(fourth->saved, nullptr);
  EXPECT_EQ(server.Pop(), 0);

  // Pack 19 is the last: the twentieth push or pop in a frame fails the
  // server for good.
  server.ServerExec();
  vrtest::ConsoleCapture console;
  // Nineteen moves lead from pack 0 to pack 19. Even steps push and odd ones pop, so each pop has
  // its match.
  for (int i = 0; i < 19; ++i) ASSERT_EQ(i % 2 == 0 ? server.Push() : server.Pop(), 1) << i;
  EXPECT_EQ(server.Push(), 0);
  EXPECT_TRUE(console.contains("FnkLightServer Stack Over"));
  EXPECT_TRUE(server.isFailed());
  // A new frame does not clear the failure: pushes return 0, ids -1 and lights null.
  server.ServerExec();
  EXPECT_EQ(server.Push(), 0);
  EXPECT_EQ(server.PublishID(), -1);
  EXPECT_EQ(server.GetLight(0), nullptr);
  EXPECT_EQ(server.CheckAmbientID(), 0);
}

TEST(LightServer, IdsArePublishedAndReleased) {
  FnkLightServer server;
  // There are eight lights to hand out, and the lowest free id comes first.
  for (s32 i = 0; i < 8; ++i) EXPECT_EQ(server.PublishID(), i);
  EXPECT_EQ(server.PublishID(), -1);
  server.Release(3, server.GetCurrentStackNum());
  EXPECT_EQ(server.PublishID(), 3);
  server.SetPermission(5, 0);
  server.Release(5, 0);
  // Releasing is not enough: an id must be both unused and permitted to be published again.
  EXPECT_EQ(server.PublishID(), -1) << "light 5 is not permitted";
  // Index 8 and above give the ambient light, while a negative index gives null.
  EXPECT_EQ(server.GetLight(8), server.getCurrentPack()->ambient);
  EXPECT_EQ(server.GetLight(100), server.getCurrentPack()->ambient);
  server.Release(8, 0);
  EXPECT_EQ(server.GetLight(8)->_color.a, 1.0f);
  EXPECT_EQ(server.CheckAmbientID(), 1);

  // Refused, never used as indexes.
  vrtest::ConsoleCapture console;
  // With 20 packs the last index is 19.
  server.Release(0, 20);
  server.Release(-1, 0);
  server.SetPermission(8, 1);
  server.SetPermission(-1, 1);
  EXPECT_EQ(server.GetLight(-1), nullptr);
  // One line for each of the five refused calls, and none of them fails the server.
  EXPECT_EQ(console.lines().size(), 5u);
  EXPECT_FALSE(server.isFailed());

  // Resizing sets up every pack afresh: light 5, denied above, is permitted again.
  server.SetStackCount(4);
  EXPECT_EQ(server.getStackCount(), 4);
  EXPECT_EQ(server.GetCurrentStackNum(), 0);
  for (s32 p = 0; p < 4; ++p) {
    const FnkLightServer::_FnkLightPack* pack = server.getPack(p);
    ASSERT_NE(pack->ambient, nullptr);
    for (s32 i = 0; i < 8; ++i) {
      EXPECT_NE(pack->light[i], nullptr);
      EXPECT_EQ(pack->permission[i], 1u);
      EXPECT_EQ(pack->inUse[i], 0u);
    }
  }
  EXPECT_EQ(server.getPack(4), nullptr);
  // The copy holds the same light pointers, so the call resets the lights of pack 0 itself.
  FnkLightServer::_FnkLightPack pack = *server.getPack(0);
  FnkLightServer::_InitLightPack(&pack);
  EXPECT_EQ(pack.light[2]->_lightKind, 2u);
  EXPECT_EQ(pack.light[2]->_vector[2], -1.0f);
  EXPECT_EQ(pack.ambient->_color.g, 1.0f);
}

TEST(SpriteWrapper, BindsOnlyAnExistingNode) {
  // No texture lies at this address, so nothing called here may read through the pointer, Draw()
  // included.
  auto* texture = reinterpret_cast<QvTexture*>(0x40);
  _fnkSprite loose(nullptr, texture, 3);
  const QvColorReal red{1, 0, 0, 1};
  loose.SetColor(&red);
  EXPECT_EQ(loose._color.g, 1.0f) << "ignored without a node";
  ZvMatrix m;
  EXPECT_EQ(loose.GetNodeMatrix(&m, 0), 0);
  EXPECT_EQ(loose._word, 1);

  QvSprite node;
  // A negative node index is refused and leaves the wrapper unbound, even though the node exists.
  EXPECT_EQ(loose.SetSprite(&node, -1), 0);
  EXPECT_EQ(loose._pSprite, nullptr);
  _fnkSprite bound(&node, texture, 2);
  // Binding in the constructor hands the texture on to the node.
  EXPECT_EQ(node._pTexture, texture);
  EXPECT_EQ(bound._nodeIndex, 2);
  bound.SetColor(&red);
  EXPECT_EQ(bound._color.g, 0.0f);
  EXPECT_EQ(bound.GetNodeMatrix(&m, 0), 1);
  // A null target for the matrix is refused even with a node bound.
  EXPECT_EQ(bound.GetNodeMatrix(nullptr, 0), 0);
  bound.Draw();
}

}  // namespace

}  // namespace kernel_test
