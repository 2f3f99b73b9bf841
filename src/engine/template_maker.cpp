// The templates assembled from the rows, each row's two the first time either is asked for.
#include <cstdio>

#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"

namespace zuq {
namespace {

Template& Slot(StackMode mode, Op op) { return catalogue::gTemplates[static_cast<size_t>(mode)][static_cast<size_t>(op)]; }

// The template of what `a` assembled from `start` on, with what it learnt of it.
Template Finish(FragmentAsm& a, size_t start, const Operation& row) {
    if (a.hasUndefinedLabel()) InternalError("undefined label", row.name);
    Template t;
    t.code = a.bytes() + start;
    t.size = static_cast<uint16_t>(a.getSize() - start);
    t.siteCount = static_cast<uint8_t>(a.marks.siteCount);
    for (int i = 0; i < a.marks.siteCount; ++i) {
        const size_t at = a.marks.sites[i].at - start;
        if (at > UINT8_MAX) InternalError("patch site beyond a template's first 256 bytes", row.name);
        t.sites[i] = {static_cast<uint8_t>(at), a.marks.sites[i].width};
    }
    t.callsHost = a.marks.host >= 0;
    t.host = static_cast<uint8_t>(t.callsHost ? a.marks.host : 0);
    t.carriesText = a.marks.carriesText;
    if (t.callsHost != (row.host != nullptr)) InternalError("a C++ routine named but not called", row.name);
    if (t.size > kLongestTemplate) InternalError("a template longer than kLongestTemplate", row.name);
    return t;
}

// The marks of a template, with its sites as offsets in its own bytes.
FragmentAsm::Marks MarksOf(const Template& t) {
    FragmentAsm::Marks m;
    m.siteCount = t.siteCount;
    for (int i = 0; i < t.siteCount; ++i) m.sites[i] = {t.sites[i].at, t.sites[i].width};
    m.host = t.callsHost ? t.host : -1;
    m.carriesText = t.carriesText;
    return m;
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

// Made with the first row.
const Conventions& HpConventions(FragmentAsm& a) {
    static const Conventions hp = [&] {
        Conventions made;
        Assembling("the HP conventions", [&] {
            a.startTemplate(true);
            made = {AssemblePiece(a, [&] { a.hpCaptureLastX(); }), AssemblePiece(a, [&] { a.hpLift(); }),
                    AssemblePiece(a, [&] { a.hpDrop(); })};
        });
        return made;
    }();
    return hp;
}

// What the HP variant adds around the body: LASTx captured, and the lift or drop.
bool HasHpConventions(const Operation& row) {
    return row.lastX == LastX::Captured || row.ending == Ending::Lift || row.ending == Ending::Drop;
}

// A row's templates are assembled one after the other; each knows its start. The 8-level variant
// is the body alone, after the copy into LASTx when the row stores it in both modes. The HP
// variant puts the row's conventions around the body: around the same bytes when the body does
// not ask which variant it is (the bytes are position-independent: templates are copied
// anywhere), and the very same template when there are no conventions either.
void Build(FragmentAsm& a, const Operation& row, const Conventions& hp) {
    a.startPiece(row.host);
    size_t start = a.getSize();
    if (row.lastX == LastX::Stored) a.captureLastX();
    row.body(a);
    const bool oneBody = !a.modeConsulted();
    const Template eight = Slot(StackMode::EightLevel, row.id) = Finish(a, start, row);
    if (oneBody && !HasHpConventions(row)) {
        Slot(StackMode::Hp, row.id) = eight;
        return;
    }
    start = a.getSize();
    a.startTemplate(true);
    if (oneBody) {
        if (row.lastX == LastX::Captured) a.append(hp.capture.code, hp.capture.size);
        a.append(eight.code, eight.size, MarksOf(eight));
        if (row.ending == Ending::Lift) a.append(hp.lift.code, hp.lift.size);
        if (row.ending == Ending::Drop) a.append(hp.drop.code, hp.drop.size);
    } else {
        if (row.lastX != LastX::Kept) a.captureLastX();
        row.body(a);
        const bool placed = a.marks.endingPlaced;
        if (placed && row.ending != Ending::Lift && row.ending != Ending::Drop) InternalError("an ending the row does not declare", row.name);
        if (!placed && row.ending == Ending::Lift) a.hpLift();
        if (!placed && row.ending == Ending::Drop) a.hpDrop();
    }
    Slot(StackMode::Hp, row.id) = Finish(a, start, row);
}

}  // namespace

namespace catalogue {
Template gTemplates[2][static_cast<size_t>(Op::Count)];
}  // namespace catalogue

void MakeTemplates(Op op) {
    if (Slot(StackMode::EightLevel, op).code) return;
    const Operation& row = OperationOf(op);
    FragmentAsm& a = Assembler();
    const Conventions& hp = HpConventions(a);
    Assembling(row.name, [&] { Build(a, row, hp); });
    MakeRoutines(a.routinesCalled);
}

void MakeEveryTemplate() {
    for (size_t i = 0; i < static_cast<size_t>(Op::Count); ++i) TemplateOf(static_cast<Op>(i), StackMode::EightLevel);
}

}  // namespace zuq
