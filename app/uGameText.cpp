/*
 * Reads values out of game report text and web pages. It finds words without regard to case, takes
 * the text between two tags, checks grouped numbers and "G:S:P" coordinates, dates reports that
 * carry no year, and turns markup into plain text. The public positions are 1-based, while the
 * helpers in the anonymous namespaces use 0-based indexes. DecodeHtmlEntities and HtmlText share
 * ReadEntity and TDecodedText. ExtractBetween moves the caller's position forward so that the next
 * call searches on from there.
 */
#include "app/uGameText.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/CodePage.h"
#include "text/uQuickStrings.h"

namespace {

// Two digits at a 1-based index, converted as the run-time converts integers.
int TwoDigits(const AnsiString& Text, int Index) { return StrToInt(Copy(Text, Index, 2)); }

}  // namespace

// Returns 0 for an empty word or a start outside 1..length; otherwise it returns FastPosNoCase's
// 1-based position, and callers here read 0 as not found.
int FindWord(const TNoCaseWord& Word, const AnsiString& Text, int From) {
    if (Word.empty() || From < 1 || From > static_cast<int>(Text.size())) return 0;
    return FastPosNoCase(Text, Word, From);
}

AnsiString ExtractBetween(const TNoCaseWord& StartTag, const TNoCaseWord& EndTag, const AnsiString& Text, int& Pos,
                          bool Peek) {
    // A missing start tag gives "0" and leaves Pos alone; a start tag without its end tag raises.
    // Example: Text "Metal: 1.234 Crystal", tags "Metal:" and "Crystal", Pos 1: p is 1, from is 7,
    // q is 14, and the trimmed " 1.234 " gives "1.234".
    const int p = FindWord(StartTag, Text, Pos);
    if (p == 0) return "0";
    const int from = p + static_cast<int>(StartTag.size());
    const int q = FindWord(EndTag, Text, from);
    if (q == 0)
        throw EAssertionFailed(Format("Couldn't find %s in text starting from position %d (%s, line %d)",
                                      {EndTag.Text(), from, "uMain", 938}));
    AnsiString result = Trim(Copy(Text, from, q - from));
    // Pos stops on the end tag, not past it; Peek reads without moving.
    if (!Peek) Pos = q;
    return result;
}

AnsiString ExtractBetweenInt(const TNoCaseWord& StartTag, const TNoCaseWord& EndTag, const AnsiString& Text, int& Pos,
                             bool Peek) {
    // A value that is not a well-formed number becomes "0": "1.234" gives "1234", but "1.23" gives
    // "0".
    const AnsiString number = GameNumberText(ExtractBetween(StartTag, EndTag, Text, Pos, Peek));
    return number.empty() ? AnsiString("0") : number;
}

// Accepts an optional leading minus and digits, which may be grouped in thousands by one kind of
// separator. It returns the digits without separators, or empty text when the shape is wrong.
// Examples: "-12,345" gives "-12345" and "1234" gives "1234"; "1.234,567" and "1234.567" give
// empty text.
AnsiString GameNumberText(const AnsiString& Text) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = Text.size() > 0 && Text[0] == '-' ? 1 : 0;
    AnsiString out = Text.substr(0, i);
    char separator = 0;
    size_t group = 0;  // digits since the last separator
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (isDigit(c)) {
            out += c;
            ++group;
            continue;
        }
        if (c != '.' && c != ',') return "";
        // The first group has one to three digits, every later one three.
        if (group == 0 || group > 3 || (separator && group != 3) || (separator && c != separator)) return "";
        separator = c;
        group = 0;
    }
    // Empty text, a lone minus or a trailing separator leaves the last group empty and is
    // rejected.
    if (group == 0 || (separator && group != 3)) return "";
    return out;
}

bool TryReadCoordinate(const AnsiString& Text, int& Value) {
    // Only plain digits, with no sign or blanks. With at most ten of them the 64-bit sum cannot
    // overflow before the int check. Leading zeros pass: "007" gives 7.
    if (Text.empty() || Text.size() > 10) return false;
    int64_t v = 0;
    for (char c : Text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) return false;
    Value = static_cast<int>(v);
    return true;
}

AnsiString IntTextOrDefault(const AnsiString& Text, const AnsiString& Default) {
    int value;
    return TryStrToInt(Text, value) ? Text : Default;
}

int StrToIntOrDefault(const AnsiString& Text, int Default) {
    int value;
    return TryStrToInt(Text, value) ? value : Default;
}

