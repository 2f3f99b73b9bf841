// The choice of the random source that RAN# uses, made by the first RAN# that runs.
#pragma once

#include "engine/cells.h"

namespace zuq {

// The source, chosen now unless it is chosen already.
RandomSource ChosenRandomSource();

}  // namespace zuq
