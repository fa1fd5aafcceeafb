/*
 * Supplies the program's arguments, current folder and optional record path, reading them as
 * UTF-16 from Windows.
 */
#include "platform/services/command_line.hpp"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/services/file_names.hpp"

namespace platform {

std::vector<std::string> command_line_args(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return args;
    // Word 0 is the program itself. The words share one block, released by the single LocalFree
    // below.
    for (int i = 1; i < count; ++i) args.push_back(native_name_to_text(std::wstring(words[i])));
    LocalFree(words);
    return args;
}

std::string current_dir_text() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::string("C:\\") : path_to_text(dir);
}

std::optional<Path> opened_paths_record() {
    const wchar_t* file = _wgetenv(L"FILORA_RECORD_OPENED");
    // A variable set to nothing counts as unset.
    if (!file || !*file) return std::nullopt;
    return Path(file);
}

}  // namespace platform
