/*
 * Gives tests a scratch folder of their own, with helpers to fill it and read it back. The
 * constructor creates a uniquely named folder or throws, so path_ names a real folder from then
 * on, and the destructor deletes it with its contents. Both write and mkdir resolve their argument
 * against path_.
 */
#include "support/temp_dir.hpp"

#include "platform/services/file_names.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

#ifdef _WIN32
TempDir::TempDir() {
    // Shared by every instance in the process, so two folders made within one clock tick still
    // differ, ending in -1 and -2.
    static unsigned counter = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate = base / ("filora-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount64()) + "-" + std::to_string(++counter));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // Only a name collision is worth another try; other errors end the loop and reach the
        // throw.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "filora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}
#endif

TempDir::~TempDir() {
    std::error_code ec;
#ifndef _WIN32
    // Restore permissions that a test may have taken away, so removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Must run before increment, which opens the folder to descend into it.
        if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
#endif
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative, std::string_view content) {
    // An absolute argument would replace path_ instead of extending it.
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::filesystem::path TempDir::mkdir(const std::filesystem::path& relative) {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
}

// A file that cannot be opened reads as an empty string, without an exception.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    // Subfolders are not descended into; the map orders entries by name, whatever order the
    // iterator yields.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out[platform::path_to_text(e.path().filename())] = read_file(e.path());
    return out;
}

}  // namespace testsupport
