/*
 * Tests the document class and the profile-folder helpers it relies on. The fixture points HOME
 * and XDG_CONFIG_HOME at a temporary folder, writes a user-dirs.dirs that names a documents
 * folder, and sets the module folder, so factory profiles resolve under temp/program/profiles and
 * user profiles under temp/docs/Brimhold/profiles. A document is built only after the files a test
 * needs exist, because construction already loads Balanced.prs. The tests cover folder resolution,
 * new and reset documents, committing engine and add-on parameters, how pending preview scopes
 * grow and clear across renders, choosing profiles, and importing tracks. DocumentState snapshots
 * check that each refused change leaves every compared member as it was.
 */
#include "app/brimvale_doc.h"

#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/io/audio_file_writer.h"
#include "engine/settings/parameter_catalog.h"
#include "platform/win32/shell_folders.h"
#include "registry/addon_registry.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/settings_checks.h"
#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// rfind starting at position 0 can only match at the very start, so this is a prefix test; an
// empty prefix always matches.
bool StartsWith(const CString& text, const wchar_t* prefix)
{
    return text.Str().rfind(prefix, 0) == 0;
}

// Sample rate and samples are compared exactly, but meterSeries and stageMetrics only by size, so
// two buffers whose series differ only in content compare equal here.
bool SameAudioAndSeries(const AudioBuffer& a, const AudioBuffer& b)
{
    return a.sampleRate == b.sampleRate && a.samples == b.samples &&
           a.meterSeries.size() == b.meterSeries.size() &&
           a.stageMetrics.size() == b.stageMetrics.size();
}

// Everything a document holds, to tell that a refused change touched nothing.
struct DocumentState
{
    // Copies every member a refused change could touch; request is split into its match settings
    // and its preview scope because MatchSettings is compared through SameMatchSettings rather
    // than ==. The modified flag is not captured, so tests may set it after taking the snapshot.
    explicit DocumentState(const CBrimvaleDoc& doc)
        : track(doc.Track()), trackPath(doc.trackPath), output(doc.output), settings(doc.settings),
          requestMatch(doc.request.settings), requestScope(doc.request.previewScope),
          profile(doc.referenceProfile), loadedProfilePath(doc.loadedProfilePath),
          profileLoaded(doc.profileLoaded), profileRevision(doc.profileRevision),
          pendingPreviewScope(doc.pendingPreviewScope)
    {
    }

    // The names of the members that differ.
    std::string DifferencesFrom(const DocumentState& o) const
    {
        // An empty result means no member differs, which is what the tests compare against.
        std::string out;
        // Appends the name only when the pair differs, so the result lists just the changed
        // members in the order they are checked below.
        auto note = [&](bool same, const char* name)
        {
            if (!same)
            {
                // The separator goes in only after the first name, giving for example "track,
                // settings".
                out += std::string(out.empty() ? "" : ", ") + name;
            }
        };
        note(SameAudioAndSeries(track, o.track), "track");
        note(trackPath == o.trackPath, "trackPath");
        note(SameAudioAndSeries(output, o.output), "output");
        note(settings == o.settings, "settings");
        // Both request parts must match for "request" to stay out of the list.
        note(SameMatchSettings(requestMatch, o.requestMatch) && requestScope == o.requestScope,
             "request");
        note(profile == o.profile, "referenceProfile");
        note(loadedProfilePath == o.loadedProfilePath, "loadedProfilePath");
        note(profileLoaded == o.profileLoaded, "profileLoaded");
        note(profileRevision == o.profileRevision, "profileRevision");
        note(pendingPreviewScope == o.pendingPreviewScope, "pendingPreviewScope");
        return out;
    }

    AudioBuffer track;
    std::wstring trackPath;
    AudioBuffer output;
    MasteringSettings settings;
    MatchSettings requestMatch;
    int requestScope;
    ReferenceProfile profile;
    std::string loadedProfilePath;
    bool profileLoaded;
    std::uint64_t profileRevision;
    int pendingPreviewScope;
};

// The first add-on at this position, with a parameter of this kind.
struct AddonAndParameter
{
    std::string id;
    std::string parameter;
    const AddonParamSpec* spec = nullptr;
};

// Scans the descriptors in catalogue order and returns the first one at this chain position that
// has a parameter of this kind with a non-empty range, which keeps normalised positions
// computable. When nothing matches it records a non-fatal failure and returns an empty id with a
// null spec, so the calling test goes on running.
AddonAndParameter FirstAddonAt(int position, int kind = kAddonParamContinuous)
{
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        if (descriptor.chainPosition != position)
        {
            continue;
        }
        for (const AddonParamSpec& spec : descriptor.parameters)
        {
            if (spec.kind == kind && spec.maxValue > spec.minValue)
            {
                return {descriptor.id, spec.id, &spec};
            }
        }
    }
    ADD_FAILURE() << "no add-on at position " << position << " with a parameter of kind " << kind;
    return {};
}

// Only the name and description are set; every other field keeps its default, so profiles differ
// by name alone.
ReferenceProfile NamedProfile(const std::string& name)
{
    ReferenceProfile profile;
    profile.name = name;
    profile.description = "written by the document tests";
    return profile;
}

// A program folder with its factory profiles and a documents folder named by
// user-dirs.dirs, both in a temporary folder; the document is made after the
// files a test wants are written.
class DocumentTest : public ::testing::Test
{
public:
    // The members are built in declaration order, so temp exists before home and config read it
    // here, and factoryFolder and userFolder hold their paths before the body uses them.
    DocumentTest()
        : home("HOME", (temp / "home").string()),
          config("XDG_CONFIG_HOME", (temp / "config").string())
    {
        fs::create_directories(factoryFolder);
        fs::create_directories(userFolder);
        fs::create_directories(temp / "config");
        // user-dirs.dirs names temp/docs as the documents folder, and the user profiles folder is
        // derived from it, as the first test checks.
        WriteFileBytes(temp / "config" / "user-dirs.dirs",
                       "XDG_DOCUMENTS_DIR=\"" + (temp / "docs").string() + "\"\n");
        // With the module folder under temp/program, the factory profiles folder becomes
        // temp/program/profiles.
        brvl::win32::SetModuleFolderForTests(temp / "program");
    }

