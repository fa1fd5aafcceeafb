#pragma once
// What a socket's error code (curl's CURLINFO_OS_ERRNO: errno on POSIX,
// WSAGetLastError() on Windows) says of a failed connection.
namespace platform {

enum class SocketFailure {
    other,
    refused,      // nothing listens at the address
    unreachable,  // no route: the network is down or the host unreachable
    timed_out,    // no answer in time
    reset,        // the other side dropped the connection
};

SocketFailure socket_failure(long os_error);

}  // namespace platform
