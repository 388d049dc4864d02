/*
 * Checks the comment store that lives in a folder's meta.json. GetLibraryComment and
 * LoadLibraryComments read it, SetLibraryComment writes one entry, and RenameLibraryCommentEntry
 * and RemoveLibraryCommentEntries change entries by file name. Each test runs in a fresh temporary
 * folder from the fixture and seeds meta.json with raw text where it needs to. It then calls the
 * store and either parses the file back to compare it as JSON or reads its bytes to check layout
 * and that a failed call left it untouched. Cases cover missing, empty, malformed and wrongly
 * shaped files, repeated and case-differing names, non-UTF-8 names and failed writes with their
 * reasons.
 */
#include "engine/settings/library_comments.h"

#include "base/unicode_text.h"
#include "engine/settings/json_document.h"
#include "tests/support/meta_file_fault.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace
{

// Gives each test its own temporary folder. File joins a name onto it with a forward slash, so the
// wide paths handed to the store point into that folder, where meta.json sits.
class LibraryCommentsTest : public ::testing::Test
{
protected:
    std::wstring Folder() const { return m_dir.Path().wstring(); }
    std::wstring File(const std::wstring& name) const { return Folder() + L"/" + name; }
    std::filesystem::path MetaPath() const { return m_dir / "meta.json"; }

    void WriteMeta(const std::string& text) const { WriteFileBytes(MetaPath(), text); }
    std::string MetaText() const { return ReadFileBytes(MetaPath()); }
    // Parses the whole file, so it throws on a missing or unparsable meta.json; tests that expect
    // such a file use MetaText or check existence instead.
    json Meta() const { return json::parse(MetaText()); }

    TempDir m_dir;
};

} // namespace

// A folder without meta.json is not an error. A read gives an empty comment, a rename succeeds
// without creating the file, and only the first set creates it.
TEST_F(LibraryCommentsTest, MissingMetaFileMeansNoCommentsUntilOneIsSet)
{
    EXPECT_EQ(GetLibraryComment(File(L"a.prs")), "");
    EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"a.prs", L"b.prs"));
    EXPECT_FALSE(std::filesystem::exists(MetaPath())) << "a rename created meta.json";

    // The name and the comment carry non-ASCII text, so this also checks that they reach the file
    // and read back unchanged.
    EXPECT_TRUE(SetLibraryComment(File(L"Réglage ü.prs"), L"Bright — 明るい"));
    EXPECT_EQ(Meta(), json::parse(R"([{"comment":"Bright — 明るい","file":"Réglage ü.prs"}])"));
    EXPECT_EQ(GetLibraryComment(File(L"Réglage ü.prs")), "Bright — 明るい");
    // The first five bytes pin the layout: the opening bracket, a newline, two spaces, then the
    // first object.
    EXPECT_EQ(MetaText().substr(0, 5), "[\n  {") << "written with an indent of 2";
    EXPECT_LT(MetaText().find("\"comment\""), MetaText().find("\"file\"")) << "keys are sorted";
}

// A backslash is a plain character of a Linux file name, not a folder.
TEST_F(LibraryCommentsTest, ANameWithABackslashKeepsItsCommentBesideTheOthers)
{
    // The backslash is one character of the name, so the whole name is the key and "bright.prs"
    // alone has no entry.
    EXPECT_TRUE(SetLibraryComment(File(L"warm\\bright.prs"), L"both at once"));
    EXPECT_EQ(Meta(), json::parse(R"([{"comment":"both at once","file":"warm\\bright.prs"}])"));
    EXPECT_EQ(GetLibraryComment(File(L"warm\\bright.prs")), "both at once");
    EXPECT_EQ(GetLibraryComment(File(L"bright.prs")), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "only meta.json: no folder was made for the part before the backslash";
}

// Seeds entries of every shape to show that a set rewrites the whole array. Non-objects go, and
// each object is cut to file and comment, with a missing or non-text value written as an empty
// string. Of the two a.prs entries only the later one stays, at its own place and with the new
// comment.
TEST_F(LibraryCommentsTest, SetChangesTheEntryThatIsReadAndDropsItsShadows)
{
    WriteMeta(R"([
        {"file": "a.prs", "comment": "first", "extra": 1},
        7,
        {"comment": "orphan"},
        {"file": "a.prs", "comment": "second"},
        {"file": "A.prs", "comment": "upper"},
        {"file": 5, "comment": ["not text"]},
        {"file": "b.prs", "comment": "b1"},
        {"file": "b.prs", "comment": "b2"}
    ])");
    EXPECT_TRUE(SetLibraryComment(File(L"a.prs"), L"changed"));
    EXPECT_EQ(Meta(), json::parse(R"([
        {"comment": "orphan", "file": ""},
        {"comment": "changed", "file": "a.prs"},
        {"comment": "upper", "file": "A.prs"},
        {"comment": "", "file": ""},
        {"comment": "b1", "file": "b.prs"},
        {"comment": "b2", "file": "b.prs"}
    ])"))
        << "non-objects and extra members are dropped, empty names and other names kept";
    // After the rewrite only one a.prs is left, so the reader and the set agree on which comment
    // is current.
    EXPECT_EQ(GetLibraryComment(File(L"a.prs")), "changed");

    // A rename onto a name that has an entry leaves two; the edit must show.
    EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"A.prs", L"b.prs"));
    // The renamed "upper" entry now sits before b1 and b2, and the reader takes the last match, so
    // it still gives b2.
    EXPECT_EQ(GetLibraryComment(File(L"b.prs")), "b2");
    // Three entries are named b.prs here. The set keeps one of them with the new text, so the
    // array falls from six entries to four.
    EXPECT_TRUE(SetLibraryComment(File(L"b.prs"), L"edited"));
    EXPECT_EQ(GetLibraryComment(File(L"b.prs")), "edited");
    EXPECT_EQ(Meta().size(), 4u) << "the shadowed b.prs entries are gone";

    // A name with no entry is appended at the end of the array.
    EXPECT_TRUE(SetLibraryComment(File(L"new.prs"), L"appended"));
    EXPECT_EQ(Meta().back(), json::parse(R"({"comment": "appended", "file": "new.prs"})"));
}