    // The body runs before the members are destroyed, so the module folder is cleared while the
    // temporary folder and environment overrides still exist, and later tests do not see this
    // folder.
    ~DocumentTest() override { brvl::win32::SetModuleFolderForTests({}); }

    // The file holds a profile that differs from others only by its name, and the tests read that
    // name back to see which file was loaded.
    static void WriteProfile(const fs::path& path, const std::string& name)
    {
        WriteReferenceProfile(FsPathToWide(path), NamedProfile(name));
    }

    static std::string Utf8(const fs::path& path) { return PathToUtf8(path); }

    // The file is written at 44100 Hz, which is the sample rate the import test expects to read
    // back.
    std::wstring WriteTrack(const std::string& name, double frequencyHz)
    {
        const std::wstring path = FsPathToWide(temp / name);
        WriteAudioFile(path, StereoSine(frequencyHz, 44100, 0.1, 0.5), AudioWriteOptions{});
        return path;
    }

    // Replacing the pointer destroys any earlier document, so a reference returned before is no
    // longer valid; the looping tests take a fresh reference on each pass.
    CBrimvaleDoc& MakeDocument()
    {
        doc = std::make_unique<CBrimvaleDoc>();
        return *doc;
    }

    // A document with something in every member: a track, an output, an
    // add-on, a user profile loaded and a pending scope.
    CBrimvaleDoc& BusyDocument()
    {
        // Balanced.prs is there for construction; Mine.prs is then chosen, which raises the
        // revision to 1, so the busy document holds a user profile different from the factory
        // default.
        WriteProfile(factoryFolder / "Balanced.prs", "Balanced");
        WriteProfile(userFolder / "Mine.prs", "Mine");
        CBrimvaleDoc& busy = MakeDocument();
        CString error;
        EXPECT_TRUE(busy.LoadAudioFile(WriteTrack("busy.wav", 440.0), error)) << error.GetString();
        EXPECT_TRUE(busy.SetReferenceProfile(Utf8(userFolder / "Mine.prs"), error))
            << error.GetString();
        EXPECT_TRUE(busy.AddChainAddon(FirstAddonAt(ChainPreLimiter).id, PreviewPreLimiter));
        // The output is assigned after the import and the add-on, since committing a change
        // empties the output and the output must still hold samples when the snapshot is taken.
        busy.output = StereoSine(220.0, 48000, 0.05, 0.25);
        // Marking the preview current clears the pending scope, so the raise below leaves exactly
        // PreviewPreLimiter pending.
        busy.MarkPreviewCurrent();
        busy.RaisePreviewScope(PreviewPreLimiter);
        return busy;
    }

    TempDir temp;
    ScopedEnvironment home;
    ScopedEnvironment config;
    fs::path factoryFolder = temp / "program" / "profiles";
    fs::path userFolder = temp / "docs" / "Brimhold" / "profiles";
    std::unique_ptr<CBrimvaleDoc> doc;
};

} // namespace

// Only the file name of the argument is kept, whether it is split by forward or backward slashes
// or starts with a drive; the flag picks the factory folder when true and the user folder when
// false.
TEST_F(DocumentTest, FoldersComeFromTheProgramAndTheDocumentsFolder)
{
    EXPECT_EQ(FactoryProfilesFolder(), FsPathToWide(factoryFolder));
    EXPECT_EQ(DocumentsProfilesFolder(), FsPathToWide(userFolder));
    EXPECT_EQ(ResolveProfilePath("Balanced.prs", true),
              FsPathToWide(factoryFolder / "Balanced.prs"));
    EXPECT_EQ(ResolveProfilePath("sub\\dir/Mine.prs", false),
              FsPathToWide(userFolder / "Mine.prs"));
    EXPECT_EQ(ResolveProfilePath("C:\\Users\\x\\Mine.prs", false),
              FsPathToWide(userFolder / "Mine.prs"));
    // Each of these has no usable file name, being empty, ending in a separator or made of dot-dot
    // components, so it resolves to an empty string.
    for (const char* name : {"", "folder/", "folder\\", "..", "a/.."})
    {
        EXPECT_EQ(ResolveProfilePath(name, true), L"") << "'" << name << "'";
    }
}

TEST_F(DocumentTest, WithoutADocumentsFolderTheUserProfilesAreRelative)
{
    // HOME is unset for this scope only, so the documents folder cannot be found and the profiles
    // folder falls back to the relative path.
    const ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_EQ(DocumentsProfilesFolder(), L"Brimhold/profiles");
}

