/*
 * Computes the sun's position and colour and the scattering terms of the air at three wavelengths
 * from a date, a time and atmosphere settings. execute is the main path: it loads m_param into the
 * member objects, advances the clock, stores the settings back, derives angles, transmittance and
 * coefficients, and hands the sun's angles to the light manager. m_param is thus the lasting copy,
 * and a block value changed only in the members is lost at the next execute unless getParam saves
 * it. Wavelengths are in micrometres; latitude, longitude and north are in degrees, the resulting
 * sun angles in radians.
 */
#include "game/presentation/LightScattering.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/LightManager.h"
#include "game/presentation/LightSpectra.h"

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kRadPerDeg = 0.017453292f;
constexpr f32 kDegPerRadLightScattering = 57.29578f;
constexpr f32 k8PiCubed = 248.0502f;

// acos of a cosine that rounding may have pushed past +-1, or that is 0 / 0
// where the sun stands at the zenith or the place at a pole (any angle does
// there): never NaN, so the main light keeps a direction.
f32 acosClamped(f32 c) {
  // Tested before the clamp, whose comparisons are false for NaN and would pass it on to acos.
  if (std::isnan(c)) return 0.0f;
  return std::acos(std::clamp(c, -1.0f, 1.0f));
}

// The equation of time in hours and the declination in degrees, from the
// day angle.
f32 equationOfTime(f32 g) {
  // The amplitudes add up to less than 0.3, so the correction stays under 18 minutes either way.
  return 0.1227715f * std::cos(g + 1.498311f) - 0.0002786409f - 0.1654575f * std::cos(2.0f * g - 1.261546f) -
         0.00535383f * std::cos(3.0f * g - 1.1571f);
}
f32 declination(f32 g) {
  // The first cosine carries the yearly swing: at g = pi, about midyear, the sum is near +23.2
  // degrees.
  return 0.3622133f - 23.24763f * std::cos(g + 0.153231f) - 0.3368908f * std::cos(2.0f * g + 0.2070988f) -
         0.1852646f * std::cos(3.0f * g + 0.6201293f);
}

}  // namespace

void vrbLSMie::setTurbidity(float turbidity) {
  m_fTurbidity = turbidity;
  // Linear in turbidity: 2 gives about 6.58e-17, while 1 leaves almost nothing. Turbidity has to
  // be about 1 or more for m_fC to stay positive.
  m_fC = (0.06544205f * turbidity - 0.06509887f) * 1e-15f;
}

float vrbLSMie::totalScatteringCoefficient(float lambda) const {
  // The factor 1e-6 turns micrometres into metres, which m_fC expects; the table lookup takes the
  // wavelength unconverted.
  return 0.434f * m_fC * kPi * std::pow(2.0f * kPi / (lambda * 1e-6f), m_fV - 2.0f) * light_spectra::mieK(lambda);
}

float RefractiveIndexOfAir(float lambda) {
  const f32 sigma2 = 1.0f / (lambda * lambda);
  // Made of constants alone, so the index depends only on the wavelength.
  const f32 f = ((57.9e-8f - 9.325e-4f / 288.15f + 3.1125942e-6f) * 1013.25f + 1.0f) * 3.5163977f;
  return 1.0f + (683939.7f / (130.0f - sigma2) + 2371.34f + 4547.3f / (38.9f - sigma2)) * f / 1e8f;
}

float vrbLSRayleigh::totalScatteringCoefficient(float lambda) const {
  const f32 n = RefractiveIndexOfAir(lambda);
  const f32 n21 = n * n - 1.0f;
  const f32 l = lambda * 1e-6f;
  // The fourth power of the wavelength dominates: light at 0.475 scatters about 3.5 times as
  // strongly as at 0.65.
  return k8PiCubed * n21 * n21 / (3.0f * m_fN * l * l * l * l) * (6.0f + 3.0f * m_fPn) / (6.0f - 7.0f * m_fPn);
}

int vrbLSSolar::setMonth(int month) {
  if (month < 1 || month > 12) return 0;
  m_iMonth = month;
  return 1;
}

int vrbLSSolar::setDay(int day) {
  // December is a case of its own because the difference would need a month 13. The length is that
  // of the month now stored, so the month must be set before the day.
  const s32 length =
      m_iMonth == 12 ? 31 : light_spectra::daysBeforeMonth(m_iMonth + 1) - light_spectra::daysBeforeMonth(m_iMonth);
  if (day < 1 || day > length) return 0;
  m_iDay = day;
  return 1;
}

