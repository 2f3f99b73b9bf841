// The boundaries between C++ and the compiled code under the Windows x64 calling convention:
// arguments in rcx and rdx, 32 bytes of shadow space above the return address, and C++ keeps rbx,
// rbp, rdi, rsi, rsp, r12-r15 and xmm6-xmm15 (which FXRSTOR overwrites where the state switch
// takes it).
#pragma once

#include <xbyak/xbyak.h>

namespace zuq {

struct CallConvention {
    static constexpr int kFirstArgument = Xbyak::Operand::RCX;
    static constexpr int kSecondArgument = Xbyak::Operand::RDX;
    static constexpr int kShadowSpace = 32;
    static constexpr bool kKeepsRdiRsi = true;
    static constexpr bool kKeepsXmm6To15 = true;
};

}  // namespace zuq
