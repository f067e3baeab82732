#pragma once

#include "foundation/LibclassColors.h"
#include "foundation/LibclassDates.h"
#include "foundation/LibclassPlayer.h"

// A placeholder some callers run where nothing is to be done.
inline void DoNothing()
{
}
