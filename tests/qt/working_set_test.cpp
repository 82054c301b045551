// The Linux program's working-set trim: the read-only pages of the program and its libraries leave
// the resident set and come back unchanged on the next touch; a page the program wrote stays, also
// in a segment that is read-only again after the write (as a debugger's breakpoint leaves it).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/memory/working_set.h"

namespace talvaron {
namespace {

// Constant data of this program: in a read-only segment, mapped from the executable.
alignas(65536) const unsigned char kConstants[16 * 4096] = {1, 2, 3, 4, 5, 6, 7, 8};

std::uintptr_t PageOf(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) & ~static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
}

// Pages of [at, at + pages) mapped into the process now (/proc/self/pagemap, bit 63).
std::size_t PresentPages(std::uintptr_t at, std::size_t pages) {
    const long page = sysconf(_SC_PAGESIZE);
    std::FILE* f = std::fopen("/proc/self/pagemap", "rb");
    if (!f) return 0;
    std::vector<std::uint64_t> entries(pages);
    std::fseek(f, static_cast<long>(at / page * sizeof(std::uint64_t)), SEEK_SET);
    const std::size_t n = std::fread(entries.data(), sizeof(std::uint64_t), pages, f);
    std::fclose(f);
    std::size_t present = 0;
    for (std::size_t i = 0; i < n; ++i) present += (entries[i] >> 63) & 1;
    return present;
}

unsigned Sum(const volatile unsigned char* p, std::size_t size) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; i += 64) sum += p[i] + p[i + 1];
    return sum;
}

TEST(WorkingSet, ReadOnlyPagesOfTheProgramAndItsLibrariesLeaveAndComeBackUnchanged) {
    const auto* constants = static_cast<const volatile unsigned char*>(kConstants);
    const unsigned sum = Sum(constants, sizeof kConstants);
    const std::uintptr_t constantsPage = PageOf(kConstants);
    const std::size_t constantPages = sizeof kConstants / sysconf(_SC_PAGESIZE);
    ASSERT_EQ(PresentPages(constantsPage, constantPages), constantPages);
    // A library's code, called before.
    const std::string version = qVersion();
    const std::uintptr_t libraryCode = PageOf(reinterpret_cast<const void*>(&qVersion));
    ASSERT_EQ(PresentPages(libraryCode, 1), 1u);

    const WorkingSetTrim trim = TrimWorkingSet();
    EXPECT_EQ(PresentPages(constantsPage, constantPages), 0u);
    EXPECT_EQ(PresentPages(libraryCode, 1), 0u);
    EXPECT_GE(trim.FilePages, sizeof kConstants);
    EXPECT_GT(trim.LinkerTables, 0u);
    EXPECT_LT(trim.ResidentAfter, trim.ResidentBefore);

    // The same bytes and the same code on the next touch (this test's own code was given back too).
    EXPECT_EQ(Sum(constants, sizeof kConstants), sum);
    EXPECT_EQ(kConstants[7], 8);
    EXPECT_EQ(qVersion(), version);
}

TEST(WorkingSet, PagesWrittenInAReadOnlySegmentStay) {
    // As a debugger writes a breakpoint: the page made writable, written, made read-only again.
    auto* constants = const_cast<unsigned char*>(kConstants);
    const std::size_t page = sysconf(_SC_PAGESIZE);
    void* at = reinterpret_cast<void*>(PageOf(kConstants) + page * 2);
    ASSERT_EQ(mprotect(at, page, PROT_READ | PROT_WRITE), 0);
    constants[page * 2 + 5] = 0xA5;
    ASSERT_EQ(mprotect(at, page, PROT_READ), 0);

    TrimWorkingSet();
    EXPECT_EQ(static_cast<const volatile unsigned char*>(kConstants)[page * 2 + 5], 0xA5);
    EXPECT_EQ(static_cast<const volatile unsigned char*>(kConstants)[page * 2 + 4], 0);
    EXPECT_EQ(static_cast<const volatile unsigned char*>(kConstants)[0], 1);
}

}  // namespace
}  // namespace talvaron
