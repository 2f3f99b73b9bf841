// Linux: getrandom, straight to the kernel.
#include "engine/system_random.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zuq {

bool SystemRandomAvailable() {
    char probe;
    return ::syscall(SYS_getrandom, &probe, 0, 0) == 0;
}

// getrandom(&RandomBits, 4, 0); its result is not examined. Keeps every general register.
const HostRoutine kSystemRandomHost = nullptr;

void SystemRandomBits(FragmentAsm& a) {
    for (const auto* r : {&a.rax, &a.rcx, &a.rdx, &a.rsi, &a.rdi, &a.r11}) a.push(*r);
    a.mov(a.eax, SYS_getrandom);
    a.lea(a.rdi, a.ptr[a.cell(&Cells::randomBits)]);
    a.mov(a.esi, 4);
    a.xor_(a.edx, a.edx);
    a.syscall();
    for (const auto* r : {&a.r11, &a.rdi, &a.rsi, &a.rdx, &a.rcx, &a.rax}) a.pop(*r);
}

}  // namespace zuq
