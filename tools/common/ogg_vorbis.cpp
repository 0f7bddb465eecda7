/*
 * Encodes arrays of float samples into an Ogg Vorbis file using libvorbis in variable-bitrate
 * mode. The three header packets are flushed onto pages of their own first. Frames then go into
 * the analysis buffer in chunks of 4096, and every block that comes out is analysed, passed
 * through the bitrate manager and paged out to the file. A write of zero frames marks the end of
 * the stream. The fixed serial number keeps the bytes identical for identical input.
 */
#include "ogg_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace {

// The serial number of every Ogg stream we write: fixed, so the same
// sound gives the same bytes.
constexpr int kOggSerial = 0x4D6F7276;

}  // namespace

bool WriteOggVorbisFile(const std::string& path, const std::vector<const float*>& channels,
                        int64_t frames, int rate, float quality) {
    const int channelCount = static_cast<int>(channels.size());
    // Zero frames is allowed; the loop then goes straight to marking the end of the stream.
    if (channelCount == 0 || frames < 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    // If libvorbis rejects the channel count, rate or quality, the file has already been created
    // and is left empty.
    if (vorbis_encode_init_vbr(&info, channelCount, rate, quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ARTIST", "Morvisk");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kOggSerial);

    bool ok = true;
    // Once one fwrite falls short, ok stays false and later pages are not written. Encoding still
    // runs to the end, so every libvorbis structure is cleared.
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                       static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
                       static_cast<size_t>(page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The headers get pages of their own, so audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const int64_t chunk = 4096;
    int64_t done = 0;
    bool finished = false;
    while (!finished) {
        const int64_t count = std::min(chunk, frames - done);
        if (count > 0) {
            // count is never more than 4096, so the cast to int stays in range.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (int c = 0; c < channelCount; ++c)
                std::copy(channels[static_cast<size_t>(c)] + done,
                          channels[static_cast<size_t>(c)] + done + count, buffer[c]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        // If no end-of-stream page came out of pageout, flushing forces out the remaining packets
        // so none are lost.
        if (count <= 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0)
                writePage(page);
            finished = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose is called before ok is tested, so the file is closed even after a failed write. A
    // failed close, which can lose buffered bytes, also fails the call.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