// Both paths are normalised and compared component by component: a trailing separator is ignored,
// "." and ".." are resolved first, names must match exactly and in case, so "profile" and
// "profiles2" are not inside "profiles", and an empty path or folder is never inside.
TEST(ProfileFolders, IsPathInsideFolderComparesWholeNormalisedComponents)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
        bool directly;
    };
    // "inside" holds for the folder itself and anything below it; "directly" holds only for an
    // entry one level down, never for the folder itself or a deeper file.
    const Case cases[] = {
        {L"/p/profiles/a.prs", L"/p/profiles", true, true},
        {L"/p/profiles", L"/p/profiles", true, false},
        {L"/p/profiles/", L"/p/profiles", true, false},
        {L"/p/profiles/a.prs", L"/p/profiles/", true, true},
        {L"/p/profiles/sub/a.prs", L"/p/profiles", true, false},
        {L"/p/profiles2/a.prs", L"/p/profiles", false, false},
        {L"/p/profile", L"/p/profiles", false, false},
        {L"/p/profiles/../profiles2/a.prs", L"/p/profiles", false, false},
        {L"/p/profiles/../other.prs", L"/p/profiles", false, false},
        {L"/p/profiles/./sub/../a.prs", L"/p/profiles", true, true},
        {L"/p/x/../profiles/a.prs", L"/p/./profiles", true, true},
        {L"/p/Profiles/a.prs", L"/p/profiles", false, false},
        {L"/p", L"/p/profiles", false, false},
        {L"", L"/p/profiles", false, false},
        {L"/p/profiles/a.prs", L"", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsPathInsideFolder(c.path, c.folder), c.inside)
            << WideToUtf8(c.path) << " in " << WideToUtf8(c.folder);
        EXPECT_EQ(IsPathDirectlyInFolder(c.path, c.folder), c.directly)
            << WideToUtf8(c.path) << " directly in " << WideToUtf8(c.folder);
    }
    // A relative path is taken against the current directory.
    const std::wstring here = FsPathToWide(fs::current_path());
    // "sub/a.prs" stays under the current directory; "../a.prs" leaves it.
    EXPECT_TRUE(IsPathInsideFolder(L"sub/a.prs", here));
    EXPECT_FALSE(IsPathInsideFolder(L"../a.prs", here));
}

// Construction loads the factory Balanced.prs without counting it in the revision; the request
// mirrors the match settings and starts from the start, while the pending scope starts at
// PreviewStage1.
TEST_F(DocumentTest, ANewDocumentHoldsTheFactorySetupWithBalancedLoaded)
{
    WriteProfile(factoryFolder / "Balanced.prs", "Balanced");
    CBrimvaleDoc& d = MakeDocument();

    EXPECT_TRUE(d.settings == CBrimvaleDoc::FactorySettings());
    EXPECT_EQ(d.settings.referenceProfileFileName, "Balanced.prs");
    EXPECT_TRUE(d.settings.referenceProfileIsFactory);
    EXPECT_EQ(d.settings.match.internalSampleRate, 48000);
    EXPECT_TRUE(SameMatchSettings(d.request.settings, d.settings.match));
    EXPECT_EQ(d.request.previewScope, PreviewFromStart);
    EXPECT_EQ(d.request.logDetail, 0);
    EXPECT_TRUE(d.profileLoaded);
    EXPECT_EQ(d.referenceProfile.name, "Balanced");
    EXPECT_EQ(d.loadedProfilePath, Utf8(factoryFolder / "Balanced.prs"));
    EXPECT_EQ(d.profileRevision, 0u);
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1);
    EXPECT_EQ(d.Track().sampleRate, 0);
    EXPECT_TRUE(d.trackPath.empty());
    EXPECT_FALSE(d.IsModified());
}

// Without a Balanced.prs file nothing is loaded, and the profile members stay at their defaults;
// OnNewDocument still succeeds.
TEST_F(DocumentTest, ANewDocumentWithoutBalancedOpensWithNoProfile)
{
    CBrimvaleDoc& d = MakeDocument();
    EXPECT_FALSE(d.profileLoaded);
    EXPECT_TRUE(d.referenceProfile == ReferenceProfile{});
    EXPECT_TRUE(d.loadedProfilePath.empty());
    EXPECT_EQ(d.OnNewDocument(), TRUE);
    EXPECT_FALSE(d.profileLoaded);
}

TEST_F(DocumentTest, OnNewDocumentResetsEverythingButTheRevision)
{
    CBrimvaleDoc& d = BusyDocument();
    // A committed change before the reset, so the reset has a changed setting to undo as well.
    ASSERT_TRUE(d.CommitCanonicalControl("stage2", "strength", 0.1, PreviewStage2PostFft));
    // After BusyDocument the revision is 1, from choosing Mine.prs.
    const std::uint64_t revision = d.profileRevision;

    d.SetModifiedFlag(TRUE);
    // The reset reloads Balanced.prs and clears the track, output and settings, but the revision
    // keeps its value, so a reload is not counted as a new choice.
    EXPECT_EQ(d.OnNewDocument(), TRUE);
    EXPECT_EQ(d.Track().sampleRate, 0);
    EXPECT_TRUE(d.Track().samples.empty());
    EXPECT_TRUE(d.trackPath.empty());
    EXPECT_TRUE(d.output.samples.empty());
    EXPECT_TRUE(d.settings == CBrimvaleDoc::FactorySettings());
    // After the reset the request is compared with default-constructed match settings.
    EXPECT_TRUE(SameMatchSettings(d.request.settings, MatchSettings{}));
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1);
    EXPECT_TRUE(d.profileLoaded);
    EXPECT_EQ(d.referenceProfile.name, "Balanced");
    EXPECT_EQ(d.profileRevision, revision);
    EXPECT_FALSE(d.IsModified());
    d.SetModifiedFlag(TRUE);
    // With the flag set, SaveModified returns TRUE and the flag is clear afterwards.
    EXPECT_EQ(d.SaveModified(), TRUE);
    EXPECT_FALSE(d.IsModified());
}