int vrbLSSolar::setMonthAndDay(int month, int day) {
  const s32 previous = m_iMonth;
  if (setMonth(month) == 0) return 0;
  if (setDay(day) == 0) {
    // A refused day also undoes the month, so the old date stays whole: asking for 31 April on 10
    // June leaves 10 June.
    m_iMonth = previous;
    return 0;
  }
  return 1;
}

// Carries run from seconds up to hours so that one call settles them all: 23:59:60 becomes
// 0:00:00, with the date unchanged. At most one unit is carried and the excess is dropped, so 75
// seconds become 0 and one minute more.
void vrbLSSolar::resetTime() {
  if (m_iSecond < 0) {
    m_iSecond = 59;
    --m_iMinute;
  }
  if (m_iSecond > 59) {
    ++m_iMinute;
    m_iSecond = 0;
  }
  if (m_iMinute < 0) {
    --m_iHour;
    m_iMinute = 59;
  }
  if (m_iMinute > 59) {
    ++m_iHour;
    m_iMinute = 0;
  }
  if (m_iHour < 0) m_iHour = 23;
  if (m_iHour > 23) m_iHour = 0;
}

void vrbLSSolar::execTime() {
  if (m_iTimeSpeed > 0) {
    // A positive speed n adds one second every n + 1 calls: 59 means one second in 60 calls.
    if (++m_iTimeCount > m_iTimeSpeed) {
      m_iTimeCount = 0;
      ++m_iSecond;
    }
  } else if (m_iTimeSpeed < 0) {
    // A negative speed adds that many seconds per call, 5 for -5. Since resetTime carries a single
    // minute, -60 and anything lower advance one minute a call. Speed 0 holds the clock.
    m_iSecond -= m_iTimeSpeed;
  }
  resetTime();
}

int vrbLSSolar::dayOfYear() const { return light_spectra::daysBeforeMonth(m_iMonth) + m_iDay; }

float vrbLSSolar::dayAngle() const { return 2.0f * kPi * static_cast<f32>(dayOfYear()) / 365.0f; }

void vrbLSSolar::elevationAndAzimuth(float& elevation, float& azimuth) const {
  const f32 g = dayAngle();
  const f32 e = equationOfTime(g);
  const f32 delta = declination(g) * kRadPerDeg;
  const f32 hours =
      static_cast<f32>(m_iSecond) / 3600.0f + static_cast<f32>(m_iMinute) / 60.0f + static_cast<f32>(m_iHour) - 12.0f;
  // The hour angle is 0 at solar noon and grows 15 degrees an hour. At 15:00 on the standard
  // meridian, with no equation of time, it is 45 degrees.
  const f32 omega = (hours * 15.0f + m_fLongitude - m_fStandardMeridian + 15.0f * e) * kRadPerDeg;
  const f32 phi = m_fLatitude * kRadPerDeg;
  const f32 sinE = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(omega);
  // Rounding can push the sine slightly past 1, where asin would give NaN.
  elevation = std::asin(std::clamp(sinE, -1.0f, 1.0f));
  const f32 cosE = std::cos(elevation);
  const f32 a = acosClamped((std::sin(phi) * std::sin(elevation) - std::sin(delta)) / (std::cos(phi) * cosE)) +
                std::fmod(m_fNorth - m_fNorthOffset + 360.0f, 360.0f) * kRadPerDeg;
  azimuth = std::cos(delta) * std::sin(omega) / cosE >= 0.0f ? a : -a;
}

void vrbLSSolar::sunriseAndSunset(float& sunrise, float& sunset) const {
  const f32 g = dayAngle();
  const f32 e = equationOfTime(g);
  const f32 delta = declination(g) * kRadPerDeg;
  const f32 phi = m_fLatitude * kRadPerDeg;
  const f32 x = -std::sin(phi) * std::sin(delta) / (std::cos(delta) * std::cos(phi));
  // x is the cosine of the hour angle at the horizon. Outside -1 to 1 the sun does not cross the
  // horizon that day, and the whole day is reported; written negated, the test catches NaN as
  // well.
  if (!(x >= -1.0f && x <= 1.0f)) {
    sunrise = 0.0f;
    sunset = 1439.0f;
    return;
  }
  const f32 omega0 = std::acos(x) * kDegPerRadLightScattering;
  const f32 shift = -m_fLongitude + m_fStandardMeridian;
  // Minutes after midnight. With omega0 at 90 degrees and no shift or correction, sunset is (6 +
  // 12) * 60 = 1080 and sunrise 360.
  sunset = ((omega0 + shift) / 15.0f + 12.0f - e) * 60.0f;
  sunrise = ((-omega0 + shift) / 15.0f + 12.0f - e) * 60.0f;
}

