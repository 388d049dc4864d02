/*
 * Stateless helpers for the main view: cutting a frame range out of an interleaved stereo buffer,
 * reading a peak level around a moment, asking before an MP3 import or an overwrite, finding the
 * next free numbered profile name, and testing whether the document holds a track. The questions
 * block on a message box and return the user's answer.
 */
#include "app/view_free_functions.h"

#include "app/brimvale_doc.h"

#include "app/view_sync_terms.h"
#include "base/path_parts.h"
#include "base/unicode_text.h"
#include "engine/io/audio_file_extension.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/cstring.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cwchar>
#include <filesystem>

namespace
{

// The last number tried; "%02d" pads 1 to 9 as "_01" to "_09", and 100 and above get three digits,
// such as "_100".
constexpr int kMaxProfileNumber = 999;

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// True for a base ending in "_" and two digits, with something before them.
bool HasNumberSuffix(const std::wstring& base)
{
    // n > 3 asks for at least one character before "_NN": "Bright_03" (n = 9, '_' at 6) qualifies,
    // "_03" alone does not.
    const std::size_t n = base.size();
    return n > 3 && base[n - 3] == L'_' && IsDecimalDigit(base[n - 2]) &&
           IsDecimalDigit(base[n - 1]);
}

} // namespace

AudioBuffer ExtractStereoRange(const AudioBuffer& buffer, double start, double end)
{
    AudioBuffer result;
    result.sampleRate = buffer.sampleRate;
    const FrameSpan span = ExtractFrameSpan(buffer, start, end);
    if (span.Frames() > 0)
    {
        // Samples are interleaved two per frame, so frames first..last (last excluded) are samples
        // 2*first..2*last.
        result.samples.assign(buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * span.first),
                              buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * span.last));
    }
    return result;
}

double PeakDbAtTime(const AudioBuffer& buffer, double seconds, int channel)
{
    // The whole buffer is the span; the level meters read spans of the track
    // the same way without copying them.
    return PeakDbInSpan(buffer, FrameSpan{0, buffer.FrameCount()}, seconds, channel == 1 ? 1 : 0);
}

bool ConfirmMp3Import(const std::wstring& path)
{
    if (LowerCaseExtension(path) != ".mp3")
    {
        return true;
    }
    CString text;
    text.Format(L"Are you serious?\n\nYou want to master an MP3? Well..\n\nThat is a lossy format. "
                L"It already threw away audio detail, smeared transients, and made irreversible "
                L"decisions on your behalf.\n\nIf you have the WAV or FLAC, use that instead. "
                L"Otherwise this is like restoring a painting from a JPEG photo you took on your "
                L"phone.\n\nContinue anyway with:\n%ls",
                FileNamePart(path).c_str());
    return AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

std::wstring NextFreeProfileName(const std::wstring& folder, const std::wstring& base)
{
    std::wstring stem = base.empty() ? std::wstring(L"NewProfile") : base;
    if (HasNumberSuffix(stem))
    {
        // Only a two-digit suffix is cut: "Bright_03" becomes "Bright" and counts from Bright_01,
        // while "Bright_100" is kept whole.
        stem.resize(stem.size() - 3);
    }
    const std::filesystem::path folderPath = WidePathToFs(folder);
    for (int i = 1; i <= kMaxProfileNumber; ++i)
    {
        wchar_t number[16] = {};
        std::swprintf(number, sizeof(number) / sizeof(number[0]), L"_%02d", i);
        const std::wstring candidate = stem + number;
        // exists without an error code throws on a failed test, as the header states.
        if (!std::filesystem::exists(folderPath / WidePathToFs(candidate + L".prs")))
        {
            return candidate;
        }
    }
    // Every number is taken: the callers refuse or ask rather than overwrite.
    return std::wstring();
}

bool PromptOverwrite(const std::wstring& path, const wchar_t* kind)
{
    if (!std::filesystem::exists(WidePathToFs(path)))
    {
        return true;
    }
    CString text;
    text.Format(L"%ls \"%ls\" already exists.\n\nOverwrite it?", kind != nullptr ? kind : L"File",
                FileNamePart(path).c_str());
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool HasLoadedTrack(const CBrimvaleDoc* document)
{
    // Both tests are needed: a rate of at least 1 and at least one sample.
    return document != nullptr && document->Track().sampleRate >= 1 &&
           !document->Track().samples.empty();
}
