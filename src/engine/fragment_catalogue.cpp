/*
 * Fills a table from Op to its registered row, which OperationOf then reads unchecked, so
 * IndexCatalogue must run first.
 */
#include "engine/fragment_catalogue.h"

#include <array>
#include <cstdio>

#include "engine/code_maker.h"

namespace zuq {
namespace {

std::array<const Operation*, static_cast<size_t>(Op::Count)> gOperations;

}  // namespace

void IndexCatalogue() {
    for (const Subsystem* subsystem : Subsystems()) {
        for (const Operation& row : subsystem->operations) {
            auto& slot = gOperations[static_cast<size_t>(row.id)];
            // Slots are never cleared, so a second call would abort here too.
            if (slot) InternalError("operation defined twice", row.name);
            slot = &row;
        }
    }
    for (size_t i = 0; i < gOperations.size(); ++i) {
        if (gOperations[i]) continue;
        // Without a row there is no name, so the Op's number is printed: 0 for Prologue.
        char op[32];
        std::snprintf(op, sizeof op, "operation %zu", i);
        InternalError("no row", op);
    }
    NumberHostRoutines();
}

const Operation& OperationOf(Op op) { return *gOperations[static_cast<size_t>(op)]; }

}  // namespace zuq
