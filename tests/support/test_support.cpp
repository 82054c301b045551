/*
 * Gives tests a throwaway folder and whole-file reads and writes that pass bytes through
 * unchanged.
 */
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

namespace talvaron::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // Shared by all instances, so names differ within the process even if rd() repeats: 7-0, then
    // 7-1.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    auto base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("talvaron-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // Returns false when the name is already taken, so an existing folder is not adopted and
        // the next pass tries another name.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overloads report failures here instead of throwing, since an exception
    // leaving a destructor ends the program.
    std::error_code ec;
    // Restore write permission first: tests make folders read-only on purpose.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator visits only the contents, so the folder itself needs its own call.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const fs::path& p) {
    // Binary mode keeps "\r\n" as two characters on Windows; a file that can't be opened reads as
    // empty.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path SourceDir() { return fs::path(TALVARON_SOURCE_DIR_FOR_TESTS); }

}  // namespace talvaron::test
