/*
 * Stores a saved file's comment and returns an empty string, or returns a warning naming the item
 * and the store's reason when the comment was not stored.
 */
#include "app/saved_item_comment.h"

#include "base/unicode_text.h"
#include "engine/settings/library_comments.h"

std::wstring StoreSavedItemComment(const std::wstring& path, const std::wstring& comment,
                                   const wchar_t* item)
{
    std::string why;
    if (SetLibraryComment(path, comment, why) ||
        (comment.empty() && GetLibraryComment(path).empty()))
    {
        return {};
    }
    return std::wstring(L"The ") + item + L" was saved, but its comment was not: " +
           Utf8ToWide(why) + L".";
}
