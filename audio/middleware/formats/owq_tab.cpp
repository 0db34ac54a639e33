#include "audio/middleware/formats/owq_tab.h"

#include <immintrin.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// ISO/IEC 11172-3 Table B.3: the synthesis window D[i] for i = 0 to 256,
// times 65536. The rest follows from the window's symmetry: D[512 - i] =
// D[i] where i is a multiple of 64, else -D[i].
constexpr s32 kWindow65536[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2,
    -2, -3, -3, -4, -4, -5, -5, -6, -7, -7,
    -8, -9, -10, -11, -13, -14, -16, -17, -19, -21,
    -24, -26, -29, -31, -35, -38, -41, -45, -49, -53,
    -58, -63, -68, -73, -79, -85, -91, -97, -104, -111,
    -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, 213, 218, 222, 225, 227, 228,
    228, 227, 224, 221, 215, 208, 200, 189, 177, 163,
    146, 127, 106, 83, 57, 29, -2, -36, -72, -111,
    -153, -197, -244, -294, -347, -401, -459, -519, -581, -645,
    -711, -779, -848, -919, -991, -1064, -1137, -1210, -1283, -1356,
    -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000,
    1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970,
    794, 605, 402, 185, -45, -288, -545, -814, -1095, -1388,
    -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209,
    -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092,
    -7640, -7134, 6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082,
    70, -998, -2122, -3300, -4533, -5818, -7154, -8540, -9975, -11455,
    -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289,
    -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006, -44821, -46617,
    -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835,
    -73415, -73908, -74313, -74630, -74856, -74992, 75038,
};

// ISO/IEC 11172-3 Table B.4: the classes of quantisation.
constexpr OWQ_QCLASS kNone{0, 0, false};
constexpr OWQ_QCLASS Q3{3, 5, true}, Q5{5, 7, true}, Q7{7, 3, false}, Q9{9, 10, true}, Q15{15, 4, false},
    Q31{31, 5, false}, Q63{63, 6, false}, Q127{127, 7, false}, Q255{255, 8, false}, Q511{511, 9, false},
    Q1023{1023, 10, false}, Q2047{2047, 11, false}, Q4095{4095, 12, false}, Q8191{8191, 13, false},
    Q16383{16383, 14, false};

// ISO/IEC 13818-3 Table B.1: the three kinds of subband of the low-sampling-
// frequency table.
constexpr OWQ_ALLOC kAlloc4{4, {kNone, Q3, Q5, Q7, Q9, Q15, Q31, Q63, Q127, Q255, Q511, Q1023, Q2047, Q4095, Q8191,
                                Q16383}};
constexpr OWQ_ALLOC kAlloc3{3, {kNone, Q3, Q5, Q9, Q15, Q31, Q63, Q127}};
constexpr OWQ_ALLOC kAlloc2{2, {kNone, Q3, Q5, Q9}};
constexpr s32 kAlloc4End = 4, kAlloc3End = 11;

struct Tables {
  pthread_mutex_t mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  std::atomic<bool> ready{false};  // set once the tables are built, which they then stay
  s16 window[512];
  // The window as the synthesis reads it: for each pair of terms p (terms
  // 2p and 2p + 1) and output j, the two coefficients side by side.
  alignas(16) s16 windowPairs[8][OWQ_NSUBBAND][2];
  // The same for 256-bit lanes, by pair and block of 16 outputs: first the
  // pairs of outputs 0-3 and 8-11 of the block, then those of 4-7 and 12-15
  // (the halves' order of a 256-bit interleave).
  alignas(32) s16 windowPairsWide[8][2][2][16];
  alignas(16) s16 matrix[64][OWQ_NSUBBAND];
  s32 scf[64];
};

Tables tab;

s32 Round(double v) { return (s32)std::lround(v); }

