// The built filora.exe read back through the system's own resource calls:
// the icon group with every size of resources/filora.ico, the manifest, the
// version resource with this program's texts and version and nothing of
// winpthreads. On Linux this file holds no test.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "filora_version.hpp"

namespace {

// The resource types by number, for the wide calls.
const LPCWSTR kIcon = MAKEINTRESOURCEW(3);
const LPCWSTR kGroupIcon = MAKEINTRESOURCEW(14);
const LPCWSTR kVersionInfo = MAKEINTRESOURCEW(16);
const LPCWSTR kManifest = MAKEINTRESOURCEW(24);

// Every UTF-8 byte yields at most one UTF-16 unit, so a buffer as long as the input always
// suffices; the second resize cuts it to the count written. "©" is two bytes and one unit. Empty
// or unconvertible input gives an empty string.
std::wstring wide(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                                   static_cast<int>(out.size())));
    return out;
}

// Binary mode keeps line ends and zero bytes as they are, which the exact comparisons below need.
// A file that cannot be opened reads as empty, so callers see a mismatch rather than an error.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Width, height and colour depth of each image; 256 is written as 0.
using IconSize = std::tuple<int, int, int>;

// Reads the little-endian image count at offset 4, then one 16-byte directory entry per image
// after the 6-byte header. Equal entries collapse in the set.
std::set<IconSize> sizes_in_ico_file(const std::string& bytes) {
    std::set<IconSize> out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 6) return out;
    const int count = p[4] | (p[5] << 8);
    // The second condition stops at a truncated directory: with 30 bytes and a count of 2, the
    // first entry ends at 22 and is read, the second would end at 38 and is not.
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= static_cast<int>(bytes.size()); ++i) {
        const unsigned char* e = p + 6 + 16 * i;
        out.insert({e[0] ? e[0] : 256, e[1] ? e[1] : 256, e[6] | (e[7] << 8)});
    }
    return out;
}

class ProgramResources : public ::testing::Test {
protected:
    // Maps the program as data, so none of its code runs. A failed assertion here skips the test
    // body, but TearDown still runs, hence its null check.
    void SetUp() override {
        program_ = LoadLibraryExW(wide(FILORA_PROGRAM_FILE).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(program_, nullptr) << FILORA_PROGRAM_FILE << ": error " << GetLastError();
    }
    void TearDown() override {
        if (program_) FreeLibrary(program_);
    }

    // Copies the resource out, so the result stays valid after the module is freed. The length
    // comes from SizeofResource because the data may contain zero bytes. A missing resource gives
    // an empty string. Note that FindResourceW takes the name before the type, the reverse of this
    // helper.
    static std::string resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        return data ? std::string(static_cast<const char*>(data), SizeofResource(module, found)) : std::string();
    }

    // Lists the names of one resource type, writing numbered ones as "#1". The callback cannot
    // capture, as it must convert to a plain function pointer, so the vector travels through the
    // LONG_PTR argument. With no resource of that type the result is empty.
    static std::vector<std::wstring> names_of(HMODULE module, LPCWSTR type) {
        std::vector<std::wstring> out;
        EnumResourceNamesW(
            module, type,
            [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
                auto& names = *reinterpret_cast<std::vector<std::wstring>*>(list);
                names.push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                                     : std::wstring(name));
                // TRUE asks for the next name; FALSE would end the listing after the first and
                // hide a second resource.
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&out));
        return out;
    }

    HMODULE program_ = nullptr;
};

