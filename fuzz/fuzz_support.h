// Shared by the fuzz targets: a scratch folder of the process's own for targets that read files,
// and the seed mode that writes a target's starting corpus.
//
// Seed mode: with TALVARON_FUZZ_SEEDS=<folder> in the environment, a target that has a seed
// writer writes its seeds into that folder at start-up and exits; scripts/fuzz.sh runs each
// target that way once before fuzzing it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvaron::fuzz {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

inline void WriteBytesTo(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteTextTo(const fs::path& path, std::string_view text) {
    WriteBytesTo(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One read of the whole file (byte-wise stream iterators, instrumented, took most of a run).
inline Bytes ReadBytesFrom(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    Bytes bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A folder of this process's own, emptied by Fresh() before each input and removed when the
// process ends normally. It lies in memory (/dev/shm) where there is such a folder and TMPDIR does
// not name another: the targets that read files spend most of their time in the file system.
class Scratch {
public:
    explicit Scratch(std::string_view target)
        : path_(Base() / ("talvaron-" + std::string(target) + "-" + std::to_string(::getpid()))) {}
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Fresh() {
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_, ec);
        return path_;
    }
    const fs::path& Path() const { return path_; }

private:
    static fs::path Base() {
        std::error_code ec;
        if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec)) return "/dev/shm";
        return fs::temp_directory_path(ec);
    }
    fs::path path_;
};

// Calls `write` with the seed folder and exits when seed mode is on; returns otherwise.
inline void SeedMode(const std::function<void(const fs::path&)>& write) {
    const char* folder = std::getenv("TALVARON_FUZZ_SEEDS");
    if (!folder || !*folder) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    write(folder);
    std::exit(0);
}

// Stops the run with a message when an invariant does not hold: libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

}  // namespace talvaron::fuzz
