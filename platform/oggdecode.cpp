/*
 * Decodes an Ogg Vorbis stream to 16-bit samples, with all file access going through the caller's
 * callbacks and the user pointer passed back to them. The wrapper holds vorbisfile's state from a
 * successful open until close, and each read continues where the last one stopped.
 */
#include "platform/oggdecode.h"

#include <vorbis/vorbisfile.h>

struct OggDecoder {
    OggVorbis_File file;
};

OggDecoder* OGGD_Open(void* user, const OggDecoderCallbacks& callbacks, int32_t* channels, int32_t* rate) {
    ov_callbacks cb;
    cb.read_func = callbacks.read;
    cb.seek_func = reinterpret_cast<int (*)(void*, ogg_int64_t, int)>(callbacks.seek);
    cb.close_func = callbacks.close;
    cb.tell_func = callbacks.tell;
    auto* d = new OggDecoder;
    if (ov_open_callbacks(user, &d->file, nullptr, 0, cb) != 0) {
        delete d;
        return nullptr;
    }
    vorbis_info* info = ov_info(&d->file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 200000) {
        ov_clear(&d->file);
        delete d;
        return nullptr;
    }
    if (channels) *channels = info->channels;
    if (rate) *rate = int32_t(info->rate);
    return d;
}

int32_t OGGD_Read(OggDecoder* decoder, void* destination, int32_t bytes) {
    if (!decoder || bytes <= 0) return 0;
    int section = 0;
    // Little-endian, two bytes per sample, signed. One call may deliver fewer bytes than asked
    // for, so filling a buffer takes a loop.
    long n = ov_read(&decoder->file, static_cast<char*>(destination), bytes, 0, 2, 1, &section);
    // A change of format inside a chained stream would garble the buffer: end there.
    vorbis_info* info = ov_info(&decoder->file, -1);
    vorbis_info* first = ov_info(&decoder->file, 0);
    // Returning 0 looks like the end of the stream to the caller; the bytes just decoded are not
    // counted.
    if (n > 0 && info && first && (info->channels != first->channels || info->rate != first->rate)) return 0;
    return int32_t(n);
}

bool OGGD_SeekStart(OggDecoder* decoder) { return decoder && ov_pcm_seek(&decoder->file, 0) == 0; }

void OGGD_Close(OggDecoder* decoder) {
    if (!decoder) return;
    ov_clear(&decoder->file);
    delete decoder;
}
