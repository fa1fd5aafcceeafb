#include "platform/services/ui_fonts.hpp"

namespace platform {

// GDI gives a missing family its default face, often a serif one with other
// metrics. The first names are the same font under its English names (a
// system may list it only so); then the Chinese sans faces of other Windows
// versions and of common installs; then Latin sans faces, whose Chinese text
// Windows' font linking supplies.
std::vector<std::string> ui_font_stand_ins() {
    return {"Microsoft YaHei",   "Microsoft YaHei UI", "DengXian",           "SimHei",
            "Microsoft JhengHei", "Noto Sans CJK SC",  "Noto Sans SC",       "Source Han Sans SC",
            "WenQuanYi Micro Hei", "Segoe UI",          "Tahoma"};
}

}  // namespace platform
