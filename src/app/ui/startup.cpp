#include "app/ui/startup.hpp"

#include <iostream>

#include "ui/interp.hpp"

namespace app {

int run_guarded(ui::Prompts* prompts, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::string error = e.what();
        if (prompts) {
            try {
                prompts->error("", "程序错误",
                               "程序启动时发生错误:\n" + error +
                                   "\n\n请尝试以下解决方案：\n1. 检查网络连接\n2. 重新启动程序\n3. 联系技术支持");
            } catch (...) {
                // No window can be shown; the console still gets the story.
            }
        }
        std::cout << "程序启动时出错: " << error << std::endl;
        tk::report_callback_failure("start-up", std::current_exception());
        return 1;
    }
}

}  // namespace app
