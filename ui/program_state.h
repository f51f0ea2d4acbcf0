// Every module of the program back in its state at start-up, for whatever runs the program more
// than once in one process (the tests, the fuzz targets, the benchmarks).
#pragma once

namespace lptprog {

// The installed port backend and the end action are kept: they are the process's surroundings,
// not the program's state.
void reset_program_state();

}  // namespace lptprog
