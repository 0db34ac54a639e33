/*
 * Measures the bare cost of three building blocks: entering and leaving a critical section,
 * passing a chunk through a ring joint, and running a server type with its slots filled. Each
 * benchmark creates its objects before the timed loop and destroys them after it, so setup stays
 * out of the result.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/svm.h"

namespace {

void BM_OrvCrsEnterLeave(benchmark::State& state) {
  alignas(8) u8 work[ORVCRS_WORK_SIZE];
  ORVCRS crs = ORVCRS_Create(work, sizeof work);
  for (auto _ : state) {
    ORVCRS_Enter(crs);
    ORVCRS_Leave(crs);
  }
  ORVCRS_Destroy(crs);
}
BENCHMARK(BM_OrvCrsEnterLeave);

// One producer and one consumer step per iteration through a ring joint,
// chunk size as the argument; bytes/s counts the bytes moved.
void BM_SjRingPassChunk(benchmark::State& state) {
  SJRBF_Init();
  const s32 chunk = (s32)state.range(0);
  // The extra chunk bytes behind the 256 KB ring match the last argument of SJRBF_Create.
  std::vector<u8> buf(256 * 1024 + chunk);
  SJ sj = SJRBF_Create(buf.data(), 256 * 1024, chunk);
  for (auto _ : state) {
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_FREE, chunk, &ck);
    SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
    SJ_GetChunk(sj, SJ_LIN_DATA, chunk, &ck);
    benchmark::DoNotOptimize(ck.data);
    SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
  }
  state.SetBytesProcessed(state.iterations() * chunk);
  SJ_Destroy(sj);
  SJRBF_Finish();
}
BENCHMARK(BM_SjRingPassChunk)->Arg(2048)->Arg(65536);

// Does nothing, so the time measured is that of the dispatch.
s32 svr_Nothing(void*) { return 0; }

void BM_SvmRunTypeOfSix(benchmark::State& state) {
  SVM_Init();
  for (s32 i = 0; i < SVM_SVFUNC_MAX; i++) SVM_SetCbSvrId(SVM_SVTYPE_USRIDLE, i, svr_Nothing, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(SVM_ExecSvrUsrIdle());
  for (s32 i = 0; i < SVM_SVFUNC_MAX; i++) SVM_DelCbSvr(SVM_SVTYPE_USRIDLE, i);
  SVM_Finish();
}
BENCHMARK(BM_SvmRunTypeOfSix);

}  // namespace

BENCHMARK_MAIN();
