/*
 * Tests the text that describes a reference profile, made of a tonal phrase, a stereo phrase and a
 * loudness phrase joined by ". ", and the helpers that produce those phrases. The helpers are
 * FrequencyToBin, MeanOfRange and SideMinusMidDb. The builders below choose a rate equal to the
 * FFT size so that bin i is i Hz, which lets every band boundary be tested with whole-hertz
 * levels. The case tables set values just inside and just outside each threshold, in steps of 0.25
 * dB. The last tests feed empty, not-a-number and damaged-header profiles and only require a
 * finished sentence.
 */
#include "profiles/profile_description.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One past any list index, used as an open end or an impossible start in MeanOfRange.
constexpr std::size_t kNoEnd = std::numeric_limits<std::size_t>::max();

// An FFT size equal to the rate puts bin i at i Hz.
constexpr int kDescriptionRate = 10000;
// Bins 0 to 5000 inclusive, one for each hertz up to half the rate.
constexpr std::size_t kDescriptionBins = kDescriptionRate / 2 + 1;

// A mid spectrum with one level per tonal band: sub 1..69 Hz, bass 70..179,
// low mid 180..499, mid 500..3999, top 4000 Hz up. Bin 0 is far off to show
// it is never read. Levels are exact in binary, so the band means are exact.
ReferenceProfile Tonal(double sub, double bass, double lowMid, double mid, double top)
{
    ReferenceProfile profile;
    profile.sampleRate = kDescriptionRate;
    profile.fftSize = kDescriptionRate;
    profile.midSpectrum.resize(kDescriptionBins);
    // A sample rate equal to the FFT size gives one bin per hertz, so each comparison against hz
    // is a band edge in hertz.
    for (std::size_t hz = 0; hz < kDescriptionBins; ++hz)
        profile.midSpectrum[hz] = hz == 0     ? 90.0
                                  : hz < 70   ? sub
                                  : hz < 180  ? bass
                                  : hz < 500  ? lowMid
                                  : hz < 4000 ? mid
                                              : top;
    return profile;
}

// A flat mid spectrum at 0 dB and a side spectrum whose level (so side minus
// mid) is lowDb over 20..179 Hz, midDb over 350..2399 Hz and highDb from 2400 Hz.
ReferenceProfile Stereo(double lowDb, double midDb, double highDb)
{
    ReferenceProfile profile;
    profile.sampleRate = kDescriptionRate;
    profile.fftSize = kDescriptionRate;
    profile.midSpectrum.assign(kDescriptionBins, 0.0);
    profile.sideSpectrum.assign(kDescriptionBins, 0.0);
    // The 40 dB fill below 20 Hz and over 180..349 Hz lies outside every stereo region. A boundary
    // placed one region too wide would pull that 40 dB into a mean and change the phrase.
    for (std::size_t hz = 0; hz < kDescriptionBins; ++hz)
        profile.sideSpectrum[hz] = hz >= 2400  ? highDb
                                   : hz >= 350 ? midDb
                                   : hz >= 180 ? 40.0 // in no region
                                   : hz >= 20  ? lowDb
                                               : 40.0;
    return profile;
}

// The spectra are left empty, so the tonal and stereo phrases are those of an empty profile and
// only the loudness phrase varies.
ReferenceProfile Loudness(bool hasIntegratedLufs, double integratedLufs, double loudnessRange)
{
    ReferenceProfile profile;
    profile.hasIntegratedLufs = hasIntegratedLufs;
    profile.integratedLufs = integratedLufs;
    profile.loudnessRange = loudnessRange;
    return profile;
}

// With no bins, the tonal phrase falls back to "balanced tonal profile". Each stereo region reads
// 0 dB, which passes both the open-upper and the wider-low-spread thresholds. Without a loudness
// value the loudness phrase is the moderate default.
TEST(DescribeProfile, EmptyProfileReadsBalancedOpenAndModerate)
{
    EXPECT_EQ(DescribeProfile(ReferenceProfile{}),
              L"balanced tonal profile. open upper stereo field and wider low-band spread. "
              L"moderate loudness intent.");
}

