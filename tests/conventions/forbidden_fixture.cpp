// SPDX-License-Identifier: MIT
// Breaks each rule of the program's own code once, so that the checker of
// those rules can be seen to refuse it: a C library name outside the subset,
// the heap, a static constructor and a class with virtual operations.
#include <string.h>

struct Counter {
    Counter();
};

Counter counter;

struct Shape {
    virtual int corners(void);
};

int Shape::corners(void)
{
    return 0;
}

char *join(char *to, const char *from)
{
    return strcat(to, from);
}

int *make_number(void)
{
    return new int(1);
}
