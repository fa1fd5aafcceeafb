#pragma once
// A real FAT file system for tests: an image made by mkfs.vfat, mounted with
// a loop mount where the kernel and our rights allow, else through fusefat
// (FUSE, no root needed). Removed and unmounted afterwards.
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace testsupport {

class FatDisk {
public:
    FatDisk();
    ~FatDisk();
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    // Empty when mounted; otherwise why no FAT disk could be had (for a skip).
    const std::string& unavailable() const { return unavailable_; }
    const std::filesystem::path& root() const { return root_; }
    std::string how() const { return how_; }

private:
    TempDir dir_;
    std::filesystem::path root_;
    std::string how_;
    std::string unavailable_;
};

}  // namespace testsupport