float vrbLSSolar::solarEnergyStandard(float lambda) const { return light_spectra::solarEnergy(lambda); }

float vrbLSSolar::solarEnergy(float lambda) const {
  // Varies by 3.3 percent over the year, strongest near its start, where the day angle is close to
  // 0 or 2 pi.
  return solarEnergyStandard(lambda) * (1.0f + 0.033f * std::cos(dayAngle()));
}

void vrbLSSolarAttenuation::setLandElevation(float height) {
  // Height 0 gives 1 and 1000 about 0.88. The height must stay below 44308, beyond which pow gets
  // a negative base.
  m_fPressureRatio = std::pow(1.0f - height / 44308.0f, 5.527f);
}

float vrbLSSolarAttenuation::airMass(float elevation) const {
  // About 1 with the sun overhead and 36.5 on the horizon at ratio 1. Below -3.885 degrees pow
  // would yield NaN, so execute passes an elevation of at least 0.
  return m_fPressureRatio /
         (std::sin(elevation) + 0.15f * std::pow(elevation * kDegPerRadLightScattering + 3.885f, -1.253f));
}

float vrbLSSolarAttenuation::atmosphereTransmittance(float lambda, float elevation) const {
  const f32 m = airMass(elevation);
  const f32 tauR = 0.008735f * std::pow(lambda, -4.08f) * m_fP / m_fP0;
  const f32 tauA = (0.04608366f * m_fTurbidity - 0.04586026f) * std::pow(lambda, -1.3f);
  const f32 tauO = light_spectra::ozoneAbsorption(lambda) * m_fOzone;
  const f32 kg = light_spectra::mixedGasAbsorption(lambda);
  // The air mass in the divisor makes gas absorption saturate: a longer path absorbs less per unit
  // of air. tauW below works the same way.
  const f32 tauG = 1.41f * kg / std::pow(1.0f + 118.93f * kg * m, 0.45f);
  const f32 t = m_fTemperature + 273.15f;
  const f32 w = 0.00493f * m_fHumidity * std::exp(26.23f - 5416.0f / t) / t;
  const f32 kwa = light_spectra::waterVapourAbsorption(lambda);
  const f32 tauW = 0.2385f * kwa * w / std::pow(1.0f + 20.07f * kwa * w * m, 0.45f);
  // Separate losses multiply, so their optical depths add up inside one exponential.
  return std::exp(-m * (tauA + tauR + tauO + tauG + tauW));
}

namespace {

// The six scatter values: where each sits in a block and in the object.
struct ScatterValue {
  f32 LSParam::*block;
  f32 vrbLightScattering::*own;
};
// setParam and getParam both walk this table, which keeps the two directions matched.
constexpr ScatterValue kScatterValues[] = {
    {&LSParam::Mie, &vrbLightScattering::m_fMie}, {&LSParam::InS, &vrbLightScattering::m_fInS},
    {&LSParam::Out, &vrbLightScattering::m_fOut}, {&LSParam::Ecc, &vrbLightScattering::m_fEcc},
    {&LSParam::Sol, &vrbLightScattering::m_fSol}, {&LSParam::Ray, &vrbLightScattering::m_fRay},
};

}  // namespace

vrbLightScattering::vrbLightScattering() {
  initialize();
  // Set after initialize, whose execute has already given the manager the sun's angles, so exec
  // does not start from unset ones.
  if (acpLightManager* lights = getGameLightManager()) lights->m_bSun = true;
}

vrbLightScattering::~vrbLightScattering() {
  if (acpLightManager* lights = getGameLightManager()) lights->m_bSun = false;
}

void vrbLightScattering::initialize() {
  constexpr f32 kLambda[kChannels] = {0.65f, 0.57f, 0.475f};
  constexpr f32 kBalance[kChannels] = {1.0f, 0.95f, 1.0f};
  std::copy_n(kLambda, kChannels, m_fLambda);
  std::copy_n(kBalance, kChannels, m_fColorBalance);
  // Fills the block from the members' defaults first, because execute would otherwise load
  // whatever m_param held over them.
  getParam(&m_param);
  execute();
}

