/*
 * Gives callers a fixed value, 1, through an inline function.
 */
#pragma once
inline int listed() { return 1; }