// Each case writes a normalised position and checks both the engine field it lands in and the
// canonical value read back; for example smoothing_octave at 0.5 reads back 1 and stores a
// denominator of 6, and at 1.0 reads back 2 and stores 12.
TEST_F(DocumentTest, EngineParametersCommitThroughTheCatalogue)
{
    struct Case
    {
        const char* section;
        const char* key;
        double normalized;
        double readBack; // through MasteringSettings::GetCanonicalValue
        std::function<bool(const MatchSettings&)> stored;
    };
    // limiter_mode changes from 1 to 2 between 0.74 and 0.76, adaptive_strength at 0.4999 is still
    // off, and a stage3 strength written at 7.0 is held to the canonical value 1.0.
    const Case cases[] = {
        {"stage4", "limiter_mode", 0.74, 1.0,
         [](const MatchSettings& m) { return m.limiterMode == 1; }},
        {"stage4", "limiter_mode", 0.76, 2.0,
         [](const MatchSettings& m) { return m.limiterMode == 2; }},
        {"stage2", "smoothing_octave", 0.5, 1.0,
         [](const MatchSettings& m) { return m.smoothingOctaveDenominator == 6; }},
        {"stage2", "smoothing_octave", 1.0, 2.0,
         [](const MatchSettings& m) { return m.smoothingOctaveDenominator == 12; }},
        {"stage2", "psychoacoustic", 0.5, 1.0,
         [](const MatchSettings& m) { return m.psychoacoustic; }},
        {"stage2", "adaptive_strength", 0.4999, 0.0,
         [](const MatchSettings& m) { return !m.adaptiveStrength; }},
        {"stage4", "limiter_oversample", 1.0, 2.0,
         [](const MatchSettings& m) { return m.limiterOversample == 4; }},
        {"stage3", "strength", 7.0, 1.0,
         [](const MatchSettings& m) { return m.stage3Strength == 1.0; }},
    };
    for (const Case& c : cases)
    {
        CBrimvaleDoc& d = MakeDocument();
        // The preview is marked current and an output set first, so the commit is seen to empty
        // the output and to raise the pending scope to the descriptor's own scope.
        d.MarkPreviewCurrent();
        d.output = StereoSine(100.0, 48000, 0.01, 0.1);
        const ParameterDescriptor* descriptor = FindParameterDescriptor(c.section, c.key);
        ASSERT_NE(descriptor, nullptr);
        ASSERT_TRUE(
            d.CommitCanonicalControl(c.section, c.key, c.normalized, descriptor->previewScope))
            << c.section << "." << c.key;
        EXPECT_TRUE(c.stored(d.settings.match))
            << c.section << "." << c.key << " at " << c.normalized;
        EXPECT_TRUE(SameMatchSettings(d.request.settings, d.settings.match));
        double read = -1.0;
        EXPECT_TRUE(d.settings.GetCanonicalValue(c.section, c.key, read));
        EXPECT_EQ(read, c.readBack) << c.section << "." << c.key;
        EXPECT_TRUE(d.output.samples.empty()) << "a committed change keeps a stale output";
        EXPECT_EQ(d.pendingPreviewScope, descriptor->previewScope);
    }
}

TEST_F(DocumentTest, TheLargestPendingScopeWinsUntilAResult)
{
    CBrimvaleDoc& d = MakeDocument();
    d.MarkPreviewCurrent();
    // A scope that covers an earlier stage compares larger, and a raise never lowers what is
    // pending, so the stage 4 commit below cannot shrink PreviewFromStart.
    d.RaisePreviewScope(PreviewFromStart); // the waveform range changed
    ASSERT_TRUE(d.CommitCanonicalControl("stage4", "limiter_strength", 0.5, PreviewStage4));
    EXPECT_EQ(d.pendingPreviewScope, PreviewFromStart);

    // After marking current, three commits leave the largest of their scopes, PreviewStage3,
    // pending.
    d.MarkPreviewCurrent();
    ASSERT_TRUE(d.CommitCanonicalControl("stage4", "limiter_strength", 0.5, PreviewStage4));
    ASSERT_TRUE(d.CommitCanonicalControl("stage3", "strength", 0.5, PreviewStage3));
    ASSERT_TRUE(d.CommitCanonicalControl("stage4", "limiter_strength", 0.2, PreviewStage4));
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage3);

    // Out-of-range scopes are held to the ends: 40 becomes PreviewFromStart and -3 becomes
    // PreviewClean.
    d.RaisePreviewScope(40);
    EXPECT_EQ(d.pendingPreviewScope, PreviewFromStart) << "no scope lies beyond the start";
    d.MarkPreviewCurrent();
    d.RaisePreviewScope(-3);
    EXPECT_EQ(d.pendingPreviewScope, PreviewClean);
}

// A preview result covers the setup as it was when its render started: what
// was raised while it rendered stays pending.
TEST_F(DocumentTest, ARenderResultKeepsWhatChangedWhileItRan)
{
    CBrimvaleDoc& d = MakeDocument();
    d.RaisePreviewScope(PreviewFromStart);
    // The render begins with PreviewFromStart pending; the commit and the raise during the render
    // do not show in the pending scope, since PreviewFromStart is already larger.
    d.BeginPreviewRender();
    ASSERT_TRUE(d.CommitCanonicalControl("stage3", "strength", 0.5, PreviewStage3));
    d.RaisePreviewScope(PreviewStage4);
    EXPECT_EQ(d.pendingPreviewScope, PreviewFromStart);
    // Finishing the render drops only what was pending when it began, so the largest raise made
    // during the render, PreviewStage3, stays pending.
    d.MarkPreviewRendered();
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage3);

    d.BeginPreviewRender();
    d.MarkPreviewRendered();
    EXPECT_EQ(d.pendingPreviewScope, PreviewClean) << "nothing changed during that render";

    d.BeginPreviewRender();
    // Resetting during a render sets PreviewStage1 pending, and finishing the render keeps it.
    ASSERT_TRUE(d.OnNewDocument());
    d.MarkPreviewRendered();
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1) << "a new setup during the render";
}

