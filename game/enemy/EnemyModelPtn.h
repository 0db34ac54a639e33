// Light drawing helpers for many small models of one scene database:
// VRBModelPtnInst, a batch of model variants drawn as instances (the owner
// empties it each frame, adds one matrix per visible object and submits it),
// and VRBModelPtnChg, a flip-book of consecutive models shown one at a time
// at one matrix. Both queue their models in the game's main render layer
// through VRBEnemyBase::addModel.
//
//   VRBModelPtnInst batch;
//   batch.init(db, 0, 4, 128);          // 4 variants, at most 127 instances each
//   batch.clearInstance();              // start of a frame
//   batch.addModel(2, &matrix);         // copied
//   batch.draw();                       // every variant holding instances
//
// A null database gives variants and pages that keep their counts, matrices
// and indices but have no shape to draw. Errors are console lines; nothing
// is thrown. Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Model.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class VRBModelPtnInst {
 public:
  VRBModelPtnInst() = default;
  virtual ~VRBModelPtnInst() { terminate(); }
  VRBModelPtnInst(const VRBModelPtnInst&) = delete;
  VRBModelPtnInst& operator=(const VRBModelPtnInst&) = delete;

  // n variants, variant i being model first + i of db, each drawn with its
  // own list of maxInstances instance matrices and taking at most
  // maxInstances - 1 of them a frame. A second init replaces the first.
  void init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, u32 maxInstances);
  // Starts the next frame's batch: the variants' other set of models, each
  // with its instance count 0. The set queued by draw keeps its instances
  // until the engine has drawn it, whatever is added after.
  void clearInstance();
  // Appends a copy of the matrix to the variant: "illegal index %d\n" for a
  // variant outside 0..n-1 (or no matrix), "ModelPtnInst:over max %d\n"
  // (count + 1) when it already holds limit - 1; either way the matrix is
  // dropped.
  void addModel(int variant, const ov::_sSerial::_sMatrix34* matrix);
  // Queues every variant that holds instances (the current set).
  void draw();
  // Destroys the variants.
  void terminate();

  int getVariantNum() const { return m_iVariantNum; }
  // The variant's model of the current set; null outside the range.
  ov::_sModel* getVariant(int variant) const;
  // Instances held by a variant; 0 outside the range.
  int getInstanceNum(int variant) const;
  const ov::_sSerial::_sMatrix34* getInstance(int variant, int i) const;

 private:
  int m_iVariantNum = 0;
  // Two sets of n models: the engine draws a queued model with the
  // instances it holds when the frame is drawn, after the walk that queued
  // it has emptied and refilled the batch.
  int m_iSet = 0;
  std::unique_ptr<ov::_sModel[]> m_pVariants;
};

class VRBModelPtnChg {
 public:
  // 0 holds at the ends, 1 wraps, 2 turns back; any other value runs on
  // without limits (and the book shows nothing outside its pages).
  enum PLAY_MODE : int { PLAY_STOP = 0, PLAY_LOOP = 1, PLAY_PINGPONG = 2 };

  VRBModelPtnChg() = default;
  // init() at once.
  VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
                 PLAY_MODE mode);
  virtual ~VRBModelPtnChg() { exit(); }
  // The pages point at the book's own matrix.
  VRBModelPtnChg(const VRBModelPtnChg&) = delete;
  VRBModelPtnChg& operator=(const VRBModelPtnChg&) = delete;

  // n consecutive models from first, all drawn at a copy of the matrix,
  // starting at a random page (one 32-bit draw modulo n) so that the books
  // of one swarm do not beat in step. A book of no pages is refused with a
  // console line ("ModelPtnChg:no model\n") and shows nothing.
  void init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
            PLAY_MODE mode);
  // One step: current + step, held at the ends (stop), wrapped (loop),
  // turned back (ping-pong) or unbounded (any other mode).
  void update();
  // Queues the current page.
  void draw();
  // Destroys the pages.
  void exit();

  int getIndex() const { return m_iNow; }
  int getModelNum() const { return m_iNum; }
  // The pages the book cycles through: the first n of those made (at most
  // all of them); the others stay drawable when set as the current page.
  void setModelNum(int n) { m_iNum = n < 0 ? 0 : n > m_iPages ? m_iPages : n; }
  u32 getFirstModel() const { return m_ulFirst; }
  ov::_sSerial::_sSceneDatabase* getDatabase() const { return m_pDatabase; }
  ov::_sSerial::_sMatrix34& getMatrix() { return m_Matrix; }
  // Page i's model; null outside the pages.
  ov::_sModel* getModel(int i) const;

  // The book's matrix, kept current by its owner, and the page shown,
  // which an owner that picks its poses itself (the fleas) sets directly.
  ov::_sSerial::_sMatrix34 m_Matrix = ov::_sSerial::_sMatrix34::unit;
  int m_iNow = 0;

 private:
  std::unique_ptr<ov::_sModel[]> m_pModels;
  ov::_sSerial::_sSceneDatabase* m_pDatabase = nullptr;
  u32 m_ulFirst = 0;
  int m_iNum = 0;
  int m_iPages = 0;  // pages made
  int m_iStep = 1;
  PLAY_MODE m_eMode = PLAY_STOP;
};
