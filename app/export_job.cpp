#include "app/export_job.h"

#include "app/export_delivery.h"
#include "app/written_file_check.h"
#include "app/posted_record.h"
#include "app/program_temp_files.h"
#include "base/unicode_text.h"
#include "engine/dsp/sinc_resampler.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/io/io_error.h"
#include "engine/io/short_source.h"
#include "engine/loudness/delivery_levels.h"
#include "engine/loudness/loudness_normalizer.h"
#include "engine/reported_copy.h"
#include "engine/runs/full_run.h"
#include "platform/win32/message_box.h"
#include "platform/win32/posted_payload.h"
#include "platform/win32/window_api.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace
{

// The writer's format code for the dialog's order.
int WriterFormat(int format)
{
    switch (format)
    {
    case ExportFlac:
        return 1;
    case ExportMp3:
        return 3;
    case ExportOgg:
        return 2;
    default:
        return 0;
    }
}

// The file as it lies on the disk, a lossy one decoded back: the encoder's
// own peaks and level shifts are in it. Reading back a file just written only
// fails when something else took it away; that is told in place of figures.
// A Cancel here leaves the file whole: it is said to be unchecked.
std::string WrittenFileShortfall(const std::function<DeliveryLevels()>& measure,
                                 const LoudnessNormalizeOptions& goal, bool decoded)
{
    try
    {
        return DeliveryShortfallText(measure(), goal, decoded);
    }
    catch (const std::exception& error)
    {
        if (std::strcmp(error.what(), kProcessingCancelledText) == 0)
        {
            return kUncheckedFileText;
        }
        std::string text =
            std::string("The file could not be read back to check its level: ") + error.what();
        return text.back() == '.' ? text : text + ".";
    }
}

// Tests only: see SetCheckReportedHookForTests.
std::function<void()>& CheckReportedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SetCheckReportedHookForTests(std::function<void()> hook)
{
    CheckReportedHook() = std::move(hook);
}

ExportBox ExportFinishedBox(const ExportResult& result)
{
    if (!result.success)
    {
        return {result.cancelled ? std::wstring() : result.errorText, MB_ICONERROR};
    }
    std::wstring text = L"Processed audio written to:\n" + result.outputPath;
    if (result.shortSourceText.empty() && result.unconfirmedText.empty() &&
        result.deliveryText.empty())
    {
        return {text, MB_ICONINFORMATION};
    }
    // A master of a file that ended early, one whose place on the disk is
    // unconfirmed or one that misses its delivery target is a partial success.
    if (!result.shortSourceText.empty())
    {
        text += L"\n\nThe track's file ended early: " + result.shortSourceText +
                L". The master holds only what was read.";
    }
    if (!result.deliveryText.empty())
    {
        text += L"\n\n" + result.deliveryText;
    }
    if (!result.unconfirmedText.empty())
    {
        text += L"\n\n" + result.unconfirmedText + L".";
    }
    return {text, MB_ICONWARNING};
}

std::wstring ExportPercentText(double fraction)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%d%%", int(fraction * 100.0 + 0.5));
    return text;
}

AudioBuffer ResampleForExport(const AudioBuffer& buffer, int sampleRate,
                              const WorkProgress& progress)
{
    if (sampleRate < 1 || buffer.sampleRate < 1 || sampleRate == buffer.sampleRate)
    {
        return buffer;
    }
    AudioBuffer result = WithoutSamples(buffer);
    result.sampleRate = sampleRate;
    result.samples =
        SincResampler().Process(buffer.samples, buffer.sampleRate, sampleRate, progress);
    return result;
}

