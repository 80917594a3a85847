#include "platform/image.h"

#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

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
    const uint32_t f = image.format;
    if (f & PNG_FORMAT_FLAG_LINEAR) out->sourceFormat = DEV8_FMT_A16B16G16R16;
    else if (f & PNG_FORMAT_FLAG_COLORMAP) out->sourceFormat = D3DFMT_P8;
    else if (!(f & PNG_FORMAT_FLAG_COLOR)) out->sourceFormat = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8L8 : D3DFMT_L8;
    else out->sourceFormat = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    image.format = PNG_FORMAT_BGRA;
    try {
        out->bgra.assign((size_t)image.width * image.height * 4, 0);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return DEV_E_OUTOFMEMORY;
    }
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
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { longjmp(((JpegError*)cinfo->err)->jump, 1); }
void JpegMessage(j_common_ptr cinfo, int level) {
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
    job->result = D3DXERR_INVALIDDATA;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, (const unsigned char*)data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) longjmp(job->err.jump, 1);
    if (!SizeOk(cinfo.image_width, cinfo.image_height)) longjmp(job->err.jump, 1);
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
        const uint32_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {job->row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) longjmp(job->err.jump, 1);
        uint8_t* dst = job->out->bgra.data() + (size_t)y * w * 4;
        const uint8_t* src = job->row.data();
        for (uint32_t x = 0; x < w; ++x, dst += 4, src += n) {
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
    if (!data || size < 8) return D3DXERR_INVALIDDATA;
    const uint8_t* p = (const uint8_t*)data;
    static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(p, kPngSig, 8) == 0) return DecodePng(data, size, out);
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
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
        if (r != D3D_OK) *out = DecodedImage{};
        return r;
    }
    return D3DXERR_INVALIDDATA;
}
