// Counts the heap allocations the process makes while counting is on: every form of operator
// new, and malloc, calloc and realloc where the C library lets a program stand in for them
// (glibc without the sanitizers, which bring their own allocator).
#pragma once

#include <cstdint>

namespace quastron::alloctest {

void startCounting();
// The allocations since startCounting.
std::uint64_t stopCounting();
// Whether malloc and its kin are counted too, not only operator new.
bool countsMalloc();

}  // namespace quastron::alloctest
