/*
 * Includes fcntl.h but calls nothing from it; probe returns 0.
 */
#include <fcntl.h>
int probe() { return 0; }
