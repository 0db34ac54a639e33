// The daylight model: the date and time rules, the coefficients, the sun's
// position, sunrise and sunset against a double-precision computation of
// their own, the sunlight of a sun below the horizon, the colours that are
// only carried, and the main light that follows the sun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace light_scattering_test {

namespace {

TEST(LightScattering, MonthAndDayAreTakenTogetherOrNotAtAll) {
  struct Case {
    int month, day;
    bool taken;
  };
  const Case cases[] = {
      {2, 29, false}, {12, 31, true}, {2, 28, true}, {4, 31, false}, {13, 1, false}, {0, 1, false}, {6, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
    vrbLSSolar solar;  // 7/1
    EXPECT_EQ(solar.setMonthAndDay(c.month, c.day), c.taken ? 1 : 0);
    EXPECT_EQ(solar.m_iMonth, c.taken ? c.month : 7);
    EXPECT_EQ(solar.m_iDay, c.taken ? c.day : 1);
  }
}

TEST(LightScattering, TimeStepsAndCarries) {
  // Seconds after each of six steps at a time speed.
  struct Speed {
    int speed;
    int seconds[6];
  };
  for (const Speed& s : {Speed{2, {0, 0, 1, 1, 1, 2}}, Speed{-5, {5, 10, 15, 20, 25, 30}}, Speed{0, {}}}) {
    SCOPED_TRACE(s.speed);
    vrbLSSolar solar;
    solar.m_iTimeSpeed = s.speed;
    for (int step = 0; step < 6; ++step) {
      solar.execTime();
      EXPECT_EQ(solar.m_iSecond, s.seconds[step]) << "step " << step + 1;
    }
  }
  // Each unit carries by one into the next; the day never changes.
  struct Carry {
    int h, m, s, stepSpeed;
    int toH, toM, toS;
  };
  const Carry carries[] = {
      {10, 20, 58, -5, 10, 21, 0},  // 63 seconds: the next minute at second 0
      {10, 59, 59, -1, 11, 0, 0},  {23, 59, 59, -1, 0, 0, 0}, {0, 0, -1, 0, 23, 59, 59}, {5, 60, 0, 0, 6, 0, 0},
  };
  for (const Carry& c : carries) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
    vrbLSSolar solar;
    solar.m_iHour = c.h, solar.m_iMinute = c.m, solar.m_iSecond = c.s, solar.m_iTimeSpeed = c.stepSpeed;
    solar.execTime();
    EXPECT_EQ(solar.m_iHour, c.toH);
    EXPECT_EQ(solar.m_iMinute, c.toM);
    EXPECT_EQ(solar.m_iSecond, c.toS);
    EXPECT_EQ(solar.m_iDay, 1);
  }
}

TEST(LightScattering, CoefficientsOfAirAndAerosols) {
  vrbLSMie mie;
  mie.setTurbidity(1.3f);
  EXPECT_NEAR(mie.m_fC / 1.99758e-17f, 1.0f, 1e-5f);
  EXPECT_NEAR(RefractiveIndexOfAir(0.55f), 1.000278f, 1e-6f);
  // Clear air scatters about 1.2e-5 per metre at 550 nm, blue about four
  // times as much as red.
  vrbLSRayleigh rayleigh;
  EXPECT_NEAR(rayleigh.totalScatteringCoefficient(0.55f), 1.2e-5f, 0.05e-5f);
  EXPECT_GT(rayleigh.totalScatteringCoefficient(0.475f) / rayleigh.totalScatteringCoefficient(0.65f), 3.0f);
  // The extraterrestrial irradiance reads its own rows at the three
  // wavelengths and their neighbours, and the end values outside.
  vrbLSSolar solar;
  const float rows[][2] = {{0.475f, 2040}, {0.476f, 1990}, {0.57f, 1820}, {0.571f, 1800}, {0.65f, 1590},
                           {0.651f, 1610}, {0.39f, 1660},  {0.4f, 1660},  {0.7f, 1410},   {0.8f, 1410}};
  for (const auto& row : rows) EXPECT_EQ(solar.solarEnergyStandard(row[0]), row[1]) << row[0];
}

TEST(LightScattering, ASunBelowTheHorizonLightsAsOneOnIt) {
  vrbLSSolarAttenuation air;
  EXPECT_NEAR(air.airMass(0.0f), 36.5f, 0.05f);

  vrbLightScattering scattering;
  scattering.m_param.Hour = 0;  // midnight
  scattering.execute();
  ASSERT_LT(scattering.m_fElevation, 0.0f);
  for (int i = 0; i < vrbLightScattering::kChannels; ++i) {
    const float lambda = scattering.m_fLambda[i];
    EXPECT_EQ(scattering.m_fT[i], scattering.m_attenuation.atmosphereTransmittance(lambda, 0.0f));
    EXPECT_GT(scattering.m_fT[i], 0.0f);
    EXPECT_LT(scattering.m_fT[i], 1.0f);
    EXPECT_EQ(scattering.m_fTE0[i], scattering.m_fT[i] * scattering.m_fE0[i]);
  }
  // Red gets through a long path of air better than blue.
  EXPECT_GT(scattering.m_fT[0], scattering.m_fT[2]);
}

// The sun of a date, time and place in double precision, written from the
// astronomy rather than from the code.
struct Sun {
  double elevation, azimuth, sunrise, sunset;
};
Sun sunInDouble(int month, int day, int hour, int minute, double latitude, double longitude, double meridian,
                double northDegrees) {
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const double pi = 3.14159265358979323846, rad = pi / 180;
  const double g = 2 * pi * (kBefore[month - 1] + day) / 365;
  const double eot = 0.1227715 * std::cos(g + 1.498311) - 0.0002786409 - 0.1654575 * std::cos(2 * g - 1.261546) -
                     0.00535383 * std::cos(3 * g - 1.1571);
  const double decl = (0.3622133 - 23.24763 * std::cos(g + 0.153231) - 0.3368908 * std::cos(2 * g + 0.2070988) -
                       0.1852646 * std::cos(3 * g + 0.6201293)) *
                      rad;
  const double lat = latitude * rad;
  const double omega = ((minute / 60.0 + hour - 12) * 15 + longitude - meridian + 15 * eot) * rad;
  Sun sun{};
  sun.elevation = std::asin(std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(omega));
  const double a = std::acos(std::clamp((std::sin(lat) * std::sin(sun.elevation) - std::sin(decl)) /
                                            (std::cos(lat) * std::cos(sun.elevation)),
                                        -1.0, 1.0)) +
                   northDegrees * rad;
  sun.azimuth = std::cos(decl) * std::sin(omega) >= 0 ? a : -a;
  const double x = -std::tan(lat) * std::tan(decl);
  if (x < -1 || x > 1) {
    sun.sunrise = 0, sun.sunset = 1439;
  } else {
    const double w0 = std::acos(x) / rad;
    sun.sunset = ((w0 - longitude + meridian) / 15 + 12 - eot) * 60;
    sun.sunrise = ((-w0 - longitude + meridian) / 15 + 12 - eot) * 60;
  }
  return sun;
}

TEST(LightScattering, SunPositionSunriseAndSunsetAgreeWithDoublePrecision) {
  struct Place {
    int month, day, hour, minute;
    float latitude, longitude, meridian, north, northOffset;
  };
  const Place places[] = {
      {7, 1, 10, 0, 15, 100, 105, 140, 0},        // the model's own place
      {7, 1, 17, 30, 15, 100, 105, 210, 90},      // an afternoon, the stage turned
      {12, 21, 12, 0, 51.5f, 0, 0, 0, 0},         // a winter noon in the north
      {3, 20, 8, 15, -33.9f, 151.2f, 150, 0, 0},  // a southern morning
      {6, 21, 14, 0, 60, 25, 30, 180, 270},       // a long northern day
      {12, 21, 12, 0, 80, 15, 15, 0, 0},          // polar night: no sunrise
      {6, 21, 0, 0, 80, 15, 15, 0, 0},            // midnight sun: no sunset
  };
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.month << "/" << p.day << " " << p.hour << ":" << p.minute << " at "
                                    << p.latitude << ", " << p.longitude);
    vrbLSSolar solar;
    solar.m_iMonth = p.month, solar.m_iDay = p.day, solar.m_iHour = p.hour, solar.m_iMinute = p.minute;
    solar.m_fLatitude = p.latitude, solar.m_fLongitude = p.longitude, solar.m_fStandardMeridian = p.meridian;
    solar.m_fNorth = p.north, solar.m_fNorthOffset = p.northOffset;
    float elevation = 0, azimuth = 0, sunrise = 0, sunset = 0;
    solar.elevationAndAzimuth(elevation, azimuth);
    solar.sunriseAndSunset(sunrise, sunset);
    const double north = std::fmod(p.north - p.northOffset + 360.0, 360.0);
    const Sun want = sunInDouble(p.month, p.day, p.hour, p.minute, p.latitude, p.longitude, p.meridian, north);
    EXPECT_NEAR(elevation, want.elevation, 2e-5);
    EXPECT_NEAR(azimuth, want.azimuth, 2e-4);
    EXPECT_NEAR(sunrise, want.sunrise, 0.05);
    EXPECT_NEAR(sunset, want.sunset, 0.05);
  }
}

