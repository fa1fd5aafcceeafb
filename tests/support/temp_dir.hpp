#pragma once
// A fresh folder under the system's temporary directory, removed afterwards.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Creates a file (and its missing folders) holding `content`; returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view content = "");
    std::filesystem::path mkdir(const std::filesystem::path& relative);

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// Each entry of a folder, by its name as a lossless text, with its content.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder);

}  // namespace testsupport
