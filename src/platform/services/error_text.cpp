#include "platform/services/error_text.hpp"

#include <string_view>

namespace platform {

namespace {

class ErrnoCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "errno"; }
    std::string message(int code) const override { return errno_text(code); }
    std::error_condition default_error_condition(int code) const noexcept override {
        return std::error_condition(code, std::generic_category());
    }
};

}  // namespace

const std::error_category& errno_category() {
    static const ErrnoCategory category;
    return category;
}


std::string error_text(const std::exception& error) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (!system) return error.what();
    // what() is "{context}: {message}" or the message alone: the context stays,
    // the message is told in the user's words.
    const std::string what = system->what();
    const std::string message = system->code().message();
    const std::string text = error_text(system->code());
    if (what == message) return text;
    const std::string tail = ": " + message;
    if (what.size() >= tail.size() && std::string_view(what).substr(what.size() - tail.size()) == tail)
        return what.substr(0, what.size() - tail.size()) + ": " + text;
    return text;
}

}  // namespace platform