TDateTime ParseReportDateTime(const AnsiString& Text) {
    const AnsiString t = Trim(Text);
    // Fixed layout: month at 1, day at 4, hour at 7, minute at 10 and second at 13, so "12-31
    // 23:59:58" reads as 31 December, 23:59:58. The characters between the fields are not checked.
    const int month = TwoDigits(t, 1), day = TwoDigits(t, 4);
    const int hour = TwoDigits(t, 7), minute = TwoDigits(t, 10), second = TwoDigits(t, 13);
    const TDateTime now = Now();
    int year, m, d;
    DecodeDate(now, year, m, d);
    const TDateTime time = EncodeTime(hour, minute, second, 0);
    // Both years are tried before anything is encoded for good: 29 February
    // read in a year without it belongs to the year before.
    TDateTime date;
    // The current year is used unless the result lies more than a day after now. Example: read on
    // 2 January, "12-31 23:00:00" would fall at the end of this year, so last year's 31 December
    // is taken.
    if (TryEncodeDate(year, month, day, date) && date + time <= now + 1) return date + time;
    return EncodeDate(year - 1, month, day) + time;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A part of a coordinate group, blanks around it allowed.
bool ReadPart(const AnsiString& Text, size_t From, size_t To, int& Value) {
    return TryReadCoordinate(Trim(Text.substr(From, To - From)), Value);
}

// "G:S:P" between two marks (0-based, exclusive).
bool ReadGroup(const AnsiString& Text, size_t From, size_t To, TCoordinateGroup& Group) {
    // Exactly two colons are looked for before To; a third one falls inside the position part,
    // which then fails as a number.
    const size_t c1 = Text.find(':', From);
    if (c1 == AnsiString::npos || c1 >= To) return false;
    const size_t c2 = Text.find(':', c1 + 1);
    if (c2 == AnsiString::npos || c2 >= To) return false;
    return ReadPart(Text, From, c1, Group.Galaxy) && ReadPart(Text, c1 + 1, c2, Group.System) &&
           ReadPart(Text, c2 + 1, To, Group.Position);
}

struct NamedEntity {
    const char* Name;
    char32_t Code;
};
// The entities a browser writes for names: the Latin-1 letters and signs,
// the Greek letters and the common typographic ones.
const NamedEntity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", ' '},      {"iexcl", 0xA1},    {"cent", 0xA2},     {"pound", 0xA3},    {"curren", 0xA4},
    {"yen", 0xA5},      {"brvbar", 0xA6},   {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},
    {"ordf", 0xAA},     {"laquo", 0xAB},    {"not", 0xAC},      {"shy", 0xAD},      {"reg", 0xAE},
    {"macr", 0xAF},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},     {"sup3", 0xB3},
    {"acute", 0xB4},    {"micro", 0xB5},    {"para", 0xB6},     {"middot", 0xB7},   {"cedil", 0xB8},
    {"sup1", 0xB9},     {"ordm", 0xBA},     {"raquo", 0xBB},    {"frac14", 0xBC},   {"frac12", 0xBD},
    {"frac34", 0xBE},   {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},
    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},
    {"Ograve", 0xD2},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},   {"Ucirc", 0xDB},
    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},    {"agrave", 0xE0},
    {"aacute", 0xE1},   {"acirc", 0xE2},    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},
    {"aelig", 0xE6},    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},
    {"euml", 0xEB},     {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},    {"iuml", 0xEF},
    {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"otilde", 0xF5},   {"ouml", 0xF6},     {"divide", 0xF7},   {"oslash", 0xF8},   {"ugrave", 0xF9},
    {"uacute", 0xFA},   {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},
    {"yuml", 0xFF},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"Alpha", 0x391},
    {"Beta", 0x392},    {"Gamma", 0x393},   {"Delta", 0x394},   {"Epsilon", 0x395}, {"Zeta", 0x396},
    {"Eta", 0x397},     {"Theta", 0x398},   {"Iota", 0x399},    {"Kappa", 0x39A},   {"Lambda", 0x39B},
    {"Mu", 0x39C},      {"Nu", 0x39D},      {"Xi", 0x39E},      {"Omicron", 0x39F}, {"Pi", 0x3A0},
    {"Rho", 0x3A1},     {"Sigma", 0x3A3},   {"Tau", 0x3A4},     {"Upsilon", 0x3A5}, {"Phi", 0x3A6},
    {"Chi", 0x3A7},     {"Psi", 0x3A8},     {"Omega", 0x3A9},   {"alpha", 0x3B1},   {"beta", 0x3B2},
    {"gamma", 0x3B3},   {"delta", 0x3B4},   {"epsilon", 0x3B5}, {"zeta", 0x3B6},    {"eta", 0x3B7},
    {"theta", 0x3B8},   {"iota", 0x3B9},    {"kappa", 0x3BA},   {"lambda", 0x3BB},  {"mu", 0x3BC},
    {"nu", 0x3BD},      {"xi", 0x3BE},      {"omicron", 0x3BF}, {"pi", 0x3C0},      {"rho", 0x3C1},
    {"sigmaf", 0x3C2},  {"sigma", 0x3C3},   {"tau", 0x3C4},     {"upsilon", 0x3C5}, {"phi", 0x3C6},
    {"chi", 0x3C7},     {"psi", 0x3C8},     {"omega", 0x3C9},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},
    {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},
};