// Each row sits just inside or just outside one threshold. For example, sub = bass = 5.5 gives L =
// 5.5, which is bass-heavy, and 5.25 drops to bass-weighted. In the upper-bass rows, sub -0.25 and
// bass 2.25 give L = 1.0 and S = -2.5, and the push is dropped because L is not above 1. In the
// upper-mid rows, lowMid -2.5 gives U = 2.5 but T = 1.25, so the top stays controlled. In the last
// row T = -7.5 - (0 + -3) / 2 = -6.
TEST(DescribeTonalBalance, EachGroupTakesItsFirstMatchingRow)
{
    const struct
    {
        double sub, bass, lowMid, mid, top;
        const wchar_t* expected;
    } cases[] = {
        {0, 0, 0, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        // Low end L = (sub + bass) / 2 - mid.
        {5.5, 5.5, 0, 0, 0, L"bass-heavy, controlled top balance, balanced midrange"},
        {5.25, 5.25, 0, 0, 0, L"bass-weighted, controlled top balance, balanced midrange"},
        {3, 3, 0, 0, 0, L"bass-weighted, controlled top balance, balanced midrange"},
        {2.75, 2.75, 0, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        {-3.5, -3.5, 0, 0, 0, L"lean low end, controlled top balance, balanced midrange"},
        {-3.25, -3.25, 0, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        // Suffix S = sub - bass; the upper-bass push needs L above 1.
        {2.5, 0, 0, 0, 0,
         L"even low-end balance with stronger sub emphasis, controlled top balance, balanced "
         L"midrange"},
        {8, 5.5, 0, 0, 0,
         L"bass-heavy with stronger sub emphasis, controlled top balance, balanced midrange"},
        {0, 2.5, 0, 0, 0,
         L"even low-end balance with more upper-bass push, controlled top balance, balanced "
         L"midrange"},
        {-0.25, 2.25, 0, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        {2.25, 0, 0, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        // Top T = top - (mid + lowMid) / 2.
        {0, 0, 0, 0, 5, L"even low-end balance, bright extended top, balanced midrange"},
        {0, 0, 0, 0, 4.75, L"even low-end balance, open top balance, balanced midrange"},
        {0, 0, 0, 0, 2, L"even low-end balance, open top balance, balanced midrange"},
        {0, 0, 0, 0, 1.75, L"even low-end balance, controlled top balance, balanced midrange"},
        {0, 0, 0, 0, -5, L"even low-end balance, dark top balance, balanced midrange"},
        {0, 0, 0, 0, -4.75, L"even low-end balance, darker top balance, balanced midrange"},
        {0, 0, 0, 0, -2, L"even low-end balance, darker top balance, balanced midrange"},
        {0, 0, 0, 0, -1.75, L"even low-end balance, controlled top balance, balanced midrange"},
        // Upper mids U = mid - lowMid (the low mid also moves T).
        {0, 0, -2.5, 0, 0, L"even low-end balance, controlled top balance, forward upper mids"},
        {0, 0, -2.25, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        {0, 0, 2.5, 0, 0,
         L"even low-end balance, controlled top balance, softer upper-mid presence"},
        {0, 0, 2.25, 0, 0, L"even low-end balance, controlled top balance, balanced midrange"},
        // All groups at once: L = 6, S = -4, T = -6, U = 3.
        {4, 8, -3, 0, -7.5,
         L"bass-heavy with more upper-bass push, dark top balance, forward upper mids"},
    };
    for (const auto& c : cases)
    {
        const ReferenceProfile profile = Tonal(c.sub, c.bass, c.lowMid, c.mid, c.top);
        // The streamed inputs name the failing row, because the table loop otherwise gives the
        // same failure location for every case.
        EXPECT_EQ(DescribeTonalBalance(profile), c.expected)
            << "sub " << c.sub << " bass " << c.bass << " low mid " << c.lowMid << " mid " << c.mid
            << " top " << c.top;
    }
}

// Because the mid spectrum is 0 dB, each side level is the side-minus-mid value directly. The
// upper region is open at -2 or above, moderately open down to -5, and focused below that. The low
// region adds mono control at -10 or below and wider spread at -5 or above. The mid region adds
// center-held mids at -8 or below. A low of -7 sits between both low thresholds, so it adds
// nothing while the other regions are tested.
TEST(DescribeProfile, StereoPhraseFollowsSideMinusMidPerRegion)
{
    const struct
    {
        double lowDb, midDb, highDb;
        const wchar_t* expected;
    } cases[] = {
        {-7, 0, -2, L"open upper stereo field"},
        {-7, 0, -2.25, L"moderately open stereo field"},
        {-7, 0, -5, L"moderately open stereo field"},
        {-7, 0, -5.25, L"focused stereo field"},
        {-10, 0, 0, L"open upper stereo field with tight low-end mono control"},
        {-9.75, 0, 0, L"open upper stereo field"},
        {-5, 0, 0, L"open upper stereo field and wider low-band spread"},
        {-5.25, 0, 0, L"open upper stereo field"},
        {-7, -8, 0, L"open upper stereo field, center-held mids"},
        {-7, -7.75, 0, L"open upper stereo field"},
        {-12, -9, -6, L"focused stereo field with tight low-end mono control, center-held mids"},
        {0, -20, -3, L"moderately open stereo field and wider low-band spread, center-held mids"},
    };
    for (const auto& c : cases)
    {
        // A flat 0 dB mid spectrum gives L, T and U of 0, so the tonal phrase is the all-even one.
        const std::wstring expected =
            std::wstring(L"even low-end balance, controlled top balance, balanced midrange. ") +
            c.expected + L". moderate loudness intent.";
        EXPECT_EQ(DescribeProfile(Stereo(c.lowDb, c.midDb, c.highDb)), expected)
            << "low " << c.lowDb << " mid " << c.midDb << " high " << c.highDb;
    }
}

// With the flag set, the loudness phrase steps at -9.5, -12.5 and -15.5 LUFS. Without the flag the
// value is ignored and the text reads moderate. The range adds tight control from 0.25 to 5 and
// broad dynamics from 9. Zero and negative ranges add nothing. A not-a-number level with the flag
// set matches no band and falls to the conservative row.
TEST(DescribeProfile, LoudnessPhraseFollowsIntegratedLoudnessAndRange)
{
    const struct
    {
        bool hasIntegratedLufs;
        double integratedLufs, loudnessRange;
        const wchar_t* expected;
    } cases[] = {
        {false, -9.5, 0, L"moderate loudness intent"},
        {true, -9.5, 0, L"loud modern density"},
        {true, -9.75, 0, L"forward competitive density"},
        {true, -12.5, 0, L"forward competitive density"},
        {true, -12.75, 0, L"controlled loudness with retained dynamics"},
        {true, -15.5, 0, L"controlled loudness with retained dynamics"},
        {true, -15.75, 0, L"conservative loudness with headroom"},
        {true, -60, 0, L"conservative loudness with headroom"},
        {false, 0, 5, L"moderate loudness intent, tight dynamic control"},
        {false, 0, 0.25, L"moderate loudness intent, tight dynamic control"},
        {false, 0, 5.25, L"moderate loudness intent"},
        {false, 0, 8.75, L"moderate loudness intent"},
        {false, 0, 9, L"moderate loudness intent, broad macro dynamics"},
        {false, 0, -1, L"moderate loudness intent"},
        {true, -8, 12, L"loud modern density, broad macro dynamics"},
        {true, kNaN, kNaN, L"conservative loudness with headroom"},
    };
    for (const auto& c : cases)
    {
        // Empty spectra give the same tonal and stereo phrases as the empty profile.
        const std::wstring expected =
            std::wstring(L"balanced tonal profile. open upper stereo field and wider low-band "
                         L"spread. ") +
            c.expected + L".";
        EXPECT_EQ(DescribeProfile(Loudness(c.hasIntegratedLufs, c.integratedLufs, c.loudnessRange)),
                  expected)
            << "has " << c.hasIntegratedLufs << " LUFS " << c.integratedLufs << " LRA "
            << c.loudnessRange;
    }
}

// A zero or negative rate or FFT size maps every frequency to bin 0. Bands then become either
// empty or the whole spectrum from bin 0.
TEST(DescribeProfile, MissingRateOrSizePutsEveryBoundaryAtBinZero)
{
    for (const auto& [rate, fftSize] :
         {std::pair{0, kDescriptionRate}, std::pair{kDescriptionRate, 0},
          std::pair{-kDescriptionRate, kDescriptionRate}, std::pair{0, 0}})
    {
        // Only the top band (the whole spectrum from bin 0) is read: T = its mean.
        ReferenceProfile profile = Tonal(9, 9, 9, 9, 9);
        profile.sampleRate = rate;
        profile.fftSize = fftSize;
        // Bin 0 is chosen so that the whole spectrum averages 6 dB: 6 * 5001 - 9 * 5000 = -14994.
        // The top band's mean is then 6, the empty low-mid and mid bands read 0, and T = 6 reaches
        // "bright extended top".
        profile.midSpectrum[0] =
            -9.0 * static_cast<double>(kDescriptionBins - 1) + 6.0 * kDescriptionBins;
        EXPECT_EQ(DescribeTonalBalance(profile),
                  L"even low-end balance, bright extended top, balanced midrange")
            << "rate " << rate << " FFT size " << fftSize;
        EXPECT_EQ(FrequencyToBin(profile, 4000.0), 0u);

        // Bounded regions are empty; the open one is the whole of both spectra.
        profile.sideSpectrum.assign(kDescriptionBins, 0.0);
        // A bounded region from bin 0 to bin 0 holds nothing, so it reads 0.
        EXPECT_EQ(SideMinusMidDb(profile, 20.0, 180.0), 0.0);
        // The open region spans both whole spectra, giving 0 side minus 6 mid. The comparison
        // allows the rounding of a 5001-term sum.
        EXPECT_DOUBLE_EQ(SideMinusMidDb(profile, 2400.0, 0.0), -6.0);
    }
}

// Each spectrum is averaged only over the bins it actually has inside the region. A shorter side
// spectrum therefore does not have its missing bins counted as 0 dB.
TEST(SideMinusMidDb, AveragesEachSpectrumOverTheBinsItHolds)
{
    ReferenceProfile profile = Stereo(-6, -12, -3);
    profile.sideSpectrum.resize(1000); // up to 999 Hz
    // The side bins that remain in 350..999 Hz are all -12. If the missing 1000..2399 Hz bins
    // counted as 0 dB, the mean would move toward 0.
    EXPECT_EQ(SideMinusMidDb(profile, 350.0, 2400.0), -12.0)
        << "the missing side bins must not count as 0 dB";
    EXPECT_EQ(SideMinusMidDb(profile, 20.0, 180.0), -6.0);
    // The side spectrum ends below 2400 Hz, so its part of the open region is empty. The flat 0 dB
    // mid spectrum makes the difference 0.
    EXPECT_EQ(SideMinusMidDb(profile, 2400.0, 0.0), 0.0) << "no side bins above 2400 Hz";
    // A low of -6 lies between both low thresholds and adds nothing. A mid of -12 adds center-held
    // mids. The empty upper side region reads 0, which is open.
    EXPECT_EQ(DescribeProfile(profile),
              L"even low-end balance, controlled top balance, balanced midrange. "
              L"open upper stereo field, center-held mids. moderate loudness intent.");

    // The open region ends at the mid spectrum's end, also for a longer side.
    ReferenceProfile longSide = Stereo(0, 0, -4);
    longSide.midSpectrum.resize(3000);
    for (std::size_t hz = 3000; hz < kDescriptionBins; ++hz)
        longSide.sideSpectrum[hz] = 50.0;
    // Side bins from 3000 Hz are 50 dB but lie past the mid spectrum's end, so only the -4 dB bins
    // from 2400..2999 Hz count.
    EXPECT_EQ(SideMinusMidDb(longSide, 2400.0, 0.0), -4.0);

    ReferenceProfile noSide = Stereo(-20, -20, -20);
    noSide.sideSpectrum.clear();
    // With either spectrum empty, the region reads 0 whatever the other holds.
    EXPECT_EQ(SideMinusMidDb(noSide, 20.0, 180.0), 0.0);
    ReferenceProfile noMid = Stereo(-20, -20, -20);
    noMid.midSpectrum.clear();
    EXPECT_EQ(SideMinusMidDb(noMid, 20.0, 180.0), 0.0);
}

// Each bin is floor(frequency * fftSize / rate). For example, 1000 * 4096 / 44100 = 92.88 gives
// 92. Negative, not-a-number and non-positive inputs give 0. Results past the 32-bit range stop at
// its largest value, while 4000 / (2^31 - 1) floors to 0.
TEST(FrequencyToBin, FloorsAndStaysInsideTheUnsignedRange)
{
    const struct
    {
        int sampleRate, fftSize;
        double frequencyHz;
        std::uint32_t expected;
    } cases[] = {
        {44100, 4096, 1000.0, 92}, // 92.88
        {44100, 4096, 70.0, 6},    // 6.50
        {kDescriptionRate, kDescriptionRate, 180.0, 180},
        {kDescriptionRate, kDescriptionRate, -50.0, 0},
        {kDescriptionRate, kDescriptionRate, kNaN, 0},
        {0, 4096, 1000.0, 0},
        {44100, 0, 1000.0, 0},
        {-44100, 4096, 1000.0, 0},
        {44100, -4096, 1000.0, 0},
        // A damaged header the reader accepts: 4000 * (2^31 - 1) is past 2^32.
        {1, kLargestInt, 4000.0, 4294967295u},
        {1, kLargestInt, 2.0, 4294967294u},
        {kLargestInt, 1, 4000.0, 0},
    };
    for (const auto& c : cases)
    {
        ReferenceProfile profile;
        profile.sampleRate = c.sampleRate;
        profile.fftSize = c.fftSize;
        EXPECT_EQ(FrequencyToBin(profile, c.frequencyHz), c.expected)
            << c.frequencyHz << " Hz at rate " << c.sampleRate << ", FFT size " << c.fftSize;
    }
}

// The range is [begin, end) with the end clipped to the list, and an empty range reads 0. For
// example, 1..3 averages 2 and 3 to 2.5, and 0..5 gives 16 / 5, which rounds to the same double as
// the literal 3.2.
TEST(MeanOfRange, MeansTheClippedRangeAndIsZeroWhenItIsEmpty)
{
    const std::vector<double> values = {1.0, 2.0, 3.0, 4.0, 6.0};
    EXPECT_EQ(MeanOfRange(values, 0, 5), 3.2);
    EXPECT_EQ(MeanOfRange(values, 1, 3), 2.5);
    EXPECT_EQ(MeanOfRange(values, 3, 99), 5.0) << "the end clipped to the list";
    EXPECT_EQ(MeanOfRange(values, 4, kNoEnd), 6.0);
    EXPECT_EQ(MeanOfRange(values, 3, 2), 0.0) << "reversed";
    EXPECT_EQ(MeanOfRange(values, 2, 2), 0.0);
    EXPECT_EQ(MeanOfRange(values, 5, 9), 0.0) << "starting past the end";
    EXPECT_EQ(MeanOfRange(values, kNoEnd, kNoEnd), 0.0);
    EXPECT_EQ(MeanOfRange(std::vector<double>{}, 0, 4), 0.0);
}

// This test checks that malformed profiles still produce a complete description instead of
// failing.
TEST(DescribeProfile, BadProfilesDescribeWithoutFailing)
{
    // Not-a-number levels match no threshold and fall to the last rows.
    ReferenceProfile nanLevels = Tonal(kNaN, kNaN, kNaN, kNaN, kNaN);
    // Every comparison with not-a-number is false, so each group falls to its last row. The stereo
    // phrase becomes "focused", and the low and mid regions add nothing.
    nanLevels.sideSpectrum.assign(kDescriptionBins, kNaN);
    EXPECT_EQ(DescribeProfile(nanLevels),
              L"even low-end balance, controlled top balance, balanced midrange. "
              L"focused stereo field. moderate loudness intent.");

    // The damaged header puts every boundary past the end of a short spectrum.
    ReferenceProfile damaged;
    damaged.sampleRate = 1;
    damaged.fftSize = kLargestInt;
    damaged.midSpectrum = {0.0, -8.0, -8.0};
    damaged.sideSpectrum = {0.0};
    // With rate 1 and the largest FFT size, every boundary bin lies past the three-bin mid
    // spectrum and the one-bin side spectrum. The -8 dB bins still make the low end lean, while
    // each stereo region reads 0.
    EXPECT_EQ(DescribeProfile(damaged),
              L"lean low end, controlled top balance, balanced midrange. open upper stereo "
              L"field and wider low-band spread. moderate loudness intent.");

    // The lists cover an empty spectrum, one bin, a not-a-number bin and a spectrum longer than
    // any of the FFT sizes tried give.
    const std::vector<std::vector<double>> spectra = {
        {}, {-3.0}, {kNaN, 1.0}, std::vector<double>(70000, -20.0)};
    // All 400 combinations of rate, size, mid and side must return text ending in a full stop.
    // ASSERT stops at the first combination that does not.
    for (const int rate : {0, -1, 1, 44100, kLargestInt})
        for (const int fftSize : {0, -1, 1, 4096, kLargestInt})
            for (const auto& mid : spectra)
                for (const auto& side : spectra)
                {
                    ReferenceProfile profile;
                    profile.sampleRate = rate;
                    profile.fftSize = fftSize;
                    profile.midSpectrum = mid;
                    profile.sideSpectrum = side;
                    const std::wstring text = DescribeProfile(profile);
                    ASSERT_EQ(text.back(), L'.') << "rate " << rate << " FFT size " << fftSize;
                }
}

} // namespace
