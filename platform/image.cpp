/*
 * Decodes PNG and JPEG bytes in memory to tightly packed 8-bit BGRA and encodes RGBA pixels back
 * to either format. IMG_Decode picks the decoder from the leading bytes, not from a file name, and
 * also records which pixel format the source was closest to. The JPEG paths keep their state in a
 * heap job because libjpeg errors leave by longjmp, and the outer function reads the outcome from
 * the job and deletes it. The encoders report failure as an empty vector. Decoded pixels are BGRA
 * while the encoders read RGBA, so red and blue must be swapped between the two.
 */
#include "platform/image.h"

#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Both decoders call this before sizing the pixel buffer, so a header that claims a huge or empty
// image costs no allocation.
bool SizeOk(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= IMG_MAX_SIDE && h <= IMG_MAX_SIDE; }

DevResult DecodePng(const void* data, size_t size, DecodedImage* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return D3DXERR_INVALIDDATA;
    if (!SizeOk(image.width, image.height)) {
        png_image_free(&image);
        return D3DXERR_INVALIDDATA;
    }
    // Read the format before it is overwritten with the requested output layout below. The tests
    // run from special to general: 16-bit first, then palette, then grey, then colour. A grey PNG
    // with alpha gives D3DFMT_A8L8, for instance.
    const uint32_t f = image.format;
    if (f & PNG_FORMAT_FLAG_LINEAR) out->sourceFormat = DEV8_FMT_A16B16G16R16;
    else if (f & PNG_FORMAT_FLAG_COLORMAP) out->sourceFormat = D3DFMT_P8;
    else if (!(f & PNG_FORMAT_FLAG_COLOR)) out->sourceFormat = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8L8 : D3DFMT_L8;
    else out->sourceFormat = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    // Makes libpng convert every source layout to four 8-bit channels, which is why the buffer is
    // width * height * 4 bytes and no colour map is passed to the read.
    image.format = PNG_FORMAT_BGRA;
    try {
        out->bgra.assign((size_t)image.width * image.height * 4, 0);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return DEV_E_OUTOFMEMORY;
    }
    // The zero stride means packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, out->bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        out->bgra.clear();
        return D3DXERR_INVALIDDATA;
    }
    out->width = image.width;
    out->height = image.height;
    return D3D_OK;
}

// libjpeg reports errors through a callback that must not return: it jumps
// back to the decoder. Warnings (corrupt or truncated data) count as errors.
struct JpegError {
    // Must stay the first member: the callbacks get only a jpeg_error_mgr pointer and cast it to
    // JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { longjmp(((JpegError*)cinfo->err)->jump, 1); }
void JpegMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings. Trace messages have levels of zero or more and are ignored.
    if (level < 0) longjmp(((JpegError*)cinfo->err)->jump, 1);
}

// Everything the decoder changes after setjmp lives behind this pointer.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    DecodedImage* out;
    std::vector<uint8_t> row;
    DevResult result;
};

void DecodeJpegInto(JpegJob* job, const void* data, size_t size) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    cinfo.err = jpeg_std_error(&job->err.mgr);
    job->err.mgr.error_exit = JpegErrorExit;
    job->err.mgr.emit_message = JpegMessage;
    // Preset to failure so that each jump back to setjmp reports bad data without setting
    // anything.
    job->result = D3DXERR_INVALIDDATA;
    // Armed before the decompressor is created, since creation can fail too. Destroying is still
    // valid then because the job starts zeroed.
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, (const unsigned char*)data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) longjmp(job->err.jump, 1);
    if (!SizeOk(cinfo.image_width, cinfo.image_height)) longjmp(job->err.jump, 1);
    // The output colour space has to be chosen between reading the header and starting
    // decompression.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        job->out->sourceFormat = D3DFMT_L8;
    } else if (cinfo.num_components == 3) {
        cinfo.out_color_space = JCS_RGB;
        job->out->sourceFormat = D3DFMT_R8G8B8;
    } else {
        longjmp(job->err.jump, 1);  // CMYK and other layouts are not supported
    }
    jpeg_start_decompress(&cinfo);
    const uint32_t w = cinfo.output_width, h = cinfo.output_height, n = (uint32_t)cinfo.output_components;
    if (!SizeOk(w, h) || (n != 1 && n != 3)) longjmp(job->err.jump, 1);
    job->out->bgra.assign((size_t)w * h * 4, 0);
    job->row.assign((size_t)w * n, 0);
    while (cinfo.output_scanline < h) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const uint32_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {job->row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) longjmp(job->err.jump, 1);
        uint8_t* dst = job->out->bgra.data() + (size_t)y * w * 4;
        const uint8_t* src = job->row.data();
        for (uint32_t x = 0; x < w; ++x, dst += 4, src += n) {
            // Reverses RGB to BGR, or repeats the single grey value three times. RGB 10, 20, 30
            // becomes 30, 20, 10, 255, and grey 50 becomes 50, 50, 50, 255.
            dst[0] = src[n == 3 ? 2 : 0];
            dst[1] = src[n == 3 ? 1 : 0];
            dst[2] = src[0];
            dst[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    job->out->width = w;
    job->out->height = h;
    job->result = D3D_OK;
}

}  // namespace

