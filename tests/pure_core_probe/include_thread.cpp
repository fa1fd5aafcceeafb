/*
 * Yields the calling thread's time slice without starting another thread.
 */
#include <thread>
void probe() { std::this_thread::yield(); }
