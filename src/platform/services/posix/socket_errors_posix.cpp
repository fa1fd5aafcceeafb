/*
 * Sorts errno values into a few kinds of connection failure; a code without a case of its own, 0
 * included, becomes other.
 */
#include "platform/services/socket_errors.hpp"

#include <cerrno>

namespace platform {

SocketFailure socket_failure(long os_error) {
    switch (os_error) {
        case ECONNREFUSED: return SocketFailure::refused;
        case ENETUNREACH:
        case ENETDOWN:
        case EHOSTUNREACH:
        case EHOSTDOWN: return SocketFailure::unreachable;
        case ETIMEDOUT: return SocketFailure::timed_out;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE: return SocketFailure::reset;
        default: return SocketFailure::other;
    }
}

}  // namespace platform