TEST(LightScattering, ASunDueNorthOrSouthKeepsItsAzimuth) {
  // Near the meridian the cosine of the azimuth rounds past -1 or 1 in
  // single precision; the azimuth must still be a number (near 0 or pi), or
  // the main light would lose its place.
  struct Moment {
    int month, day, hour, minute;
    float latitude;
  };
  for (const Moment& m :
       {Moment{7, 20, 12, 26, 15}, Moment{8, 27, 12, 22, 15}, Moment{12, 6, 0, 11, 15}, Moment{1, 1, 12, 23, -89}}) {
    SCOPED_TRACE(testing::Message() << m.month << "/" << m.day << " " << m.hour << ":" << m.minute);
    vrbLSSolar solar;
    solar.m_iMonth = m.month, solar.m_iDay = m.day, solar.m_iHour = m.hour, solar.m_iMinute = m.minute;
    solar.m_fLatitude = m.latitude;
    float elevation = 0, azimuth = 0;
    solar.elevationAndAzimuth(elevation, azimuth);
    const Sun want = sunInDouble(m.month, m.day, m.hour, m.minute, m.latitude, 100, 105, 140);
    EXPECT_NEAR(azimuth, want.azimuth, 0.01);
    EXPECT_NEAR(elevation, want.elevation, 2e-5);
  }
}

