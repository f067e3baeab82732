#pragma once

#include <QString>

// The run statistics of key Stats. The crash counters are counted by
// IncNumAppliCr and IncNumThreadCr (Sregistry.h).

// One more start, counted right after the settings are loaded; it reaches
// the registry with the settings at the end of the run.
void CountProgramStart();

// The counters' lines of the support summary: "Num Starts:", "Num appli
// crash:" and "Num thread crash:", each followed by its number and CR LF.
QString RunStatisticsLines();
