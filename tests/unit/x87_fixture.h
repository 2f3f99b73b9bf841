// What the tests of generated code share: the program's routines, templates and cells as start-up
// leaves them, code assembled on the side, and code run from a read-execute mapping of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "driver/start_up.h"
#include "engine/code_maker.h"
#include "engine/fragment_asm.h"
#include "engine/x87_state.h"

namespace zuq::test {

using A = FragmentAsm;
using Bytes = std::vector<uint8_t>;
using Bytes10 = std::array<uint8_t, 10>;

// Routines, templates and cells as the program has them before its first line; once per process.
class X87Test : public testing::Test {
protected:
    static void SetUpTestSuite() {
        [[maybe_unused]] static const bool started = (StartUp(), true);
    }
};

template <class Body>
Bytes Assemble(Body body) {
    uint8_t buffer[1024];
    A a(buffer, sizeof buffer);
    body(a);
    EXPECT_FALSE(a.hasUndefinedLabel());
    MakeRoutines(a.routinesCalled);   // as the compiler does for what it emits
    return Bytes(buffer, buffer + a.getSize());
}

// Memory of the tests' own for code, the platform's (executable_posix.cpp, executable_windows.cpp):
// writable first, then read-execute.
uint8_t* MapWritable(size_t size);
bool MakeExecutable(uint8_t* at, size_t size);
void Unmap(uint8_t* at, size_t size);

// Code copied into a mapping of its own, then made read-execute.
class Executable {
public:
    explicit Executable(const Bytes& code) {
        if (code.size() > kSize) return;
        uint8_t* p = MapWritable(kSize);
        if (!p) return;
        std::memcpy(p, code.data(), code.size());
        if (!MakeExecutable(p, kSize)) {
            Unmap(p, kSize);
            return;
        }
        base_ = p;
    }
    ~Executable() {
        if (base_) Unmap(const_cast<uint8_t*>(base_), kSize);
    }
    Executable(const Executable&) = delete;
    Executable& operator=(const Executable&) = delete;

    const uint8_t* code() const { return base_; }
    template <class Fn>
    Fn as() const { return reinterpret_cast<Fn>(const_cast<uint8_t*>(base_)); }

private:
    static constexpr size_t kSize = 4096;
    const uint8_t* base_ = nullptr;
};

inline std::string Hex(std::span<const uint8_t> bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

inline Bytes10 Pattern(uint64_t significand, uint16_t signExponent) {
    Bytes10 b;
    Extended{significand, signExponent}.toBytes(b.data());
    return b;
}

inline Bytes10 BytesOf(long double v) {
    Bytes10 b;
    std::memcpy(b.data(), &v, b.size());
    return b;
}

// An FXSAVE image as far as the calculator keeps it: the words, the tags, each valid register.
inline std::string Describe(const X87Image& s) {
    char words[64];
    std::snprintf(words, sizeof words, "TOP %u, tags %02X, status %04X, control %04X", s.top(), s.abridgedTags,
                  s.statusWord, s.controlWord);
    std::string d = words;
    for (unsigned i = 0; i < 8; ++i)
        if (s.valid(i)) d += ", ST(" + std::to_string(i) + ") " + Hex(std::span<const uint8_t>(s.st[i].bytes, 10));
    return d;
}
inline bool SameState(const X87Image& want, const X87Image& got) {
    if (want.controlWord != got.controlWord || want.statusWord != got.statusWord || want.abridgedTags != got.abridgedTags)
        return false;
    for (unsigned i = 0; i < 8; ++i)
        if (want.valid(i) && std::memcmp(want.st[i].bytes, got.st[i].bytes, 10) != 0) return false;
    return true;
}
#define EXPECT_SAME_STATE(want, got, what) \
    EXPECT_TRUE(::zuq::test::SameState(want, got)) << (what) << "\n  want " << ::zuq::test::Describe(want) \
                                                   << "\n  got  " << ::zuq::test::Describe(got)

// FXSAVE into `image`, from code in a line (clobbers rax).
inline void FxsaveInto(A& a, X87Image& image) {
    a.mov(a.rax, reinterpret_cast<uintptr_t>(&image));
    a.fxsave(a.rax);
}

}  // namespace zuq::test
