// Macro file check: any bytes are accepted or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <span>

#include "macros/macro_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)talvaron::CheckMacroFileBytes(std::span<const std::uint8_t>(data, size));
    return 0;
}
