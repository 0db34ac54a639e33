// vrbLightScattering: the daylight model of the sky. Once per frame it finds
// the sun for a date, a time of day and a place, the sunlight that reaches
// the ground through the atmosphere and the atmosphere's Rayleigh and Mie
// scattering coefficients at three wavelengths (red, green, blue), turns
// them into the terms the sky-dome and ground shaders read, and steers the
// light manager's main light to the sun.
//
// The physics is the common analytic daylight model: solar position from the
// day of the year, the equation of time and the declination; spectral
// transmittance with Rayleigh, aerosol (turbidity-based Angstrom), ozone,
// mixed-gas and water-vapour terms; the Mie coefficient from turbidity; and
// for the shaders scaled Rayleigh and Mie coefficients with Henyey-Greenstein
// phase terms.
//
// Parameters come from the light-parameter rows (setLightParams, in
// LightManager.h) as an LSParam block; nothing reads or writes them as XML.
//
// Units: wavelengths in micrometres, angles in degrees where a member says
// so and radians otherwise, times of day in minutes. All arithmetic is in
// single precision. Main thread only; execute allocates nothing.
#pragma once

#include "base/platform/Types.h"

// The parameter block of one lighting preset, 19 words in this order.
struct LSParam {
  f32 North;  // north angle of the sky in degrees, added to the sun's azimuth
  s32 Month;  // 1 to 12
  s32 Day;    // day of the month
  s32 Hour;   // 0 to 23
  s32 Minute;
  s32 Second;
  f32 Mie;           // Mie multiplier
  f32 InS;           // in-scattering factor, passed to the shaders
  f32 Out;           // extinction factor, passed to the shaders
  f32 Ecc;           // Henyey-Greenstein asymmetry g
  f32 Sol;           // sun intensity multiplier
  f32 Ray;           // Rayleigh multiplier
  f32 Tur;           // turbidity
  f32 mul_color[3];  // carried and returned; no effect on the output
  f32 add_color[3];  // carried and returned; no effect on the output
};
static_assert(sizeof(LSParam) == 19 * 4, "the block is 19 words inside every light-parameter row");

// Mie scattering by aerosols.
class vrbLSMie {
 public:
  // Stores the turbidity and the concentration factor it gives.
  void setTurbidity(float turbidity);
  // The total Mie scattering coefficient at a wavelength, per metre.
  float totalScatteringCoefficient(float lambda) const;

  f32 m_fV = 4.0f;           // Junge exponent
  f32 m_fC = 1.997579e-17f;  // concentration factor (that of turbidity 1.3)
  f32 m_fTurbidity = 1.3f;
};

// Rayleigh scattering by air molecules.
class vrbLSRayleigh {
 public:
  // The total Rayleigh scattering coefficient at a wavelength, per metre.
  float totalScatteringCoefficient(float lambda) const;

  f32 m_fPn = 0.035f;    // depolarisation factor
  f32 m_fN = 2.457e25f;  // molecular number density per cubic metre
};

// The refractive index of standard air at a wavelength.
float RefractiveIndexOfAir(float lambda);

// The sun's place in the sky for a date, a time of day and a place on Earth.
class vrbLSSolar {
 public:
  // 1 to 12 is taken and 1 returned; anything else changes nothing, 0.
  int setMonth(int month);
  // 1 to the month's length (February 28) is taken and 1 returned; else 0.
  int setDay(int day);
  // Both, or neither: an invalid month leaves the day alone, an invalid day
  // restores the previous month. 1 when both were taken.
  int setMonthAndDay(int month, int day);
  // Carries an out-of-range second, minute or hour into the next unit by one
  // (the day never changes).
  void resetTime();
  // One time step at the time speed, then resetTime.
  void execTime();
  // The sun's elevation and azimuth in radians; the azimuth includes the
  // sky's north angle less the north offset.
  void elevationAndAzimuth(float& elevation, float& azimuth) const;
  // Sunrise and sunset in minutes of the day; 0 and 1439 where the sun
  // neither rises nor sets on the date.
  void sunriseAndSunset(float& sunrise, float& sunset) const;
  // The extraterrestrial spectral irradiance at a wavelength (W m^-2 um^-1),
  // at the mean distance and on the date.
  float solarEnergyStandard(float lambda) const;
  float solarEnergy(float lambda) const;

  f32 m_fNorthOffset = 0.0f;         // degrees; the stage's yaw (setLightParams)
  f32 m_fStandardMeridian = 105.0f;  // degrees
  f32 m_fLatitude = 15.0f;           // degrees
  f32 m_fLongitude = 100.0f;         // degrees
  s32 m_iMonth = 7;
  s32 m_iDay = 1;
  s32 m_iHour = 11;
  s32 m_iMinute = 0;
  s32 m_iSecond = 0;
  s32 m_iTimeCount = 0;
  // 0 stands still; s > 0 advances one second every s + 1 steps; s < 0
  // advances -s seconds every step.
  s32 m_iTimeSpeed = 0;
  f32 m_fNorth = 140.0f;  // degrees

