/*
 * Includes future but starts no asynchronous work; probe returns 0.
 */
#include <future>
int probe() { return 0; }