ProcessResult RunExportPhases(ExportJob& job, const ExportReport& report, ExportNotes* notes)
{
    // Shares of the bar: the engine run is most of the work, the write of a
    // long lossy file the next largest, then the check of the file written;
    // a phase that does not run is skipped.
    constexpr double kRunEnd = 0.75;
    constexpr double kResampleEnd = 0.82;
    constexpr double kWriteStart = 0.9;
    constexpr double kCheckStart = 0.96;
    constexpr double kLastShare = 0.99;

    job.request.progress = [&report](double fraction, const char* stageText)
    {
        // The run's own "Completed" is not the export's: the next phase speaks.
        if (fraction < 1.0)
        {
            report(fraction * kRunEnd, stageText);
        }
    };
    ProcessResult processed = ProcessTrack(*job.audio, job.request, &job.profile, job.chain);

    // The file is written from the run's result itself where nothing changes
    // it. Resampled, it is a new buffer; normalised at the run's rate, it
    // takes the result's own memory, while the result the document keeps
    // waits in single precision (far below any file's resolution): a long
    // track is then held no more times over than in the run.
    const bool resample = job.sampleRate > 0 && job.sampleRate != processed.audio.sampleRate;
    const bool normalise = job.loudnessPreset > 0;
    AudioBuffer out;
    std::vector<float> kept;
    if (resample)
    {
        report(kRunEnd, "Resampling output");
        // A long track takes seconds to convert: reported within, so that a
        // Cancel is honoured there too.
        out = ResampleForExport(
            processed.audio, job.sampleRate,
            [&report](double fraction)
            { report(kRunEnd + (kResampleEnd - kRunEnd) * fraction, "Resampling output"); });
    }
    AudioBuffer& written = resample || normalise ? out : processed.audio;
    LoudnessNormalizeOptions options;
    options.targetLufs = job.targetLufs;
    options.toleranceLu = 0.5;
    options.ceilingDbtp = job.ceilingDbtp;
    options.limitToTarget = job.loudnessMode != 0 ? 1 : 0;
    options.maxPasses = 3;
    if (normalise)
    {
        report(kResampleEnd, "Normalizing loudness");
        if (!resample)
        {
            // The copy the document keeps is a pass over the whole track:
            // a Cancel is honoured within it too.
            kept = ReportedCopy<float>(
                processed.audio.samples, processed.audio.samples.size(), 2 * kProgressFrames,
                [&report](double) { report(kResampleEnd, "Normalizing loudness"); });
            out.sampleRate = processed.audio.sampleRate;
            out.samples = std::move(processed.audio.samples);
        }
        // A pass over a long track takes seconds: the normaliser reports
        // within each of its steps, so a Cancel is honoured within them.
        options.progress = [&report](double fraction)
        { report(kResampleEnd + (kWriteStart - kResampleEnd) * fraction, "Normalizing loudness"); };
        // A target the passes cannot reach, or a ceiling that plain gain
        // ignores, shows in the file: it is measured there once written.
        NormalizeLoudnessInPlace(out, options);
    }
    const bool check = notes != nullptr && normalise;
    const double writeEnd = check ? kCheckStart : kLastShare;
    report(kWriteStart, "Writing file");
    AudioWriteOptions write;
    write.format = WriterFormat(job.format);
    write.bitDepth = job.bitDepth;
    write.bitrateKbps = job.bitrateKbps;
    write.bitrateMode = job.bitrateMode == 1 || job.bitrateMode == 2 ? job.bitrateMode : 0;
    write.vbrQuality = job.quality / 100.0;
    write.progress = [&report, writeEnd](double fraction)
    { report(kWriteStart + fraction * (writeEnd - kWriteStart), "Writing file"); };
    RemoveStaleTempFilesOfExportFolder(job.outputPath);
    try
    {
        WriteAudioFile(job.outputPath, written, write);
    }
    catch (const UnconfirmedWrite& note)
    {
        if (notes == nullptr)
        {
            throw;
        }
        notes->unconfirmed = note.what();
    }
    if (check)
    {
        // The file is in place: from here on, the announcement included, a
        // Cancel only stops the check.
        const CheckProgress progress = [&report](double fraction)
        {
            report(kCheckStart + fraction * (kLastShare - kCheckStart),
                   "Checking the written file");
            if (CheckReportedHook())
            {
                CheckReportedHook()();
            }
        };
        const double pcmFullScale = WrittenPcmFullScale(job.outputPath, write);
        const size_t frames = written.FrameCount();
        notes->delivery = WrittenFileShortfall(
            [&]
            {
                progress(0.0);
                return pcmFullScale > 0.0 ? MeasurePcmAsWritten(written, pcmFullScale, progress)
                                          : MeasureDecodedFile(job.outputPath, frames, progress);
            },
            options, pcmFullScale == 0.0);
    }
    if (!kept.empty())
    {
        // Back into the memory it lent, whose pages are already the
        // process's: fresh ones would cost a long track seconds of faults.
        // A closing program takes no result, and the copy is most of a
        // second of an hour's track: it stops there, a block at a time.
        constexpr size_t kCopyBlock = size_t{1} << 22;
        for (size_t first = 0; first < kept.size(); first += kCopyBlock)
        {
            if (job.closing != nullptr && job.closing->load())
            {
                throw std::runtime_error(kProcessingCancelledText);
            }
            const size_t count = std::min(kCopyBlock, kept.size() - first);
            std::copy_n(kept.begin() + first, count, out.samples.begin() + first);
        }
        processed.audio.samples = std::move(out.samples);
    }
    return processed;
}

