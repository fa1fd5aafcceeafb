/*
 * Tries to open a file named "a" and reports success.
 */
#include <cstdio>
bool probe() { return std::fopen("a", "r") != nullptr; }
