/*
 * Converts between wide strings holding one code point per wchar_t and UTF-8 bytes. AppendUtf8
 * encodes one code point and replaces any non-scalar value. DecodeUtf8 reads UTF-8 in one of two
 * ways: it either replaces each broken sequence, or, for paths, escapes each undecodable lead byte
 * as U+DC00 plus the byte. WidePathToFs and FileNameToText check for that escape range before
 * encoding, because AppendUtf8 would turn those surrogates into U+FFFD. FileNameFromText parses
 * the "/x" spellings back into that range.
 */
#include "base/unicode_text.h"

namespace
{

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Surrogates 0xD800..0xDFFF and anything above 0x10FFFF fail; the escaped-byte range lies inside
// the surrogates, so it fails too.
bool IsScalarValue(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (!IsScalarValue(cp))
    {
        cp = kReplacementCharacter;
    }
    // The size picks one to four bytes; e.g. 0xE9 needs two: 0xC0|(0xE9>>6) = 0xC3 and
    // 0x80|(0xE9&0x3F) = 0xA9.
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A wide character that stands for one undecodable byte of a file name.
constexpr char32_t kEscapedByteBase = 0xDC00;
// Lead bytes 0x80..0xFF map here; ASCII always decodes, so 0xDC00..0xDC7F is never produced.
constexpr char32_t kFirstEscapedByte = 0xDC80;
constexpr char32_t kLastEscapedByte = 0xDCFF;

bool IsEscapedByte(char32_t cp)
{
    return cp >= kFirstEscapedByte && cp <= kLastEscapedByte;
}

// How FileNameToText spells an escaped byte: "/x" and two upper-case hex digits.
constexpr std::string_view kStoredByteMark = "/x";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::size_t kStoredByteLength = 4;

enum class Undecodable
{
    Replace, // one U+FFFD for each broken sequence: text for display
    Escape,  // U+DC80 + byte for each byte of it: file names
};

// Each step reads one lead byte and emits exactly one wchar_t, so reserving text.size() covers the
// whole output.
std::wstring DecodeUtf8(std::string_view text, Undecodable undecodable)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        }

        // A truncated or broken sequence yields one U+FFFD and resumes at the
        // first byte that is not a continuation of it.
        size_t consumed = 1;
        // Length stays 0 for a stray continuation byte 0x80..0xBF or for 0xF8..0xFF, which take
        // the invalid path at once.
        bool valid = length > 0;
        while (valid && consumed < length)
        {
            if (i + consumed >= text.size())
            {
                valid = false;
                break;
            }
            const unsigned char next = static_cast<unsigned char>(text[i + consumed]);
            if ((next & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            // Each continuation byte adds six payload bits: E2 82 AC builds 0x2, then 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
            ++consumed;
        }
        // The minimum rejects overlong forms such as C0 80 (cp 0 < 0x80); IsScalarValue rejects
        // encoded surrogates and F4 90 80 80, which builds 0x110000.
        if (valid && cp >= minimum && IsScalarValue(cp))
        {
            out += static_cast<wchar_t>(cp);
            i += consumed;
        }
        else if (undecodable == Undecodable::Escape)
        {
            // Only the lead byte: the bytes after it are looked at afresh.
            out += static_cast<wchar_t>(kEscapedByteBase + lead);
            ++i;
        }
        else
        {
            // For C3 28 this gives U+FFFD then "(", while Escape gives 0xDCC3 then "(".
            out += static_cast<wchar_t>(kReplacementCharacter);
            i += consumed;
        }
    }
    return out;
}

} // namespace

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text)
    {
        // A negative wchar_t comes out above U+10FFFF and so is written as U+FFFD.
        AppendUtf8(out, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(ch)));
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text)
{
    return DecodeUtf8(text, Undecodable::Replace);
}

std::wstring FsPathToWide(const std::filesystem::path& path)
{
    return DecodeUtf8(path.native(), Undecodable::Escape);
}

std::filesystem::path WidePathToFs(std::wstring_view path)
{
    std::string bytes;
    bytes.reserve(path.size());
    for (wchar_t ch : path)
    {
        const auto cp = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(ch));
        if (IsEscapedByte(cp))
        {
            // 0xDC80..0xDCFF minus 0xDC00 restores the byte 0x80..0xFF that FsPathToWide escaped.
            bytes += static_cast<char>(cp - kEscapedByteBase);
        }
        else
        {
            AppendUtf8(bytes, cp);
        }
    }
    return std::filesystem::path(std::move(bytes));
}

std::string FileNameToText(std::wstring_view name)
{
    std::string text;
    text.reserve(name.size());
    for (wchar_t ch : name)
    {
        const auto cp = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(ch));
        if (IsEscapedByte(cp))
        {
            // E.g. 0xDCE9 gives byte 0xE9, spelled "/xE9" from the digit table.
            const auto byte = static_cast<unsigned>(cp - kEscapedByteBase);
            text += kStoredByteMark;
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xF];
        }
        else
        {
            AppendUtf8(text, cp);
        }
    }
    return text;
}

std::wstring FileNameFromText(std::string_view text)
{
    // The byte a spelling at `at` stands for, or 0 when it is not one that
    // FileNameToText writes (only bytes 0x80..0xFF are escaped).
    const auto storedByte = [text](std::size_t at) -> unsigned
    {
        // `at` comes from find, so it never exceeds the size and the subtraction cannot wrap.
        if (text.size() - at < kStoredByteLength)
        {
            return 0;
        }
        const std::size_t high = kHexDigits.find(text[at + 2]);
        const std::size_t low = kHexDigits.find(text[at + 3]);
        // Lower-case digits are not in the table, and high below 8 means a byte under 0x80, so
        // "/xe9" and "/x41" stay literal text.
        if (high == std::string_view::npos || low == std::string_view::npos || high < 8)
        {
            return 0;
        }
        return static_cast<unsigned>(high * 16 + low);
    };
    std::wstring name;
    std::size_t plainFrom = 0;
    // The mark is ASCII, so the plain runs between escapes are whole UTF-8.
    std::size_t at = text.find(kStoredByteMark);
    while (at != std::string_view::npos)
    {
        const unsigned byte = storedByte(at);
        if (byte == 0)
        {
            // Searching from at+1 lets an escape start inside a rejected one: "/x/xE9" keeps "/x"
            // as plain text and reads 0xE9.
            at = text.find(kStoredByteMark, at + 1);
            continue;
        }
        name += Utf8ToWide(text.substr(plainFrom, at - plainFrom));
        name += static_cast<wchar_t>(kEscapedByteBase + byte);
        plainFrom = at + kStoredByteLength;
        at = text.find(kStoredByteMark, plainFrom);
    }
    name += Utf8ToWide(text.substr(plainFrom));
    return name;
}

std::string PathToUtf8(const std::filesystem::path& path)
{
    // Valid UTF-8 comes back byte for byte; each broken sequence becomes the three bytes of
    // U+FFFD.
    return WideToUtf8(Utf8ToWide(path.native()));
}
