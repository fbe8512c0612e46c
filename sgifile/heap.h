// Memory for the file layer's buffers, taken one way only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using HeapArray = std::unique_ptr<T[], FreeDeleter>;

// The one way the file layer takes its buffers: count elements from the
// heap, the size reckoned in 64 bits and checked.  Throws std::bad_alloc when the
// memory cannot be had, which the format procedures' guard turns into
// PIXOLT SGI MEMORY (never a panic, as Tcl_Alloc would give).
template <class T> HeapArray<T> allocateArray(uint64_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (count == 0) count = 1;
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    T *p = static_cast<T *>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
    if (p == nullptr) throw std::bad_alloc();
    return HeapArray<T>(p);
}
