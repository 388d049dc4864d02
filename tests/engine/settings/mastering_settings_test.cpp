/*
 * Checks that MasteringSettings round-trips through its JSON session file. SaveToFile takes a wide
 * path and writes sorted text with a two-space indent and chain values rounded to four decimals.
 * LoadFromFile takes a filesystem path, starts from the defaults and takes each member only when
 * its JSON type is the expected one. Helpers write raw text into a temporary folder and load it,
 * or build settings with every stored field moved off its default. Further cases cover unreadable
 * documents, which throw with the file's path in the message, non-ASCII paths, and failed saves,
 * which throw and leave the earlier file in place.
 */
#include "engine/settings/mastering_settings.h"

#include "base/unicode_text.h"
#include "engine/settings/json_document.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// Writes the text byte for byte to session.mst and loads it. Tests that call it in a loop reuse
// the same file, each write replacing the last.
MasteringSettings LoadText(const TempDir& dir, const std::string& text)
{
    const auto path = dir / "session.mst";
    WriteFileBytes(path, text);
    return MasteringSettings::LoadFromFile(path);
}

// SaveToFile takes a wide string, so the temporary path's narrow string is converted through
// Utf8ToWide.
std::wstring WidePath(const std::filesystem::path& path)
{
    return Utf8ToWide(path.string());
}

// Moves every stored field off its default, using fractions that binary holds exactly, such as
// 0.0625, so exact equality after loading shows each field was written and read. The chain repeats
// an id, has a disabled entry with no parameters, and has a negative value.
MasteringSettings FullySetSettings()
{
    MasteringSettings settings;
    settings.version = 3;
    // The name holds non-ASCII bytes, so the save and the load must carry them through unchanged.
    settings.referenceProfileFileName = "Warm \xC3\xA9.prs";
    settings.referenceProfileIsFactory = false;
    MatchSettings& m = settings.match;
    m.smoothingOctaveDenominator = 12;
    m.stereoWidthAmount = 0.5;
    m.stereoBoostAmount = 1.25;
    m.psychoacoustic = true;
    m.adaptiveStrength = true;
    m.limiterMode = 2;
    m.limiterOversample = 4;
    m.stage2Strength = 0.5;
    m.stage3Strength = 0.25;
    m.stage3MacroStrength = 0.75;
    m.stage4LoudnessStrength = 0.125;
    m.stage4LimiterStrength = 0.0625;
    settings.addons = {
        {"air_shelf", true, {{"gain_db", 1.5}, {"freq_hz", 12000.0}}},
        {"glue_compressor", false, {}},
        {"air_shelf", true, {{"gain_db", -2.0}}},
    };
    return settings;
}

} // namespace

// An object with no members leaves every field at its default. The peak ceiling is compared
// exactly, as stored.
TEST(MasteringSettings, EmptyObjectLoadsAsTheDefaults)
{
    TempDir dir;
    const MasteringSettings settings = LoadText(dir, "{}");
    EXPECT_EQ(settings.version, 1);
    EXPECT_EQ(settings.referenceProfileFileName, "Balanced.prs");
    EXPECT_TRUE(settings.referenceProfileIsFactory);
    EXPECT_TRUE(settings.addons.empty());
    EXPECT_EQ(settings.match.stage2Strength, 0.75);
    EXPECT_EQ(settings.match.limiterOversample, 1);
    EXPECT_EQ(settings.match.peakCeiling, 0.998138427734375);
}

