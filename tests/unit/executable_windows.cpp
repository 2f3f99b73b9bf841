// The tests' code memory on Windows: pages of their own, made read-execute once written.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "x87_fixture.h"

namespace zuq::test {

uint8_t* MapWritable(size_t size) {
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

bool MakeExecutable(uint8_t* at, size_t size) {
    DWORD old = 0;
    return VirtualProtect(at, size, PAGE_EXECUTE_READ, &old) != 0;
}

void Unmap(uint8_t* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }

}  // namespace zuq::test
