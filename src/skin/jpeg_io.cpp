// JPEG decoding through libjpeg at best quality. libjpeg reports fatal errors by calling an exit
// routine; ours jumps back to the decoder, which cleans up and reports failure.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "skin/picture_io.h"

namespace talvaron {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // Warnings are not printed. A file that ends before its last scan is incomplete: the library
    // would pad it with grey, we reject it instead.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

void OnOutputMessage(j_common_ptr) {}

// Everything touched after setjmp lives outside this function's frame (in `state`), so the jump
// back never meets a clobbered local.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::vector<std::uint8_t> row;
    Bitmap picture;
};

bool Decode(DecodeState& s, const std::uint8_t* data, std::size_t size) {
    s.cinfo.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = OnFatalError;
    s.err.base.emit_message = OnMessage;
    s.err.base.output_message = OnOutputMessage;
    if (setjmp(s.err.jump) != 0) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    s.cinfo.dct_method = JDCT_ISLOW;
    s.cinfo.do_fancy_upsampling = TRUE;
    s.cinfo.do_block_smoothing = TRUE;
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = 1;
    s.cinfo.quantize_colors = FALSE;
    // The size rule is applied to the header, before decompression allocates anything for it.
    if (!PictureSizeAllowed(s.cinfo.image_width, s.cinfo.image_height)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_start_decompress(&s.cinfo);
    const int channels = s.cinfo.output_components;
    if ((channels != 3 && channels != 4) || (channels == 4) != cmyk) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    s.picture.Resize(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height));
    s.row.assign(static_cast<std::size_t>(s.cinfo.output_width) * channels, 0);
    // Adobe writes CMYK inverted (0 = full ink), which is what nearly every CMYK JPEG is.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW rows[1] = {s.row.data()};
        const int y = static_cast<int>(s.cinfo.output_scanline);
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) break;
        std::uint8_t* dst = s.picture.Row(y);
        const std::uint8_t* src = s.row.data();
        for (JDIMENSION x = 0; x < s.cinfo.output_width; ++x, dst += 3, src += channels) {
            if (channels == 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            } else {
                // Each channel as the share of light it lets through (255 = no ink).
                auto light = [&](int i) { return inverted ? unsigned{src[i]} : 255u - src[i]; };
                const unsigned k = light(3);
                dst[0] = static_cast<std::uint8_t>((light(2) * k + 127) / 255);
                dst[1] = static_cast<std::uint8_t>((light(1) * k + 127) / 255);
                dst[2] = static_cast<std::uint8_t>((light(0) * k + 127) / 255);
            }
        }
    }
    const bool complete = s.cinfo.output_scanline == s.cinfo.output_height && !s.err.truncated;
    if (complete) jpeg_finish_decompress(&s.cinfo);
    jpeg_destroy_decompress(&s.cinfo);
    return complete;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    out = Bitmap();
    if (data == nullptr || size < 4 || size > 0xFFFFFFFFu) return false;
    auto state = std::make_unique<DecodeState>();
    if (!Decode(*state, data, size)) return false;
    out = std::move(state->picture);
    return true;
}

bool LoadJpegFile(const std::filesystem::path& path, Bitmap& out) {
    out = Bitmap();
    std::vector<std::uint8_t> bytes;
    return ReadPictureFile(path, bytes) && DecodeJpeg(bytes.data(), bytes.size(), out);
}

}  // namespace talvaron
