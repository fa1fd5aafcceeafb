/*
 * Reads the clock indirectly: the call sits in now_ticks(), in clock_header.hpp.
 */
#include "clock_header.hpp"
long probe() { return now_ticks(); }
