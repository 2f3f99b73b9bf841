/*
 * Prints a programming error to stderr and aborts, so callers never regain control.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/code_maker.h"

namespace zuq {

void InternalError(const char* what, const char* which) {
    std::fprintf(stderr, "zuq: internal error: %s (%s)\n", what, which);
    std::abort();
}

}  // namespace zuq