// The loader keys its map by the wide file name. It skips objects without a name and anything that
// is not an object, and maps an object without a comment to an empty string. For a repeated name
// the last entry's comment wins.
TEST_F(LibraryCommentsTest, LoaderSkipsNamelessEntriesAndLaterEntriesWin)
{
    WriteMeta(R"([
        {"file": "a.prs", "comment": "first"},
        {"comment": "orphan"},
        {"file": "a.prs", "comment": "second"},
        {"file": "A.prs", "comment": "upper"},
        {"file": "b.prs"},
        "text"
    ])");
    const LibraryCommentMap comments = LoadLibraryComments(Folder());
    EXPECT_EQ(comments,
              (LibraryCommentMap{{L"a.prs", "second"}, {L"A.prs", "upper"}, {L"b.prs", ""}}));
    EXPECT_EQ(GetLibraryComment(File(L"A.prs")), "upper") << "names compare with letter case";
    // A name with no entry reads as an empty comment, the same as an entry whose comment is empty.
    EXPECT_EQ(GetLibraryComment(File(L"c.prs")), "");
}

// A root that is a JSON object rather than an array reads as holding no entries, and a rename
// still succeeds. A set then replaces the object with a one-entry array, and the object's content
// is not carried over.
TEST_F(LibraryCommentsTest, ObjectRootReadsAsEmptyAndIsReplacedByAnArray)
{
    WriteMeta(R"({"file": "a.prs", "comment": "inside an object"})");
    EXPECT_TRUE(LoadLibraryComments(Folder()).empty());
    EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"a.prs", L"b.prs"));
    EXPECT_TRUE(SetLibraryComment(File(L"a.prs"), L"now"));
    EXPECT_EQ(Meta(), json::parse(R"([{"comment": "now", "file": "a.prs"}])"));
}

// A file that cannot be parsed reads as empty. A set refuses to overwrite it and returns false,
// while a rename, having no entry to change, returns true. The bytes stay exactly as written.
TEST_F(LibraryCommentsTest, MalformedMetaFileIsLeftForTheUserToRepair)
{
    const std::string broken = R"([{"file": "a.prs", "comment": "keep me"},])";
    WriteMeta(broken);
    EXPECT_TRUE(LoadLibraryComments(Folder()).empty());
    EXPECT_FALSE(SetLibraryComment(File(L"b.prs"), L"new"));
    EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"a.prs", L"c.prs"));
    EXPECT_EQ(MetaText(), broken) << "one syntax error cost the folder its comments";

    // An empty meta.json is handled like a missing one rather than a malformed one, so the set
    // goes ahead.
    WriteMeta("");
    EXPECT_TRUE(SetLibraryComment(File(L"b.prs"), L"new")) << "an empty file holds nothing to lose";
}

