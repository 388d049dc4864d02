#include "app/export_delivery.h"

#include <cmath>
#include <cstdio>

namespace
{

// Judged on the figure the box prints, so that a file is never said to miss
// with a number that reads as a hit; + 0.0 keeps a rounded -0.04 from
// printing as "-0.0".
double Tenths(double value)
{
    return std::round(value * 10.0) / 10.0 + 0.0;
}

void AddSentence(std::string& text, const char* sentence)
{
    if (!text.empty())
    {
        text += ' ';
    }
    text += sentence;
}

} // namespace

std::string DeliveryShortfallText(const DeliveryLevels& levels,
                                  const LoudnessNormalizeOptions& goal, bool decoded)
{
    constexpr double kRoundingSlack = 1e-9;
    std::string text;
    // The file is named once; the sentences after the first speak of "it".
    const auto subject = [&text, decoded] {
        return !text.empty() ? "It" : decoded ? "The decoded file" : "The file";
    };
    char sentence[256];
    if (!levels.hasIntegratedLufs)
    {
        std::snprintf(sentence, sizeof sentence,
                      "%s is too quiet or too short to reach the %.1f LUFS target.", subject(),
                      goal.targetLufs);
        AddSentence(text, sentence);
    }
    else if (std::fabs(Tenths(levels.integratedLufs) - goal.targetLufs) >
             goal.toleranceLu + kRoundingSlack)
    {
        std::snprintf(sentence, sizeof sentence,
                      "%s reads %.1f LUFS, outside %.1f LU of the %.1f LUFS target.", subject(),
                      Tenths(levels.integratedLufs), goal.toleranceLu, goal.targetLufs);
        AddSentence(text, sentence);
    }
    if (std::isfinite(levels.truePeakDbtp) &&
        Tenths(levels.truePeakDbtp) > goal.ceilingDbtp + kRoundingSlack)
    {
        std::snprintf(sentence, sizeof sentence,
                      "%s peaks at %+.1f dBTP, over the %.1f dBTP ceiling.", subject(),
                      Tenths(levels.truePeakDbtp), goal.ceilingDbtp);
        AddSentence(text, sentence);
    }
    // A lossy file holds no samples to clip: what is counted is its decoded
    // values at or over full scale, and the sentence says so.
    if (levels.fullScaleSamples > 0 && decoded)
    {
        std::snprintf(sentence, sizeof sentence, "%zu decoded %s at or over full scale.",
                      levels.fullScaleSamples,
                      levels.fullScaleSamples == 1 ? "sample is" : "samples are");
        AddSentence(text, sentence);
    }
    else if (levels.fullScaleSamples > 0)
    {
        std::snprintf(sentence, sizeof sentence, "%zu %s clipped at full scale.",
                      levels.fullScaleSamples,
                      levels.fullScaleSamples == 1 ? "sample is" : "samples are");
        AddSentence(text, sentence);
    }
    return text;
}
