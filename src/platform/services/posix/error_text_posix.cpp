#include "platform/services/error_text.hpp"

#include <locale.h>
#include <string.h>

#include <cerrno>

#include "core/failure_texts.hpp"

namespace platform {

namespace {

// The user's language for messages (LC_ALL, LC_MESSAGES or LANG), with
// UTF-8 for the characters whatever the user's character set: the program
// itself runs in the "C" locale, whose strerror is English.
locale_t user_messages_locale() {
    static const locale_t locale = []() -> locale_t {
        locale_t base = nullptr;
        for (const char* utf8 : {"C.UTF-8", "C.utf8"})
            if ((base = newlocale(LC_CTYPE_MASK, utf8, nullptr))) break;
        if (!base) return nullptr;
        locale_t user = newlocale(LC_MESSAGES_MASK, "", base);
        if (!user) freelocale(base);
        return user;
    }();
    return locale;
}

}  // namespace

std::string errno_text(int error) {
    if (error == EBUSY || error == ETXTBSY) return core::kFileInUseText;
    std::string text;
    if (const locale_t locale = user_messages_locale()) text = core::tidy_system_message(strerror_l(error, locale));
    if (text.empty()) text = core::tidy_system_message(std::generic_category().message(error));
    return text;
}

std::string error_text(const std::error_code& code) {
    const std::error_category& c = code.category();
    if (code && (c == errno_category() || c == std::generic_category() || c == std::system_category()))
        return errno_text(code.value());
    return code.message();
}

}  // namespace platform
