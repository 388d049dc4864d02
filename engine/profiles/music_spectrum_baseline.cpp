#include "engine/profiles/music_spectrum_baseline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

struct BaselinePoint
{
    double frequencyHz;
    double at4096Db;
    double at2048Db;
};

// Measured by the profile creation run itself at its default settings (48 kHz,
// the mid fingerprint at 4096 and 2048 points) on twelve released mixes of
// several styles: electronic and industrial metal, orchestral film-like
// scores, ambient electronica, electronic rock and game soundtracks, all
// freely licensed from the Debian archive ("bench/factory_default_timing
// --baseline" on the tracks "scripts/fetch-benchmark-music.sh" puts in its
// baseline folder). Each track's fingerprint was taken relative to its own
// sqrt(N) x loud-piece RMS, read every 1/6 octave as the mean of the bins
// within +-1/12 octave (the nearest bin where none lies there), and the
// tracks averaged in dB. From the octave around 125 Hz to the one around
// 8 kHz those tracks fell by 11 to 45 dB (white noise: not at all).
constexpr std::array<BaselinePoint, 64> kBaseline{{
    {15.6, 7.95, 10.91},       {17.5, 7.95, 10.91},       {19.7, 9.83, 10.91},
    {22.1, 9.83, 10.91},       {24.8, 9.83, 10.91},       {27.8, 9.83, 10.91},
    {31.2, 11.97, 10.91},      {35.1, 11.97, 10.91},      {39.4, 11.97, 13.25},
    {44.2, 12.47, 13.25},      {49.6, 12.47, 13.25},      {55.7, 13.27, 13.25},
    {62.5, 13.27, 14.71},      {70.2, 14.26, 14.71},      {78.7, 14.96, 14.71},
    {88.4, 15.56, 15.52},      {99.2, 15.56, 15.52},      {111.4, 15.17, 14.74},
    {125.0, 13.86, 14.74},     {140.3, 12.26, 12.46},     {157.5, 10.82, 11.37},
    {176.8, 9.43, 9.98},       {198.4, 9.75, 9.98},       {222.7, 8.20, 9.05},
    {250.0, 7.00, 7.35},       {280.6, 5.73, 6.64},       {315.0, 4.99, 6.15},
    {353.6, 3.97, 4.53},       {396.9, 3.38, 3.78},       {445.4, 2.14, 2.45},
    {500.0, 0.77, 1.78},       {561.2, 0.07, 1.03},       {630.0, -0.50, 0.55},
    {707.1, -1.54, -1.04},     {793.7, -3.07, -1.41},     {890.9, -3.07, -1.82},
    {1000.0, -4.70, -3.72},    {1122.5, -5.16, -4.22},    {1259.9, -5.97, -5.12},
    {1414.2, -7.60, -6.58},    {1587.4, -8.92, -8.18},    {1781.8, -9.63, -8.93},
    {2000.0, -10.67, -10.05},  {2244.9, -11.37, -10.84},  {2519.8, -12.85, -12.36},
    {2828.4, -14.34, -13.63},  {3174.8, -14.89, -14.37},  {3563.6, -15.40, -15.08},
    {4000.0, -16.28, -15.93},  {4489.8, -17.56, -17.26},  {5039.7, -17.83, -17.55},
    {5656.9, -18.83, -18.54},  {6349.6, -19.42, -19.28},  {7127.2, -19.97, -19.90},
    {8000.0, -21.10, -20.95},  {8979.7, -22.48, -22.34},  {10079.4, -23.11, -23.11},
    {11313.7, -24.38, -24.40}, {12699.2, -26.48, -26.37}, {14254.4, -28.29, -28.03},
    {16000.0, -32.60, -31.86}, {17959.4, -38.85, -37.05}, {20158.7, -41.41, -39.06},
    {22627.4, -42.08, -39.59},
}};

} // namespace

double MusicSpectrumBaselineDb(double frequencyHz, int fftSize)
{
    const auto column = [fftSize](const BaselinePoint& point)
    { return fftSize > 2048 ? point.at4096Db : point.at2048Db; };
    const BaselinePoint& first = kBaseline.front();
    const BaselinePoint& last = kBaseline.back();
    // Written so that a NaN frequency lands on an end of the table.
    if (!(frequencyHz > first.frequencyHz))
    {
        return column(first);
    }
    if (!(frequencyHz < last.frequencyHz))
    {
        return column(last);
    }
    const auto upper = std::find_if(kBaseline.begin() + 1, kBaseline.end(),
                                    [frequencyHz](const BaselinePoint& p)
                                    { return p.frequencyHz >= frequencyHz; });
    const BaselinePoint& p0 = *(upper - 1);
    const BaselinePoint& p1 = *upper;
    const double t =
        std::log(frequencyHz / p0.frequencyHz) / std::log(p1.frequencyHz / p0.frequencyHz);
    return column(p0) + (column(p1) - column(p0)) * t;
}
