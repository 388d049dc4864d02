/*
 * Picks a reader by the path's lower-cased extension and hands the whole path to it. Whole-file
 * reading takes WAV, FLAC, MP3 and Ogg, block-wise decoding only MP3 and Ogg; any other extension
 * throws std::runtime_error.
 */
#include "engine/io/audio_file_reader.h"

#include "engine/io/audio_file_extension.h"
#include "engine/io/mp3_decoder.h"
#include "engine/io/sndfile_decoder.h"
#include "engine/io/wav_reader.h"

#include <stdexcept>

AudioBuffer ReadAudioFile(const std::wstring& path)
{
    const std::string extension = LowerCaseExtension(path);
    if (extension == ".wav")
    {
        return ReadWavFile(path);
    }
    if (extension == ".flac")
    {
        return DecodeWithSndfile(path, "FLAC");
    }
    if (extension == ".mp3")
    {
        return DecodeMp3File(path);
    }
    if (extension == ".ogg")
    {
        return DecodeWithSndfile(path, "OGG");
    }
    throw std::runtime_error("Unsupported input audio format");
}

// WAV and FLAC are refused here even though ReadAudioFile reads them, so a caller must send those
// through the whole-file path.
void DecodeAudioFileInBlocks(const std::wstring& path, const DecodedBlock& block)
{
    const std::string extension = LowerCaseExtension(path);
    if (extension == ".mp3")
    {
        DecodeMp3FileInBlocks(path, block);
        return;
    }
    if (extension == ".ogg")
    {
        DecodeWithSndfileInBlocks(path, "OGG", block);
        return;
    }
    throw std::runtime_error("Unsupported input audio format");
}
