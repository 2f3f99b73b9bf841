// Windows: SystemFunction036 (RtlGenRandom) of Advapi32, looked up at start-up and used when it is
// there.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "engine/system_random.h"

namespace zuq {
namespace {

using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
GenRandom gGenRandom = nullptr;

uint64_t HostSystemRandom(uint32_t, const uint8_t*) {
    gGenRandom(&gCells.randomBits, sizeof(uint32_t));
    return 0;
}

}  // namespace

bool SystemRandomAvailable() {
    if (HMODULE advapi = LoadLibraryA("Advapi32.dll"))
        gGenRandom = reinterpret_cast<GenRandom>(reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
    return gGenRandom != nullptr;
}

const HostRoutine kSystemRandomHost = HostSystemRandom;

void SystemRandomBits(FragmentAsm& a) { a.callHost(); }

}  // namespace zuq