// The entity at Text[i] ('&'): its character and length, or false.
bool ReadEntity(const AnsiString& Text, size_t i, char32_t& Out, size_t& Length) {
    // Entities are short: a "&" with no ";" soon after is text.
    size_t semi = i + 1;
    while (semi < Text.size() && semi - i <= 12 && Text[semi] != ';') ++semi;
    // Fails unless a ';' lies within thirteen characters after the '&', so a body holds at most
    // twelve characters.
    if (semi >= Text.size() || Text[semi] != ';') return false;
    const AnsiString body = Text.substr(i + 1, semi - i - 1);
    if (body.empty()) return false;
    char32_t code = 0;
    // "&#65;" and "&#x41;" both give 'A'; "&#;" and "&#x;" have no digits and stay text.
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const size_t first = hex ? 2 : 1;
        if (first >= body.size()) return false;
        for (size_t k = first; k < body.size(); ++k) {
            const char c = body[k];
            int digit;
            if (IsDigit(c))
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            code = code * (hex ? 16 : 10) + digit;
            // Checked after every digit, so a long run of digits stops before the value can wrap.
            if (code > 0x10FFFF) return false;
        }
        // Zero and the surrogate range are not characters, so such references stay text.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    } else {
        const NamedEntity* found = nullptr;
        // Names match exactly, case included: "Eacute" and "eacute" are different letters, and
        // "AMP" is no entity.
        for (const NamedEntity& e : kEntities)
            if (body == e.Name) found = &e;
        if (!found) return false;
        code = found->Code;
    }
    // A no-break space is a blank to the reader: a cell of only it shows nothing.
    Out = code == 0xA0 ? U' ' : code;
    Length = semi - i + 1;
    return true;
}

// The end (0-based, past '>') of the tag or comment opening at Text[i] ('<'),
// or 0 when the '<' opens none and is text.
size_t TagEnd(const AnsiString& Text, size_t i) {
    if (i + 1 >= Text.size()) return 0;
    const unsigned char next = static_cast<unsigned char>(Text[i + 1]);
    // A comment runs up to its "-->"; an unclosed one takes the rest of the text.
    if (Text.compare(i, 4, "<!--") == 0) {
        const size_t close = Text.find("-->", i + 4);
        return close == AnsiString::npos ? Text.size() : close + 3;
    }
    // Only a letter, '/', '!' or '?' after '<' starts a tag, so "a < b" keeps its '<'. The cast to
    // unsigned char keeps isalpha defined for bytes above 127.
    if (!(std::isalpha(next) || next == '/' || next == '!' || next == '?')) return 0;
    return TagClose(Text, i);
}

}  // namespace

