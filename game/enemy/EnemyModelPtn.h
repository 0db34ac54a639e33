// Light drawing helpers for many small models of one scene database:
// VRBModelPtnInst, a batch of model variants drawn as instances (the owner
// empties it each frame, adds one matrix per visible object and submits it),
// and VRBModelPtnChg, a flip-book of consecutive models shown one at a time
// at one matrix.
//
//   VRBModelPtnInst batch;
//   batch.init(db, 0, 4, 128);          // 4 variants, at most 127 instances each
//   batch.clearInstance();              // start of a frame
//   batch.addModel(2, &matrix);         // copied
//   batch.draw();                       // every variant holding instances
//
// Stand-in: what it leaves out. The models themselves: the batch and the
// flip-book keep their counts, matrices, indices and messages as the game
// sees them, but the batch's draw() only records in the stand-in log, one
// line per variant submitted ("VRBModelPtnInst::draw(variant 2, 5
// instances)"), and the flip-book's draw() does nothing (books are drawn
// every frame by every flea and would flood the log).
//
// Main thread only.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class VRBModelPtnInst {
 public:
  VRBModelPtnInst() = default;
  virtual ~VRBModelPtnInst() { terminate(); }
  VRBModelPtnInst(const VRBModelPtnInst&) = delete;
  VRBModelPtnInst& operator=(const VRBModelPtnInst&) = delete;

  // n variants, variant i being model first + i of db, each taking at most
  // maxInstances - 1 matrices a frame. db may be null (nothing to show).
  void init(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, u32 maxInstances);
  // Every variant's instance count to 0.
  void clearInstance();
  // Appends a copy of the matrix to the variant: "illegal index %d\n" for a
  // variant outside 0..n-1, "ModelPtnInst:over max %d\n" (count + 1) when
  // it already holds limit - 1; either way the matrix is dropped.
  void addModel(int variant, const ov::_sSerial::_sMatrix34* matrix);
  // Submits every variant that holds instances.
  void draw();
  // Destroys the variants.
  void terminate();

  int getVariantNum() const { return static_cast<int>(m_variants.size()); }
  // Instances held by a variant; 0 outside the range.
  int getInstanceNum(int variant) const;
  const ov::_sSerial::_sMatrix34* getInstance(int variant, int i) const;

 private:
  struct Variant {
    u32 model = 0;
    u32 limit = 0;
    std::vector<ov::_sSerial::_sMatrix34> instances;
  };
  std::vector<Variant> m_variants;
  ov::_sSerial::_sSceneDatabase* m_pDatabase = nullptr;
};

class VRBModelPtnChg {
 public:
  enum PLAY_MODE : int { PLAY_STOP = 0, PLAY_LOOP = 1, PLAY_PINGPONG = 2 };

  // n consecutive models from first, at a copy of the matrix, starting at a
  // random one (one 32-bit draw modulo n).
  VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* db, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
                 PLAY_MODE mode);
  virtual ~VRBModelPtnChg() = default;

  // One step: current + step, held at the ends (stop), wrapped (loop),
  // turned back (ping-pong) or unbounded (any other mode).
  void update();
  void draw();

  int getIndex() const { return m_iNow; }
  int getModelNum() const { return m_iNum; }
  u32 getFirstModel() const { return m_ulFirst; }
  ov::_sSerial::_sSceneDatabase* getDatabase() const { return m_pDatabase; }
  ov::_sSerial::_sMatrix34& getMatrix() { return m_Matrix; }

  // The book's matrix, kept current by its owner, and the model shown,
  // which an owner that picks its poses itself (the fleas) sets directly.
  ov::_sSerial::_sMatrix34 m_Matrix;
  int m_iNow = 0;

 private:
  ov::_sSerial::_sSceneDatabase* m_pDatabase;
  u32 m_ulFirst;
  int m_iNum;
  int m_iStep = 1;
  PLAY_MODE m_eMode;
};
