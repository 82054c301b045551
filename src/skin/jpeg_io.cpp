// JPEG decoding through libjpeg at best quality. libjpeg reports fatal errors by calling an exit
// routine; ours jumps back to the decoder, which cleans up and reports failure.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/files.h"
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

// libjpeg's source reading straight from the file, a buffer at a time: the decoder takes only what
// it needs (the size rule is applied to the header before anything is allocated for the picture)
// and skips what it does not (colour profiles and other marker data are passed over, not read).
struct FileSource {
    jpeg_source_mgr base;
    std::ifstream* in = nullptr;
    std::array<JOCTET, 64 * 1024> buffer{};
};

constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

boolean FillFileBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    src->in->read(reinterpret_cast<char*>(src->buffer.data()), static_cast<std::streamsize>(src->buffer.size()));
    const auto got = static_cast<std::size_t>(src->in->gcount());
    if (got == 0) {
        // The file ended early: the library is told (and we count the picture as truncated), and
        // an end marker stops it.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->base.next_input_byte = kEndOfImage;
        src->base.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    src->base.next_input_byte = src->buffer.data();
    src->base.bytes_in_buffer = got;
    return TRUE;
}

void SkipFileBytes(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    if (count <= 0) return;
    const auto n = static_cast<std::size_t>(count);
    if (n <= src->base.bytes_in_buffer) {
        src->base.next_input_byte += n;
        src->base.bytes_in_buffer -= n;
        return;
    }
    src->in->clear();
    src->in->seekg(static_cast<std::streamoff>(n - src->base.bytes_in_buffer), std::ios::cur);
    src->base.bytes_in_buffer = 0;
}

void NoSourceWork(j_decompress_ptr) {}

void UseFileSource(j_decompress_ptr cinfo, FileSource& src, std::ifstream& in) {
    src.in = &in;
    src.base.init_source = NoSourceWork;
    src.base.fill_input_buffer = FillFileBuffer;
    src.base.skip_input_data = SkipFileBytes;
    src.base.resync_to_restart = jpeg_resync_to_restart;
    src.base.term_source = NoSourceWork;
    src.base.next_input_byte = nullptr;
    src.base.bytes_in_buffer = 0;
    cinfo->src = &src.base;
}

// Everything touched after setjmp lives outside this function's frame (in `state`), so the jump
// back never meets a clobbered local.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::vector<std::uint8_t> row;
    Bitmap picture;
    FileSource source;  // used when the decoder reads a file
};

// Where the decoder reads the file from: bytes in memory, or the file itself.
struct Input {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::ifstream* file = nullptr;
};

bool Decode(DecodeState& s, const Input& input) {
    s.cinfo.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = OnFatalError;
    s.err.base.emit_message = OnMessage;
    s.err.base.output_message = OnOutputMessage;
    if (setjmp(s.err.jump) != 0) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    if (input.file)
        UseFileSource(&s.cinfo, s.source, *input.file);
    else
        jpeg_mem_src(&s.cinfo, input.data, static_cast<unsigned long>(input.size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    // Colour pictures come out of the library in the bitmap's own blue-green-red order, straight
    // into its rows; CMYK ones go through a row of their own.
#ifdef JCS_EXTENSIONS
    const J_COLOR_SPACE colour = JCS_EXT_BGR;
    const bool direct = true;
#else
    const J_COLOR_SPACE colour = JCS_RGB;
    const bool direct = false;
#endif
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : colour;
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
    s.picture.PrepareToWrite();
    const bool intoRows = !cmyk && direct;
    if (!intoRows) s.row.assign(static_cast<std::size_t>(s.cinfo.output_width) * channels, 0);
    // Adobe writes CMYK inverted (0 = full ink), which is what nearly every CMYK JPEG is.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    // A file found to end early is refused: decoding stops there, instead of going on with the
    // grey the library pads it with (a few hundred bytes may claim a picture of 16 million pixels).
    while (s.cinfo.output_scanline < s.cinfo.output_height && !s.err.truncated) {
        const int y = static_cast<int>(s.cinfo.output_scanline);
        if (intoRows) {
            // As many rows as the library hands out at once (two for 2x2 subsampled colour).
            std::array<JSAMPROW, 4> rows{};
            const int count = std::min<int>(rows.size(), s.picture.height - y);
            for (int i = 0; i < count; ++i) rows[i] = s.picture.Row(y + i);
            if (jpeg_read_scanlines(&s.cinfo, rows.data(), static_cast<JDIMENSION>(count)) == 0) break;
            continue;
        }
        JSAMPROW rows[1] = {s.row.data()};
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
    if (!Decode(*state, Input{data, size, nullptr})) return false;
    out = std::move(state->picture);
    return true;
}

bool LoadJpegFile(const std::filesystem::path& path, Bitmap& out) {
    out = Bitmap();
    if (!FileSize(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    auto state = std::make_unique<DecodeState>();
    if (!Decode(*state, Input{nullptr, 0, &in})) return false;
    out = std::move(state->picture);
    return true;
}

}  // namespace talvaron