TEST(MasteringSettings, SaveAndLoadRoundTripEveryStoredField)
{
    TempDir dir;
    const MasteringSettings saved = FullySetSettings();
    saved.SaveToFile(WidePath(dir / "style.mst"));

    // The load takes the filesystem path directly, while the save above took the wide form of the
    // same path.
    const MasteringSettings loaded = MasteringSettings::LoadFromFile(dir / "style.mst");

    EXPECT_EQ(loaded.version, 3);
    EXPECT_EQ(loaded.referenceProfileFileName, saved.referenceProfileFileName);
    EXPECT_FALSE(loaded.referenceProfileIsFactory);
    const MatchSettings& m = loaded.match;
    EXPECT_EQ(m.smoothingOctaveDenominator, 12);
    EXPECT_EQ(m.stereoWidthAmount, 0.5);
    EXPECT_EQ(m.stereoBoostAmount, 1.25);
    EXPECT_TRUE(m.psychoacoustic);
    EXPECT_TRUE(m.adaptiveStrength);
    EXPECT_EQ(m.limiterMode, 2);
    EXPECT_EQ(m.limiterOversample, 4);
    EXPECT_EQ(m.stage2Strength, 0.5);
    EXPECT_EQ(m.stage3Strength, 0.25);
    EXPECT_EQ(m.stage3MacroStrength, 0.75);
    EXPECT_EQ(m.stage4LoudnessStrength, 0.125);
    EXPECT_EQ(m.stage4LimiterStrength, 0.0625);
    ASSERT_EQ(loaded.addons.size(), 3u) << "duplicates and disabled entries are kept in order";
    EXPECT_EQ(loaded.addons[0].id, "air_shelf");
    // The order of parameters within an entry survives too: freq_hz stays second.
    EXPECT_EQ(loaded.addons[0].parameters[1].id, "freq_hz");
    EXPECT_EQ(loaded.addons[0].parameters[1].value, 12000.0);
    EXPECT_FALSE(loaded.addons[1].enabled);
    EXPECT_TRUE(loaded.addons[1].parameters.empty());
    EXPECT_EQ(loaded.addons[2].parameters[0].value, -2.0);
}

// Neither member name appears in the text, and after loading the sample rate is back at its
// default of 48000, not the 96000 that was set.
TEST(MasteringSettings, AnalysisSettingsAreNeverStored)
{
    TempDir dir;
    MasteringSettings saved;
    saved.match.internalSampleRate = 96000;
    saved.match.fftSize = 1024;
    saved.SaveToFile(WidePath(dir / "s.mst"));

    const std::string text = ReadFileBytes(dir / "s.mst");
    EXPECT_EQ(text.find("internalSampleRate"), std::string::npos);
    EXPECT_EQ(text.find("fftSize"), std::string::npos);
    EXPECT_EQ(MasteringSettings::LoadFromFile(dir / "s.mst").match.internalSampleRate, 48000);
}

// The expected text is byte-exact. Members are sorted by name at every level, the indent is two
// spaces, and there is no trailing newline. Doubles keep a decimal point, as in 0.0 and 1.0, while
// integers do not, and 0.12345 is stored as 0.1235.
TEST(MasteringSettings, SavedTextIsSortedWithIndentTwo)
{
    TempDir dir;
    MasteringSettings settings;
    settings.addons = {{"air_shelf", true, {{"gain_db", 0.12345}}}};
    settings.SaveToFile(WidePath(dir / "s.mst"));

    const std::string expected = R"({
  "addons": [
    {
      "enabled": true,
      "id": "air_shelf",
      "parameters": [
        {
          "id": "gain_db",
          "value": 0.1235
        }
      ]
    }
  ],
  "match": {
    "adaptiveStrength": false,
    "limiterMode": 0,
    "limiterOversample": 1,
    "psychoacoustic": false,
    "smoothingOctaveDenominator": 6,
    "stage2Strength": 0.75,
    "stage3MacroStrength": 0.0,
    "stage3Strength": 1.0,
    "stage4LimiterStrength": 1.0,
    "stage4LoudnessStrength": 1.0,
    "stereoBoostAmount": 1.0,
    "stereoWidthAmount": 1.0
  },
  "referenceProfileFileName": "Balanced.prs",
  "referenceProfileIsFactory": true,
  "version": 1
})";
    EXPECT_EQ(ReadFileBytes(dir / "s.mst"), expected);
}

// An empty chain is written as an empty array rather than left out or written as null.
TEST(MasteringSettings, EmptyChainIsWrittenAsAnEmptyArray)
{
    TempDir dir;
    MasteringSettings().SaveToFile(WidePath(dir / "s.mst"));
    EXPECT_NE(ReadFileBytes(dir / "s.mst").find("\"addons\": []"), std::string::npos);
}

