#include "app/view_free_functions.h"

#include "base/path_parts.h"
#include "base/unicode_text.h"
#include "engine/decibels.h"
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

constexpr double kSilenceDb = -60.0;
constexpr double kMaxPeakDb = 3.0;
constexpr double kSilentPeak = 1e-6;
constexpr int kMinPeakWindowFrames = 64;
constexpr int kPeakWindowsPerSecond = 60;
constexpr int kMaxProfileNumber = 999;

// NaN counts as the low end, so a bad time never reaches an index.
double ClampSeconds(double seconds, double low, double high)
{
    if (!(seconds >= low))
    {
        return low;
    }
    return std::min(seconds, high);
}

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// True for a base ending in "_" and two digits, with something before them.
bool HasNumberSuffix(const std::wstring& base)
{
    const std::size_t n = base.size();
    return n > 3 && base[n - 3] == L'_' && IsDecimalDigit(base[n - 2]) &&
           IsDecimalDigit(base[n - 1]);
}

} // namespace

AudioBuffer ExtractStereoRange(const AudioBuffer& buffer, double start, double end)
{
    AudioBuffer result;
    result.sampleRate = buffer.sampleRate;
    if (buffer.sampleRate <= 0 || buffer.samples.size() < 2)
    {
        return result;
    }
    const std::size_t frames = buffer.FrameCount();
    const double rate = static_cast<double>(buffer.sampleRate);
    const double duration = static_cast<double>(frames) / rate;
    start = ClampSeconds(start, 0.0, duration);
    end = ClampSeconds(end, start, duration);
    const std::size_t first = std::min(frames, static_cast<std::size_t>(rate * start));
    const std::size_t last = std::min(frames, static_cast<std::size_t>(rate * end));
    if (first < last)
    {
        result.samples.assign(buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * first),
                              buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * last));
    }
    return result;
}

double PeakDbAtTime(const AudioBuffer& buffer, double seconds, int channel)
{
    if (buffer.sampleRate <= 0 || buffer.samples.size() < 2)
    {
        return kSilenceDb;
    }
    const long long frames = static_cast<long long>(buffer.FrameCount());
    const double rate = static_cast<double>(buffer.sampleRate);
    seconds = ClampSeconds(seconds, 0.0, static_cast<double>(frames) / rate);
    const long long window =
        std::max<long long>(kMinPeakWindowFrames, buffer.sampleRate / kPeakWindowsPerSecond);
    long long start = static_cast<long long>(rate * seconds) - window / 2;
    if (start < 1)
    {
        start = 0;
    }
    const long long end = std::min(start + window, frames);
    if (start >= end)
    {
        return kSilenceDb;
    }
    const std::size_t offset = channel == 1 ? 1 : 0;
    double peak = 0.0;
    for (long long frame = start; frame < end; ++frame)
    {
        const double level =
            std::fabs(buffer.samples[2 * static_cast<std::size_t>(frame) + offset]);
        if (level > peak)
        {
            peak = level;
        }
    }
    if (peak <= kSilentPeak)
    {
        return kSilenceDb;
    }
    return std::clamp(GainToDb(peak, 0.0), kSilenceDb, kMaxPeakDb);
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
        stem.resize(stem.size() - 3);
    }
    const std::filesystem::path folderPath = WidePathToFs(folder);
    for (int i = 1; i <= kMaxProfileNumber; ++i)
    {
        wchar_t number[16] = {};
        std::swprintf(number, sizeof(number) / sizeof(number[0]), L"_%02d", i);
        const std::wstring candidate = stem + number;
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
