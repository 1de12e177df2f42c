// SPDX-License-Identifier: MIT
// Coverage builds count every line a process runs and write the counts when
// it ends through exit().  A process that ends otherwise (_exit, or a signal
// raised again after its handler) writes them first with coverage_flush();
// in every other build the call is nothing.
#ifndef PLATFORM_COVERAGE_H
#define PLATFORM_COVERAGE_H

#ifdef KORVEN_COVERAGE
// gcov's run-time library: writes the counts of this process now.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): gcov's own name
extern "C" void __gcov_dump(void);
inline void coverage_flush(void)
{
    __gcov_dump();
}
#else
inline void coverage_flush(void) {}
#endif

#endif
