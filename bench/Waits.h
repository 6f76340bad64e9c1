#pragma once

// One line for each wait a user feels, beside what it waits for, which bench/run-all.sh
// gathers into its closing table:
//   wait|<wait>|<figure>|<unit>|<what it waits for>|<that figure>|<goal>
// goal: "+N" holds when figure ≤ yardstick + N; "xR" when figure ≤ R × yardstick; ">=xR" when
// figure ≥ R × yardstick (a rate); "report" has no goal. run-all.sh leaves these lines out of
// the benchmark's own output.

#include <cstdio>

inline void reportWait(const char *wait, double figure, const char *unit, const char *waitsFor, double yardstick,
                       const char *goal)
{
    std::printf("wait|%s|%.1f|%s|%s|%.1f|%s\n", wait, figure, unit, waitsFor, yardstick, goal);
    std::fflush(stdout);
}
