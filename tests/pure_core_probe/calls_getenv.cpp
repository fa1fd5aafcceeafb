/*
 * Reads the environment and tells whether HOME is set there.
 */
#include <cstdlib>
bool probe() { return std::getenv("HOME") != nullptr; }
