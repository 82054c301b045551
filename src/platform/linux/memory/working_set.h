// Giving memory back while the program waits, the way a desktop trims the working set of a program
// it has set aside: pages that the program holds but does not use are handed back to the system,
// and come back with a page fault if they are touched again.
//
// Only what comes back unchanged is given back: the pages of the read-only segments of the program
// and its libraries (their code and constant data), which stay in the system's file cache, so a
// page touched again is mapped again without reading the disk; and the heap's free pages. Nothing
// the program wrote is dropped.
#pragma once

#include <cstddef>

namespace talvaron {

// What a trim gave back, in bytes.
struct WorkingSetTrim {
    std::size_t LinkerTables = 0;   // the symbol and relocation tables of the loaded objects
    std::size_t FilePages = 0;      // the other read-only pages of the loaded objects (code, constants)
    std::size_t ResidentBefore = 0; // the resident set before and after the trim
    std::size_t ResidentAfter = 0;
};

// Every page of the loaded objects' read-only segments that holds nothing of the program's own (no
// page copied on a write), and the heap's free pages. Among them the tables that only the dynamic
// linker reads (symbols, their names and hashes, relocations), used while the program and its
// libraries are loaded and again only for the odd library loaded later, and the code of the start
// (the skins' descriptions read, Qt's plugins found and loaded) that runs once. What the program
// touches again, such as the code that draws or opens its window, is mapped again from the file
// cache on first touch.
WorkingSetTrim TrimWorkingSet();

}  // namespace talvaron