void Build() {
  for (s32 i = 0; i < 512; i++) tab.window[i] = (s16)Round(owq_Window(i) * 4096.0);
  for (s32 p = 0; p < 8; p++)
    for (s32 j = 0; j < OWQ_NSUBBAND; j++)
      for (s32 h = 0; h < 2; h++) tab.windowPairs[p][j][h] = tab.window[32 * (2 * p + h) + j];
  for (s32 p = 0; p < 8; p++)
    for (s32 block = 0; block < 2; block++)
      for (s32 part = 0; part < 2; part++)
        for (s32 q = 0; q < 8; q++) {
          const s32 j = 16 * block + 4 * part + (q < 4 ? q : q + 4);
          for (s32 h = 0; h < 2; h++) tab.windowPairsWide[p][block][part][2 * q + h] = tab.windowPairs[p][j][h];
        }
  // Rows 0-16 and 33-48 from the formula; the others are their mirror
  // images (cos((64 - a) x) = -cos(a x), cos((128 - a) x) = cos(a x)), set so
  // that the symmetry the fast matrixing uses holds exactly.
  for (s32 k = 0; k < OWQ_NSUBBAND; k++) {
    for (s32 i = 0; i <= 48; i++)
      if (i <= 16 || i >= 33) tab.matrix[i][k] = (s16)Round(std::cos((16 + i) * (2 * k + 1) * M_PI / 64.0) * 4096.0);
    for (s32 i = 17; i <= 32; i++) tab.matrix[i][k] = (s16)-tab.matrix[32 - i][k];
    for (s32 i = 49; i < 64; i++) tab.matrix[i][k] = tab.matrix[96 - i][k];
  }
  for (s32 i = 0; i < 63; i++) tab.scf[i] = (s32)(std::pow(2.0, 1.0 - i / 3.0) * 65536.0);
  tab.scf[OWQ_SCF_NONE] = 0;
  tab.ready.store(true, std::memory_order_release);
}

void EnsureTables() {
  if (tab.ready.load(std::memory_order_acquire)) return;  // the decoder asks per subband
  pthread_mutex_lock(&tab.mtx);
  if (!tab.ready) Build();
  pthread_mutex_unlock(&tab.mtx);
}

}  // namespace

const OWQ_ALLOC& owq_AllocOf(s32 sb) { return sb < kAlloc4End ? kAlloc4 : sb < kAlloc3End ? kAlloc3 : kAlloc2; }

s32 owq_Multiplier(s32 steps) { return steps > 0 ? Round(2.0 * 65536.0 / steps) : 0; }

s32 owq_Offset(s32 steps) { return steps > 0 ? -Round((steps - 1) * 65536.0 / steps) : 0; }

s32 owq_ScaleFactor(s32 index) {
  EnsureTables();
  return index >= 0 && index < 64 ? tab.scf[index] : 0;
}

double owq_Window(s32 i) {
  if (i < 0 || i >= 512) return 0.0;
  if (i <= 256) return kWindow65536[i] / 65536.0;
  return (i % 64 == 0 ? 1.0 : -1.0) * kWindow65536[512 - i] / 65536.0;
}

s16 owq_Window412(s32 i) {
  EnsureTables();
  return tab.window[i & 511];
}

s16 owq_Matrix412(s32 i, s32 k) {
  EnsureTables();
  return tab.matrix[i & 63][k & 31];
}

void OWQSBF_Init() {
  pthread_mutex_lock(&tab.mtx);
  if (tab.count++ == 0 && !tab.ready) Build();
  pthread_mutex_unlock(&tab.mtx);
}

void OWQSBF_Finish() {
  pthread_mutex_lock(&tab.mtx);
  if (tab.count > 0) tab.count--;
  pthread_mutex_unlock(&tab.mtx);
}

s16 owqsbf_Output(s64 sum) {
  constexpr s64 kClampHigh = 67106817;
  constexpr s64 kClampLow = -67108864;
  sum += OWQ_DC_OFFSET;
  if (sum >= kClampHigh) return 32767;
  if (sum < kClampLow) return -32768;
  return (s16)(sum >> 11);
}

void owqsbf_Reset(OWQSBF_CH* ch) {
  std::memset(ch->ring, 0, sizeof ch->ring);
  ch->ofs = 0;
}

