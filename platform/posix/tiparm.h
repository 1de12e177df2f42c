// SPDX-License-Identifier: MIT
// tiparm, where the terminfo library has it (a configure check says so in
// KORVEN_HAVE_TIPARM); else tparm with its nine parameters, which every
// terminfo library has, in its place.  Included after <term.h>.
#ifndef PLATFORM_POSIX_TIPARM_H
#define PLATFORM_POSIX_TIPARM_H

#if !KORVEN_HAVE_TIPARM
// A capability instantiated with up to nine numeric parameters, as tiparm
// would: tparm takes all nine, unused ones 0.
inline char *korven_tparm(const char *capability, long p1 = 0, long p2 = 0, long p3 = 0,
                          long p4 = 0, long p5 = 0, long p6 = 0, long p7 = 0, long p8 = 0,
                          long p9 = 0)
{
    // Older libraries declare the string without const; none writes to it.
    return tparm(const_cast<char *>(capability), p1, p2, p3, p4, p5, p6, p7, p8, p9);
}
#define tiparm korven_tparm
#endif

#endif
