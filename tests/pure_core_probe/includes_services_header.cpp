/*
 * Returns listed()'s value, reaching it through a header under area/services.
 */
#include "area/services/listing.hpp"
int probe() { return listed(); }
