// The start-up choice of the random source that RAN# uses.
#pragma once

namespace zuq {

void SelectRandomSource();

}  // namespace zuq
