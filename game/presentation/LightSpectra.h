// The spectral tables of the daylight model and their lookups, for
// LightScattering.cpp and its tests.
//
// Every table holds values at evenly spaced wavelengths (micrometres) and is
// read by linear interpolation between the entry at or below a wavelength
// and the next. A wavelength within a thousandth of a step of an entry reads
// that entry exactly, so that single-precision wavelengths such as 0.475
// (0.474999994) read their own row and not the one before it.
#pragma once

#include "base/platform/Types.h"

namespace light_spectra {

// Mie K(lambda), 0.38 to 0.78 by 0.01; the end values outside.
f32 mieK(f32 lambda);
// Extraterrestrial spectral irradiance at the mean distance, W m^-2 um^-1,
// 0.400 to 0.700 by 0.001; 1660 below and 1410 above.
f32 solarEnergy(f32 lambda);
// Absorption coefficients of ozone, of the mixed gases and of water vapour;
// 0 outside their tables.
f32 ozoneAbsorption(f32 lambda);
f32 mixedGasAbsorption(f32 lambda);
f32 waterVapourAbsorption(f32 lambda);
// Days of the year before the first of a month 1 to 12 (no leap years).
s32 daysBeforeMonth(s32 month);

}  // namespace light_spectra
