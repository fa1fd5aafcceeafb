#pragma once
// How far a failed HTTPS request got. A plain value the HTTPS client
// (https_client.hpp) throws, so the texts that tell a failure to the user
// are written without the client's I/O.
#include <stdexcept>
#include <string>

namespace update {

class HttpsError : public std::runtime_error {
public:
    enum class Kind {
        not_sent,           // could not be sent, or answered with an error status
        failed_after_sent,  // time-out or broken connection after sending
        too_large,          // body beyond the caller's cap
        aborted,            // the caller asked to stop
    };
    HttpsError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace update