TEST_F(DocumentTest, LoudnessStrengthRecomputesTheAddonsAfterStageThree)
{
    // The ceiling stage 4's loudness strength sets is handed to every add-on
    // after stage 3, and no checkpoint is keyed by it.
    struct Case
    {
        const char* chain;
        std::vector<std::pair<int, bool>> addons; // position, enabled
        int expected;
    };
    // A disabled add-on and an add-on before stage 3 leave the scope at PreviewStage4; for the
    // STEREOIMAGE and POSTMATCHTONE pair the document settles on PreviewPostMatchTone.
    const Case cases[] = {
        {"no add-ons", {}, PreviewStage4},
        {"a PRELIMITER add-on", {{ChainPreLimiter, true}}, PreviewPreLimiter},
        {"a disabled PRELIMITER add-on", {{ChainPreLimiter, false}}, PreviewStage4},
        {"only a PREMATCH add-on", {{ChainPreMatch, true}}, PreviewStage4},
        {"STEREOIMAGE and POSTMATCHTONE add-ons",
         {{ChainStereoImage, true}, {ChainPostMatchTone, true}},
         PreviewPostMatchTone},
    };
    for (const Case& c : cases)
    {
        CBrimvaleDoc& d = MakeDocument();
        for (const auto& [position, enabled] : c.addons)
        {
            const std::string id = FirstAddonAt(position).id;
            // ChainPositionScope gives the scope the add-on's position belongs to, and the enabled
            // flag is then changed directly in the settings, outside the document's own methods.
            ASSERT_TRUE(d.AddChainAddon(id, ChainPositionScope(position)));
            FindChainEntry(d.settings.addons, id)->enabled = enabled;
        }
        d.MarkPreviewCurrent();
        ASSERT_TRUE(d.CommitCanonicalControl("stage4", "loudness_strength", 0.5, PreviewStage4));
        EXPECT_EQ(d.pendingPreviewScope, c.expected) << "loudness strength with " << c.chain;

        // The limiter strength stays at PreviewStage4 whatever add-ons are in the chain, because
        // only loudness strength reaches past stage 3.
        d.MarkPreviewCurrent();
        ASSERT_TRUE(d.CommitCanonicalControl("stage4", "limiter_strength", 0.5, PreviewStage4));
        EXPECT_EQ(d.pendingPreviewScope, PreviewStage4) << "limiter strength with " << c.chain;
    }
}

TEST_F(DocumentTest, TheChainGrowsShrinksAndTakesParameterValues)
{
    // The PRELIMITER and POSTMATCHTONE add-ons both have continuous parameters with a real range,
    // so their positions map to values.
    const AddonAndParameter limiter = FirstAddonAt(ChainPreLimiter);
    const AddonAndParameter tone = FirstAddonAt(ChainPostMatchTone);
    CBrimvaleDoc& d = MakeDocument();

    // Adding twice keeps one entry but still counts as a change.
    ASSERT_TRUE(d.AddChainAddon(limiter.id, PreviewPreLimiter));
    ASSERT_EQ(d.settings.addons.size(), 1u);
    EXPECT_TRUE(d.settings.addons ==
                std::vector<ChainEntry>{MakeChainEntry(*FindProcessorDescriptor(limiter.id))});
    d.output = StereoSine(100.0, 48000, 0.01, 0.1);
    d.MarkPreviewCurrent();
    // The repeated add keeps one entry yet still empties the output and raises PreviewPreLimiter.
    EXPECT_TRUE(d.AddChainAddon(limiter.id, PreviewPreLimiter));
    EXPECT_EQ(d.settings.addons.size(), 1u);
    EXPECT_TRUE(d.output.samples.empty());
    EXPECT_EQ(d.pendingPreviewScope, PreviewPreLimiter);

    // A parameter of an add-on that is not there adds it with that one value.
    ASSERT_TRUE(d.CommitAddonControl(tone.id, tone.parameter, 0.25, PreviewPostMatchTone));
    ASSERT_EQ(d.settings.addons.size(), 2u);
    const ChainEntry& added = d.settings.addons[1];
    EXPECT_EQ(added.id, tone.id);
    EXPECT_TRUE(added.enabled);
    ChainEntry expected = MakeChainEntry(*FindProcessorDescriptor(tone.id));
    for (ChainParameterValue& value : expected.parameters)
    {
        if (value.id == tone.parameter)
        {
            // The position maps linearly onto the spec's range; for a range of 0 to 10, position
            // 0.25 stores 2.5.
            value.value = tone.spec->minValue + 0.25 * (tone.spec->maxValue - tone.spec->minValue);
        }
    }
    // The new entry equals the freshly made entry except for this one value, so every other
    // parameter keeps its default.
    EXPECT_TRUE(added == expected);
    double normalized = -1.0;
    ASSERT_TRUE(d.GetAddonControlNormalized(tone.id, tone.parameter, normalized));
    EXPECT_NEAR(normalized, 0.25, 1e-12);
    EXPECT_EQ(d.pendingPreviewScope, PreviewPostMatchTone);

    // A value missing from an entry is added, and read as the default until then.
    ChainEntry& limiterEntry = *FindChainEntry(d.settings.addons, limiter.id);
    limiterEntry.parameters.clear();
    ASSERT_TRUE(d.GetAddonControlNormalized(limiter.id, limiter.parameter, normalized));
    // Reading a value absent from the entry gives the position of the spec's default value.
    EXPECT_NEAR(normalized, AddonParamPositionFromValue(*limiter.spec, limiter.spec->defaultValue),
                1e-12);
    ASSERT_TRUE(d.CommitAddonControl(limiter.id, limiter.parameter, 1.0, PreviewPreLimiter));
    // Committing into the emptied list adds just this one value; at position 1.0 it stores the
    // spec's maximum.
    ASSERT_EQ(FindChainEntry(d.settings.addons, limiter.id)->parameters.size(), 1u);
    EXPECT_EQ(FindChainEntry(d.settings.addons, limiter.id)->parameters[0].value,
              limiter.spec->maxValue);

    // Removing keeps the order of the rest.
    ASSERT_TRUE(d.RemoveChainAddon(limiter.id, PreviewPreLimiter));
    ASSERT_EQ(d.settings.addons.size(), 1u);
    EXPECT_EQ(d.settings.addons[0].id, tone.id);
    // Chain changes leave the request's match settings matching the document's.
    EXPECT_TRUE(SameMatchSettings(d.request.settings, d.settings.match));
}