// Returns the index just past the first '>' after Html[i] that is outside quotes. A quote is
// closed only by the same mark, so in <a title="x>y"> the inner '>' is skipped. With no closing
// '>', the end of the text is returned.
size_t TagClose(const AnsiString& Html, size_t i) {
    char quote = 0;
    for (size_t k = i + 1; k < Html.size(); ++k) {
        const char c = Html[k];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return Html.size();
}

// Looks in the 1-based range from From up to but not including To for the last Open...Close group
// whose inside reads as three coordinates, and stores its marks 1-based. A closing mark whose
// group fails is passed over and the search goes on before it. Example: "x [1:2:3] y" with '[' and
// ']' gives Open 3 and Close 9.
bool FindLastCoordinates(const AnsiString& Text, int From, int To, char Open, char Close, TCoordinateGroup& Group) {
    if (From < 1) From = 1;
    const size_t begin = static_cast<size_t>(From - 1);
    size_t end = std::min(static_cast<size_t>(std::max(To - 1, 0)), Text.size());
    // A group is short, so its opening mark is looked for close before its
    // closing one: a long line of closing marks stays a linear search.
    constexpr size_t kLongestGroup = 64;
    while (end > begin) {
        const size_t close = Text.rfind(Close, end - 1);
        if (close == AnsiString::npos || close < begin) return false;
        const size_t from = std::max(begin, close > kLongestGroup ? close - kLongestGroup : 0);
        size_t open = AnsiString::npos;
        // The Open nearest the close is taken, searched no further back than 64 characters or
        // From.
        for (size_t k = close; k > from; --k)
            if (Text[k - 1] == Open) {
                open = k - 1;
                break;
            }
        if (open != AnsiString::npos && ReadGroup(Text, open + 1, close, Group)) {
            Group.Open = static_cast<int>(open) + 1;
            Group.Close = static_cast<int>(close) + 1;
            return true;
        }
        end = close;
    }
    return false;
}

int LineEndFrom(const AnsiString& Text, int From) {
    // The 1-based position of the first CR or LF at or after From, or length+1 when the text ends
    // first; a From below 1 counts as 1.
    const size_t end = Text.find_first_of("\r\n", static_cast<size_t>(std::max(From, 1) - 1));
    return end == AnsiString::npos ? static_cast<int>(Text.size()) + 1 : static_cast<int>(end) + 1;
}

namespace {

// Decoded markup text: a character the page lacks becomes its reference, and
// a "&" of the page's text is kept apart from one (see EscapeAmpersands).
class TDecodedText {
public:
    explicit TDecodedText(size_t Size) { text_.reserve(Size); }
    // Each '&' is noted by its byte offset, whether it is a literal one left as text or one
    // decoded from a reference, so that EscapeAmpersands can find them all.
    void Add(char c) {
        if (c == '&') ampersands_.push_back(text_.size());
        text_ += c;
    }
    void Add(char32_t u) {
        if (u == '&') ampersands_.push_back(text_.size());
        AppendCharacter(text_, u);
    }
    AnsiString Text() const { return ampersands_.empty() ? text_ : EscapeAmpersands(text_, ampersands_); }

private:
    AnsiString text_;
    std::vector<size_t> ampersands_;
};

}  // namespace

AnsiString DecodeHtmlEntities(const AnsiString& Html) {
    // Text without '&' has nothing to decode and is returned as it came.
    if (Html.find('&') == AnsiString::npos) return Html;
    TDecodedText out(Html.size());
    for (size_t i = 0; i < Html.size();) {
        char32_t decoded;
        size_t length;
        // An '&' that starts no valid reference is copied as text; tags are left in place.
        if (Html[i] == '&' && ReadEntity(Html, i, decoded, length)) {
            out.Add(decoded);
            i += length;
        } else {
            out.Add(Html[i++]);
        }
    }
    return out.Text();
}

AnsiString HtmlText(const AnsiString& Html) {
    TDecodedText out(Html.size());
    for (size_t i = 0; i < Html.size();) {
        const char c = Html[i];
        if (c == '<') {
            if (const size_t end = TagEnd(Html, i)) {
                i = end;
                continue;
            }
        } else if (c == '&') {
            char32_t decoded;
            size_t length;
            if (ReadEntity(Html, i, decoded, length)) {
                out.Add(decoded);
                i += length;
                continue;
            }
        } else if (static_cast<unsigned char>(c) == 0xA0 && CodePage::Active().ToUnicode(0xA0) == 0xA0) {
            out.Add(' ');
            ++i;
            continue;
        }
        out.Add(c);
        ++i;
    }
    return Trim(out.Text());
}

AnsiString NormaliseGameText(const AnsiString& Text) {
    // Example: "a\tb\r\nc" becomes "a b\r\n c", and "a\t b" ends as "a b" after the double-blank
    // pass.
    AnsiString s = FastReplace(Text, "\t", " ", false);
    s = FastReplace(s, "\r\n", "\r\n ", false);
    return FastReplace(s, "  ", " ", false);
}

AnsiString LogTimeStamp() { return DateTimeToStr(Now()); }
