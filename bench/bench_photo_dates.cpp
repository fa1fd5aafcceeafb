// The preview's file reads for 10,000 photos when the rules ask for the date
// taken, once each photo has been read (the cache is warm, as it is from the
// second key on), against the same status reads without the dates.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/photo_dates.hpp"
#include "rename/services/preview_files.hpp"

namespace {

namespace fs = std::filesystem;

// A small JPEG: SOI, an APP1 holding a little-endian TIFF structure whose EXIF
// IFD carries DateTimeOriginal, a scan, EOI.
std::string photo() {
    const std::string tiff = std::string("II*\0\x08\0\0\0", 8) +
                             std::string("\x01\0\x69\x87\x04\0\x01\0\0\0\x1a\0\0\0\0\0\0\0", 18) +
                             std::string("\x01\0\x03\x90\x02\0\x14\0\0\0\x2c\0\0\0\0\0\0\0", 18) +
                             std::string("2023:08:15 09:30:05\0", 20);
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const std::size_t n = exif.size() + 2;
    return std::string("\xFF\xD8\xFF\xE1", 4) + static_cast<char>(n >> 8) + static_cast<char>(n & 255) + exif +
           std::string("\xFF\xDA\0\x08\1\1\0\0\x3f\0\x12\x34\xFF\xD9", 14) + std::string(2000, '\x55');
}

struct Photos {
    fs::path folder;
    std::vector<std::string> files;
    explicit Photos(int count) {
        std::string tmpl = (platform::temp_dir() / "filora-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        folder = tmpl;
        const std::string bytes = photo();
        for (int i = 0; i < count; ++i) {
            const fs::path path = folder / ("IMG_" + std::to_string(10000 + i) + ".jpg");
            std::ofstream(path, std::ios::binary) << bytes;
            files.push_back(platform::path_to_text(path));
        }
    }
    ~Photos() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_PreviewFiles(benchmark::State& state) {
    Photos photos(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(renaming::read_preview_files(photos.files));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PreviewFilesWithDates(benchmark::State& state) {
    Photos photos(static_cast<int>(state.range(0)));
    renaming::PhotoDateCache cache;
    {
        auto found = renaming::read_preview_files(photos.files);
        renaming::read_photo_dates(photos.files, found, cache);
        if (!found[0] || !found[0]->taken) throw std::runtime_error("the photo's date was not read");
    }
    for (auto _ : state) {
        auto found = renaming::read_preview_files(photos.files);
        renaming::read_photo_dates(photos.files, found, cache);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PreviewFiles)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_PreviewFilesWithDates)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