namespace {

inline __m128i Load(const s16* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(s16* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

// Matrixing keeps bits 12 to 27 of each row's sum (a sum shifted by 12 and
// cut to 16 bits), which sums taken modulo 2^32 keep as well: the products
// of 16-bit values are added in 32-bit lanes that may wrap, as garbled
// subband samples can make a row's sum leave 32 bits.

// The sums of four matrix rows from `row` over the subband samples, one to a
// lane.
inline __m128i Sums4(const s16 (*row)[OWQ_NSUBBAND], const __m128i sb[4]) {
  __m128i a[4];
  for (s32 r = 0; r < 4; r++) {
    a[r] = _mm_madd_epi16(Load(row[r]), sb[0]);
    for (s32 k = 1; k < 4; k++) a[r] = _mm_add_epi32(a[r], _mm_madd_epi16(Load(row[r] + 8 * k), sb[k]));
  }
  const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(a[0], a[1]), _mm_unpackhi_epi32(a[0], a[1]));
  const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(a[2], a[3]), _mm_unpackhi_epi32(a[2], a[3]));
  return _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}

// Eight sums shifted by 12 and cut to 16 bits, as (s16)(sum >> 12).
inline __m128i Shifted(__m128i low, __m128i high) {
  const auto cut = [](__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(x, 12), 16), 16); };
  return _mm_packs_epi32(cut(low), cut(high));
}

// Eight 16-bit lanes in reverse order.
inline __m128i Reversed(__m128i x) {
  x = _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3));
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
}

// The steps both forms below share: the ring moved on by 64 values (its
// new start returned); a block of rows 0-15's sums stored at v[i..i+7] and,
// negated, at v[32-i..25-i]; a block of rows 33-48's at v[i..i+7] and again
// at v[96-i..89-i]; and the 16 ring rows the window reads.
inline s16* NextRing(OWQSBF_CH* ch) {
  ch->ofs = (ch->ofs - 64 + OWQ_RING) % OWQ_RING;
  return ch->ring + ch->ofs;
}
inline void StoreFirstRows(s16* v, s32 i, __m128i low, __m128i high) {
  const __m128i zero = _mm_setzero_si128();
  Store(v + i, Shifted(low, high));
  Store(v + 25 - i, Reversed(Shifted(_mm_sub_epi32(zero, low), _mm_sub_epi32(zero, high))));
}
inline void StoreLaterRows(s16* v, s32 i, __m128i low, __m128i high) {
  const __m128i x = Shifted(low, high);
  Store(v + i, x);
  Store(v + 89 - i, Reversed(x));
}
inline void RingRows(const OWQSBF_CH* ch, const s16* rows[16]) {
  for (s32 k = 0; k < 8; k++) {
    rows[2 * k] = ch->ring + (ch->ofs + 128 * k) % OWQ_RING;
    rows[2 * k + 1] = ch->ring + (ch->ofs + 128 * k + 96) % OWQ_RING;
  }
}

// Fast form. Matrixing: rows i and 32 - i are negatives of each other, row
// 16 is zero, and rows i and 96 - i (33..63) are equal, so 32 sums give all
// 64 values (a negated sum is shifted on its own, as the direct form
// would). Windowing: the ring offset is a multiple of 64, so each of the 16
// terms of an output reads one contiguous run of 32 ring values.
void SynthesizeBase(OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]) {
  s16* v = NextRing(ch);
  const __m128i sbv[4] = {Load(sb), Load(sb + 8), Load(sb + 16), Load(sb + 24)};
  for (s32 i = 0; i < 16; i += 8) StoreFirstRows(v, i, Sums4(tab.matrix + i, sbv), Sums4(tab.matrix + i + 4, sbv));
  v[16] = 0;
  for (s32 i = 33; i <= 48; i += 8) StoreLaterRows(v, i, Sums4(tab.matrix + i, sbv), Sums4(tab.matrix + i + 4, sbv));
  const s16* rows[16];
  RingRows(ch, rows);
  // Eight outputs at a time, each pair of terms in one multiply-add (the
  // ring's two rows interleaved as the window's pairs are). An output's 16
  // terms sum to at most 11184 x 32768 in magnitude (its window
  // coefficients' magnitudes sum to at most 11184), within 32 bits.
  for (s32 j = 0; j < OWQ_NSUBBAND; j += 8) {
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();  // outputs j..j+3, j+4..j+7
    for (s32 p = 0; p < 8; p++) {
      const __m128i a = Load(rows[2 * p] + j), b = Load(rows[2 * p + 1] + j);
      low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), Load(tab.windowPairs[p][j])));
      high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), Load(tab.windowPairs[p][j + 4])));
    }
    // owqsbf_Output, eight at a time: with the offset added, a sum at or
    // past either clamp shifts to a value the 16-bit saturation takes to it.
    const __m128i dc = _mm_set1_epi32(OWQ_DC_OFFSET);
    low = _mm_srai_epi32(_mm_add_epi32(low, dc), 11);
    high = _mm_srai_epi32(_mm_add_epi32(high, dc), 11);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(low, high));
  }
}