DevResult IMG_Decode(const void* data, size_t size, DecodedImage* out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = DecodedImage{};
    // Eight bytes is the length of the PNG signature, so the comparisons below never read past the
    // end.
    if (!data || size < 8) return D3DXERR_INVALIDDATA;
    const uint8_t* p = (const uint8_t*)data;
    static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(p, kPngSig, 8) == 0) return DecodePng(data, size, out);
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        // The braces zero the libjpeg struct, which the early error path in DecodeJpegInto relies
        // on.
        JpegJob* job = new (std::nothrow) JpegJob{};
        if (!job) return DEV_E_OUTOFMEMORY;
        job->out = out;
        try {
            DecodeJpegInto(job, data, size);
        } catch (const std::bad_alloc&) {
            job->result = DEV_E_OUTOFMEMORY;
        }
        const DevResult r = job->result;
        delete job;
        // A failed decode may already have set sourceFormat or filled some rows, so hand back an
        // empty image.
        if (r != D3D_OK) *out = DecodedImage{};
        return r;
    }
    return D3DXERR_INVALIDDATA;
}

std::vector<uint8_t> IMG_EncodePng(const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha) {
    std::vector<uint8_t> out;
    if (!rgba || width == 0 || height == 0) return out;
    // Declared outside the branch because pixels may point into it until the write is done.
    std::vector<uint8_t> rgb;
    const void* pixels = rgba;
    if (!withAlpha) {
        rgb.resize((size_t)width * height * 3);
        // Drops each fourth byte: two pixels, 8 bytes in, become 6 bytes out.
        for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        pixels = rgb.data();
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A libpng macro that takes the variables themselves and assigns the needed byte count to
    // size.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) {
        out.clear();
        return out;
    }
    // The write call updates size to the bytes really written, so cut the buffer to that.
    out.resize(size);
    return out;
}

namespace {
struct JpegWriteJob {
    jpeg_compress_struct cinfo;
    JpegError err;
    std::vector<uint8_t> row;
    // Output buffer that libjpeg allocates with malloc and the caller must release with free.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    bool ok = false;
};

void EncodeJpegInto(JpegWriteJob* job, const uint8_t* rgba, uint32_t w, uint32_t h, int quality, bool grey) {
    jpeg_compress_struct& c = job->cinfo;
    c.err = jpeg_std_error(&job->err.mgr);
    // Only errors jump here; the warning callback keeps libjpeg's default behaviour, unlike in the
    // decoder.
    job->err.mgr.error_exit = JpegErrorExit;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(&c);
        return;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &job->mem, &job->memSize);
    c.image_width = w;
    c.image_height = h;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Defaults depend on in_color_space, so it is set first, and they would overwrite the quality
    // tables, so quality comes after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const uint32_t n = grey ? 1 : 3;
    job->row.resize((size_t)w * n);
    while (c.next_scanline < h) {
        const uint8_t* src = rgba + (size_t)c.next_scanline * w * 4;
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t k = 0; k < n; ++k) job->row[(size_t)x * n + k] = src[x * 4 + k];
        JSAMPROW rows[1] = {job->row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    job->ok = true;
}
}  // namespace

std::vector<uint8_t> IMG_EncodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality, bool grey) {
    std::vector<uint8_t> out;
    if (!rgba || width == 0 || height == 0) return out;
    JpegWriteJob* job = new JpegWriteJob{};
    EncodeJpegInto(job, rgba, width, height, quality, grey);
    if (job->ok && job->mem) out.assign(job->mem, job->mem + job->memSize);
    free(job->mem);
    delete job;
    return out;
}

bool IMG_SavePng(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha) {
    // Encoding comes before opening, so a failed encode does not truncate an existing file.
    const std::vector<uint8_t> bytes = IMG_EncodePng(rgba, width, height, withAlpha);
    if (bytes.empty() || !path) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression so that it happens even after a short write. Its
    // result counts because buffered data may only reach the disk then.
    return fclose(f) == 0 && ok;
}
