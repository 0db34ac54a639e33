// The report channel of a program's console, where a report repeated every
// frame would bury every other line: a whole line identical to the one before
// is counted instead of printed, and the count is told before the next
// different report ("Platform : INFO : (the line above 36 more times)") or by
// flushDiagnosisRepeats at the end. Lines read as defaultDiagnosisHandler
// prints them. Safe from any thread.
#pragma once

#include "base/platform/Platform.h"

namespace vud {

void countingDiagnosisHandler(ErrorLevel level, const char* message);
void flushDiagnosisRepeats();

}  // namespace vud