 private:
  // Day of the year, and the day angle in radians.
  int dayOfYear() const;
  float dayAngle() const;
};

// The atmosphere between the sun and the ground.
class vrbLSSolarAttenuation {
 public:
  // Pressure ratio from the height above sea level in metres.
  void setLandElevation(float height);
  void setAtmosphericPressure(float pressure) { m_fP = pressure; }
  void setOzoneAmount(float amount) { m_fOzone = amount; }
  void setTemperature(float celsius) { m_fTemperature = celsius; }
  void setHumidity(float percent) { m_fHumidity = percent; }
  void setTurbidity(float turbidity) { m_fTurbidity = turbidity; }
  float getTurbidity() const { return m_fTurbidity; }
  // The fraction of sunlight at a wavelength that reaches the ground from a
  // sun at an elevation (radians, at least 0).
  float atmosphereTransmittance(float lambda, float elevation) const;
  // The relative optical air mass of a sun at an elevation (radians).
  float airMass(float elevation) const;

  f32 m_fP0 = 101.325f;         // standard pressure, kPa
  f32 m_fPressureRatio = 1.0f;  // from the land elevation
  f32 m_fP = 101.325f;          // pressure, kPa
  f32 m_fOzone = 0.25f;         // ozone amount, cm
  f32 m_fTemperature = 25.0f;   // degrees Celsius
  f32 m_fHumidity = 50.0f;      // percent
  f32 m_fTurbidity = 1.3f;
};

class vrbLightScattering {
 public:
  static constexpr int kChannels = 3;  // red, green, blue

  // Defaults, wavelengths and colour balance; its own block from its
  // members; one execute; then the game's light manager follows the sun.
  vrbLightScattering();
  // The game's light manager stops following the sun.
  virtual ~vrbLightScattering();
  vrbLightScattering(const vrbLightScattering&) = delete;
  vrbLightScattering& operator=(const vrbLightScattering&) = delete;

  // Wavelengths and colour balance again, the block from the members, execute.
  void initialize();
  // Takes a block: north, date (month-and-day rule), time (carried), the six
  // scatter values, the turbidity (atmosphere and Mie) and the colours.
  void setParam(LSParam* param);
  // Writes the current values back into a block.
  void getParam(LSParam* param) const;
  // Choosing a parameter table has no effect.
  void setParamTbl(int table, int index);
  // One frame: the block again, one time step, the sun, the sunlight and
  // the coefficients, the shader terms; then the main light to the sun.
  void execute();

  LSParam m_param{};  // the block execute re-applies each frame
  // Shader terms per channel: scaled Rayleigh R', scaled Mie M', 1 / (R' +
  // M'), sun colour.
  f32 m_fRayleighScaled[kChannels] = {};
  f32 m_fMieScaled[kChannels] = {};
  f32 m_fInvSum[kChannels] = {};
  f32 m_fSunColor[kChannels] = {};
  // Henyey-Greenstein terms: (1 - g^2) / 4 pi, 1 + g^2, 2 g.
  f32 m_fPhase[3] = {};
  f32 m_fOutFactor = 0;         // extinction factor (Out)
  f32 m_fInFactor = 0;          // in-scattering factor (InS)
  f32 m_fSunDirection[3] = {};  // unit, towards the ground, world space
  f32 m_fMulColor[3] = {1, 1, 1};
  f32 m_fAddColor[3] = {1, 1, 1};
  // Per channel: extraterrestrial irradiance, transmittance, transmitted
  // sunlight, Rayleigh and Mie coefficients.
  f32 m_fE0[kChannels] = {};
  f32 m_fT[kChannels] = {};
  f32 m_fTE0[kChannels] = {};
  f32 m_fBetaR[kChannels] = {};
  f32 m_fBetaM[kChannels] = {};
  // The six scatter values; the first light-parameter row replaces these
  // starting values before a frame is drawn.
  f32 m_fMie = 0.002f;
  f32 m_fInS = 0.64f;
  f32 m_fOut = 0.037f;
  f32 m_fEcc = 0.94f;
  f32 m_fSol = 0.04f;
  f32 m_fRay = 5.0f;
  f32 m_fLambda[kChannels] = {};  // micrometres
  f32 m_fColorBalance[kChannels] = {};
  f32 m_fElevation = 0;  // radians
  f32 m_fAzimuth = 0;    // radians
  f32 m_fSunrise = 0;    // minutes of the day
  f32 m_fSunset = 0;
  vrbLSMie m_mie;
  vrbLSRayleigh m_rayleigh;
  vrbLSSolar m_solar;
  vrbLSSolarAttenuation m_attenuation;
};

// The light-scattering parameters have no XML form in this system: these
// entry points do nothing. The attribute list is declared only.
class LSAttributeList;
void output_xml_LSParam(const char* path, LSParam* param, const char* name);
void input_xml_LSParam(LSParam* param, const char* path);
void parse_LSParam(LSAttributeList& attributes, void* user);
