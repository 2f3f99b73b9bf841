// What the tests of generated code share: the program's routines, templates and cells as start-up
// leaves them, code assembled on the side, and code run from a read-execute mapping of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "driver/start_up.h"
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

}  // namespace zuq::test