TEST_F(DocumentTest, AToggleParameterIsOnFromHalfWay)
{
    AddonAndParameter toggle;
    // Every descriptor is searched and the empty-id check keeps the first toggle found.
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        for (const AddonParamSpec& spec : descriptor.parameters)
        {
            if (toggle.id.empty() && spec.kind == kAddonParamToggle)
            {
                toggle = {descriptor.id, spec.id, &spec};
            }
        }
    }
    ASSERT_FALSE(toggle.id.empty()) << "no add-on has a toggle";
    CBrimvaleDoc& d = MakeDocument();
    double normalized = -1.0;
    // Positions from one half upward store 1 and those below store 0, so 0.5 and 0.9 turn it on
    // and 0.49 off; the read-back position equals the stored value.
    for (const auto& [written, stored] : {std::pair{0.5, 1.0}, {0.49, 0.0}, {0.9, 1.0}})
    {
        // The same entry is written three times, so each pass overwrites the previous toggle
        // value.
        ASSERT_TRUE(d.CommitAddonControl(toggle.id, toggle.parameter, written, PreviewPreLimiter));
        const ChainEntry* entry = FindChainEntry(d.settings.addons, toggle.id);
        for (const ChainParameterValue& value : entry->parameters)
        {
            if (value.id == toggle.parameter)
            {
                EXPECT_EQ(value.value, stored) << "toggle written at " << written;
            }
        }
        ASSERT_TRUE(d.GetAddonControlNormalized(toggle.id, toggle.parameter, normalized));
        EXPECT_EQ(normalized, stored);
    }
}

TEST_F(DocumentTest, ChoosingAProfileStoresItsFileNameAndCountsTheRevision)
{
    WriteProfile(factoryFolder / "Balanced.prs", "Balanced");
    WriteProfile(factoryFolder / "Warm.prs", "Warm");
    WriteProfile(userFolder / "Mine.prs", "Mine");
    CBrimvaleDoc& d = MakeDocument();
    d.output = StereoSine(100.0, 48000, 0.01, 0.1);
    d.MarkPreviewCurrent();
    // The error starts non-empty so a success is seen to clear it.
    CString error = L"stale";

    ASSERT_TRUE(d.SetReferenceProfile(Utf8(userFolder / "Mine.prs"), error)) << error.GetString();
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(d.settings.referenceProfileFileName, "Mine.prs");
    EXPECT_FALSE(d.settings.referenceProfileIsFactory);
    EXPECT_EQ(d.referenceProfile.name, "Mine");
    EXPECT_EQ(d.loadedProfilePath, Utf8(userFolder / "Mine.prs"));
    // Each successful choice counts one revision, empties the output and raises PreviewStage1.
    EXPECT_EQ(d.profileRevision, 1u);
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1);
    EXPECT_TRUE(d.output.samples.empty());

    // The same file again is read again: the file may have been rewritten.
    WriteProfile(userFolder / "Mine.prs", "Mine, edited");
    ASSERT_TRUE(d.SetReferenceProfile(Utf8(userFolder / "Mine.prs"), error));
    EXPECT_EQ(d.profileRevision, 2u);
    EXPECT_EQ(d.referenceProfile.name, "Mine, edited");

    // A spelling with "." and ".." that lands directly in the folder is fine.
    ASSERT_TRUE(d.SetReferenceProfile(Utf8(factoryFolder / "x" / ".." / "." / "Warm.prs"), error));
    EXPECT_EQ(d.settings.referenceProfileFileName, "Warm.prs");
    EXPECT_TRUE(d.settings.referenceProfileIsFactory);
    EXPECT_EQ(d.profileRevision, 3u);

    // Prepare does not read the loaded file again, nor count.
    WriteProfile(factoryFolder / "Warm.prs", "Warm, rewritten");
    // The file was rewritten after loading, yet the name stays "Warm" and the revision 3, showing
    // that the profile is not read again.
    ASSERT_TRUE(d.PrepareReferenceProfile(error));
    EXPECT_EQ(d.referenceProfile.name, "Warm");
    EXPECT_EQ(d.profileRevision, 3u);
}

TEST_F(DocumentTest, AFailedProfileChoiceKeepsTheWorkingProfile)
{
    CBrimvaleDoc& d = BusyDocument();
    // The file is far too short to be a full profile, so reading it fails.
    WriteFileBytes(userFolder / "Broken.prs", "AMRPROF1 but nothing after");
    const DocumentState before(d);
    CString error;

    EXPECT_FALSE(d.SetReferenceProfile(Utf8(userFolder / "Broken.prs"), error));
    EXPECT_TRUE(StartsWith(error, L"Failed to load reference profile:\n"))
        << WideToUtf8(error.Str());
    // The prefix is 34 characters long, including the newline, so a longer message means a cause
    // follows it.
    EXPECT_GT(error.GetLength(), 34) << "the cause is missing";
    EXPECT_EQ(DocumentState(d).DifferencesFrom(before), "");
    EXPECT_EQ(d.settings.referenceProfileFileName, "Mine.prs");
    // The working profile is still the one loaded before, so preparing it succeeds without reading
    // the broken file.
    ASSERT_TRUE(d.PrepareReferenceProfile(error));
    EXPECT_EQ(d.referenceProfile.name, "Mine");
}

