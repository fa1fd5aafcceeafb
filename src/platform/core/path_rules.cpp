/*
 * Turns a path and the folder it is relative to into one tidy path, by POSIX or Windows rules. It
 * works on the text alone and never asks the disk, so ".." removes the step written before it even
 * where that step is a symbolic link. Each public function first settles the root, then leaves the
 * remaining steps to normalized.
 */
#include "platform/core/path_rules.hpp"

#include <vector>

namespace platform {

namespace {

// Joins `root` and the steps of `rest`, dropping "." and empty steps and
// letting ".." take back the step before it.
std::string normalized(std::string root, std::string_view rest, std::string_view separators, char separator) {
    // The steps are views into `rest`, which has to stay alive until they are joined.
    std::vector<std::string_view> steps;
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = rest.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view step = rest.substr(pos, end - pos);
        if (step == "..") {
            // Under a root a surplus ".." is dropped, so "/../a" gives "/a". Without one it is
            // kept, and a kept ".." must not be cancelled by the next: "../../a" stays as it is.
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else if (root.empty())
                steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        pos = end + 1;
    }
    std::string out = std::move(root);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // No separator goes before the first step, so a root has to bring its own, as "/" does.
        if (i > 0) out.push_back(separator);
        out.append(steps[i]);
    }
    return out.empty() ? std::string(".") : out;
}

bool is_windows_separator(char c) { return c == '\\' || c == '/'; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The parts of a Windows root: "C:" or "\\server\share" (its name), and
// whether a separator follows it.
struct WindowsRoot {
    std::string_view name;
    bool from_top = false;
    std::string_view rest;
};

// "C:\x" gives the name "C:", from_top and the rest "x"; "C:x" gives the same without from_top;
// "\x" gives an empty name with from_top.
WindowsRoot windows_root(std::string_view path) {
    WindowsRoot root;
    std::size_t n = 0;
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        n = 2;
    } else if (path.size() >= 2 && is_windows_separator(path[0]) && is_windows_separator(path[1])) {
        // \\server\share: the share is part of the root, no ".." goes above it.
        std::size_t server_end = path.find_first_of("\\/", 2);
        if (server_end == std::string_view::npos) server_end = path.size();
        std::size_t share_end = server_end < path.size() ? path.find_first_of("\\/", server_end + 1) : server_end;
        n = share_end == std::string_view::npos ? path.size() : share_end;
        root.from_top = true;
    }
    root.name = path.substr(0, n);
    if (n < path.size() && is_windows_separator(path[n])) {
        root.from_top = true;
        // One separator is skipped here; further ones become empty steps, which normalized drops.
        ++n;
    }
    root.rest = path.substr(n);
    return root;
}

std::string windows_root_text(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out + "\\";
}

bool same_drive(std::string_view a, std::string_view b) {
    return a.size() == 2 && b.size() == 2 && ascii_upper(a[0]) == ascii_upper(b[0]) && a[1] == b[1];
}

}  // namespace

std::string posix_absolute_path(std::string_view path, std::string_view folder) {
    if (!path.empty() && path.front() == '/') return normalized("/", path, "/", '/');
    std::string whole(folder);
    whole.push_back('/');
    whole.append(path);
    // An empty `path` yields the folder itself, and a relative folder yields a relative result.
    if (whole.front() == '/') return normalized("/", whole, "/", '/');
    return normalized("", whole, "/", '/');
}

// With the folder "C:\a", "\b" gives "C:\b", while "b" and "c:b" both give "C:\a\b". "D:b" gives
// "D:\b", since the folder says nothing about a place on another drive.
std::string windows_absolute_path(std::string_view path, std::string_view folder) {
    const WindowsRoot own = windows_root(path);
    const WindowsRoot base = windows_root(folder);
    std::string_view name = own.name;
    std::string rest;
    if (own.from_top) {
        if (name.empty()) name = base.name;
        rest = own.rest;
    } else if (own.name.empty() || same_drive(own.name, base.name)) {
        name = base.name;
        rest = std::string(base.rest) + "\\" + std::string(own.rest);
    } else {
        rest = own.rest;
    }
    if (name.empty()) return normalized("", rest, "\\/", '\\');
    return normalized(windows_root_text(name), rest, "\\/", '\\');
}

}  // namespace platform
