/*
 * Sorts Winsock error codes into the few SocketFailure kinds. A code not listed, 0 included, comes
 * back as other, so the caller has to know beforehand that something failed.
 */
#include "platform/services/socket_errors.hpp"

#include <winsock2.h>

namespace platform {

SocketFailure socket_failure(long os_error) {
    switch (os_error) {
        case WSAECONNREFUSED: return SocketFailure::refused;
        case WSAENETUNREACH:
        case WSAENETDOWN:
        case WSAEHOSTUNREACH:
        case WSAEHOSTDOWN: return SocketFailure::unreachable;
        case WSAETIMEDOUT: return SocketFailure::timed_out;
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN: return SocketFailure::reset;
        default: return SocketFailure::other;
    }
}

}  // namespace platform
