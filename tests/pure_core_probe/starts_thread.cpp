// <pthread.h> cannot be stopped: the standard library's own headers use it.
#include <pthread.h>
void* work(void*) { return nullptr; }
bool probe() {
    pthread_t thread;
    return pthread_create(&thread, nullptr, work, nullptr) == 0;
}
