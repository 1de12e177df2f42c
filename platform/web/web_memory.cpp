// SPDX-License-Identifier: MIT
// The module's allocator, in place of the C library's: a few blocks of one
// size, for the module's only users of it, the saved call stack of the
// program while it waits for the page (Asyncify's, 16 KB and a header,
// one at a time) and a directory being read (the C library's handle, about
// 2 KB, one at a time).  A request larger than a block, or with every
// block in use, gets none, as an allocator without memory answers.
#include <stddef.h>
#include <string.h>

namespace {

enum { BLOCKS = 4, BLOCK_BYTES = 16 * 1024 + 256 };
alignas(16) unsigned char blocks[BLOCKS][BLOCK_BYTES];
int in_use[BLOCKS];

}  // namespace

extern "C" {

void *malloc(size_t size)
{
    if (size > BLOCK_BYTES)
        return 0;
    for (int i = 0; i < BLOCKS; i++) {
        if (!in_use[i]) {
            in_use[i] = 1;
            return blocks[i];
        }
    }
    return 0;
}

void free(void *block)
{
    for (int i = 0; i < BLOCKS; i++) {
        if (block == blocks[i])
            in_use[i] = 0;
    }
}

void *calloc(size_t count, size_t size)
{
    if (size && count > BLOCK_BYTES / size)
        return 0;
    void *block = malloc(count * size);
    if (block)
        memset(block, 0, count * size);
    return block;
}

// A block holds as much as any request it can take.
void *realloc(void *block, size_t size)
{
    if (!block)
        return malloc(size);
    if (size > BLOCK_BYTES)
        return 0;
    return block;
}

}  // extern "C"