void RunExportJob(ExportJob& job)
{
    const HWND window = job.viewWindow;
    const std::atomic<bool>* cancel = job.cancel;
    std::wstring lastStage;
    std::wstring lastPercent;
    bool reported = false;
    const ExportReport post = [&, window](double fraction, const char* stageText)
    {
        auto progress = std::make_unique<ExportProgress>();
        progress->stageText = Utf8ToWide(stageText != nullptr ? stageText : "");
        progress->percentText = ExportPercentText(fraction);
        if (reported && progress->stageText == lastStage && progress->percentText == lastPercent)
        {
            return;
        }
        reported = true;
        lastStage = progress->stageText;
        lastPercent = progress->percentText;
        PostRecord(window, WMU_EXPORT_PROGRESS, std::move(progress));
    };
    // Every phase stops here once Cancel was pressed, the write included, so a
    // cancelled export never ends as a written file.
    const ExportReport report = [&post, cancel](double fraction, const char* stageText)
    {
        if (cancel != nullptr && cancel->load())
        {
            throw std::runtime_error(kProcessingCancelledText);
        }
        post(fraction, stageText);
    };
    job.request.cancel = [cancel] { return cancel != nullptr && cancel->load(); };

    auto result = std::make_unique<ExportResult>();
    try
    {
        ExportNotes notes;
        ProcessResult processed = RunExportPhases(job, report, &notes);
        post(1.0, "Completed"); // the file is in place: too late to cancel
        result->success = true;
        result->audio = std::move(processed.audio);
        result->outputPath = job.outputPath;
        result->shortSourceText = Utf8ToWide(ShortSourceReadText(*job.audio));
        result->unconfirmedText = Utf8ToWide(notes.unconfirmed);
        result->deliveryText = Utf8ToWide(notes.delivery);
    }
    catch (const std::exception& error)
    {
        result = std::make_unique<ExportResult>();
        result->cancelled = std::strcmp(error.what(), kProcessingCancelledText) == 0;
        if (!result->cancelled)
        {
            result->errorText = L"Processing failed:\n" + Utf8ToWide(error.what());
        }
    }
    PostRecord(window, WMU_EXPORT_FINISHED, std::move(result));
}

void RegisterExportPayloadDeleters()
{
    RegisterPostedPayloadDeleter(WMU_EXPORT_PROGRESS, &FreePostedRecord<ExportProgress>);
    RegisterPostedPayloadDeleter(WMU_EXPORT_FINISHED, &FreePostedRecord<ExportResult>);
}
