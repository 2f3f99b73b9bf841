// The operating system's random source, where it has one (system_random_posix.cpp, _windows.cpp).
#pragma once

#include "engine/fragment_asm.h"

namespace zuq {

// Asked once, at start-up.
bool SystemRandomAvailable();
// Code that puts 32 bits from it into RandomBits; a failure leaves the previous bits. May change the
// caller-saved registers, as a call into C++ does.
void SystemRandomBits(FragmentAsm& a);
// The C++ routine that code calls, where it calls one (null where it asks the kernel itself).
extern const HostRoutine kSystemRandomHost;

}  // namespace zuq
