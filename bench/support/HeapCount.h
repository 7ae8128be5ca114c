#pragma once
// Counts the heap a benchmark holds: every block from malloc, calloc, realloc and the aligned
// allocators (operator new and Qt's containers end there too), large ones included, whether
// the allocator took them from its arenas or straight from the system. A figure is the usable
// size of the blocks live at the moment, so it does not depend on what ran before.
#include <cstddef>

// False where the allocator cannot be counted (a sanitizer build brings its own).
bool HeapCounted();
// The bytes in live blocks now.
std::size_t HeapBytesInUse();
