/*
 * Turns interleaved float samples into complete sound files in memory, as 16-bit PCM WAV or Ogg
 * Vorbis. The WAV path computes its sizes first, then appends header and samples in order. The Ogg
 * path feeds the encoder in chunks and moves its output from blocks to packets to pages, appending
 * each finished page to the result.
 */
#include "content/lib/audio_write.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> WriteWav16(const std::vector<float>& samples, int32_t channels, int32_t rate) {
    // Whole frames only: a trailing partial frame is dropped, and channels must not be 0. Four
    // stereo samples give 2 frames, 8 PCM bytes, a data size of 16 and a RIFF size of 52.
    const uint32_t frames = uint32_t(samples.size()) / uint32_t(channels);
    const uint32_t pcmBytes = frames * uint32_t(channels) * 2;
    const uint32_t dataBytes = pcmBytes + 8;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint32_t(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (uint32_t i = 0; i < frames * uint32_t(channels); ++i) {
        float v = std::clamp(samples[i], -1.0f, 1.0f);
        // Scaling by 32767 keeps the range symmetric: -1 becomes -32767 and 1 becomes 32767.
        Put16(out, uint16_t(int16_t(std::lrint(v * 32767.0f))));
    }
    out.insert(out.end(), 8, 0);
    return out;
}

std::vector<uint8_t> WriteOggVorbis(const std::vector<float>& samples, int32_t channels, int32_t rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.2f) != 0) throw std::runtime_error("vorbis encoder setup");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x54535631);
    std::vector<uint8_t> out;
    auto flushPage = [&](ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing ends the header pages here, so the first audio packet starts on a fresh page, as
    // Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) flushPage(og);
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = std::min<size_t>(4096, frames - done);
        // With no samples left, a count of 0 tells the encoder to finish; empty input gets here on
        // the first pass.
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(chunk));
            // Splits the samples into one buffer per channel: for stereo, done 4096, i 1 and c 1
            // read sample 8195.
            for (size_t i = 0; i < chunk; ++i)
                for (int32_t c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&vd, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    flushPage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Page-out holds back a partly filled page, so the last round flushes what remains.
        if (chunk == 0) {
            while (ogg_stream_flush(&os, &og)) flushPage(og);
            eos = true;
        }
    }
    // The block and encoder states depend on vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
