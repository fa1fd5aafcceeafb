#include "support/fat_disk.hpp"

#include <cstdlib>

#ifndef _WIN32
#include <sys/statfs.h>
#endif

namespace testsupport {

namespace {

// Runs a command line built from test-owned paths only; true on exit status 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

bool is_mounted_fat(const std::filesystem::path& root) {
#ifdef _WIN32
    (void)root;
    return false;
#else
    // The mount point's own device differs from its parent's once mounted.
    struct statfs here, above;
    if (statfs(root.c_str(), &here) != 0 || statfs(root.parent_path().c_str(), &above) != 0) return false;
    return here.f_type != above.f_type;
#endif
}

}  // namespace

FatDisk::FatDisk() {
#ifdef _WIN32
    unavailable_ = "FAT images are mounted only on Linux";
#else
    const auto image = dir_.path() / "card.img";
    root_ = dir_.path() / "card";
    std::filesystem::create_directories(root_);
    if (!run("mkfs.vfat -C " + quoted(image) + " 8192")) {
        unavailable_ = "mkfs.vfat (dosfstools) is missing or failed";
        return;
    }
    if (run("mount -o loop " + quoted(image) + " " + quoted(root_)) && is_mounted_fat(root_)) {
        how_ = "loop";
        return;
    }
    // Without the kernel's caching of lookups: FUSE would keep "A.TXT" as a
    // name of the entry "a.txt" after that entry moved away, where a kernel
    // FAT disk finds the name free.
    if (run("fusefat -o rw+,entry_timeout=0,negative_timeout=0,attr_timeout=0 " + quoted(image) + " " +
            quoted(root_)) &&
        is_mounted_fat(root_)) {
        how_ = "fusefat";
        return;
    }
    unavailable_ = "neither a loop mount (needs root and vfat in the kernel) nor fusefat (needs /dev/fuse) works here";
#endif
}

FatDisk::~FatDisk() {
    if (how_ == "loop") run("umount " + quoted(root_));
    if (how_ == "fusefat") run("fusermount -u " + quoted(root_)) || run("umount " + quoted(root_));
}

}  // namespace testsupport