// The paired cases show that halves go away from zero on both sides: 0.12345 becomes 0.1235 and
// -0.12345 becomes -0.1235, 0.00005 becomes 0.0001 and -0.00005 becomes -0.0001. 0.00004 falls to
// 0, and 1e300 passes unchanged. The save applies the same rounding, as the loaded values show.
TEST(MasteringSettings, StoredChainValuesKeepFourDecimalsHalvesAwayFromZero)
{
    struct Case
    {
        double value;
        double stored;
    };
    const Case cases[] = {{0.12345, 0.1235},   {-0.00005, -0.0001}, {0.00005, 0.0001},
                          {-0.12345, -0.1235}, {2.0, 2.0},          {0.00004, 0.0},
                          {1e300, 1e300}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundToFourDecimals(c.value), c.stored) << c.value;
    }

    TempDir dir;
    MasteringSettings settings;
    settings.addons = {{"x", true, {{"a", 0.12345}, {"b", -0.00005}}}};
    settings.SaveToFile(WidePath(dir / "s.mst"));
    const MasteringSettings loaded = MasteringSettings::LoadFromFile(dir / "s.mst");
    EXPECT_EQ(loaded.addons[0].parameters[0].value, 0.1235);
    EXPECT_EQ(loaded.addons[0].parameters[1].value, -0.0001);
}

// Each case sets one member and checks the field it feeds. A float is refused where an integer is
// expected, so 2.0 leaves limiterMode at 0, but an integer is taken where a double is expected, so
// 1 becomes 1.0. Text and numbers are not read as booleans or numbers, an unknown member is
// ignored, and a match that is not an object keeps every default. A version of 2.5, or one outside
// the signed 32-bit range from 2147483648 up, keeps 1, while -2 is taken.
TEST(MasteringSettings, ValuesAreTakenOnlyInTheirExpectedType)
{
    TempDir dir;
    struct Case
    {
        const char* json;
        bool (*holds)(const MasteringSettings&);
    };
    const Case cases[] = {
        {R"({"match": {"limiterMode": 2.0}})",
         [](const MasteringSettings& s) { return s.match.limiterMode == 0; }},
        {R"({"match": {"stage2Strength": 1}})",
         [](const MasteringSettings& s) { return s.match.stage2Strength == 1.0; }},
        {R"({"match": {"psychoacoustic": 1}})",
         [](const MasteringSettings& s) { return !s.match.psychoacoustic; }},
        {R"({"match": {"stereoWidthAmount": "0.5"}})",
         [](const MasteringSettings& s) { return s.match.stereoWidthAmount == 1.0; }},
        {R"({"match": {"smoothingOctaveDenominator": 3, "other": 1}})",
         [](const MasteringSettings& s) { return s.match.smoothingOctaveDenominator == 3; }},
        {R"({"match": [1, 2]})",
         [](const MasteringSettings& s) { return s.match.stage2Strength == 0.75; }},
        {R"({"version": 2})", [](const MasteringSettings& s) { return s.version == 2; }},
        {R"({"version": -2})", [](const MasteringSettings& s) { return s.version == -2; }},
        {R"({"version": 2.5})", [](const MasteringSettings& s) { return s.version == 1; }},
        {R"({"version": 4294967296})", [](const MasteringSettings& s) { return s.version == 1; }},
        {R"({"version": 2147483648})", [](const MasteringSettings& s) { return s.version == 1; }},
        {R"({"version": 18446744073709551615})",
         [](const MasteringSettings& s) { return s.version == 1; }},
        {R"({"referenceProfileFileName": 7})",
         [](const MasteringSettings& s) { return s.referenceProfileFileName == "Balanced.prs"; }},
        {R"({"referenceProfileIsFactory": "false"})",
         [](const MasteringSettings& s) { return s.referenceProfileIsFactory; }},
        {R"({"addons": {"id": "x"}})", [](const MasteringSettings& s) { return s.addons.empty(); }},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.holds(LoadText(dir, c.json))) << c.json;
    }
}