TEST(LightScattering, TheColoursAreCarriedButChangeNothing) {
  vrbLightScattering plain;
  vrbLightScattering coloured;
  LSParam param = llp[LLP_ST2_TITLE].ls;
  plain.setParam(&param);
  plain.getParam(&plain.m_param);
  const float mul[3] = {0.2f, 0.3f, 0.4f}, add[3] = {5, 6, 7};
  std::memcpy(param.mul_color, mul, sizeof mul);
  std::memcpy(param.add_color, add, sizeof add);
  coloured.setParam(&param);
  LSParam back{};
  coloured.getParam(&back);
  EXPECT_EQ(std::memcmp(back.mul_color, mul, sizeof mul), 0);
  EXPECT_EQ(std::memcmp(back.add_color, add, sizeof add), 0);
  coloured.getParam(&coloured.m_param);
  plain.execute();
  coloured.execute();
  // Every output term is the same.
  using Terms = float(vrbLightScattering::*)[3];
  for (Terms terms : {&vrbLightScattering::m_fRayleighScaled, &vrbLightScattering::m_fMieScaled,
                      &vrbLightScattering::m_fInvSum, &vrbLightScattering::m_fSunColor, &vrbLightScattering::m_fPhase,
                      &vrbLightScattering::m_fSunDirection, &vrbLightScattering::m_fE0, &vrbLightScattering::m_fT,
                      &vrbLightScattering::m_fTE0, &vrbLightScattering::m_fBetaR, &vrbLightScattering::m_fBetaM}) {
    EXPECT_EQ(std::memcmp(plain.*terms, coloured.*terms, sizeof(float[3])), 0);
  }
  EXPECT_EQ(plain.m_fOutFactor, coloured.m_fOutFactor);
  EXPECT_EQ(plain.m_fInFactor, coloured.m_fInFactor);
}

TEST(LightScattering, TheMainLightFollowsTheSunWhileTheScatteringLives) {
  acpMain main;
  g_pAcpMain = &main;
  main.m_pLightManager = new acpLightManager;
  acpLightManager& lights = *main.m_pLightManager;
  lights.init();
  {
    vrbLightScattering scattering;
    EXPECT_TRUE(lights.m_bSun);
    EXPECT_EQ(lights.m_fSunAzimuth, -scattering.m_fAzimuth);
    // A sun more than 45 degrees up: the main light shines along the
    // scattering's sun direction.
    scattering.m_param.Hour = 12;
    scattering.execute();
    ASSERT_GT(scattering.m_fElevation, 0.7853982f);
    EXPECT_EQ(lights.m_fSunElevation, -scattering.m_fElevation);
    const auto& d = lights.m_pMainLight->vDirection;
    EXPECT_NEAR(d.x, scattering.m_fSunDirection[0], 1e-6f);
    EXPECT_NEAR(d.y, scattering.m_fSunDirection[1], 1e-6f);
    EXPECT_NEAR(d.z, scattering.m_fSunDirection[2], 1e-6f);
    // A low sun: the light stays 45 degrees up, on the sun's side.
    scattering.m_param.Hour = 17;
    scattering.execute();
    ASSERT_LT(scattering.m_fElevation, 0.7853982f);
    EXPECT_NEAR(lights.m_pMainLight->vDirection.y, -0.70710677f, 1e-6f);
    EXPECT_EQ(lights.m_fSunAzimuth, -scattering.m_fAzimuth);
  }
  EXPECT_FALSE(lights.m_bSun);
  delete main.m_pLightManager;
  g_pAcpMain = nullptr;
}

}  // namespace

}  // namespace light_scattering_test
