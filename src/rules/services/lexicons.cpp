#include "rules/services/lexicons.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "rules/core/pinyin_readings.hpp"

namespace rules {

namespace {

// One dictionary: read once, by whichever thread asks first; the others wait for it.
template <typename T>
class Once {
public:
    template <typename Read>
    const T* get(Read read) const {
        std::call_once(once_, [&] {
            value_ = read();
            done_.store(true, std::memory_order_release);
        });
        return value_.get();
    }
    bool done() const { return done_.load(std::memory_order_acquire); }

private:
    mutable std::once_flag once_;
    mutable std::unique_ptr<T> value_;
    mutable std::atomic<bool> done_{false};
};

class ServiceLexicons final : public Lexicons {
public:
    const TextConversion* conversion(std::string_view name) const override {
        return slot(name).get([name] { return open_conversion(name); });
    }
    const PinyinReadings* pinyin() const override {
        return pinyin_.get([] { return read_pinyin_readings(); });
    }
    bool ready(std::string_view name) const override { return name == "pinyin" ? pinyin_.done() : slot(name).done(); }

private:
    const Once<TextConversion>& slot(std::string_view name) const {
        const std::lock_guard lock(mutex_);
        return conversions_[std::string(name)];  // std::map: a slot never moves
    }

    mutable std::mutex mutex_;
    mutable std::map<std::string, Once<TextConversion>, std::less<>> conversions_;
    Once<PinyinReadings> pinyin_;
};

}  // namespace

const Lexicons& service_lexicons() {
    // Never destroyed: a worker may still convert while the program ends.
    static const ServiceLexicons* const lexicons = new ServiceLexicons;
    return *lexicons;
}

}  // namespace rules