// A comment that cannot be stored says why, and "meta.json" stays as it was:
// the old comment is still there to read and a broken file to repair.
TEST_F(LibraryCommentsTest, AFailedSetSaysWhyAndLeavesTheFileAsItWas)
{
    // Each fault in kMetaFaults is built around an entry for a.prs. The overload that takes a
    // string writes the reason into it, and that reason must equal the one the fault expects. The
    // file must then compare equal to its state before the call.
    for (const MetaFault fault : kMetaFaults)
    {
        const MetaFileFault failing(fault, m_dir.Path(), "a.prs");
        SCOPED_TRACE(failing.What());
        // Starting with other text shows that a failed set replaces the string rather than
        // appending to it.
        std::string why = "from before";
        EXPECT_FALSE(SetLibraryComment(File(L"a.prs"), L"new", why));
        EXPECT_EQ(why, failing.Why());
        EXPECT_EQ(failing.Now(), failing.Before());
    }

    // With no file before, nothing was left as it is.
    std::filesystem::remove(MetaPath());
    std::string why;
    {
        // While this guard lives, writing meta.json fails with the system's no-space error, and
        // the message carries that error text in parentheses.
        const FullDiskFor full("meta.json");
        EXPECT_FALSE(SetLibraryComment(File(L"a.prs"), L"new", why));
    }
    EXPECT_EQ(why, "the folder's \"meta.json\" could not be written (No space left on device)");
    // An empty folder shows that the failed write removed whatever it had begun and created no
    // meta.json.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path())) << "no temporary file is left";

    // A file that cannot be read is not called broken JSON, nor replaced.
    std::filesystem::create_directory(MetaPath());
    // A directory in meta.json's place makes the read fail. The reason speaks of reading, not
    // parsing, and the directory is not replaced.
    EXPECT_FALSE(SetLibraryComment(File(L"a.prs"), L"new", why));
    EXPECT_EQ(why, "the folder's \"meta.json\" could not be read (Is a directory) and was left "
                   "as it is");
    std::filesystem::remove(MetaPath());

    // A successful set clears the reason to an empty string.
    EXPECT_TRUE(SetLibraryComment(File(L"a.prs"), L"stored", why));
    EXPECT_EQ(why, "");
}

// A rename or a drop that names no entry writes nothing: a "meta.json" that
// cannot be written fails only those that had an entry to change.
TEST_F(LibraryCommentsTest, RenameAndDropWriteOnlyWhenAnEntryHasTheName)
{
    // Only the full-disk and read-only faults are used here. A rename or a drop of a name with no
    // entry returns true without writing, while one naming a.prs must write and so fails, leaving
    // the file as it was.
    for (const MetaFault fault : {MetaFault::kFullDisk, MetaFault::kReadOnly})
    {
        const MetaFileFault failing(fault, m_dir.Path(), "a.prs");
        SCOPED_TRACE(failing.What());
        EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"other.prs", L"b.prs"));
        EXPECT_TRUE(RemoveLibraryCommentEntries(Folder(), L"b.prs"));
        EXPECT_FALSE(RenameLibraryCommentEntry(Folder(), L"a.prs", L"b.prs"));
        EXPECT_FALSE(RemoveLibraryCommentEntries(Folder(), L"a.prs"));
        EXPECT_EQ(failing.Now(), failing.Before());
    }
}

// Each entry whose name matches exactly is renamed in place and keeps its comment and position,
// while a name differing only in case is left alone. As with a set, the rewrite drops the
// non-object and gives the orphan an empty name.
TEST_F(LibraryCommentsTest, RenameMovesEveryMatchingEntry)
{
    WriteMeta(R"([
        {"file": "old.prs", "comment": "one"},
        {"file": "Old.prs", "comment": "case"},
        {"file": "old.prs", "comment": "two"},
        {"comment": "orphan"},
        false
    ])");
    EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), L"old.prs", L"neu ü.prs"));
    EXPECT_EQ(Meta(), json::parse(R"([
        {"comment": "one", "file": "neu ü.prs"},
        {"comment": "case", "file": "Old.prs"},
        {"comment": "two", "file": "neu ü.prs"},
        {"comment": "orphan", "file": ""}
    ])"));
}

