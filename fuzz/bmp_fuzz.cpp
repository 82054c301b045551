// BMP decoder: any bytes decode or are refused, never read out of bounds or allocate beyond the
// picture limit.
#include <cstddef>
#include <cstdint>

#include "skin/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvaron::Bitmap out;
    int bits = 0;
    talvaron::DecodeBmp(data, size, out, bits);
    return 0;
}
