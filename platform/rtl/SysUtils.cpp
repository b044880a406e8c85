/*
 * Provides the global FormatSettings, printf-like formatting, integer parsing and printing, MulDiv
 * rounding, boolean text and 1-based string helpers. FormatV walks the format string once, takes
 * arguments in order or from an index given by "n:", converts each through the hex and decimal
 * helpers here or through FloatToTextInternal and IntegerToStrF from FloatText.cpp, and pads the
 * result to its width. Every string-to-integer call goes through ParseInteger with 32 or 64 bits.
 * Number and boolean text read the global FormatSettings, so a change to it shows in later calls.
 */
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <limits>

// Read by FormatV's number cases and the boolean conversions; changing it changes their later
// output.
TFormatSettings FormatSettings;
TSysLocale SysLocale;
TSysCharSet LeadBytes;

namespace {

// Reports the whole format string for a spec with no type letter, an unknown one, or an argument
// of the wrong kind.
[[noreturn]] void InvalidFormat(const AnsiString& format) {
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

AnsiString UnsignedToHex(uint64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    AnsiString out;
    // Digits are built from the lowest nibble up and reversed at the end; at least one digit is
    // written and zeros pad to `digits`, which never truncates: (255, 1) gives "FF", (10, 4) gives
    // "000A".
    do {
        out += hex[value & 15];
        value >>= 4;
    } while (value);
    while (static_cast<int>(out.size()) < digits) out += '0';
    std::reverse(out.begin(), out.end());
    return out;
}

// Plain decimal digits: grids write numbers for every cell they paint, so no format string is parsed.
AnsiString UnsignedToDec(uint64_t value) {
    // 24 bytes hold the 20 digits of the largest uint64_t.
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return AnsiString(buffer, static_cast<size_t>(end - buffer));
}

AnsiString SignedToDec(int64_t value) {
    // 19 digits and a sign fit in 24 bytes.
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return AnsiString(buffer, static_cast<size_t>(end - buffer));
}

// Parses an integer the framework's way. `bits` is 32 or 64; hex digits may
// fill all bits (so "$FFFFFFFF" is -1 as a 32-bit value).
bool ParseInteger(const AnsiString& s, int bits, int64_t& result) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    // '$' or "0x" marks hex, after any sign.
    if (i < n && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // An empty string, or a sign or prefix with nothing after it, fails.
    if (i >= n) return false;
    uint64_t value = 0;
    if (hex) {
        const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : std::numeric_limits<uint64_t>::max();
        for (; i < n; ++i) {
            char c = s[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            // Shifting in another digit would pass the limit: in 32 bits "$100000000" fails at its
            // ninth digit.
            if (value > (limit >> 4)) return false;
            value = (value << 4) | static_cast<uint64_t>(d);
        }
        // In 32 bits the value is read as int32_t, so "$FFFFFFFF" is -1 and "$80000000" is
        // -2147483648.
        int64_t v = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value)))
                               : static_cast<int64_t>(value);
        // Negation is done in unsigned arithmetic and, for 32 bits, wrapped back to int32_t.
        result = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
        if (bits == 32) result = static_cast<int32_t>(static_cast<uint32_t>(result));
        return true;
    }
    // Magnitude limit: the largest positive value, one more when negative.
    const uint64_t maxPositive = bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull;
    // A negative value may reach one more than the largest positive, so "-2147483648" parses in 32
    // bits.
    const uint64_t limit = negative ? maxPositive + 1 : maxPositive;
    for (; i < n; ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        // value * 10 + d fits the limit exactly when value <= (limit - d) / 10: "2147483648" fails
        // at its last digit, since 214748364 > (2147483647 - 8) / 10 = 214748363.
        if (value > (limit - d) / 10) return false;
        value = value * 10 + d;
    }
    // 0 - value in unsigned form maps a magnitude of 2^63 to the most negative int64_t without
    // overflow.
    result = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

// A width at or below the text's length leaves it unchanged; left pads on the right.
AnsiString Pad(AnsiString text, int width, bool left) {
    if (width > static_cast<int>(text.size())) {
        AnsiString fill(static_cast<size_t>(width) - text.size(), ' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

}  // namespace

// Float formatting lives in FloatText.cpp.
AnsiString FloatToTextInternal(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Format

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args) {
    return FormatV(format, args.begin(), args.size());
}

// Specs read %[index:][-][width][.precision]type, where index, width and precision are digits or
// '*'; "%%" writes one '%'.
AnsiString FormatV(const AnsiString& format, const TVarRec* args, size_t count) {
    AnsiString out;
    size_t next = 0;  // the next argument
    const size_t n = format.size();
    size_t i = 0;

    // Arguments are taken from next onward; running out throws.
    auto argument = [&]() -> const TVarRec& {
        if (next >= count) throw EConvertError("No argument for format '" + format + "'");
        return args[next++];
    };
    // A number, or "*" taken from the arguments; -1 when there is none.
    auto readNumber = [&]() -> int {
        if (i < n && format[i] == '*') {
            ++i;
            const TVarRec& a = argument();
            if (a.VType() != TVarRec::vtInteger && a.VType() != TVarRec::vtInt64) InvalidFormat(format);
            // A '*' takes the next argument, which must be an integer, clamped to 0..65535.
            return static_cast<int>(std::clamp<int64_t>(a.Int(), 0, 0xFFFF));
        }
        if (i >= n || format[i] < '0' || format[i] > '9') return -1;
        int value = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            // Digit runs saturate at 65535.
            value = std::min(value * 10 + (format[i] - '0'), 0xFFFF);
            ++i;
        }
        return value;
    };

    while (i < n) {
        char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < n && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int number = readNumber();
        if (i < n && format[i] == ':') {
            // A number followed by ':' is an index: "%1:s" jumps to argument 1, later specs go on
            // from there ("%1:s %s" uses arguments 1 and 2), and the width is read afresh after
            // any '-'.
            next = static_cast<size_t>(std::max(number, 0));
            ++i;
            number = -1;
        }
        bool left = false;
        if (i < n && format[i] == '-') {
            left = true;
            ++i;
        }
        if (number < 0) number = readNumber();
        int width = number;
        int precision = -1;
        if (i < n && format[i] == '.') {
            ++i;
            precision = readNumber();
            // A '.' with no number means precision 0.
            if (precision < 0) precision = 0;
        }
        // A format ending in the middle of a spec is invalid.
        if (i >= n) InvalidFormat(format);
        char type = format[i++];
        // Type letters are matched without regard to case.
        if (type >= 'A' && type <= 'Z') type = static_cast<char>(type - 'A' + 'a');

        // The argument is taken before its type is checked.
        const TVarRec& a = argument();
        const bool isInt = a.VType() == TVarRec::vtInteger || a.VType() == TVarRec::vtInt64 ||
                           a.VType() == TVarRec::vtUInt64;
        AnsiString text;
        switch (type) {
            case 'd':
            case 'u': {
                if (!isInt) InvalidFormat(format);
                bool negative = false;
                uint64_t magnitude;
                // vtUInt64 is unsigned for both letters; 'u' reads a vtInteger as 32 unsigned
                // bits, so -1 prints as 4294967295, while 'd' keeps the sign and prints the
                // magnitude.
                if (a.VType() == TVarRec::vtUInt64) {
                    magnitude = static_cast<uint64_t>(a.Int());
                } else if (type == 'u') {
                    magnitude = a.VType() == TVarRec::vtInteger ? static_cast<uint32_t>(a.Int())
                                                                 : static_cast<uint64_t>(a.Int());
                } else {
                    negative = a.Int() < 0;
                    // Unsigned negation keeps the most negative value's magnitude.
                    magnitude = negative ? 0 - static_cast<uint64_t>(a.Int()) : static_cast<uint64_t>(a.Int());
                }
                text = UnsignedToDec(magnitude);
                // Precision pads the digits, not the sign: "%.4d" of -5 gives "-0005".
                if (precision > static_cast<int>(text.size())) text.insert(0, precision - text.size(), '0');
                if (negative) text.insert(0, 1, '-');
                break;
            }
            case 'x': {
                if (!isInt) InvalidFormat(format);
                // vtInteger shows its 32 bits, so -1 prints as "FFFFFFFF"; precision is the
                // minimum digit count.
                uint64_t bitsValue = a.VType() == TVarRec::vtInteger ? static_cast<uint32_t>(a.Int())
                                                                      : static_cast<uint64_t>(a.Int());
                text = UnsignedToHex(bitsValue, precision);
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                // Integers are accepted too, so that callers can pass counts to "%.0n";
                // a signed one is written digit for digit, past the 15 a double holds.
                if (type != 'e' && type != 'g' && (a.VType() == TVarRec::vtInteger || a.VType() == TVarRec::vtInt64)) {
                    // 'f', 'n' and 'm' print integers exactly with precision as decimals: with ','
                    // as ThousandSeparator, "%.0n" of 1234567 gives "1,234,567".
                    const TFloatFormat fixed = type == 'f' ? ffFixed : type == 'n' ? ffNumber : ffCurrency;
                    const int defaultDigits = type == 'm' ? FormatSettings.CurrencyDecimals : 2;
                    text = IntegerToStrF(a.Int(), fixed, precision < 0 ? defaultDigits : std::min(precision, 18),
                                         FormatSettings);
                    break;
                }
                double value;
                // Anything but an extended or integer argument is invalid.
                if (a.VType() == TVarRec::vtExtended) value = a.Extended();
                else if (a.VType() == TVarRec::vtUInt64) value = static_cast<double>(static_cast<uint64_t>(a.Int()));
                else if (isInt) value = static_cast<double>(a.Int());
                else InvalidFormat(format);
                switch (type) {
                    case 'e':
                        // 'e' and 'g' take precision as significant digits, 15 when absent or
                        // above 18, with at least three exponent digits: "%e" of 1.5 gives
                        // "1.50000000000000E+000".
                        text = FloatToTextInternal(value, ffExponent, precision < 0 || precision > 18 ? 15 : precision,
                                                   3, FormatSettings);
                        break;
                    case 'g':
                        text = FloatToTextInternal(value, ffGeneral, precision < 0 || precision > 18 ? 15 : precision,
                                                   3, FormatSettings);
                        break;
                    case 'f':
                        // 'f', 'n' and 'm' round to precision decimals, two by default or
                        // CurrencyDecimals for 'm', with 18 significant digits.
                        text = FloatToTextInternal(value, ffFixed, 18, precision < 0 ? 2 : std::min(precision, 18),
                                                   FormatSettings);
                        break;
                    case 'n':
                        text = FloatToTextInternal(value, ffNumber, 18, precision < 0 ? 2 : std::min(precision, 18),
                                                   FormatSettings);
                        break;
                    default:
                        text = FloatToTextInternal(
                            value, ffCurrency, 18,
                            precision < 0 ? FormatSettings.CurrencyDecimals : std::min(precision, 18),
                            FormatSettings);
                        break;
                }
                break;
            }
            case 'p':
                if (a.VType() != TVarRec::vtPointer) InvalidFormat(format);
                // A pointer shows as hex, two digits per byte: 16 digits with 8-byte pointers.
                text = UnsignedToHex(reinterpret_cast<uintptr_t>(a.Pointer()), 2 * sizeof(void*));
                break;
            case 's':
                if (a.VType() == TVarRec::vtString) text.assign(a.String());
                else if (a.VType() == TVarRec::vtChar) text.assign(1, static_cast<char>(a.Int()));
                else InvalidFormat(format);
                // For strings precision is the most characters kept.
                if (precision >= 0 && precision < static_cast<int>(text.size())) text.resize(precision);
                break;
            default:
                InvalidFormat(format);
        }
        out += Pad(std::move(text), width, left);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Integers

AnsiString IntToStr(int value) { return SignedToDec(value); }
AnsiString IntToStr(long value) { return SignedToDec(value); }
AnsiString IntToStr(long long value) { return SignedToDec(value); }
AnsiString IntToStr(unsigned value) { return UnsignedToDec(value); }
AnsiString IntToStr(unsigned long value) { return UnsignedToDec(value); }
AnsiString IntToStr(unsigned long long value) { return UnsignedToDec(value); }

// int, and long when it has 4 bytes, show their 32-bit pattern: IntToHex(-1, 0) gives "FFFFFFFF".
AnsiString IntToHex(int value, int digits) { return UnsignedToHex(static_cast<uint32_t>(value), digits); }
AnsiString IntToHex(unsigned value, int digits) { return UnsignedToHex(value, digits); }
AnsiString IntToHex(long value, int digits) {
    return sizeof(long) == 4 ? IntToHex(static_cast<int>(value), digits) : UnsignedToHex(static_cast<uint64_t>(value), digits);
}
AnsiString IntToHex(unsigned long value, int digits) { return UnsignedToHex(value, digits); }
AnsiString IntToHex(long long value, int digits) { return UnsignedToHex(static_cast<uint64_t>(value), digits); }
AnsiString IntToHex(unsigned long long value, int digits) { return UnsignedToHex(value, digits); }

bool TryStrToInt(const AnsiString& s, int& value) {
    int64_t v;
    if (!ParseInteger(s, 32, v)) return false;
    // The 32-bit parse keeps v within int's range.
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const AnsiString& s) {
    int v;
    // Throws EConvertError quoting the input when parsing fails.
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const AnsiString& s, int defaultValue) {
    int v;
    return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToInt64(const AnsiString& s, int64_t& value) { return ParseInteger(s, 64, value); }

int64_t StrToInt64(const AnsiString& s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64Def(const AnsiString& s, int64_t defaultValue) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : defaultValue;
}

int MulDiv(int number, int numerator, int denominator) {
    // A zero denominator gives -1.
    if (denominator == 0) return -1;
    // Any int times int fits in 64 bits, so the product is exact.
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t quotient = product / denominator;
    int64_t remainder = product % denominator;
    // Round half away from zero: |2r| >= |d| moves one step away from zero.
    if (remainder != 0) {
        // MulDiv(5, 1, 2) gives 3 and MulDiv(-5, 1, 2) gives -3.
        uint64_t twice = 2 * static_cast<uint64_t>(remainder < 0 ? -remainder : remainder);
        // Negating in 64 bits keeps INT_MIN's magnitude.
        uint64_t divisor = static_cast<uint64_t>(denominator < 0 ? -static_cast<int64_t>(denominator) : denominator);
        if (twice >= divisor) quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    }
    // A result outside int gives -1.
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(quotient);
}

// ---------------------------------------------------------------------------
// Booleans

AnsiString BoolToStr(bool value, bool useBoolStrs) {
    // Without the word lists, true is "-1" and false "0".
    if (!useBoolStrs) return value ? "-1" : "0";
    const auto& words = value ? FormatSettings.TrueBoolStrs : FormatSettings.FalseBoolStrs;
    // The first word of the list, or "True"/"False" when it is empty.
    if (!words.empty()) return words.front();
    return value ? "True" : "False";
}

bool TryStrToBool(const AnsiString& s, bool& value) {
    double number;
    // Any text that parses as a number is taken first, true when non-zero: "0.0" is false and "2"
    // is true.
    if (TryStrToFloat(s, number)) {
        value = number != 0;
        return true;
    }
    auto matches = [&](const std::vector<AnsiString>& words, const char* fallback) {
        // Matching ignores case; an empty list accepts only the default word.
        if (words.empty()) return AnsiSameText(s, fallback);
        return std::any_of(words.begin(), words.end(), [&](const AnsiString& w) { return AnsiSameText(s, w); });
    };
    // True words are tried before false ones.
    if (matches(FormatSettings.TrueBoolStrs, "True")) {
        value = true;
        return true;
    }
    if (matches(FormatSettings.FalseBoolStrs, "False")) {
        value = false;
        return true;
    }
    return false;
}

bool StrToBool(const AnsiString& s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'" + s + "' is not a valid boolean value");
    return v;
}

bool StrToBoolDef(const AnsiString& s, bool defaultValue) {
    bool v;
    return TryStrToBool(s, v) ? v : defaultValue;
}

// ---------------------------------------------------------------------------
// Strings

namespace {
// Every byte up to the space, control characters included, is trimmed; bytes above 127 are kept
// since the test is unsigned.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

AnsiString Trim(const AnsiString& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

AnsiString TrimLeft(const AnsiString& s) {
    size_t b = 0;
    while (b < s.size() && IsTrimmed(s[b])) ++b;
    return s.substr(b);
}

AnsiString TrimRight(const AnsiString& s) {
    size_t e = s.size();
    while (e > 0 && IsTrimmed(s[e - 1])) --e;
    return s.substr(0, e);
}

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlankOrBreak(char c) { return c == ' ' || c == '\t' || IsLineBreak(c); }

void AppendCut(AnsiString& Out, std::string_view Text, size_t Limit) {
    if (Text.size() <= Limit) {
        Out += Text;
        return;
    }
    // Head, "..." and tail fill exactly Limit characters: Limit 20 keeps the first 12 and the last
    // 5.
    const size_t tail = Limit / 4, head = Limit - tail - 3;
    Out += Text.substr(0, head);
    Out += "...";
    Out += Text.substr(Text.size() - tail);
}

// Text cut into pieces at the characters Separates, each piece cut to Limit;
// the separators are kept.
template <class F>
AnsiString CutPieces(std::string_view Text, F&& Separates, size_t Limit) {
    AnsiString out;
    size_t at = 0;
    while (at < Text.size()) {
        size_t end = at;
        while (end < Text.size() && !Separates(Text[end])) ++end;
        // Separator characters are copied as they are; only the runs between them are shortened.
        AppendCut(out, Text.substr(at, end - at), Limit);
        at = end;
        while (at < Text.size() && Separates(Text[at])) out += Text[at++];
    }
    return out;
}

}  // namespace

AnsiString CutLongRuns(const AnsiString& s, size_t LongestWord, size_t LongestLine) {
    // Text no longer than LongestWord is returned as is.
    if (s.size() <= LongestWord) return s;
    // Words between blanks and line breaks are cut first, then each line of that result.
    return CutPieces(CutPieces(s, IsBlankOrBreak, LongestWord), IsLineBreak, LongestLine);
}

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
    AnsiString out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        // Each quote inside is doubled: it's becomes 'it''s'.
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    return out;
}

AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
    // Text not starting with the quote is returned as is.
    if (s.empty() || s[0] != quote) return s;
    AnsiString out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                ++i;
            } else {
                // Reading stops at the first lone quote and anything after it is dropped: 'a''b'c
                // gives a'b.
                return out;
            }
        } else {
            out += s[i];
        }
    }
    return s;  // no closing quote
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
    // An empty pattern leaves the text unchanged.
    if (oldPattern.empty()) return s;
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    // With rfIgnoreCase the search runs on upper-cased copies, while the text copied out comes
    // from s.
    const AnsiString haystack = ignoreCase ? AnsiUpperCase(s) : s;
    const AnsiString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
    AnsiString out;
    size_t from = 0;
    while (true) {
        size_t at = haystack.find(needle, from);
        if (at == AnsiString::npos) break;
        out.append(s, from, at - from);
        out += newPattern;
        // The search resumes after the match, so inserted text is not searched again: replacing
        // "a" with "aa" in "aa" under rfReplaceAll gives "aaaa".
        from = at + needle.size();
        // Without rfReplaceAll only the first match is replaced.
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s, from, AnsiString::npos);
    return out;
}

int Pos(const AnsiString& sub, const AnsiString& s) { return PosEx(sub, s, 1); }

int PosEx(const AnsiString& sub, const AnsiString& s, int offset) {
    // Positions are 1-based and 0 means not found; an empty sub or an offset outside 1..length
    // also gives 0.
    if (sub.empty() || offset < 1 || offset > static_cast<int>(s.size())) return 0;
    size_t at = s.find(sub, static_cast<size_t>(offset - 1));
    return at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString Copy(const AnsiString& s, int index, int count) {
    // An index below 1 counts as 1 and a count past the end stops at the end: Copy("hello", 2, 3)
    // is "ell".
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int>(s.size())) return AnsiString();
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Delete(AnsiString& s, int index, int count) {
    // An out-of-range index or a count of zero or less leaves s alone; a count past the end erases
    // to the end.
    if (index < 1 || index > static_cast<int>(s.size()) || count <= 0) return;
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const AnsiString& sub, AnsiString& s, int index) {
    if (index < 1) index = 1;
    // index is clamped into 1..length+1, so a large index appends.
    if (index > static_cast<int>(s.size())) index = static_cast<int>(s.size()) + 1;
    s.insert(static_cast<size_t>(index - 1), sub);
}

// A count of zero or less gives an empty string.
AnsiString StringOfChar(char c, int count) { return count > 0 ? AnsiString(static_cast<size_t>(count), c) : ""; }

int CompareStr(const AnsiString& a, const AnsiString& b) {
    int r = a.compare(b);
    // The compare result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
