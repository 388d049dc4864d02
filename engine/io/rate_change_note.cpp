/*
 * Builds the import warning from the track's rate and the rates its later parts were converted
 * from. An empty list gives an empty string.
 */
#include "engine/io/rate_change_note.h"

std::string RateChangeImportText(const AudioBuffer& track)
{
    const std::vector<int>& rates = track.convertedSourceRates;
    if (rates.empty())
    {
        return {};
    }
    const std::string first = std::to_string(track.sampleRate) + " Hz";
    std::string later;
    for (size_t i = 0; i < rates.size(); ++i)
    {
        // There is no separator before the first rate, " and " before the last, and commas between
        // the rest, so {22050, 32000, 16000} reads "22050 Hz, 32000 Hz and 16000 Hz".
        later += (i == 0                  ? ""
                  : i + 1 == rates.size() ? " and "
                                          : ", ") +
                 std::to_string(rates[i]) + " Hz";
    }
    return "The file changes its sample rate part-way (from " + first + " to " + later +
           "); the later parts were converted to " + first + ".";
}
