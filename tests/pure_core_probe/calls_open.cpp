/*
 * Calls open through its own declaration, without including a header for it.
 */
#include <cstdio>
int open(const char*, int);
int probe() { return open("a", 0); }