// A file name is its bytes: a Latin-1 name from an old archive has an entry of
// its own, apart from a name one byte away and from the UTF-8 text it shows
// as, and a UTF-8 name is stored as itself, as files written before hold it.
TEST_F(LibraryCommentsTest, EveryFileNameHasAnEntryOfItsOwn)
{
    // bytes is the file name as raw bytes on disk; stored is the text the test expects in the
    // entry's file member for that name.
    struct Name
    {
        const char* bytes;
        const char* stored;
        // As the folder's listing names the file.
        std::wstring Wide() const { return FsPathToWide(bytes); }
        std::string Comment() const { return std::string("for ") + stored; }
    };
    // For the two names marked Latin-1 and one byte away, the stored text differs from their
    // bytes, which keeps names with different bytes apart in the file. The other two names are
    // stored as their own bytes.
    const Name names[] = {
        {"Caf\xC3\xA9.prs", "Caf\xC3\xA9.prs"},         // UTF-8
        {"Caf\xE9.prs", "Caf/xE9.prs"},                 // Latin-1
        {"Caf\xE8.prs", "Caf/xE8.prs"},                 // one byte away
        {"Caf\xEF\xBF\xBD.prs", "Caf\xEF\xBF\xBD.prs"}, // the text a Latin-1 name shows
    };
    // The expected array is built in the order of the sets, because each new name is appended.
    json stored = json::array();
    for (const Name& n : names)
    {
        ASSERT_TRUE(SetLibraryComment(File(n.Wide()), Utf8ToWide(n.Comment())));
        stored.push_back({{"comment", n.Comment()}, {"file", n.stored}});
    }
    EXPECT_EQ(Meta(), stored);

    // Reloads the map and checks that every name except the one being moved still maps to its own
    // comment. The moving name is skipped because it has no entry after the rename and after the
    // drop.
    const auto othersKeepTheirs = [&](const Name& moving)
    {
        const LibraryCommentMap comments = LoadLibraryComments(Folder());
        for (const Name& n : names)
        {
            const auto found = comments.find(n.Wide());
            if (&n != &moving)
            {
                ASSERT_NE(found, comments.end()) << n.stored;
                EXPECT_EQ(found->second, n.Comment());
            }
        }
    };
    // Each in turn is renamed, dropped and set again; the others keep theirs.
    for (const Name& moving : names)
    {
        SCOPED_TRACE(moving.stored);
        const std::wstring moved = L"Moved " + moving.Wide();
        // The rename must carry the comment to the new name and leave nothing under the old one.
        EXPECT_TRUE(RenameLibraryCommentEntry(Folder(), moving.Wide(), moved));
        EXPECT_EQ(GetLibraryComment(File(moved)), moving.Comment());
        EXPECT_EQ(GetLibraryComment(File(moving.Wide())), "");
        othersKeepTheirs(moving);

        EXPECT_TRUE(RemoveLibraryCommentEntries(Folder(), moved));
        EXPECT_EQ(GetLibraryComment(File(moved)), "");
        othersKeepTheirs(moving);

        // Setting the original name again appends its entry, so each round ends with one entry per
        // name.
        EXPECT_TRUE(SetLibraryComment(File(moving.Wide()), Utf8ToWide(moving.Comment())));
    }
    // After every name has gone round once, the file still holds exactly one entry per name.
    EXPECT_EQ(Meta().size(), std::size(names));
}

// The profile sits two folders deeper than any that exist yet; the set still succeeds, and the
// comment reads back by the same full path.
TEST_F(LibraryCommentsTest, SetCreatesMissingFolders)
{
    const std::wstring deep = Folder() + L"/user/profiles/mine.prs";
    EXPECT_TRUE(SetLibraryComment(deep, L"deep"));
    EXPECT_EQ(GetLibraryComment(deep), "deep");
}

// Each way of making the write impossible must give false and leave the existing bytes as they
// were.
TEST_F(LibraryCommentsTest, UnwritableFolderReportsFalseAndKeepsTheFile)
{
    // A regular file where the folder should be cannot be written into, even by root.
    WriteFileBytes(m_dir / "blocked", "not a folder");
    EXPECT_FALSE(SetLibraryComment(Folder() + L"/blocked/a.prs", L"x"));
    EXPECT_EQ(ReadFileBytes(m_dir / "blocked"), "not a folder");

    // A directory named meta.json cannot be replaced.
    std::filesystem::create_directory(MetaPath());
    EXPECT_FALSE(SetLibraryComment(File(L"a.prs"), L"x"));
    std::filesystem::remove(MetaPath());

    // Folder permissions do not stop the root user, so the chmod case below could not fail and is
    // skipped.
    if (::geteuid() == 0)
    {
        GTEST_SKIP() << "permissions do not stop root";
    }
    WriteMeta(R"([{"file": "a.prs", "comment": "old"}])");
    ::chmod(m_dir.Path().c_str(), 0555);
    EXPECT_FALSE(SetLibraryComment(File(L"a.prs"), L"new"));
    EXPECT_FALSE(RenameLibraryCommentEntry(Folder(), L"a.prs", L"b.prs"));
    ::chmod(m_dir.Path().c_str(), 0755);
    // The old comment survives both refused calls.
    EXPECT_EQ(GetLibraryComment(File(L"a.prs")), "old");
}
