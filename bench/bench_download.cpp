// Download throughput of the archive path (HTTPS client, 8192-byte blocks to
// a new file, progress arithmetic as the worker does it) against the curl
// command line doing the same work: the same local URL into a new file in a
// folder on the same disk. Also the peak memory the transfer takes.
//
//   bench_download [--download_mib=N] [benchmark flags]
//
// N defaults to 1024 (1 GiB); CI passes a small N. Needs python3, openssl
// and curl, like the tests' HTTPS server.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/https_server.hpp"
#include "support/temp_dir.hpp"
#include "update/services/archive_download.hpp"
#include "update/core/progress_texts.hpp"

extern char** environ;

namespace {

std::int64_t g_bytes = 1024LL << 20;
std::unique_ptr<testsupport::HttpsServer> g_server;

double peak_rss_mib() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;  // Linux reports KiB
}

void ensure_server() {
    if (g_server) return;
    g_server = std::make_unique<testsupport::HttpsServer>();
    testsupport::Route r;
    r.generate = g_bytes;
    r.chunk = 256 * 1024;
    g_server->set_route("/archive.zip", r);
}

void BM_DownloadArchive(benchmark::State& state) {
    update::init_https();
    ensure_server();
    update::HttpsOptions options;
    options.ca_file = g_server->ca_file();
    double rss_before = peak_rss_mib();
    for (auto _ : state) {
        testsupport::TempDir dir;
        std::int64_t downloaded = 0;
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        std::string status, speed;
        auto path = update::download_archive(
            g_server->url("/archive.zip"), dir.path(), "v9.9.9",
            [&](std::int64_t n, std::int64_t size, std::int64_t total) {
                downloaded = n * size;
                if (total > 0) {
                    auto now = std::chrono::steady_clock::now();
                    if (now - last >= std::chrono::milliseconds(500)) {
                        speed = update::speed_text(
                            downloaded, std::chrono::duration<double>(now - start).count(), total);
                        last = now;
                    }
                    status = update::transfer_status_text(downloaded, total);
                }
                return true;
            },
            [] { return true; }, options);
        if (static_cast<std::int64_t>(std::filesystem::file_size(path)) != g_bytes)
            state.SkipWithError("short download");
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["peak_rss_growth_MiB"] = peak_rss_mib() - rss_before;
}

// The HTTPS client alone, discarding the body: where the time goes when
// nothing is written.
void BM_StreamDiscard(benchmark::State& state) {
    update::init_https();
    ensure_server();
    update::HttpsOptions options;
    options.ca_file = g_server->ca_file();
    struct Discard : update::StreamHandler {
        std::int64_t received = 0;
        void on_response(std::int64_t) override {}
        bool on_data(const char*, std::size_t size) override {
            received += static_cast<std::int64_t>(size);
            return true;
        }
    };
    for (auto _ : state) {
        Discard sink;
        update::https_stream(g_server->url("/archive.zip"), sink, options);
        if (sink.received != g_bytes) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

void BM_CurlCommandLine(benchmark::State& state) {
    ensure_server();
    std::string url = g_server->url("/archive.zip");
    std::string ca = g_server->ca_file();
    for (auto _ : state) {
        testsupport::TempDir dir;  // where the archive path writes, made and removed in the time as there
        std::string file = (dir.path() / "archive.zip").string();
        std::vector<char*> argv = {const_cast<char*>("curl"), const_cast<char*>("-sS"),
                                   const_cast<char*>("--cacert"), ca.data(),
                                   const_cast<char*>("-o"), file.data(),
                                   url.data(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl not found");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
        else if (static_cast<std::int64_t>(std::filesystem::file_size(file)) != g_bytes)
            state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

BENCHMARK(BM_DownloadArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StreamDiscard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const char* flag = "--download_mib=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            g_bytes = std::atoll(argv[i] + std::strlen(flag)) << 20;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.reset();
    return 0;
}