#define OWQ_WIDE __attribute__((target("avx2")))

OWQ_WIDE inline __m256i LoadWide(const s16* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Matrix rows from..from+7's sums over the subband samples (modulo 2^32, as
// in the baseline form), one to a lane, as two halves of four.
OWQ_WIDE inline void Sums8(s32 from, __m256i sbLow, __m256i sbHigh, __m128i& low, __m128i& high) {
  __m256i a[8];
  for (s32 r = 0; r < 8; r++) {
    a[r] = _mm256_add_epi32(_mm256_madd_epi16(LoadWide(tab.matrix[from + r]), sbLow),
                            _mm256_madd_epi16(LoadWide(tab.matrix[from + r] + 16), sbHigh));
  }
  const __m256i h0 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[0], a[1]), _mm256_hadd_epi32(a[2], a[3]));
  const __m256i h1 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[4], a[5]), _mm256_hadd_epi32(a[6], a[7]));
  const __m256i sums =
      _mm256_add_epi32(_mm256_permute2x128_si256(h0, h1, 0x20), _mm256_permute2x128_si256(h0, h1, 0x31));
  low = _mm256_castsi256_si128(sums);
  high = _mm256_extracti128_si256(sums, 1);
}

// The same steps in 256-bit lanes, where the processor has them: eight
// matrix rows' sums at a time, sixteen outputs at a time.
OWQ_WIDE void SynthesizeWide(OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]) {
  s16* v = NextRing(ch);
  const __m256i sbLow = LoadWide(sb), sbHigh = LoadWide(sb + 16);
  __m128i low, high;
  for (s32 i = 0; i < 16; i += 8) {
    Sums8(i, sbLow, sbHigh, low, high);
    StoreFirstRows(v, i, low, high);
  }
  v[16] = 0;
  for (s32 i = 33; i <= 48; i += 8) {
    Sums8(i, sbLow, sbHigh, low, high);
    StoreLaterRows(v, i, low, high);
  }
  const s16* rows[16];
  RingRows(ch, rows);
  const __m256i dc = _mm256_set1_epi32(OWQ_DC_OFFSET);
  for (s32 block = 0; block < 2; block++) {
    const s32 j = 16 * block;
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    for (s32 p = 0; p < 8; p++) {
      const __m256i a = LoadWide(rows[2 * p] + j), b = LoadWide(rows[2 * p + 1] + j);
      const __m256i* pairs = reinterpret_cast<const __m256i*>(tab.windowPairsWide[p][block]);
      low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), _mm256_load_si256(pairs)));
      high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), _mm256_load_si256(pairs + 1)));
    }
    low = _mm256_srai_epi32(_mm256_add_epi32(low, dc), 11);
    high = _mm256_srai_epi32(_mm256_add_epi32(high, dc), 11);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_packs_epi32(low, high));
  }
}

#undef OWQ_WIDE

const bool g_wide = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

void owqsbf_Synthesize(OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]) {
  if (g_wide) {
    SynthesizeWide(ch, sb, out);
  } else {
    SynthesizeBase(ch, sb, out);
  }
}

void owqsbf_SynthesizeWith(bool wide, OWQSBF_CH* ch, const s16 sb[OWQ_NSUBBAND], s16 out[OWQ_NSUBBAND]) {
  if (wide && g_wide) {
    SynthesizeWide(ch, sb, out);
  } else {
    SynthesizeBase(ch, sb, out);
  }
}
