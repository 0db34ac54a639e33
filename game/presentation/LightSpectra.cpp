#include "game/presentation/LightSpectra.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace light_spectra {

namespace {

// Mie K(lambda) from 0.38 um by 0.01.
constexpr f32 KTbl[] = {0.650393f, 0.653435f, 0.656387f, 0.657828f, 0.660644f, 0.662016f, 0.663365f,
                        0.665996f, 0.667276f, 0.668532f, 0.669765f, 0.670974f, 0.67216f,  0.673323f,
                        0.674462f, 0.675578f, 0.67667f,  0.677739f, 0.678784f, 0.678781f, 0.679802f,
                        0.6808f,   0.681775f, 0.681771f, 0.682722f, 0.683649f, 0.683646f, 0.68455f,
                        0.684546f, 0.685426f, 0.686282f, 0.686279f, 0.687112f, 0.687108f, 0.687917f,
                        0.687913f, 0.688699f, 0.688695f, 0.688691f, 0.689453f, 0.689449f};
static_assert(std::size(KTbl) == 41);

// Ozone absorption from 0.29 um by 0.005 (to 0.605), then from 0.61 um by
// 0.01 (to 0.77); between 0.605 and 0.61 the two tables are joined linearly.
constexpr f32 KoTbl[] = {38.0f,  20.0f,  10.0f,  4.8f,   2.7f,   1.35f,  0.8f,   0.38f,  0.16f,  0.075f, 0.04f,
                         0.019f, 0.007f, 0,      0,      0,      0,      0,      0,      0,      0,      0,
                         0,      0,      0,      0,      0,      0,      0,      0,      0,      0.003f, 0.003f,
                         0.004f, 0.006f, 0.008f, 0.009f, 0.012f, 0.014f, 0.017f, 0.021f, 0.025f, 0.03f,  0.035f,
                         0.04f,  0.045f, 0.048f, 0.057f, 0.063f, 0.07f,  0.075f, 0.08f,  0.085f, 0.095f, 0.103f,
                         0.11f,  0.12f,  0.122f, 0.12f,  0.118f, 0.115f, 0.12f,  0.125f, 0.13f};
static_assert(std::size(KoTbl) == 64);
constexpr f32 KoTbl2[] = {0.12f,  0.105f, 0.09f,  0.079f, 0.067f, 0.057f, 0.048f, 0.036f, 0.028f,
                          0.023f, 0.018f, 0.014f, 0.011f, 0.01f,  0.009f, 0.007f, 0.004f};
static_assert(std::size(KoTbl2) == 17);

// Mixed-gas absorption from 0.76 um by 0.01.
constexpr f32 KgTbl[] = {3.0f, 0.21f};

// Water-vapour absorption from 0.69 um by 0.01 (to 1.0).
constexpr f32 KwTbl[] = {0.016f, 0.024f, 0.0125f, 1.0f,  0.87f,  0.061f, 0.001f, 1e-5f, 1e-5f,   0.0006f, 0.0175f,
                         0.036f, 0.33f,  1.53f,   0.66f, 0.155f, 0.003f, 1e-5f,  1e-5f, 0.0026f, 0.063f,  2.1f,
                         1.6f,   1.25f,  27.0f,   38.0f, 41.0f,  26.0f,  3.1f,   1.48f, 0.125f,  0.0025f};
static_assert(std::size(KwTbl) == 32);

// Extraterrestrial irradiance, W m^-2 um^-1, at 1 nm steps from 400 nm. The
// model reads it at its three wavelengths (475, 570 and 650 nm); the rows
// there and beside them, and the two ends, are fixed values, and the rows in
// between are filled linearly from them. This is placeholder data: a
// published extraterrestrial spectrum at 1 nm may replace it, keeping those
// anchor rows.
struct Anchor {
  int nm;
  f32 value;
};
constexpr Anchor kSolarAnchors[] = {{400, 1660}, {475, 2040}, {476, 1990}, {570, 1820},
                                    {571, 1800}, {650, 1590}, {651, 1610}, {700, 1410}};
constexpr int kSolarRows = 301;

struct SolarTable {
  f32 v[kSolarRows];
};
constexpr SolarTable fillSolarEnergy() {
  SolarTable t{};
  for (size_t a = 0; a + 1 < std::size(kSolarAnchors); ++a) {
    const Anchor lo = kSolarAnchors[a], hi = kSolarAnchors[a + 1];
    for (int nm = lo.nm; nm <= hi.nm; ++nm) {
      const f32 w = static_cast<f32>(nm - lo.nm) / static_cast<f32>(hi.nm - lo.nm);
      t.v[nm - 400] = lo.value + (hi.value - lo.value) * w;
    }
  }
  return t;
}
constexpr SolarTable SolarEnergyTbl = fillSolarEnergy();
static_assert(SolarEnergyTbl.v[75] == 2040 && SolarEnergyTbl.v[76] == 1990 && SolarEnergyTbl.v[170] == 1820 &&
              SolarEnergyTbl.v[250] == 1590 && SolarEnergyTbl.v[300] == 1410);

// Days before the first of each month.
constexpr s32 DayTbl[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// What a table gives outside its wavelengths.
enum class Outside { kEndValues, kZero };

struct Spectrum {
  f32 start, step;
  const f32* v;
  int count;
  Outside outside;
};

// The position of a wavelength in a table, in entries: snapped to the
// nearest entry when within a thousandth of a step of it.
f32 position(const Spectrum& s, f32 lambda) {
  const f32 x = (lambda - s.start) / s.step;
  const f32 nearest = std::round(x);
  return std::fabs(x - nearest) < 1e-3f ? nearest : x;
}

// Interpolated between entries i and i + 1 with the fraction as weight; the
// last entry exactly at the end.
f32 sample(const Spectrum& s, f32 x) {
  const int last = s.count - 1;
  if (!(x >= 0.0f)) return s.outside == Outside::kZero ? 0.0f : s.v[0];  // below, or NaN
  if (x > static_cast<f32>(last)) return s.outside == Outside::kZero ? 0.0f : s.v[last];
  const int i = static_cast<int>(x);
  if (i >= last) return s.v[last];
  return s.v[i] + (s.v[i + 1] - s.v[i]) * (x - static_cast<f32>(i));
}

f32 lookUp(const Spectrum& s, f32 lambda) { return sample(s, position(s, lambda)); }

constexpr Spectrum kK{0.38f, 0.01f, KTbl, static_cast<int>(std::size(KTbl)), Outside::kEndValues};
constexpr Spectrum kSolar{0.4f, 0.001f, SolarEnergyTbl.v, kSolarRows, Outside::kEndValues};
constexpr Spectrum kKo{0.29f, 0.005f, KoTbl, static_cast<int>(std::size(KoTbl)), Outside::kZero};
constexpr Spectrum kKo2{0.61f, 0.01f, KoTbl2, static_cast<int>(std::size(KoTbl2)), Outside::kZero};
constexpr Spectrum kKg{0.76f, 0.01f, KgTbl, static_cast<int>(std::size(KgTbl)), Outside::kZero};
constexpr Spectrum kKw{0.69f, 0.01f, KwTbl, static_cast<int>(std::size(KwTbl)), Outside::kZero};

}  // namespace

f32 mieK(f32 lambda) { return lookUp(kK, lambda); }
f32 solarEnergy(f32 lambda) { return lookUp(kSolar, lambda); }
f32 mixedGasAbsorption(f32 lambda) { return lookUp(kKg, lambda); }
f32 waterVapourAbsorption(f32 lambda) { return lookUp(kKw, lambda); }

f32 ozoneAbsorption(f32 lambda) {
  if (position(kKo2, lambda) >= 0.0f) return lookUp(kKo2, lambda);
  const f32 x = position(kKo, lambda);
  const f32 last = static_cast<f32>(kKo.count - 1);
  if (x < last) return sample(kKo, x);
  // The gap between the two tables: KoTbl2's first entry one step after
  // KoTbl's last.
  return KoTbl[kKo.count - 1] + (KoTbl2[0] - KoTbl[kKo.count - 1]) * (x - last);
}

s32 daysBeforeMonth(s32 month) { return month >= 1 && month <= 12 ? DayTbl[month - 1] : 0; }

}  // namespace light_spectra
