/*
 * Includes fstream but opens no stream; probe just returns 0.
 */
#include <fstream>
int probe() { return 0; }
