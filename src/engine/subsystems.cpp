// Every subsystem with operation rows or run-time routines: each registers them once, in its own
// file, and is listed here once. The catalogue builds the rows' templates and the routines are
// assembled from this list, in this order.
#include "engine/operation.h"

namespace zuq {

extern const Subsystem kHostCalls, kPowerOfTwo, kLineCode, kStackModel, kStackOps, kArithmetic, kAngles,
    kLogarithms, kSexagesimal, kBessel, kRandom, kProcessorControl, kDisplay, kScreen;

namespace {
constexpr const Subsystem* kSubsystems[] = {
    &kHostCalls,  &kPowerOfTwo, &kLineCode,   &kStackModel, &kStackOps,         &kArithmetic, &kAngles,
    &kLogarithms, &kSexagesimal, &kBessel,    &kRandom,     &kProcessorControl, &kDisplay,    &kScreen,
};
}  // namespace

std::span<const Subsystem* const> Subsystems() { return kSubsystems; }

}  // namespace zuq
