#include "engine/fragment_catalogue.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace zuq {
namespace {

std::array<const Operation*, static_cast<size_t>(Op::Count)> gOperations;

[[noreturn]] void Abort(const char* what, int op) {
    std::fprintf(stderr, "zuq: internal error: %s (operation %d)\n", what, op);
    std::abort();
}

Template& Slot(StackMode mode, Op op) { return catalogue::gTemplates[static_cast<size_t>(mode)][static_cast<size_t>(op)]; }

// The template of what `a` assembled from `start` on, with its patch sites.
Template Finish(FragmentAsm& a, size_t start, Op op) {
    if (a.hasUndefinedLabel()) Abort("undefined label", static_cast<int>(op));
    Template t;
    t.code = a.bytes() + start;
    t.size = static_cast<uint16_t>(a.getSize() - start);
    t.siteCount = static_cast<uint8_t>(a.siteCount);
    for (int i = 0; i < a.siteCount; ++i) t.sites[i] = {static_cast<uint16_t>(a.sites[i].at - start), a.sites[i].width};
    if (t.size > catalogue::gLongest) catalogue::gLongest = t.size;
    return t;
}

// The HP conventions' bytes, assembled once for every HP variant built around a body's bytes.
struct Piece {
    const uint8_t* code;
    size_t size;
};
struct Conventions {
    Piece capture, lift, drop;
};

template <class Emit>
Piece AssemblePiece(FragmentAsm& a, Emit emit) {
    const size_t start = a.getSize();
    emit();
    return {a.bytes() + start, a.getSize() - start};
}

Conventions AssembleConventions(FragmentAsm& a) {
    a.selectHpVariant(true);
    try {
        return {AssemblePiece(a, [&] { a.hpCaptureLastX(); }), AssemblePiece(a, [&] { a.hpLift(); }),
                AssemblePiece(a, [&] { a.hpDrop(); })};
    } catch (const Xbyak::Error& e) {
        Abort(e.what(), -1);
    }
}

// All templates are assembled one after the other by one assembler; each knows its start. The
// 8-level variant is the body alone (the HP conventions are empty there). The HP variant puts the
// row's conventions around the body: around the same bytes when the body does not ask which
// variant it is (the bytes are position-independent: templates are copied anywhere), and the
// very same template when there are no conventions either.
void Build(FragmentAsm& a, const Operation& row, const Conventions& hp) {
    size_t start = a.getSize();
    a.siteCount = 0;
    a.selectHpVariant(false);
    row.body(a);
    const bool oneBody = !a.modeConsulted();
    const Template eight = Slot(StackMode::EightLevel, row.id) = Finish(a, start, row.id);
    if (oneBody && !row.capture && row.ending == Ending::None) {
        Slot(StackMode::Hp, row.id) = eight;
        return;
    }
    start = a.getSize();
    a.siteCount = 0;
    if (oneBody) {
        if (row.capture) a.db(hp.capture.code, hp.capture.size);
        a.append(eight.code, eight.size, eight.sites, eight.siteCount);
        if (row.ending == Ending::Lift) a.db(hp.lift.code, hp.lift.size);
        if (row.ending == Ending::Drop) a.db(hp.drop.code, hp.drop.size);
    } else {
        a.selectHpVariant(true);
        if (row.capture) a.hpCaptureLastX();
        row.body(a);
        if (row.ending == Ending::Lift) a.hpLift();
        if (row.ending == Ending::Drop) a.hpDrop();
    }
    Slot(StackMode::Hp, row.id) = Finish(a, start, row.id);
}

}  // namespace

namespace catalogue {
Template gTemplates[2][static_cast<size_t>(Op::Count)];
size_t gLongest = 0;
}  // namespace catalogue

void BuildCatalogue(FragmentAsm& a) {
    const Conventions hp = AssembleConventions(a);
    const std::span<const Operation> tables[] = {
        LineOperations(),  ArithmeticOperations(),  StackModelOperations(), StackOperations(),
        AngleOperations(), LogarithmOperations(), SexagesimalOperations(),  OutputOperations(),
        ScreenOperations(), BesselOperations(), RandomOperations(), ProcessorOperations(),
    };
    for (auto table : tables) {
        for (const Operation& row : table) {
            auto& slot = gOperations[static_cast<size_t>(row.id)];
            if (slot) Abort("operation defined twice", static_cast<int>(row.id));
            slot = &row;
            try {
                Build(a, row, hp);
            } catch (const Xbyak::Error& e) {
                Abort(e.what(), static_cast<int>(row.id));
            }
        }
    }
    for (size_t i = 0; i < gOperations.size(); ++i)
        if (!gOperations[i]) Abort("operation without a row", static_cast<int>(i));
}

const Operation& OperationOf(Op op) { return *gOperations[static_cast<size_t>(op)]; }

}  // namespace zuq
