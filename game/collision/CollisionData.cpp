/*
 * Prepares a raw collision block for queries and reads back what a query found. nlCheckColliData
 * cuts the group count to what the data holds; nlSetColliMask then walks the groups by that count
 * with no bounds check of its own, so the check has to come first. The accessors at the end read
 * the one shared record s_nlColliResult.
 */
#include <cmath>

#include "game/collision/CollisionLocal.h"
#include "game/shell/debug/Console.h"

using namespace vrbColli;

#ifdef VR_COLLISION_TEST_COUNTER
unsigned long long vrbColli::g_polygonTests = 0;
unsigned long long vrbColli::g_groupTests = 0;
unsigned long long vrbColli::g_cellTests = 0;
#endif

tagNL_COLLI_RESULT s_nlColliResult = {0, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, kNoLength, nullptr, 0};

namespace {

bool finiteBox(const Vec3& min, const Vec3& max) {
  return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) && std::isfinite(max.x) &&
         std::isfinite(max.y) && std::isfinite(max.z);
}

}  // namespace

bool nlCheckColliData(s32* block, size_t wordCount) {
  constexpr size_t kHeaderWords = sizeof(BlockHeader) / 4;
  constexpr size_t kGroupWords = sizeof(GroupHeader) / 4;
  if (block == nullptr || wordCount < kHeaderWords) {
    g_dbgConsole.errPrintf("collision data of %zu words has no block header\n", wordCount);
    return false;
  }
  auto* header = reinterpret_cast<BlockHeader*>(block);
  if (!finiteBox(header->min, header->max)) {
    g_dbgConsole.errPrintf("collision data block box is not finite\n");
    return false;
  }
  const s32 declared = header->groupNum;
  size_t at = kHeaderWords;  // in words
  s32 kept = 0;
  for (; kept < declared; ++kept) {
    // at never passes wordCount, because a group is stepped over only after its records are known
    // to fit; the unsigned subtractions here and below therefore cannot wrap.
    if (wordCount - at < kGroupWords) break;
    const auto* group = reinterpret_cast<const GroupHeader*>(block + at);
    if (!finiteBox(group->min, group->max)) break;
    const size_t recordWords = (group->countWord & kVertexColourBit) != 0 ? kPlaneColourSize / 4 : kPlaneSize / 4;
    const size_t records = groupCount(group);
    // Dividing the space left avoids a product that could overflow on a huge count. With 100 words
    // and at = 7, 85 words follow the group header: six 14-word records fit, or five 17-word ones.
    if ((wordCount - at - kGroupWords) / recordWords < records) break;
    at += kGroupWords + records * recordWords;
  }
  if (declared < 0 || kept != declared) {
    g_dbgConsole.errPrintf("collision data: %d groups declared, %d fit in %zu words\n", declared, kept, wordCount);
    header->groupNum = kept;
  }
  return true;
}

void nlSetColliMask(s32* block, int (*convert)(s32* type)) {
  const s32 groups = blockHeader(block)->groupNum;
  auto* at = reinterpret_cast<unsigned char*>(block) + sizeof(BlockHeader);
  for (s32 i = 0; i < groups; ++i) {
    auto* group = reinterpret_cast<GroupHeader*>(at);
    // A masked group is not offered to convert again, which would otherwise convert an already
    // converted word. A zero return leaves the bit clear, so the next pass tries that group again.
    if ((group->countWord & kMaskedBit) == 0 && convert(&group->type) != 0) group->countWord |= kMaskedBit;
    at += sizeof(GroupHeader) + static_cast<size_t>(groupCount(group)) * recordSize(group);
  }
}

u32 GetPointColor(const NLVec* point, const u32* colours, const NLVec* vertices) {
  auto crossLength = [&](int i, int j) {
    const Vec3 a{vertices[i].x - point->x, vertices[i].y - point->y, vertices[i].z - point->z};
    const Vec3 b{vertices[j].x - point->x, vertices[j].y - point->y, vertices[j].z - point->z};
    const f32 x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
    return std::sqrt(x * x + y * y + z * z);
  };
  // Each length is twice the area of the triangle opposite its vertex; the factor cancels in the
  // division by the sum. Halfway between the first two vertices the weights are 0.5, 0.5 and 0, so
  // channels of 100 and 201 give 150.5, stored as 150.
  const f32 w0 = crossLength(1, 2), w1 = crossLength(2, 0), w2 = crossLength(0, 1);
  const f32 sum = w0 + w1 + w2;
  // A point on a zero-area polygon has no weights; it takes the first colour.
  if (!(sum > 0) || !std::isfinite(sum)) return colours[0];
  const f32 n0 = w0 / sum, n1 = w1 / sum, n2 = w2 / sum;
  u32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const f32 c = n0 * static_cast<f32>((colours[0] >> shift) & 0xFF) +
                  n1 * static_cast<f32>((colours[1] >> shift) & 0xFF) + n2 * static_cast<f32>((colours[2] >> shift) & 0xFF);
    const u32 channel = c >= 255.0f ? 255u : c > 0.0f ? static_cast<u32>(c) : 0u;
    out |= channel << shift;
  }
  return out;
}

int nlGetHitSurface() { return s_nlColliResult.hitSurface; }
u32 nlGetColliHitFlag() { return static_cast<u32>(s_nlColliResult.hitFlag); }
int nlGetColliHitFlag2() { return s_nlColliResult.hitFlag2; }
NLVec nlGetColliPos() { return s_nlColliResult.pos; }
NLVec nlGetColliNrm() { return s_nlColliResult.nrm; }
f32 nlGetColliNrmD() { return s_nlColliResult.nrmD; }
f32 nlGetColliLength2() { return s_nlColliResult.length2; }
const tagNL_COLLI_PLANE* nlGetColliLastPointer() { return s_nlColliResult.lastPointer; }
f32 nlGetColliDepth() { return s_nlColliResult.depth; }
// Hands out the live record itself, so the next query changes what the pointer shows.
tagNL_COLLI_RESULT* nlGetColliResult() { return &s_nlColliResult; }
