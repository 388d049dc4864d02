/*
 * Chooses an output container from the path's extension, and uses the caller's format code only
 * for an extension it does not know. The buffer then goes to the WAV writer or to the sndfile
 * encoder with the matching libsndfile format bits. WrittenPcmFullScale makes the same choice, so
 * the scale it reports matches the codes WriteAudioFile writes.
 */
#include "engine/io/audio_file_writer.h"

#include "engine/io/audio_file_extension.h"
#include "engine/io/pcm_sample.h"
#include "engine/io/sndfile_encoder.h"
#include "engine/io/wav_writer.h"

#include <sndfile.h>

#include <stdexcept>

namespace
{

enum OutputFormat
{
    kOutputWav = 0,
    kOutputFlac = 1,
    kOutputOggVorbis = 2,
    kOutputMp3 = 3,
};

// Only an extension that names none of the four containers leaves the choice
// to the caller's format code.
int FormatFromExtension(const std::string& extension, int fallback)
{
    if (extension == ".wav")
    {
        return kOutputWav;
    }
    if (extension == ".flac")
    {
        return kOutputFlac;
    }
    if (extension == ".ogg")
    {
        return kOutputOggVorbis;
    }
    if (extension == ".mp3")
    {
        return kOutputMp3;
    }
    return fallback;
}

// FLAC above this depth is written 24-bit, so a bitDepth of 20 or 24 gives 24-bit, while 8 or 16
// gives 16-bit.
constexpr int kFlac24BitThreshold = 16;

} // namespace

void WriteAudioFile(const std::wstring& path, const AudioBuffer& buffer,
                    const AudioWriteOptions& options)
{
    switch (FormatFromExtension(LowerCaseExtension(path), options.format))
    {
    case kOutputWav:
        WriteWavFile(path, buffer, options.bitDepth, options.progress);
        return;
    case kOutputFlac:
        // The subtype uses the same threshold as WrittenPcmFullScale, which keeps the two
        // functions in agreement.
        EncodeWithSndfile(
            path, buffer,
            SF_FORMAT_FLAC |
                (options.bitDepth > kFlac24BitThreshold ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16),
            options);
        return;
    case kOutputOggVorbis:
        EncodeWithSndfile(path, buffer, SF_FORMAT_OGG | SF_FORMAT_VORBIS, options);
        return;
    case kOutputMp3:
        EncodeWithSndfile(path, buffer, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, options);
        return;
    // Reached only when the extension is unknown and options.format is outside 0 to 3.
    default:
        throw std::runtime_error("Unsupported output audio format");
    }
}

double WrittenPcmFullScale(const std::wstring& path, const AudioWriteOptions& options)
{
    switch (FormatFromExtension(LowerCaseExtension(path), options.format))
    {
    case kOutputWav:
        // Any bitDepth other than 16 reports the 24-bit scale, so a bitDepth of 20 gives
        // kPcm24FullScale.
        return options.bitDepth == 16 ? kPcm16FullScale : kPcm24FullScale;
    case kOutputFlac:
        return options.bitDepth > kFlac24BitThreshold ? kPcm24FullScale : kPcm16FullScale;
    // Ogg Vorbis and MP3 give 0, and so does an unknown code, even though WriteAudioFile throws
    // for that code.
    default:
        return 0.0;
    }
}
