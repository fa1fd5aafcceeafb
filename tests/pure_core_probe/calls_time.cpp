/*
 * Returns the current calendar time, converted to long, through unqualified time.
 */
#include <ctime>
long probe() { return static_cast<long>(time(nullptr)); }
