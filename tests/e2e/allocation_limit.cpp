// Linked into a copy of the calculator for the out-of-memory tests: every allocation larger than
// ZUQ_TEST_ALLOCATION_LIMIT bytes fails, as one would when memory runs out, so that what the program
// does then can be seen at compile time and at run time without starving the machine.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

size_t Limit() {
    static const size_t limit = [] {
        const char* text = std::getenv("ZUQ_TEST_ALLOCATION_LIMIT");
        return text ? std::strtoull(text, nullptr, 10) : SIZE_MAX;
    }();
    return limit;
}

}  // namespace

void* operator new(size_t size) {
    for (;;) {
        if (size <= Limit())
            if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
