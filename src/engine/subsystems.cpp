// Every subsystem with operation rows, run-time routines or entries: each registers them once, in
// its own file, and is listed here once. The catalogue builds the rows' templates and the routines
// and entries are assembled from this list, in this order.
#include "engine/operation.h"

namespace zuq {

extern const Subsystem kHostCalls, kPowerOfTwo, kLineCode, kStackModel, kStackOps, kArithmetic, kAngles,
    kLogarithms, kSexagesimal, kBessel, kRandom, kProcessorControl, kDisplay, kScreen, kWorkbench;

namespace {
constexpr const Subsystem* kSubsystems[] = {
    &kHostCalls,  &kPowerOfTwo, &kLineCode,   &kStackModel, &kStackOps,         &kArithmetic, &kAngles,
    &kLogarithms, &kSexagesimal, &kBessel,    &kRandom,     &kProcessorControl, &kDisplay,    &kScreen,
    &kWorkbench,
};
}  // namespace

std::span<const Subsystem* const> Subsystems() { return kSubsystems; }

}  // namespace zuq
