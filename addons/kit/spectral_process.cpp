#include "addons/kit/spectral_process.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/wet_dry_mix.h"

#include <cstddef>
#include <optional>

namespace
{

constexpr double kFullMix = 0.999999;

// The shares of a channel's progress that taking it out of the buffer (into
// fresh memory, whose first touch is most of the cost) and writing it back
// take: a few hundredths of a spectral pass over the channel each.
constexpr double kChannelTakeShare = 0.03;
constexpr double kChannelWriteShare = 0.03;

struct SpectralCall
{
    double sampleRate;
    double mix;
};

// The rate and the mix of a call that is to be processed, or nothing when the
// buffer is to stay as it is.
std::optional<SpectralCall> AcceptCall(const AudioBuffer& buffer, const ProcessContext& context,
                                       double mixParameter)
{
    const SpectralCall call{SpectralSampleRate(buffer, context),
                            ClampToRange(mixParameter, 0.0, 1.0)};
    if (!IsWholeStereoBuffer(buffer) || call.sampleRate < 1.0 || call.mix < kLeastSpectralShare)
    {
        return std::nullopt;
    }
    return call;
}

std::vector<double> TakeChannel(const AudioBuffer& buffer, std::size_t channel,
                                const WorkProgress& progress)
{
    const std::size_t frames = buffer.samples.size() / 2;
    // Grown as it goes, so that the first touch of a long track's memory is
    // reported with the copy.
    std::vector<double> samples;
    samples.reserve(frames);
    ForEachReported(frames, kProgressFrames, progress,
                    [&samples, from = buffer.samples.data(), channel](std::size_t i)
                    { samples.push_back(from[2 * i + channel]); });
    return samples;
}

void WriteChannelBack(const std::vector<double>& wet, double mix, std::size_t channel,
                      AudioBuffer& buffer, const WorkProgress& progress)
{
    ForEachReported(wet.size(), kProgressFrames, progress,
                    [out = buffer.samples.data(), in = wet.data(), mix, channel](std::size_t i)
                    {
                        double& value = out[2 * i + channel];
                        value = mix >= kFullMix ? in[i] : MixWetDry(in[i], value, mix);
                    });
}

// One channel's part of a step that works the channels one after the other.
WorkProgress ChannelPart(const WorkProgress& step, std::size_t channel)
{
    return PartOfProgress(step, 0.5 * static_cast<double>(channel),
                          0.5 * static_cast<double>(channel + 1));
}

} // namespace

double SpectralSampleRate(const AudioBuffer& buffer, const ProcessContext& context)
{
    if (context.sampleRate >= 1)
    {
        return context.sampleRate;
    }
    if (buffer.sampleRate >= 1)
    {
        return buffer.sampleRate;
    }
    return 0.0;
}

void ProcessEachChannelSpectrally(AudioBuffer& buffer, const ProcessContext& context, double mix,
                                  const ChannelSpectralPass& pass)
{
    MeasureThenProcessEachChannelSpectrally(buffer, context, mix, 0.0, nullptr,
                                            [&](std::size_t, std::vector<double>& samples,
                                                double sampleRate, const WorkProgress& progress)
                                            { pass(samples, sampleRate, progress); });
}

void MeasureThenProcessEachChannelSpectrally(AudioBuffer& buffer, const ProcessContext& context,
                                             double mix, double measureShare,
                                             const ChannelMeasure& measure,
                                             const IndexedChannelPass& pass)
{
    const std::optional<SpectralCall> call = AcceptCall(buffer, context, mix);
    if (!call)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double measured = measure ? ClampToRange(measureShare, 0.0, 1.0) : 0.0;
    if (measure)
    {
        const WorkProgress measuring = PartOfProgress(context.progress, 0.0, measured);
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            const WorkProgress part = ChannelPart(measuring, channel);
            measure(channel,
                    TakeChannel(buffer, channel, PartOfProgress(part, 0.0, kChannelTakeShare)),
                    call->sampleRate, PartOfProgress(part, kChannelTakeShare, 1.0));
        }
    }
    const WorkProgress passing = PartOfProgress(context.progress, measured, 1.0);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        const WorkProgress part = ChannelPart(passing, channel);
        std::vector<double> samples =
            TakeChannel(buffer, channel, PartOfProgress(part, 0.0, kChannelTakeShare));
        pass(channel, samples, call->sampleRate,
             PartOfProgress(part, kChannelTakeShare, 1.0 - kChannelWriteShare));
        WriteChannelBack(samples, call->mix, channel, buffer,
                         PartOfProgress(part, 1.0 - kChannelWriteShare, 1.0));
    }
}

void ProcessBothChannelsSpectrally(AudioBuffer& buffer, const ProcessContext& context, double mix,
                                   const StereoSpectralPass& pass)
{
    const std::optional<SpectralCall> call = AcceptCall(buffer, context, mix);
    if (!call)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // Both channels are taken and written back, each in turn, on the shares of
    // the whole that one channel's take and write have of its own part.
    const WorkProgress taking = PartOfProgress(context.progress, 0.0, kChannelTakeShare);
    const WorkProgress writing = PartOfProgress(context.progress, 1.0 - kChannelWriteShare, 1.0);
    std::vector<double> left = TakeChannel(buffer, 0, ChannelPart(taking, 0));
    std::vector<double> right = TakeChannel(buffer, 1, ChannelPart(taking, 1));
    pass(left, right, call->sampleRate,
         PartOfProgress(context.progress, kChannelTakeShare, 1.0 - kChannelWriteShare));
    WriteChannelBack(left, call->mix, 0, buffer, ChannelPart(writing, 0));
    WriteChannelBack(right, call->mix, 1, buffer, ChannelPart(writing, 1));
}
