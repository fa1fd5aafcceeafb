#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <memory>
#include <vector>

#include "core/text_codecs.hpp"

namespace core {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::optional<std::u32string> decode_code_page_936(std::string_view bytes) {
    if (bytes.empty()) return std::u32string();
    if (bytes.size() > 0x3FFFFFFF) return std::nullopt;  // beyond ICU's int32 lengths
    UErrorCode status = U_ZERO_ERROR;
    // ICU's "GBK" is windows-936-2000, the table of code page 936.
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("GBK", &status));
    if (U_FAILURE(status)) return std::nullopt;
    // Stop at the first byte sequence without a mapping instead of substituting.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::vector<UChar> units(bytes.size() * 2 + 1);
    int32_t n = ucnv_toUChars(conv.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;

    std::u32string out;
    out.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(units.data(), i, n, cp);
        out.push_back(static_cast<char32_t>(cp));
    }
    return out;
}

}  // namespace core
