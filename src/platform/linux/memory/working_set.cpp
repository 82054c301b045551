// The trim of working_set.h. It gives back only the read-only segments of the objects the dynamic
// linker loaded (the program and its libraries), found with dl_iterate_phdr, which holds the
// linker's list of objects for the whole walk: an object cannot be unloaded, and its place taken by
// another mapping, while its pages are given back. Within a segment, a mapping is given back when
// /proc/self/smaps shows it private, read-only (never writable, so no page of it can be copied on a
// write later), locked by nobody, and without a single anonymous page (a page written through a
// debugger's breakpoint or a relocated text would be lost). Objects with text relocations are left
// alone. MADV_DONTNEED on such a mapping only unmaps its pages: they stay in the file cache, and
// the next touch maps the same bytes again (a minor fault, no disk read), which is what a
// desktop's trim of a set-aside program's working set does.
//
// The linker's tables, counted apart: with the usual layout of ELF objects (separate code), the
// first loadable segment, at file offset 0 and read-only, holds the headers, the symbol table, its
// names and hashes, the version tables and the relocations. The libraries are bound at load
// (BIND_NOW), so after the start only dl_iterate_phdr (the program headers, when an exception
// unwinds) and a later dlopen or dlsym read them again.
#include "platform/linux/memory/working_set.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace talvaron {

namespace {

struct Mapping {
    std::uintptr_t begin = 0, end = 0;
    bool readOnlyPrivate = false;
    bool file = false;
    std::size_t rss = 0, anonymous = 0, locked = 0;
};

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * PageSize() : 0;
}

// "Rss:   1234 kB" -> bytes, when the line starts with the key.
bool Field(const char* line, const char* key, std::size_t& bytes) {
    const std::size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0 || line[n] != ':') return false;
    bytes = std::strtoull(line + n + 1, nullptr, 10) * 1024;
    return true;
}

std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> mappings;
    std::FILE* f = std::fopen("/proc/self/smaps", "re");
    if (!f) return mappings;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long begin = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        // "begin-end perms offset dev inode [path]": a new mapping.
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &begin, &end, perms, &pathAt) == 3 && pathAt > 0 &&
            std::strlen(perms) == 4) {
            Mapping m;
            m.begin = begin;
            m.end = end;
            m.readOnlyPrivate = perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p';
            const char* path = line + pathAt;
            m.file = path[0] == '/' && !std::strstr(path, " (deleted)");
            mappings.push_back(m);
            continue;
        }
        if (mappings.empty()) continue;
        Mapping& m = mappings.back();
        std::size_t bytes = 0;
        if (Field(line, "Rss", bytes))
            m.rss = bytes;
        else if (Field(line, "Anonymous", bytes))
            m.anonymous = bytes;
        else if (Field(line, "Locked", bytes))
            m.locked = bytes;
    }
    std::fclose(f);
    return mappings;
}

bool HasTextRelocations(const dl_phdr_info& info) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info.dlpi_phdr[i];
        if (p.p_type != PT_DYNAMIC) continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + p.p_vaddr); d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
    return false;
}

struct Walk {
    WorkingSetTrim trim;
    std::vector<Mapping> mappings;
    bool read = false;
};

int TrimObject(dl_phdr_info* info, std::size_t, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    if (!walk.read) {  // inside the walk, with the list of objects held
        walk.mappings = ReadMappings();
        walk.read = true;
    }
    if (HasTextRelocations(*info)) return 0;
    const std::uintptr_t page = PageSize();
    bool first = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD) continue;
        const bool tables = first && p.p_offset == 0 && p.p_flags == PF_R;
        first = false;
        if (p.p_flags & PF_W) continue;
        const std::uintptr_t begin = (info->dlpi_addr + p.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = (info->dlpi_addr + p.p_vaddr + p.p_memsz + page - 1) & ~(page - 1);
        for (const Mapping& m : walk.mappings) {
            if (m.begin < begin || m.end > end) continue;
            if (!m.file || !m.readOnlyPrivate || m.anonymous || m.locked || !m.rss) continue;
            if (madvise(reinterpret_cast<void*>(m.begin), m.end - m.begin, MADV_DONTNEED) != 0) continue;
            (tables ? walk.trim.LinkerTables : walk.trim.FilePages) += m.rss;
        }
    }
    return 0;
}

}  // namespace

WorkingSetTrim TrimWorkingSet() {
    Walk walk;
    walk.trim.ResidentBefore = ResidentBytes();
    dl_iterate_phdr(TrimObject, &walk);
    // The heap's free pages, also those between the blocks still in use.
    malloc_trim(0);
    walk.trim.ResidentAfter = ResidentBytes();
    return walk.trim;
}

}  // namespace talvaron
