// Writes the code image (engine/code_image.h) as a C++ source: every entry, routine and template,
// assembled from the rows as a run would make them on first use, in a fixed order (the entries,
// then the routines, then the templates, each in the order the subsystems list them).
//   make_code_image OUTPUT.cpp
// It runs on the machine the program is for (or its emulator), so the layout of the shared
// record and the calling convention are the program's own; the source checks both when compiled.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cells.h"
#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"
#include "engine/operation.h"

namespace {

using namespace zuq;

uint8_t gRoom[kRoutineRoom];
size_t gRoomUsed = 0;

void WriteRoom(const uint8_t* bytes, size_t n, size_t offset) {
    std::memcpy(gRoom + offset, bytes, n);
    if (offset + n > gRoomUsed) gRoomUsed = offset + n;
}

class Source {
public:
    void line(const std::string& s) { text_ += s + "\n"; }
    void bytes(const char* declaration, const uint8_t* p, size_t n, size_t slack) {
        text_ += declaration;
        text_ += " = {";
        for (size_t i = 0; i < n + slack; ++i) {
            if (i % 16 == 0) text_ += "\n   ";
            char b[8];
            std::snprintf(b, sizeof b, " 0x%02x,", i < n ? p[i] : 0);
            text_ += b;
        }
        text_ += "\n};\n";
    }
    template <class T>
    void numbers(const char* declaration, const std::vector<T>& values) {
        text_ += declaration;
        text_ += " = {";
        for (const T v : values) text_ += std::to_string(v) + ", ";
        text_ += "};\n";
    }
    bool save(const char* path) const {
        FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        const bool written = std::fwrite(text_.data(), 1, text_.size(), f) == text_.size();
        return std::fclose(f) == 0 && written;
    }

private:
    std::string text_;
};

std::string TemplateText(const Template& t, const uint8_t* plain) {
    if (t.code < plain) {
        std::fprintf(stderr, "make_code_image: a template made before the routines\n");
        std::exit(1);
    }
    char s[160];
    std::snprintf(s, sizeof s, "{kPlain + %zu, %u, {{%u, %u}, {%u, %u}, {%u, %u}}, %u, %s, %u, %s}",
                  static_cast<size_t>(t.code - plain), t.size, t.sites[0].at, t.sites[0].width, t.sites[1].at,
                  t.sites[1].width, t.sites[2].at, t.sites[2].width, t.siteCount, t.callsHost ? "true" : "false",
                  t.host, t.carriesText ? "true" : "false");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_code_image OUTPUT.cpp\n");
        return 2;
    }
    IndexCatalogue();
    OpenRoutineRoom({gRoom, sizeof gRoom, WriteRoom});
    std::vector<unsigned> entryAt;
    for (const Subsystem* subsystem : Subsystems())
        for (const EntryRow& row : subsystem->entries) entryAt.push_back(static_cast<unsigned>(EntryPoint(row) - gRoom));
    MakeEveryRoutine();
    // The templates' bytes follow the routines' in the assembler's memory: only theirs are kept.
    const size_t templatesFrom = Assembler().getSize();
    MakeEveryTemplate();

    std::vector<unsigned> routineAt, cellsBaseSites;
    for (const void* routine : gCells.routines) routineAt.push_back(static_cast<unsigned>(static_cast<const uint8_t*>(routine) - gRoom));
    // The record's address is the program's, put there when the room is written: zero here, so
    // that the same sources always make the same image.
    for (const size_t at : CellsBaseSites()) {
        cellsBaseSites.push_back(static_cast<unsigned>(at));
        std::memset(gRoom + at, 0, sizeof(uintptr_t));
    }
    const FragmentAsm& a = Assembler();

    Source out;
    out.line("// Made when the program is built, by tools/make_code_image.cpp: every routine, entry and");
    out.line("// template, as the rows assemble them. Not to be edited.");
    out.line("#include <cstddef>\n#include <iterator>\n");
    out.line("#include \"engine/code_image.h\"");
    out.line("#include \"engine/fragment_catalogue.h\"\n");
    out.line("namespace zuq {\n");
    char check[512];
    std::snprintf(check, sizeof check,
                  "static_assert(sizeof(Cells) == %zu && offsetof(Cells, routines) == %zu && offsetof(Cells, x87) == %zu,\n"
                  "              \"the code image was made for another layout of the shared record\");\n"
                  "static_assert(CallConvention::kFirstArgument == %d && CallConvention::kSecondArgument == %d &&\n"
                  "              CallConvention::kShadowSpace == %d && CallConvention::kKeepsRdiRsi == %s &&\n"
                  "              CallConvention::kKeepsXmm6To15 == %s,\n"
                  "              \"the code image was made for another calling convention\");\n",
                  sizeof(Cells), offsetof(Cells, routines), offsetof(Cells, x87), CallConvention::kFirstArgument,
                  CallConvention::kSecondArgument, CallConvention::kShadowSpace,
                  CallConvention::kKeepsRdiRsi ? "true" : "false", CallConvention::kKeepsXmm6To15 ? "true" : "false");
    out.line(check);
    out.line("namespace {");
    out.bytes("alignas(16) constexpr uint8_t kRoom[]", gRoom, gRoomUsed, 0);
    out.numbers("constexpr uint16_t kRoutineAt[]", routineAt);
    out.line("static_assert(std::size(kRoutineAt) == static_cast<size_t>(Routine::Count));");
    out.numbers("constexpr uint16_t kEntryAt[]", entryAt);
    out.numbers("constexpr uint16_t kCellsBaseSites[]", cellsBaseSites);
    out.line("// Templates are copied in 16-byte pieces: 16 spare bytes follow the last one.");
    const uint8_t* plain = a.bytes() + templatesFrom;
    out.bytes("alignas(64) constexpr uint8_t kPlain[]", plain, a.getSize() - templatesFrom, 16);
    out.line("}  // namespace\n");
    out.line("const CodeImage kCodeImage{kRoom, kRoutineAt, kEntryAt, kCellsBaseSites, " +
             std::to_string(HostRoutineCount()) + "};\n");
    out.line("namespace catalogue {");
    out.line("Template gTemplates[2][static_cast<size_t>(Op::Count)] = {");
    for (const StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
        out.line("    {");
        for (size_t op = 0; op < static_cast<size_t>(Op::Count); ++op)
            out.line("        " + TemplateText(Variants(mode)[op], plain) + ",   // " + OperationOf(static_cast<Op>(op)).name);
        out.line("    },");
    }
    out.line("};");
    out.line("}  // namespace catalogue\n");
    out.line("}  // namespace zuq");
    if (!out.save(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