TEST_F(DocumentTest, AFailedImportKeepsTheTrack)
{
    CBrimvaleDoc& d = BusyDocument();
    const std::wstring keptPath = d.trackPath;
    // The bytes are plain text, so the import fails on the format rather than on a missing file.
    WriteFileBytes(temp / "text.wav", "this is not a RIFF file at all");
    CString error;
    EXPECT_FALSE(d.LoadAudioFile(FsPathToWide(temp / "text.wav"), error));
    EXPECT_TRUE(StartsWith(error, L"Failed to load audio file:\n")) << WideToUtf8(error.Str());
    EXPECT_EQ(d.trackPath, keptPath);
    EXPECT_FALSE(d.Track().samples.empty());

    const std::wstring other = WriteTrack("other.wav", 1000.0);
    // A good import after a failed one replaces the track and clears the error text.
    ASSERT_TRUE(d.LoadAudioFile(other, error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(d.trackPath, other);
    EXPECT_EQ(d.Track().sampleRate, 44100);
}

TEST_F(DocumentTest, EveryRefusedChangeLeavesEveryMemberAsItWas)
{
    // NaN and the infinities are each offered below as parameter positions, and every one must be
    // refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AddonAndParameter limiter = FirstAddonAt(ChainPreLimiter);

    struct Case
    {
        const char* name;
        // A prepare step runs after the busy document is built and before the snapshot, so the
        // files it writes do not count as changes.
        std::function<void(DocumentTest&, CBrimvaleDoc&)> prepare; // may be empty
        std::function<bool(DocumentTest&, CBrimvaleDoc&, CString&)> change;
        // A case with text checks only that the error starts with it, since causes follow some of
        // the texts.
        const wchar_t* error; // nullptr: no text to check
    };
    // Captures the path by value and returns a change that imports it.
    auto import = [](const fs::path& path)
    {
        return [path](DocumentTest&, CBrimvaleDoc& d, CString& error)
        { return d.LoadAudioFile(FsPathToWide(path), error); };
    };
    const wchar_t* outside =
        L"Reference profile must be stored in the factory or document profiles folder.";
    // Each case must return false and leave every compared member unchanged; the plain integers
    // passed as scopes are only arguments to the refused calls.
    const Case cases[] = {
        {"a session parameter",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitCanonicalControl("session", "internal_sample_rate", 0.5, 12); },
         nullptr},
        {"an unknown section",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitCanonicalControl("stage9", "strength", 0.5, 2); },
         nullptr},
        {"an unknown key",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitCanonicalControl("stage2", "STRENGTH", 0.5, 8); },
         nullptr},
        {"a NaN engine position",
         {},
         [nan](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitCanonicalControl("stage2", "strength", nan, 8); },
         nullptr},
        {"an infinite engine position",
         {},
         [inf](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitCanonicalControl("stage4", "limiter_mode", inf, 2); },
         nullptr},
        {"adding an unknown add-on",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.AddChainAddon("no_such_addon", 3); },
         nullptr},
        {"removing an add-on that is not there",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.RemoveChainAddon("air_shelf_x", 3); },
         nullptr},
        {"a parameter of an unknown add-on",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitAddonControl("no_such_addon", "gain_db", 0.5, 3); },
         nullptr},
        {"an unknown parameter",
         {},
         [limiter](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitAddonControl(limiter.id, "no_such_parameter", 0.5, 3); },
         nullptr},
        {"a NaN add-on position",
         {},
         [limiter, nan](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitAddonControl(limiter.id, limiter.parameter, nan, 3); },
         nullptr},
        {"an infinite add-on position",
         {},
         [limiter, inf](DocumentTest&, CBrimvaleDoc& d, CString&)
         { return d.CommitAddonControl(limiter.id, limiter.parameter, -inf, 3); },
         nullptr},
        {"an empty profile path",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile("", error); },
         L"Reference profile is not configured."},
        {"a relative profile path",
         {},
         [](DocumentTest&, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile("Mine.prs", error); },
         outside},
        {"a profile outside both folders",
         [](DocumentTest& t, CBrimvaleDoc&) { t.WriteProfile(t.temp / "Loose.prs", "Loose"); },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.temp / "Loose.prs"), error); },
         outside},
        {"a profile in a subfolder",
         [](DocumentTest& t, CBrimvaleDoc&)
         {
             fs::create_directories(t.userFolder / "sub");
             t.WriteProfile(t.userFolder / "sub" / "Deep.prs", "Deep");
         },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.userFolder / "sub" / "Deep.prs"), error); },
         outside},
        {"the profiles folder itself",
         {},
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.factoryFolder), error); },
         outside},
        {"a way out with ..",
         [](DocumentTest& t, CBrimvaleDoc&)
         {
             fs::create_directories(t.temp / "program" / "profiles2");
             t.WriteProfile(t.temp / "program" / "profiles2" / "Near.prs", "Near");
         },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         {
             return d.SetReferenceProfile(
                 PathToUtf8(t.factoryFolder / ".." / "profiles2" / "Near.prs"), error);
         },
         outside},
        {"a profile file that is not there",
         {},
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.factoryFolder / "Gone.prs"), error); },
         L"Failed to load reference profile:\n"},
        {"a truncated profile",
         [](DocumentTest& t, CBrimvaleDoc&)
         {
             // The first half of a valid encoding, so the data ends partway through.
             const std::string bytes = EncodeReferenceProfile(NamedProfile("Cut"));
             WriteFileBytes(t.factoryFolder / "Cut.prs", bytes.substr(0, bytes.size() / 2));
         },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.factoryFolder / "Cut.prs"), error); },
         L"Failed to load reference profile:\n"},
        {"a corrupt profile",
         [](DocumentTest& t, CBrimvaleDoc&)
         { WriteFileBytes(t.userFolder / "Noise.prs", std::string(300, '\x7f')); },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.SetReferenceProfile(PathToUtf8(t.userFolder / "Noise.prs"), error); },
         L"Failed to load reference profile:\n"},
        {"a missing track",
         {},
         import(fs::path("/nonexistent/track.wav")),
         L"Failed to load audio file:\n"},
        {"a zero-byte track",
         [](DocumentTest& t, CBrimvaleDoc&) { WriteFileBytes(t.temp / "empty.wav", ""); },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.LoadAudioFile(FsPathToWide(t.temp / "empty.wav"), error); },
         L"Failed to load audio file:\n"},
        {"a track whose header lies",
         [](DocumentTest& t, CBrimvaleDoc&)
         {
             // busy.wav was written by BusyDocument in the same temporary folder, so the prepare
             // step can copy it with one byte changed.
             std::string bytes = ReadFileBytes(t.temp / "busy.wav");
             bytes[22] = 9; // nine channels in the format chunk
             WriteFileBytes(t.temp / "lying.wav", bytes);
         },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.LoadAudioFile(FsPathToWide(t.temp / "lying.wav"), error); },
         L"Failed to load audio file:\n"},
        {"a track that is no audio",
         [](DocumentTest& t, CBrimvaleDoc&) { WriteFileBytes(t.temp / "notes.flac", "fLaC? no."); },
         [](DocumentTest& t, CBrimvaleDoc& d, CString& error)
         { return d.LoadAudioFile(FsPathToWide(t.temp / "notes.flac"), error); },
         L"Failed to load audio file:\n"},
        {"a style that does not parse",
         [](DocumentTest& t, CBrimvaleDoc&) { WriteFileBytes(t.temp / "bad.mst", "{\"match\": "); },
         [](DocumentTest& t, CBrimvaleDoc& d, CString&)
         {
             // A style that fails to parse throws rather than returning false; the lambda expects
             // the throw and returns false so the loop's own checks still apply.
             EXPECT_THROW(d.ApplyStyle(FsPathToWide(t.temp / "bad.mst")), std::runtime_error);
             return false;
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBrimvaleDoc& d = BusyDocument();
        if (c.prepare)
        {
            c.prepare(*this, d);
        }
        const DocumentState before(d);
        // Set after the snapshot so a refused change is not confused with one that marks the
        // document; the flag is not part of the comparison.
        d.SetModifiedFlag(TRUE);
        // Preset so the cases without an error text are not affected by whatever the change
        // writes.
        CString error = L"untouched";
        EXPECT_FALSE(c.change(*this, d, error));
        EXPECT_EQ(DocumentState(d).DifferencesFrom(before), "");
        if (c.error != nullptr)
        {
            EXPECT_TRUE(StartsWith(error, c.error)) << WideToUtf8(error.Str());
        }
    }
}