// A chain entry must be an object with a non-empty string id, or it is dropped. Enabled defaults
// to true and only a JSON boolean changes it. A parameter needs a non-empty string id; one whose
// value is not a number stays with 0. Parameters that are not an array leave the list empty.
TEST(MasteringSettings, ChainEntriesWithoutIdAreDroppedAndEnabledDefaultsToTrue)
{
    TempDir dir;
    const MasteringSettings settings = LoadText(dir, R"({"addons": [
        {"enabled": false},
        {"id": ""},
        {"id": 5},
        3,
        "air_shelf",
        {"id": "air_shelf", "parameters": [
            {"id": "gain_db", "value": 2},
            {"value": 1.0},
            {"id": "", "value": 1.0},
            {"id": "q", "value": "1.0"},
            "x"
        ]},
        {"id": "glue", "enabled": 0, "parameters": {"id": "a"}}
    ]})");

    ASSERT_EQ(settings.addons.size(), 2u);
    const ChainEntry& shelf = settings.addons[0];
    EXPECT_EQ(shelf.id, "air_shelf");
    EXPECT_TRUE(shelf.enabled);
    ASSERT_EQ(shelf.parameters.size(), 2u);
    EXPECT_EQ(shelf.parameters[0].value, 2.0);
    EXPECT_EQ(shelf.parameters[1].id, "q");
    EXPECT_EQ(shelf.parameters[1].value, 0.0) << "a value that is not a number reads as 0";
    EXPECT_TRUE(settings.addons[1].enabled) << "0 is not a boolean";
    EXPECT_TRUE(settings.addons[1].parameters.empty());
}

// The texts are empty, cut short, followed by extra content, a root that is not an object, or a
// string holding a byte that is not valid UTF-8. Each must throw runtime_error with the fixed
// prefix followed by the path. A missing file and a directory also throw, though their messages
// are not checked.
TEST(MasteringSettings, UnreadableDocumentsNameTheFileInTheError)
{
    TempDir dir;
    const char* texts[] = {"",   "{\"version\": ", "{} trailing",         "[]",
                           "42", "\"text\"",       "{\"name\": \"\xFF\"}"};
    for (const char* text : texts)
    {
        const auto path = dir / "bad.mst";
        WriteFileBytes(path, text);
        try
        {
            MasteringSettings::LoadFromFile(path);
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "Failed to parse session file: " + path.string());
        }
    }
    EXPECT_THROW(MasteringSettings::LoadFromFile(dir / "missing.mst"), std::runtime_error);
    EXPECT_THROW(MasteringSettings::LoadFromFile(dir.Path()), std::runtime_error);
}

// Both the folder name and the file name are non-ASCII. WidePathToFs turns the wide path into a
// filesystem path for creating the folder and for loading.
TEST(MasteringSettings, NonAsciiPathSavesAndLoads)
{
    TempDir dir;
    const std::wstring folder = WidePath(dir.Path()) + L"/Pr\u00fcfung";
    std::filesystem::create_directory(WidePathToFs(folder));
    const std::wstring path = folder + L"/Mix \u00e9.mst";

    FullySetSettings().SaveToFile(path);

    EXPECT_EQ(MasteringSettings::LoadFromFile(WidePathToFs(path)).addons.size(), 3u);
}

// Two failing saves, both after a good file exists. A profile name whose bytes are not valid UTF-8
// fails with illegal_byte_sequence, and a file size cap fails with file_too_large. Each message is
// the prefix, the path, a colon and the system's error text, and the earlier bytes remain after
// each failure.
TEST(MasteringSettings, FailedSaveThrowsAndKeepsThePreviousFile)
{
    TempDir dir;
    const auto path = dir / "style.mst";
    MasteringSettings().SaveToFile(WidePath(path));
    const std::string previous = ReadFileBytes(path);

    MasteringSettings invalidText;
    invalidText.referenceProfileFileName = "broken \xC3";
    try
    {
        invalidText.SaveToFile(WidePath(path));
        FAIL() << "a save that cannot be written must fail visibly";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to write settings file: " + path.string() + ": " +
                      std::make_error_code(std::errc::illegal_byte_sequence).message());
    }
    EXPECT_EQ(ReadFileBytes(path), previous);

    try
    {
        // Declared inside the try, so the guard is destroyed during unwinding, before the catch
        // and before the file is read back.
        FileSizeLimit diskFull(16);
        FullySetSettings().SaveToFile(WidePath(path));
        FAIL() << "a full disk must fail the save";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to write settings file: " + path.string() + ": " +
                      std::make_error_code(std::errc::file_too_large).message());
    }
    EXPECT_EQ(ReadFileBytes(path), previous);

    // A save into a folder that does not exist throws, and so does a save whose path is an
    // existing directory.
    EXPECT_THROW(MasteringSettings().SaveToFile(WidePath(dir / "no such folder" / "s.mst")),
                 std::runtime_error);
    EXPECT_THROW(MasteringSettings().SaveToFile(WidePath(dir.Path())), std::runtime_error);
}
