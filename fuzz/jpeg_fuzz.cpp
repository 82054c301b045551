// JPEG decoder: any bytes decode or are refused.
#include <cstddef>
#include <cstdint>

#include "skin/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvaron::Bitmap out;
    talvaron::DecodeJpeg(data, size, out);
    return 0;
}
