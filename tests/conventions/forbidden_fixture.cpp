// Breaks each rule of the program's own code once, so that the checker of
// those rules can be seen to refuse it: a C library name outside the subset,
// the heap, and a static constructor.
#include <string.h>

struct Counter {
    Counter();
};

Counter counter;

char *join(char *to, const char *from)
{
    return strcat(to, from);
}

int *make_number(void)
{
    return new int(1);
}
