#include "update/core/check_failure.hpp"

#include "update/core/https_error.hpp"
#include "update/core/version_record.hpp"

namespace update {

namespace {

enum class CheckFailureClass {
    cannot_connect,  // not sent, or answered with an HTTP error status
    malformed,       // the record is not JSON
    other,           // anything else: time-out after sending, not an object, ...
};

CheckFailure make(CheckFailureClass c, const std::string& error) {
    switch (c) {
    case CheckFailureClass::cannot_connect:
        return {"无法连接到更新服务器：" + error + "\n请检查网络连接。"};
    case CheckFailureClass::malformed:
        return {"更新信息格式错误：" + error + "\n请稍后重试或联系开发者。"};
    case CheckFailureClass::other:
        break;
    }
    return {"检查更新时发生错误：" + error};
}

}  // namespace

CheckFailure describe_check_failure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpsError& e) {
        return make(e.kind() == HttpsError::Kind::not_sent ? CheckFailureClass::cannot_connect
                                                           : CheckFailureClass::other,
                    e.what());
    } catch (const RecordError& e) {
        return make(e.kind() == RecordError::Kind::malformed_json ? CheckFailureClass::malformed
                                                                  : CheckFailureClass::other,
                    e.what());
    } catch (const std::exception& e) {
        return make(CheckFailureClass::other, e.what());
    } catch (...) {
        return make(CheckFailureClass::other, "未知错误");
    }
}

}  // namespace update
