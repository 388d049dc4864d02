#pragma once

#include "engine/audio_buffer.h"

#include <string>

class CBrimvaleDoc;

// Helpers of the main view's handlers: slices and levels of a stereo buffer
// and the questions asked before importing or writing a file.

// The document's track holds something to show: a rate and a sample.
bool HasLoadedTrack(const CBrimvaleDoc* document);

// The frames of `buffer` from `start` to `end` seconds (both held to the
// buffer, the end not before the start), at its rate; no meter series, no
// stage metrics. Empty, at the source's rate, when the range holds no whole
// frame.
AudioBuffer ExtractStereoRange(const AudioBuffer& buffer, double start, double end);

// The peak of `channel` (0 left, 1 right) in dBFS over a window of
// max(64, rate / 60) frames around `seconds`, held to -60..+3; -60 for
// silence (a peak of 1e-6 or less) or a buffer without frames.
double PeakDbAtTime(const AudioBuffer& buffer, double seconds, int channel);

// True unless `path` names an MP3 (any letter case) and the user declines
// the warning about mastering from a lossy file.
bool ConfirmMp3Import(const std::wstring& path);

// The first name base_01 .. base_999 whose ".prs" file does not exist in
// `folder`, "NewProfile" standing for an empty base and a trailing "_NN" of
// the base dropped (Bright_03 counts on from Bright). Empty when all 999 are
// taken. Throws std::filesystem::filesystem_error when the existence test
// fails.
std::wstring NextFreeProfileName(const std::wstring& folder, const std::wstring& base);

// True when `path` does not exist or the user agrees to overwrite it; `kind`
// names the file in the question ("File" when null). Throws
// std::filesystem::filesystem_error when the existence test fails.
bool PromptOverwrite(const std::wstring& path, const wchar_t* kind);
