// The boundaries between C++ and the compiled code under the System V AMD64 calling convention
// (Linux): arguments in rdi and rsi, no shadow space, and C++ keeps only rbx, rbp, rsp, r12-r15.
#pragma once

#include <xbyak/xbyak.h>

namespace zuq {

struct CallConvention {
    static constexpr int kFirstArgument = Xbyak::Operand::RDI;
    static constexpr int kSecondArgument = Xbyak::Operand::RSI;
    static constexpr int kShadowSpace = 0;          // bytes a caller leaves above the return address
    static constexpr bool kKeepsRdiRsi = false;     // C++ expects them unchanged across a call
    static constexpr bool kKeepsXmm6To15 = false;
};

}  // namespace zuq
