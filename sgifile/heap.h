// Memory for the buffers of rows and tables: a count of elements whose size
// comes from file data, reckoned in 64 bits and checked before the heap is
// asked.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace pixolt {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using HeapArray = std::unique_ptr<T[], FreeDeleter>;

// Count elements from the heap; empty when they cannot be had (too many to
// count, or no memory), which the file layer reports as Fault::NoMemory:
// never a panic, as Tcl_Alloc would give.
template <class T> HeapArray<T> allocateArray(uint64_t count) noexcept {
    static_assert(std::is_trivially_copyable_v<T>);
    if (count == 0) count = 1;
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return HeapArray<T>(static_cast<T *>(std::malloc(static_cast<size_t>(count) * sizeof(T))));
}

}  // namespace pixolt
