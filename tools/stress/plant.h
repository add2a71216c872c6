#pragma once

struct Options;

// The self-test of the checks: for each planted fault, a fresh business database gets a few
// consistent documents through the screens' own functions, the checks must find nothing, then
// the faulty rows are written and the checks must report exactly the invariants they break.
// Returns 0 when every fault was reported as it should be.
int plantFaults(const Options &options);
