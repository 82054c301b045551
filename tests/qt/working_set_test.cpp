// The Linux program's working-set trim: the pages of read-only file mappings leave the resident set
// and come back unchanged on the next touch; pages the program wrote stay, also in a mapping made
// read-only after the write (as the dynamic linker does with the relocated data).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/memory/working_set.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

constexpr std::size_t kPages = 64;

// Pages of [at, at + pages) mapped into the process now (/proc/self/pagemap, bit 63).
std::size_t PresentPages(const void* at, std::size_t pages) {
    const long page = sysconf(_SC_PAGESIZE);
    std::FILE* f = std::fopen("/proc/self/pagemap", "rb");
    if (!f) return 0;
    std::vector<std::uint64_t> entries(pages);
    std::fseek(f, static_cast<long>(reinterpret_cast<std::uintptr_t>(at) / page * sizeof(std::uint64_t)), SEEK_SET);
    const std::size_t n = std::fread(entries.data(), sizeof(std::uint64_t), pages, f);
    std::fclose(f);
    std::size_t present = 0;
    for (std::size_t i = 0; i < n; ++i) present += (entries[i] >> 63) & 1;
    return present;
}

struct MappedFile {
    test::TempDir dir;
    std::size_t size = kPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::string bytes;
    int fd = -1;
    MappedFile() {
        bytes.resize(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
        test::WriteText(dir / "data.bin", bytes);
        fd = open((dir / "data.bin").c_str(), O_RDONLY);
    }
    ~MappedFile() { close(fd); }
    unsigned char* Map(int prot) {
        void* p = mmap(nullptr, size, prot, MAP_PRIVATE, fd, 0);
        return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
};

unsigned Touch(const unsigned char* p, std::size_t size) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; i += 512) sum += p[i];
    return sum;
}

TEST(WorkingSet, ReadOnlyFilePagesLeaveAndComeBackUnchanged) {
    MappedFile file;
    ASSERT_GE(file.fd, 0);
    unsigned char* p = file.Map(PROT_READ);
    ASSERT_NE(p, nullptr);
    const unsigned sum = Touch(p, file.size);
    ASSERT_EQ(PresentPages(p, kPages), kPages);

    const WorkingSetTrim trim = TrimWorkingSet();
    EXPECT_EQ(PresentPages(p, kPages), 0u);
    EXPECT_GE(trim.FilePages, file.size);
    EXPECT_GT(trim.LinkerTables, 0u);  // the test program's own and its libraries'
    EXPECT_LT(trim.ResidentAfter, trim.ResidentBefore);

    // The same bytes on the next touch (this test's code itself was given back and came back).
    EXPECT_EQ(Touch(p, file.size), sum);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), file.size), file.bytes);
    munmap(p, file.size);
}

TEST(WorkingSet, WrittenPagesStay) {
    MappedFile file;
    ASSERT_GE(file.fd, 0);
    // Written, then made read-only: its written pages are the program's own, not the file's.
    unsigned char* sealed = file.Map(PROT_READ | PROT_WRITE);
    // Written and left writable.
    unsigned char* open = file.Map(PROT_READ | PROT_WRITE);
    ASSERT_NE(sealed, nullptr);
    ASSERT_NE(open, nullptr);
    Touch(sealed, file.size);
    for (std::size_t i = 0; i < file.size; i += 4096 * 4) sealed[i] = open[i] = 0xA5;
    ASSERT_EQ(mprotect(sealed, file.size, PROT_READ), 0);

    TrimWorkingSet();
    for (std::size_t i = 0; i < file.size; i += 4096) {
        const unsigned char expected = i % (4096 * 4) == 0 ? 0xA5 : static_cast<unsigned char>(file.bytes[i]);
        ASSERT_EQ(sealed[i], expected) << "offset " << i;
        ASSERT_EQ(open[i], expected) << "offset " << i;
    }
    munmap(sealed, file.size);
    munmap(open, file.size);
}

}  // namespace
}  // namespace talvaron