TEST_F(ProgramResources, TheFirstIconGroupHoldsEverySizeOfTheIconFile) {
    // One group, so Explorer, the taskbar and Alt+Tab cannot pick another.
    EXPECT_EQ(names_of(program_, kGroupIcon), std::vector<std::wstring>{L"#1"});
    const std::string group = resource(program_, kGroupIcon, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    const auto* p = reinterpret_cast<const unsigned char*>(group.data());
    const int count = p[4] | (p[5] << 8);
    // Entries here take 14 bytes, not the 16 of the .ico file, because a 2-byte resource id
    // replaces the 4-byte file offset. Eight images make 6 + 14 * 8 = 118 bytes.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<IconSize> sizes;
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = p + 6 + 14 * i;
        // Reads the size exactly as sizes_in_ico_file does, 0 becoming 256, so that the two sets
        // can be compared.
        sizes.insert({e[0] ? e[0] : 256, e[1] ? e[1] : 256, e[6] | (e[7] << 8)});
        // Each image of the group is there, as large as the group says.
        const DWORD bytes = e[8] | (e[9] << 8) | (e[10] << 16) | (static_cast<DWORD>(e[11]) << 24);
        const int id = e[12] | (e[13] << 8);
        EXPECT_EQ(resource(program_, kIcon, MAKEINTRESOURCEW(id)).size(), bytes) << "image " << id;
    }
    const auto in_file = sizes_in_ico_file(read_all(std::string(FILORA_SOURCE_DIR) + "/resources/filora.ico"));
    EXPECT_EQ(sizes, in_file);
    // What Windows asks for at 100-200 %: small icons 16-32, large ones 32-64, and 256 for Explorer's views.
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        EXPECT_TRUE(sizes.count({size, size, 32})) << size << "x" << size << " missing";
        // The system finds that size exactly, not a stretched neighbour.
        HANDLE icon = LoadImageW(program_, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        // GetIconInfo hands over fresh copies of both bitmaps, which the caller must delete
        // besides destroying the icon itself.
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP bitmap{};
        // A monochrome icon has no colour bitmap, and its mask then stacks two images, doubling
        // the height; the width is right in either case.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

TEST_F(ProgramResources, TheManifestDeclaresDpiCommonControlsSystemsAndLongPaths) {
    EXPECT_EQ(names_of(program_, kManifest), std::vector<std::wstring>{L"#1"});
    const std::string manifest = resource(program_, kManifest, MAKEINTRESOURCEW(1));
    // Compared byte for byte, so even a changed line end in the embedded copy fails.
    EXPECT_EQ(manifest, read_all(std::string(FILORA_SOURCE_DIR) + "/resources/filora.manifest"));
    for (const char* declared : {
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             ">true/pm</dpiAware>",
             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
             "level=\"asInvoker\"",
         })
        EXPECT_NE(manifest.find(declared), std::string::npos) << declared;
    // The test programs carry the same, so they run as the program does.
    EXPECT_EQ(resource(GetModuleHandleW(nullptr), kManifest, MAKEINTRESOURCEW(1)), manifest);
}

// The manifest takes effect: the process is per-monitor DPI aware. Windows
// 10 1703 on takes PerMonitorV2, a system without V2 the PerMonitor after
// it, so either kind passes (Wine's contexts tell the two apart unreliably).
TEST_F(ProgramResources, TheTestProgramRunsPerMonitorDpiAware) {
    using GetContext = void*(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(void*);
    // user32.dll is already loaded in the process, so this takes no reference and nothing has to
    // be freed.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // Looked up at run time, since a direct call would keep the test program from starting on a
    // Windows without these functions. The step through void* avoids the compiler's warning about
    // casting between function types.
    auto get_context = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto awareness_of = reinterpret_cast<AwarenessOf>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!get_context || !awareness_of) GTEST_SKIP() << "this system has no DPI awareness contexts";
    constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    EXPECT_EQ(awareness_of(get_context()), kPerMonitorAware);
}

std::wstring version_value(const std::vector<char>& block, const std::wstring& path) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"<none>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_F(ProgramResources, TheVersionResourceNamesThisProgramAndItsVersion) {
    const std::wstring file = wide(FILORA_PROGRAM_FILE);
    DWORD ignored = 0;
    // A size of 0 means failure, such as a file without a version resource.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));

    // kVersion is "v1.0.7": the numbers of project(VERSION).
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(filora::kVersion, "v%u.%u.%u", &major, &minor, &patch), 3);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\" selects the fixed, language-independent part; the pointer stays valid only
    // as long as the block.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers, the higher-ranking one on top: 1.0.7 gives 0x00010000
    // here and 0x00070000 below, the fourth number being 0.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Simplified Chinese first, then the English fallback, both in UTF-16.
    WORD* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                               &length));
    // Two pairs of language and code page, each number a 2-byte WORD. 1200 is 0x04b0, so the pairs
    // spell the block names 080404b0 and 040904b0 used below.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(std::vector<WORD>(translations, translations + 4), (std::vector<WORD>{0x0804, 1200, 0x0409, 1200}));

    // Skips the leading "v": "v1.0.7" is compared as "1.0.7".
    const std::wstring version = wide(filora::kVersion + 1);
    const std::wstring copyright = wide(filora::kCopyright);
    EXPECT_EQ(copyright, L"\u00A9 2026 \u6F84\u5E8F\u5DE5\u4F5C\u5BA4 \u7248\u6743\u6240\u6709");
    struct Expected {
        const wchar_t* language;
        const wchar_t* key;
        std::wstring value;
    };
    const std::wstring title = L"\u6F84\u5E8F\u00B7\u6279\u91CF\u6587\u4EF6\u91CD\u547D\u540D\u5DE5\u5177";
    const Expected expected[] = {
        {L"080404b0", L"ProductName", title},
        {L"080404b0", L"FileDescription", title},
        {L"080404b0", L"CompanyName", L"\u6F84\u5E8F\u5DE5\u4F5C\u5BA4"},
        {L"080404b0", L"LegalCopyright", copyright},
        {L"080404b0", L"FileVersion", version},
        {L"080404b0", L"ProductVersion", version},
        {L"080404b0", L"OriginalFilename", L"filora.exe"},
        {L"040904b0", L"ProductName", L"Filora"},
        {L"040904b0", L"FileDescription", L"Filora batch file renamer"},
        {L"040904b0", L"CompanyName", L"\u6F84\u5E8F\u5DE5\u4F5C\u5BA4"},
        {L"040904b0", L"LegalCopyright", copyright},
        {L"040904b0", L"FileVersion", version},
        {L"040904b0", L"ProductVersion", version},
    };
    for (const auto& e : expected) {
        // Gives, for example, \StringFileInfo\040904b0\ProductName. These paths are pure ASCII, so
        // narrowing them unit by unit for the failure message loses nothing.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + e.language + L"\\" + e.key;
        EXPECT_EQ(version_value(block, path), e.value) << std::string(path.begin(), path.end());
    }
}

TEST_F(ProgramResources, NothingOfWinpthreadsVersionResourceIsLinkedIn) {
    EXPECT_EQ(names_of(program_, kVersionInfo), std::vector<std::wstring>{L"#1"});
    // Searches the whole program file, not just its resources, so the texts are found wherever
    // they were linked in.
    const std::string bytes = read_all(FILORA_PROGRAM_FILE);
    ASSERT_FALSE(bytes.empty());
    for (const std::string text : {"WinThreads", "MingW-W64 Project"}) {
        std::string utf16;
        // Puts a zero byte after each ASCII character, which is its UTF-16LE form: "Wi" becomes 57
        // 00 69 00. The braces matter, as parentheses would select the constructor taking a count
        // and a character.
        for (char c : text) utf16 += std::string{c, '\0'};
        EXPECT_EQ(bytes.find(utf16), std::string::npos) << text << " (UTF-16)";
        EXPECT_EQ(bytes.find(text), std::string::npos) << text;
    }
}

}  // namespace

#endif  // _WIN32
