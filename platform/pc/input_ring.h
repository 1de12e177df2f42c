// SPDX-License-Identifier: MIT
// A host's queue of what the user did, waiting for the program: the keys
// and pointer reports as the host takes them in, handed to the emulated PC
// from the head (pc_attach_input).  Each host queues items of its own kind
// in a ring of a fixed size; what comes while it is full is dropped.  A
// ring that is a program-wide variable starts empty.
#ifndef PLATFORM_PC_INPUT_RING_H
#define PLATFORM_PC_INPUT_RING_H

template <typename Item, unsigned Size> struct InputRing {
    Item items[Size];
    int head;
    int count;

    int room() const { return (int)Size - count; }
    // Adds an item after the last; 0, and nothing added, when it is full.
    int put(const Item &item)
    {
        if (count >= (int)Size)
            return 0;
        items[(unsigned)(head + count) % Size] = item;
        count++;
        return 1;
    }
    // The first item and the last, or a null pointer when it is empty.
    Item *first() { return count > 0 ? &items[head] : nullptr; }
    Item *last() { return count > 0 ? &items[(unsigned)(head + count - 1) % Size] : nullptr; }
    // Drops the first item.
    void take()
    {
        if (count > 0) {
            head = (int)((unsigned)(head + 1) % Size);
            count--;
        }
    }
};

#endif
