// The tests' code memory on Linux: an anonymous mapping, made read-execute once written.
#include <sys/mman.h>

#include "x87_fixture.h"

namespace zuq::test {

uint8_t* MapWritable(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

bool MakeExecutable(uint8_t* at, size_t size) { return mprotect(at, size, PROT_READ | PROT_EXEC) == 0; }

void Unmap(uint8_t* at, size_t size) { munmap(at, size); }

}  // namespace zuq::test
