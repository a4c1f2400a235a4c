// JPEG decompression on libjpeg (libjpeg62-turbo), reading from memory.
// Implements: header-only size, float-IDCT decode to RGB at full scale or
//   scaled up in the inverse DCT (M/8, M up to 16),
//   grayscale widened to RGB, libjpeg's 236-colour two-pass quantiser,
//   errors as vcl::EInvalidGraphic with libjpeg's code and text.
// Lacks: partial decoding, progressive display while loading,
//   CMYK/YCCK pictures (libjpeg has no conversion of those to RGB).
#include "framework/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "framework/exception.h"

namespace vcl::jpeg {

namespace {

// Everything a decode touches lives here, outside the frame that calls
// setjmp, so none of it is indeterminate after libjpeg jumps back.
struct Session {
    jpeg_decompress_struct info{};  // zeroed: destroy is safe even if create failed
    jpeg_error_mgr err{};
    std::jmp_buf escape;
    core::Size size;
    core::Size wanted;                   // empty: full scale
    std::vector<std::uint8_t> samples;   // decoded rows, output_components bytes a pixel
    std::vector<core::Color> palette;    // empty unless quantised
};

// libjpeg's default would print and exit the process.
[[noreturn]] void onErrorExit(j_common_ptr info) {
    std::longjmp(static_cast<Session*>(info->client_data)->escape, 1);
}

// Replaces the default, which prints. Level -1 is a warning, higher levels
// are traces. A premature end of data would otherwise come out padded with
// grey; other corrupt-data warnings are survived as libjpeg resyncs at the
// next restart marker.
void onEmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (info->err->msg_code == JWRN_JPEG_EOF) onErrorExit(info);
    info->err->num_warnings++;
}

std::string errorText(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    return "JPEG error #" + std::to_string(info->err->msg_code) + ": " + text;
}

void installErrorHandlers(Session& s) {
    s.info.err = jpeg_std_error(&s.err);
    s.err.error_exit = onErrorExit;
    s.err.emit_message = onEmitMessage;
    s.info.client_data = &s;
}

using Stage = void (*)(Session&);

// Creates a decompressor on bytes, reads the header and runs stage. A libjpeg
// error lands back here by longjmp, so stage keeps nothing with a destructor
// on its own frame across libjpeg calls; its results go into the session.
void withDecompressor(Session& s, std::span<const std::uint8_t> bytes, Stage stage) {
    installErrorHandlers(s);
    if (setjmp(s.escape)) {
        std::string message = errorText(reinterpret_cast<j_common_ptr>(&s.info));
        jpeg_destroy_decompress(&s.info);
        throw EInvalidGraphic(message);
    }
    try {
        jpeg_create_decompress(&s.info);
        jpeg_mem_src(&s.info, bytes.data(), bytes.size());  // an empty span is JERR_INPUT_EMPTY
        jpeg_read_header(&s.info, TRUE);
        s.size = {static_cast<int>(s.info.image_width), static_cast<int>(s.info.image_height)};
        stage(s);
    } catch (...) {  // bad_alloc from the session's buffers
        jpeg_destroy_decompress(&s.info);
        throw;
    }
    jpeg_destroy_decompress(&s.info);
}

void noStage(Session&) {}

// The DCT's scale for the wanted width: M/8 with M from 1 to 16, the largest
// step that does not pass it (libjpeg-turbo's range); 1/1 at full scale.
void setScale(Session& s) {
    s.info.scale_num = 1;
    s.info.scale_denom = 1;
    if (s.wanted.width <= 0 || s.size.width <= 0 || s.wanted.width == s.size.width) return;
    long long m = 8LL * s.wanted.width / s.size.width;
    s.info.scale_num = static_cast<unsigned>(m < 1 ? 1 : m > 16 ? 16 : m);
    s.info.scale_denom = 8;
}

void setOutputFull(Session& s) {
    setScale(s);
    s.info.dct_method = JDCT_FLOAT;
    s.info.out_color_space = JCS_RGB;
}

void setOutputQuantized(Session& s) {
    setOutputFull(s);
    s.info.quantize_colors = TRUE;
    s.info.desired_number_of_colors = kQuantizedColors;
    // two_pass_quantize and dither_mode keep libjpeg's defaults: two passes, Floyd-Steinberg
}

void copyPalette(Session& s) {
    const jpeg_decompress_struct& info = s.info;
    for (int i = 0; i < info.actual_number_of_colors; ++i)
        s.palette.push_back(core::rgb(info.colormap[0][i], info.colormap[1][i], info.colormap[2][i]));
}

// Rows are gathered before the surface is made, so a file that claims a huge
// size but holds little data fails on its missing data, not on an allocation.
void readRows(Session& s) {
    jpeg_decompress_struct& info = s.info;
    jpeg_start_decompress(&info);
    s.size = {static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    if (info.quantize_colors) copyPalette(s);  // the colormap is freed by finish
    const std::size_t stride = std::size_t(info.output_width) * info.output_components;
    while (info.output_scanline < info.output_height) {
        s.samples.resize(s.samples.size() + stride);
        JSAMPROW row = s.samples.data() + s.samples.size() - stride;
        jpeg_read_scanlines(&info, &row, 1);  // a memory source never suspends
    }
    jpeg_finish_decompress(&info);
}

void decodeFull(Session& s) {
    setOutputFull(s);
    readRows(s);
}

void decodeQuantized(Session& s) {
    setOutputQuantized(s);
    readRows(s);
}

core::Surface toSurface(const Session& s) {
    std::vector<core::Color> px(std::size_t(s.size.width) * std::size_t(s.size.height));
    const std::uint8_t* p = s.samples.data();
    if (s.palette.empty())
        for (core::Color& c : px) c = core::rgb(p[0], p[1], p[2]), p += 3;
    else
        for (core::Color& c : px) c = s.palette[*p++];
    return core::Surface(s.size.width, s.size.height, std::move(px));
}

}  // namespace

core::Size readHeader(std::span<const std::uint8_t> bytes) {
    Session s;
    withDecompressor(s, bytes, noStage);
    return s.size;
}

core::Surface decode(std::span<const std::uint8_t> bytes, bool quantize236, core::Size size) {
    Session s;
    s.wanted = size;
    withDecompressor(s, bytes, quantize236 ? decodeQuantized : decodeFull);
    core::Surface out = toSurface(s);
    if (size.width <= 0 || size.height <= 0 || (size.width == out.width() && size.height == out.height())) return out;
    core::Surface exact(size.width, size.height, core::PixelFormat::Rgb24);
    exact.stretchFrom(out, out.bounds(), exact.bounds());
    return exact;
}

}  // namespace vcl::jpeg