TEST_F(DocumentTest, SettingsAndStylesReplaceWhatTheyHold)
{
    CBrimvaleDoc& d = BusyDocument();
    // The revision after BusyDocument, which neither the style nor the settings below may change.
    const std::uint64_t revision = d.profileRevision;
    WriteProfile(factoryFolder / "Warm.prs", "Warm");

    // A style keeps the profile and takes its match settings and chain.
    MasteringSettings style;
    style.match.stage2Strength = 0.3;
    style.match.limiterMode = 2;
    style.referenceProfileFileName = "Warm.prs";
    style.addons = {MakeChainEntry(*FindProcessorDescriptor(FirstAddonAt(ChainStereoImage).id))};
    style.SaveToFile(FsPathToWide(temp / "style.mst"));
    d.output = StereoSine(100.0, 48000, 0.01, 0.1);
    d.MarkPreviewCurrent();
    // The style's match settings and chain replace the document's, while its profile file name is
    // ignored, so Mine.prs stays loaded; the output is emptied and PreviewStage1 raised.
    d.ApplyStyle(FsPathToWide(temp / "style.mst"));
    EXPECT_EQ(d.settings.match.stage2Strength, 0.3);
    EXPECT_TRUE(SameMatchSettings(d.request.settings, d.settings.match));
    EXPECT_TRUE(d.settings.addons == style.addons);
    EXPECT_EQ(d.settings.referenceProfileFileName, "Mine.prs");
    EXPECT_EQ(d.referenceProfile.name, "Mine");
    EXPECT_TRUE(d.output.samples.empty());
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1);

    // Settings take everything, the profile included, and do not count.
    style.referenceProfileIsFactory = true;
    style.match.stage3Strength = 0.25;
    d.MarkPreviewCurrent();
    // Settings replace the profile as well and load it, but the load is not counted in the
    // revision.
    d.ApplySettings(style);
    EXPECT_TRUE(d.settings == style);
    EXPECT_TRUE(SameMatchSettings(d.request.settings, style.match));
    EXPECT_TRUE(d.profileLoaded);
    EXPECT_EQ(d.referenceProfile.name, "Warm");
    EXPECT_EQ(d.profileRevision, revision);
    EXPECT_EQ(d.pendingPreviewScope, PreviewStage1);

    // A profile that cannot be loaded leaves none loaded, without complaint.
    style.referenceProfileFileName = "Gone.prs";
    // Gone.prs does not exist, so no profile is loaded and the loaded path is empty; no error is
    // returned and the modified flag stays clear.
    d.ApplySettings(style);
    EXPECT_FALSE(d.profileLoaded);
    EXPECT_TRUE(d.loadedProfilePath.empty());
    EXPECT_FALSE(d.IsModified());
}
