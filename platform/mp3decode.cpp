/*
 * Plays an MP3 file as a stream of 16-bit samples through mpg123. Opening checks and fixes the
 * output format before the first read, each read advances through the file, and closing frees both
 * the mpg123 handle and the wrapper that owns it.
 */
#include "platform/mp3decode.h"

#include <mpg123.h>

#include <mutex>

struct Mp3Decoder {
    mpg123_handle* handle = nullptr;
    int32_t channels = 2;
};

namespace {
std::once_flag mpgInitOnce;
}

Mp3Decoder* MP3D_Open(const char* path, int32_t* channels, int32_t* rate, int64_t* frames) {
    // mpg123 must be initialised before the first handle is made, and once is enough for all
    // decoders, even when several threads open files.
    std::call_once(mpgInitOnce, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(h, path) != MPG123_OK) {
        mpg123_delete(h);
        return nullptr;
    }
    long r = 0;
    int ch = 0, enc = 0;
    if (mpg123_getformat(h, &r, &ch, &enc) != MPG123_OK || r < 100 || r > 200000 || ch < 1 || ch > 2) {
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    // Clears the list of output formats, then allows just the one found above, so samples match
    // the rate and channel count given to the caller.
    mpg123_format_none(h);
    mpg123_format(h, r, ch, MPG123_ENC_SIGNED_16);
    // No scan of the whole file: the length is only the decoder's estimate,
    // and the end of a track is where decoding stops.
    auto* d = new Mp3Decoder;
    d->handle = h;
    d->channels = ch;
    if (channels) *channels = ch;
    if (rate) *rate = int32_t(r);
    if (frames) {
        off_t len = mpg123_length(h);
        *frames = len > 0 ? int64_t(len) : 0;
    }
    return d;
}

int32_t MP3D_Read(Mp3Decoder* decoder, void* destination, int32_t bytes) {
    if (!decoder || bytes <= 0) return 0;
    size_t done = 0;
    int rc = mpg123_read(decoder->handle, static_cast<unsigned char*>(destination), size_t(bytes), &done);
    // An error gives 0 only when nothing was decoded; bytes written before it still count.
    if (rc != MPG123_OK && rc != MPG123_DONE && rc != MPG123_NEW_FORMAT && done == 0) return 0;
    return int32_t(done);
}

void MP3D_Close(Mp3Decoder* decoder) {
    if (!decoder) return;
    mpg123_close(decoder->handle);
    mpg123_delete(decoder->handle);
    delete decoder;
}
