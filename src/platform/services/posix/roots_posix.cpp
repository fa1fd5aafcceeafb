/*
 * Builds the list of top-level places: home, the root, then the volumes below each mount parent.
 * The overload without arguments gathers the home folder and the user's mount parents from the
 * system and passes them to the one that does the work. There, one set of folder identities runs
 * through all the steps, so the first path to reach a folder keeps its place and later ones are
 * dropped. Whatever cannot be read is left out rather than reported.
 */
#include "platform/services/roots.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>
#include <utility>

#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"

namespace platform {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// Follows symbolic links, so a link to a folder is judged, and later identified, by its target.
bool stat_of(const std::string& path_text, struct stat& st) {
    return ::stat(text_to_path(path_text).c_str(), &st) == 0;
}

std::string labelled(const std::string& label, const std::string& path_text) {
    return label + " (" + display_text(path_text) + ")";
}

// As text, like every name read from the system: its bytes stay its own.
std::string current_user_name() {
    // The account database is asked first, by effective user id; the environment counts only where
    // that gives no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return native_name_to_text(pw->pw_name);
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return native_name_to_text(v);
    return {};
}

}  // namespace

std::vector<std::string> default_mount_parents(const std::string& user_name) {
    std::vector<std::string> parents;
    // A name with a separator (or a bare "." / "..") would point elsewhere.
    bool usable = !user_name.empty() && user_name.find('/') == std::string::npos && user_name != "." &&
                  user_name != "..";
    if (usable) {
        parents.push_back("/media/" + user_name);
        parents.push_back("/run/media/" + user_name);
    }
    parents.push_back("/mnt");
#ifdef __APPLE__
    parents.push_back("/Volumes");
#endif
    return parents;
}

std::vector<RootFolder> root_folders(const RootSources& sources) {
    std::vector<RootFolder> roots;
    // Device and inode together name a folder whatever path led to it; an insert that reports
    // false means it is listed already.
    std::set<Identity> shown;

    struct stat root_st;
    bool have_root = stat_of("/", root_st);
    // The root is always listed, so a home that is "/" itself adds nothing.
    if (have_root) shown.insert({root_st.st_dev, root_st.st_ino});

    struct stat st;
    if (!sources.home.empty() && stat_of(sources.home, st) && S_ISDIR(st.st_mode) &&
        shown.insert({st.st_dev, st.st_ino}).second)
        roots.push_back({labelled("主文件夹", sources.home), sources.home});
    if (have_root) roots.push_back({"根目录 (/)", "/"});

    for (const auto& parent : sources.mount_parents) {
        struct stat parent_st;
        if (!stat_of(parent, parent_st) || !S_ISDIR(parent_st.st_mode)) continue;
        std::vector<Path> names;
        try {
            names = list_folders(text_to_path(parent));
        } catch (const std::system_error&) {
            continue;  // e.g. another user's /run/media folder
        }
        std::vector<std::pair<std::string, std::string>> keyed;  // (lower-cased name, name)
        keyed.reserve(names.size());
        for (const auto& n : names) {
            std::string text = path_to_text(n);
            // The move takes effect inside emplace_back, after the key has been computed from the
            // intact text.
            keyed.emplace_back(core::to_lower_utf8(text), std::move(text));
        }
        // Stable, so names that differ only in case, such as "Data" and "data", stay in the order
        // list_folders gave them.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, name] : keyed) {
            std::string path = join_path_text(parent, name);
            if (!stat_of(path, st) || !S_ISDIR(st.st_mode)) continue;
            // A mounted file system has another device number than the folder holding it. With
            // /mnt on device 5, /mnt/usb on device 7 is kept and a plain folder /mnt/old on device
            // 5 is skipped.
            if (sources.only_mount_points && st.st_dev == parent_st.st_dev) continue;
            if (!shown.insert({st.st_dev, st.st_ino}).second) continue;
            roots.push_back({labelled(display_text(name), path), path});
        }
    }
    return roots;
}

std::vector<RootFolder> root_folders() {
    RootSources sources;
    sources.home = path_to_text(home_dir());
    sources.mount_parents = default_mount_parents(current_user_name());
    return root_folders(sources);
}

}  // namespace platform