void vrbLightScattering::setParam(LSParam* param) {
  m_solar.m_fNorth = param->North;
  // An invalid date is ignored and the previous one stays; the time fields are stored unchecked,
  // so resetTime brings them into range.
  m_solar.setMonthAndDay(param->Month, param->Day);
  m_solar.m_iHour = param->Hour;
  m_solar.m_iMinute = param->Minute;
  m_solar.m_iSecond = param->Second;
  m_solar.resetTime();
  for (const ScatterValue& v : kScatterValues) this->*v.own = param->*v.block;
  // The turbidity is held in two objects and must go to both; getParam reads back the Mie copy.
  m_attenuation.setTurbidity(param->Tur);
  m_mie.setTurbidity(param->Tur);
  std::copy_n(param->mul_color, 3, m_fMulColor);
  std::copy_n(param->add_color, 3, m_fAddColor);
}

void vrbLightScattering::getParam(LSParam* param) const {
  param->North = m_solar.m_fNorth;
  param->Month = m_solar.m_iMonth;
  param->Day = m_solar.m_iDay;
  param->Hour = m_solar.m_iHour;
  param->Minute = m_solar.m_iMinute;
  param->Second = m_solar.m_iSecond;
  for (const ScatterValue& v : kScatterValues) param->*v.block = this->*v.own;
  param->Tur = m_mie.m_fTurbidity;
  std::copy_n(m_fMulColor, 3, param->mul_color);
  std::copy_n(m_fAddColor, 3, param->add_color);
}

void vrbLightScattering::setParamTbl(int, int) {}

void vrbLightScattering::execute() {
  setParam(&m_param);
  m_solar.execTime();
  // Stores the advanced clock; without it the next call would reload the old time and the sun
  // would stand still.
  getParam(&m_param);

  m_solar.elevationAndAzimuth(m_fElevation, m_fAzimuth);
  m_solar.sunriseAndSunset(m_fSunrise, m_fSunset);

  // Below the horizon the sunlight is that of a sun on it.
  const f32 lit = std::max(m_fElevation, 0.0f);
  for (int i = 0; i < kChannels; ++i) {
    const f32 lambda = m_fLambda[i];
    m_fE0[i] = m_solar.solarEnergy(lambda);
    m_fT[i] = m_attenuation.atmosphereTransmittance(lambda, lit);
    m_fTE0[i] = m_fT[i] * m_fE0[i];
    m_fBetaR[i] = m_rayleigh.totalScatteringCoefficient(lambda);
    m_fBetaM[i] = m_mie.totalScatteringCoefficient(lambda);
  }

  const f32 g = m_fEcc;
  // The parts of the Henyey-Greenstein phase function that do not depend on the angle. For g = 0.8
  // they are about 0.0286, 1.64 and 1.6.
  m_fPhase[0] = (1.0f - g * g) / (4.0f * kPi);
  m_fPhase[1] = 1.0f + g * g;
  m_fPhase[2] = 2.0f * g;
  m_fOutFactor = m_fOut;
  m_fInFactor = m_fInS;

  for (int i = 0; i < kChannels; ++i) {
    m_fRayleighScaled[i] = m_fBetaR[i] * m_fRay;
    m_fMieScaled[i] = m_fBetaM[i] * m_fMie;
    // Needs a sum other than zero, so the Rayleigh and Mie scales must not both be 0.
    m_fInvSum[i] = 1.0f / (m_fRayleighScaled[i] + m_fMieScaled[i]);
    m_fSunColor[i] = m_fTE0[i] * m_fSol * m_fColorBalance[i];
  }

  const f32 ce = std::cos(m_fElevation);
  // Points from the sun to the scene, exactly opposite to the vector calcSunLight builds from the
  // negated angles. The height limit in setSunLight affects only the light; this direction keeps
  // the true elevation.
  const f32 d[3] = {std::sin(m_fAzimuth) * ce, -std::sin(m_fElevation), -ce * std::cos(m_fAzimuth)};
  const f32 l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) m_fSunDirection[i] = d[i] / l;

  if (acpLightManager* lights = getGameLightManager()) lights->setSunLight(-m_fAzimuth, -m_fElevation);
}

// These three do nothing, so a block passed for input keeps its values.
void output_xml_LSParam(const char*, LSParam*, const char*) {}
void input_xml_LSParam(LSParam*, const char*) {}
void parse_LSParam(LSAttributeList&, void*) {}
