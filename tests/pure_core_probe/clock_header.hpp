/*
 * Reads the system clock inside an inline function that includers can call.
 */
#pragma once
#include <chrono>
inline long now_ticks() { return static_cast<long>(std::chrono::system_clock::now().time_since_epoch().count()); }
