// Floating-point and currency text: FloatToStr, FloatToStrF, FormatFloat,
// StrToFloat and the currency forms.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// value = 0.digits * 10^exponent; digits hold no trailing zeros and are empty for zero.
struct Decimal {
    bool negative = false;
    // The point sits after `exponent` digits: 12.5 is digits "125" with exponent 2, and 0.05 is
    // "5" with exponent -1.
    int exponent = 0;
    std::string digits;
};

// Sentinel for no limit: ToDecimal clamps precision to it and treats any decimals count at or
// above it as unbounded.
constexpr int kNoLimit = 9999;

// An exact decimal form of a value before rounding: value = 0.digits * 10^exponent.
struct Exact {
    bool negative = false;
    int exponent = 0;
    std::string digits;  // empty for zero
};

// The double's first 18 significant digits, like the framework's extended-precision conversion.
Exact FromDouble(double value) {
    Exact e;
    double v = std::fabs(value);
    // Zero, -0.0 included, returns empty digits with negative false, so it never prints a minus
    // sign.
    if (v == 0) return e;
    e.negative = std::signbit(value);
    char buffer[40];
    // %.17e prints one digit before the point and 17 after, 18 significant digits; the loop keeps
    // only the digits, skipping the point, and stops at the exponent.
    std::snprintf(buffer, sizeof buffer, "%.17e", v);
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') e.digits += *p;
    // The printed exponent is for the d.ddd form, so one is added for 0.ddd: 150 prints as
    // 1.50000000000000000e+02, giving digits "150000000000000000" and exponent 3. Trailing zeros
    // stay here; ToDecimal strips them.
    e.exponent = std::atoi(p + 1) + 1;
    return e;
}

// A double past 18 digits is a whole number: every one of its digits, as a
// 64-bit integer's are (the extended conversion would end it in zeros).
Exact FromDoubleForMask(double value) {
    // Below 1e18 in magnitude the 18-digit form already holds every integer digit.
    if (!(std::fabs(value) >= 1e18)) return FromDouble(value);
    Exact e;
    e.negative = std::signbit(value);
    char buffer[400];
    // %.0f writes the double's whole value in full; the buffer holds the largest double's 309
    // digits.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
    e.digits = buffer;
    // The value is whole, so the exponent is its digit count: 1e20 prints 21 digits, giving
    // exponent 21, and the digits trim to "1".
    e.exponent = static_cast<int>(e.digits.size());
    while (!e.digits.empty() && e.digits.back() == '0') e.digits.pop_back();
    return e;
}

// A fixed-point value with `scale` decimals, digit for digit.
Exact FromScaled(int64_t scaled, int scale) {
    Exact e;
    if (scaled == 0) return e;
    e.negative = scaled < 0;
    // Negating in unsigned arithmetic keeps the most negative int64_t from overflowing.
    uint64_t magnitude = e.negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    e.digits = std::to_string(magnitude);
    // Scale moves the point left: 12345 with scale 4 is digits "12345" with exponent 1, that is
    // 1.2345; trailing zeros stay until ToDecimal.
    e.exponent = static_cast<int>(e.digits.size()) - scale;
    return e;
}

// Rounds half away from zero to at most `precision` significant digits and at
// most `decimals` digits after the point.
Decimal ToDecimal(const Exact& e, int precision, int decimals) {
    Decimal d;
    if (e.digits.empty()) return d;
    precision = std::clamp(precision, 1, kNoLimit);
    int exponent = e.exponent;
    // keep counts the leading digits to retain: the lesser of precision and the digits reaching
    // `decimals` places after the point. For 12.3456 (digits "123456", exponent 2), precision 15
    // and decimals 2 give keep 4 and kept "1234"; the next digit '5' rounds it to "1235", that is
    // 12.35.
    int keep = std::min<int>(precision, decimals >= kNoLimit ? kNoLimit : exponent + decimals);
    // A negative keep puts every digit past the last kept place, so the value rounds to zero: 0.06
    // with decimals 0 has exponent -1 and keep -1.
    if (keep < 0) return d;
    std::string kept = e.digits.substr(0, static_cast<size_t>(std::min<int>(keep, static_cast<int>(e.digits.size()))));
    // Rounding looks only at the first dropped digit and works on the magnitude, so halves go away
    // from zero for either sign. With keep 0, as for 0.6 with decimals 0, kept is empty and the
    // carry yields "1" with exponent 1, that is 1.
    if (keep < static_cast<int>(e.digits.size()) && e.digits[static_cast<size_t>(keep)] >= '5') {
        // Trailing 9s become 0 as the carry moves left; if all were 9 a '1' is prepended and the
        // exponent grows, so "999" rounded up becomes "1000" with exponent 4.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<size_t>(i)];
        } else {
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    if (kept.empty()) return d;
    d.negative = e.negative;
    d.exponent = exponent;
    d.digits = kept;
    return d;
}

// Positions outside the stored digits read as '0', which pads integer parts and fixed-width
// mantissas.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

// Pads the magnitude with zeros to minDigits and signs it: (5, 3, true) gives "+005" and (-5, 2,
// false) gives "-05"; plus only adds '+' to exponents that are not negative.
std::string ExponentText(int exponent, int minDigits, bool plus) {
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    if (exponent < 0) return "-" + digits;
    return plus ? "+" + digits : digits;
}

// Integer digits of a decimal (no leading zeros; empty when below 1).
std::string IntegerPart(const Decimal& d) {
    // Positions past the stored digits are zeros: digits "12" with exponent 4 give "1200".
    std::string s;
    for (int i = 0; i < d.exponent; ++i) s += DigitAt(d, i);
    return s;
}

std::string FractionPart(const Decimal& d) {
    std::string s;
    // A negative exponent means zeros right after the point: digits "5" with exponent -2 give
    // "005", the fraction of 0.005.
    for (int i = std::min(d.exponent, 0); i < 0; ++i) s += '0';
    for (int i = std::max(d.exponent, 0); i < static_cast<int>(d.digits.size()); ++i) s += d.digits[static_cast<size_t>(i)];
    return s;
}

// place counts the digits still to come, this one included; a separator follows a digit when place
// is above 1 and place - 1 is a multiple of three, so "1234567" becomes "1,234,567" with ','.
std::string Group(const std::string& integer, char separator) {
    std::string out;
    int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        out += integer[static_cast<size_t>(i)];
        int place = n - i;
        if (place > 1 && (place - 1) % 3 == 0) out += separator;
    }
    return out;
}

std::string GeneralText(const Decimal& d, int precision, int expDigits, const TFormatSettings& fs) {
    if (d.digits.empty()) return "0";
    std::string out;
    // Scientific form when the integer part has more digits than precision or the value is below
    // 0.0001: 0.0001 (exponent -3) prints as "0.0001", but 0.00001 (exponent -4) as "1E-5".
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += fs.DecimalSeparator;
            out.append(d.digits, 1);
        }
        out += 'E';
        // d.exponent - 1 turns the 0.ddd exponent into the d.ddd one; expDigits pads it, capped at
        // 4, and positive exponents get no '+'.
        out += ExponentText(d.exponent - 1, std::clamp(expDigits, 0, 4), false);
    } else {
        std::string integer = IntegerPart(d);
        out = integer.empty() ? "0" : integer;
        std::string fraction = FractionPart(d);
        if (!fraction.empty()) out += fs.DecimalSeparator + fraction;
    }
    return d.negative ? "-" + out : out;
}

// For values that are not negative, CurrencyFormat picks one of four layouts of the unsigned
// number and CurrencyString c; for negative ones NegCurrFormat picks one of sixteen, and any other
// code takes the default case. With c "$" and NegCurrFormat 4, "1.50" becomes "(1.50$)".
std::string CurrencyText(const std::string& number, bool negative, const TFormatSettings& fs) {
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
            case 1: return number + c;
            case 2: return c + " " + number;
            case 3: return number + " " + c;
            default: return c + number;
        }
    }
    switch (fs.NegCurrFormat) {
        case 1: return "-" + c + number;
        case 2: return c + "-" + number;
        case 3: return c + number + "-";
        case 4: return "(" + number + c + ")";
        case 5: return "-" + number + c;
        case 6: return number + "-" + c;
        case 7: return number + c + "-";
        case 8: return "-" + number + " " + c;
        case 9: return "-" + c + " " + number;
        case 10: return number + " " + c + "-";
        case 11: return c + " " + number + "-";
        case 12: return c + " -" + number;
        case 13: return number + "- " + c;
        case 14: return "(" + c + " " + number + ")";
        case 15: return "(" + number + " " + c + ")";
        default: return "(" + c + number + ")";
    }
}

}  // namespace

namespace {

// precision is significant digits, clamped to 1..19; digits is the exponent width for ffExponent
// and ffGeneral but the count of decimals for the fixed styles.
std::string ExactToText(const Exact& value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
    precision = std::clamp(precision, 1, 19);
    switch (format) {
        case ffExponent: {
            Decimal d = ToDecimal(value, precision, kNoLimit);
            std::string out;
            // The mantissa always shows exactly precision digits, DigitAt padding with zeros: 1.5
            // with precision 4 and digits 2 gives "1.500E+00", and zero gives "0.000E+00".
            out += DigitAt(d, 0);
            if (precision > 1) {
                out += fs.DecimalSeparator;
                for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
            }
            out += 'E';
            out += ExponentText(d.digits.empty() ? 0 : d.exponent - 1, std::clamp(digits, 0, 4), true);
            return d.negative ? "-" + out : out;
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            // Decimals are clamped to 0..18, and rounding happens once, in ToDecimal.
            digits = std::clamp(digits, 0, 18);
            Decimal d = ToDecimal(value, precision, digits);
            // An integer part longer than precision cannot show in fixed form, so it falls back to
            // general text: 1e20 at precision 15 becomes "1E20".
            if (d.exponent > precision) return GeneralText(d, precision, 0, fs);
            std::string integer = IntegerPart(d);
            if (integer.empty()) integer.push_back('0');
            // ffNumber and ffCurrency group the integer digits with ThousandSeparator; ffFixed
            // does not.
            if (format != ffFixed) integer = Group(integer, fs.ThousandSeparator);
            std::string out = integer;
            if (digits > 0) {
                std::string fraction = FractionPart(d);
                // ToDecimal already rounded to digits places, so resize only pads trailing zeros:
                // 1.5 with digits 2 gives "1.50".
                fraction.resize(static_cast<size_t>(digits), '0');
                out += fs.DecimalSeparator + fraction;
            }
            // The currency layouts place the sign themselves, so the number goes in unsigned.
            if (format == ffCurrency) return CurrencyText(out, d.negative, fs);
            return d.negative ? "-" + out : out;
        }
        default:
            // ffGeneral, and any other format value, rounds to precision only, with digits as the
            // minimum exponent width.
            return GeneralText(ToDecimal(value, precision, kNoLimit), precision, digits, fs);
    }
}

}  // namespace

AnsiString FloatToTextInternal(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& fs) {
    // NaN and infinities have no digits, so they get fixed words before any conversion.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // FromDouble yields 18 significant digits, so precision is capped at 18 here; the integer and
    // currency callers pass 19 to ExactToText directly.
    return ExactToText(FromDouble(value), format, std::min(precision, 18), digits, fs);
}

AnsiString FloatToStr(double value, const TFormatSettings& fs) {
    // 15 significant digits hide binary noise: 0.1 converts to digits "100000000000000006" with
    // exponent 0, which rounds at 15 digits to "1" and prints "0.1".
    return FloatToTextInternal(value, ffGeneral, 15, 0, fs);
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    return FloatToTextInternal(value, format, precision, digits, fs);
}

// ---------------------------------------------------------------------------
// FormatFloat

namespace {

struct Section {
    std::string_view text;
    int intPlaces = 0;   // digit placeholders before the point
    int minInt = 0;      // from the first '0' before the point up to the point
    int decPlaces = 0;   // placeholders after the point
    int minDec = 0;      // up to the last '0' after the point
    // Set by a ',' anywhere outside quotes.
    bool thousands = false;
    // Set by E+ or E- (either case) outside quotes; an E without a sign is literal text.
    bool scientific = false;
    // Digits grouped by a literal between the placeholders ("# ### ##0"):
    // the size of the groups right of the first and their separator. Digits
    // beyond the placeholders go on in the same groups.
    int groupSize = 0;
    std::string groupSeparator;
};

// Splits at ';' outside quotes; at most three sections count.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last ';' is always a section, so an empty format gives one empty section
    // and ";;" gives three.
    sections.push_back(format.substr(start));
    if (sections.size() > 3) sections.resize(3);
    return sections;
}

// The grouping a mask's integer placeholders show by the literals between
// them: runs of placeholders, all but the first of one size, split by one and
// the same literal.
void FindGrouping(Section& s, const std::vector<int>& runs, const std::vector<std::string>& separators) {
    // "# ### ##0" has runs 1, 3, 3 split by " " twice, giving groupSize 3 and separator " ";
    // "#-##-##0" (runs 1, 2, 3) gets no grouping.
    if (runs.size() < 2) return;
    const int size = runs[1];
    for (size_t i = 1; i < runs.size(); ++i)
        if (runs[i] != size) return;
    // The leftmost run may be shorter than the groups but not longer.
    if (runs[0] > size) return;
    for (const std::string& separator : separators)
        if (separator != separators[0]) return;
    s.groupSize = size;
    s.groupSeparator = separators[0];
}

// Counts the placeholders and notes the flags one section asks for; Apply walks the same text
// again to build the output.
Section ScanSection(std::string_view text) {
    Section s;
    s.text = text;
    bool point = false;
    int firstZero = -1;
    std::vector<int> runs;
    std::vector<std::string> separators;
    std::string literal;  // since the last integer placeholder
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            // Quoted text is literal up to the matching quote, or to the end when unclosed; only
            // literals before the point can act as group separators.
            size_t close = text.find(c, i + 1);
            size_t end = close == std::string_view::npos ? text.size() : close;
            if (!point) literal.append(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '#' || c == '0') {
            if (point) {
                ++s.decPlaces;
                // minDec is the position of the last '0' after the point: ".0#0#" gives 3.
                if (c == '0') s.minDec = s.decPlaces;
            } else {
                if (c == '0' && firstZero < 0) firstZero = s.intPlaces;
                ++s.intPlaces;
                // A new run starts at the first placeholder and at each one after a literal; the
                // literal between two runs is recorded as their separator.
                if (runs.empty() || !literal.empty()) {
                    if (!runs.empty()) separators.push_back(literal);
                    runs.push_back(0);
                }
                ++runs.back();
                literal.clear();
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            s.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
            s.scientific = true;
            // The sign and the '0's after it belong to the exponent; Apply counts those zeros
            // again for its width.
            i += 1;
            while (i + 1 < text.size() && text[i + 1] == '0') ++i;
        } else if (!point) {
            literal += c;
        }
    }
    // minInt runs from the first '0' to the point: "#0#" has firstZero 1 of 3 places, so minInt 2.
    s.minInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    // Literal grouping applies only when the section has neither ',' nor an exponent.
    if (!s.thousands && !s.scientific) FindGrouping(s, runs, separators);
    return s;
}

// The value's digits as the section will show them.
struct Digits {
    Decimal decimal;
    std::string integer;   // padded to minInt
    std::string fraction;  // trailing zeros kept down to minDec
    int exponent = 0;      // scientific only
};

// Rounds the value as the section needs and splits it into the integer, fraction and exponent
// strings that Apply places.
Digits Prepare(const Section& s, const Exact& value) {
    Digits r;
    if (s.scientific) {
        // Scientific: round to as many significant digits as there are placeholders, at least one,
        // and choose the exponent so the integer placeholders take the leading digits. "0.00E+00"
        // with 1234 gives places 3, digits "123" with exponent 4, so exponent 3, integer "1" and
        // fraction "23".
        int places = std::max(s.intPlaces + s.decPlaces, 1);
        r.decimal = ToDecimal(value, places, kNoLimit);
        int lead = std::max(s.intPlaces, 1);
        if (!r.decimal.digits.empty()) r.exponent = r.decimal.exponent - lead;
        for (int i = 0; i < lead; ++i)
            if (!r.decimal.digits.empty()) r.integer += DigitAt(r.decimal, i);
        while (!r.integer.empty() && r.integer[0] == '0') r.integer.erase(0, 1);
        for (int i = lead; i < static_cast<int>(r.decimal.digits.size()); ++i) r.fraction += r.decimal.digits[static_cast<size_t>(i)];
    } else {
        // Every integer digit, however many; 19 significant digits at least.
        r.decimal = ToDecimal(value, std::max(19, value.exponent), s.decPlaces);
        r.integer = IntegerPart(r.decimal);
        r.fraction = FractionPart(r.decimal);
    }
    // Padding to minInt makes every '0' placeholder show a digit; placeholders past the padded
    // length show nothing.
    if (static_cast<int>(r.integer.size()) < s.minInt)
        r.integer.insert(0, static_cast<size_t>(s.minInt) - r.integer.size(), '0');
    // The fraction is cut to decPlaces, then optional '#' decimals lose trailing zeros while
    // required '0' ones keep them: with "0.0#", 2.5 gives fraction "5" and 2 gives "0".
    if (static_cast<int>(r.fraction.size()) > s.decPlaces) r.fraction.resize(static_cast<size_t>(s.decPlaces));
    while (static_cast<int>(r.fraction.size()) > s.minDec && r.fraction.back() == '0') r.fraction.pop_back();
    if (static_cast<int>(r.fraction.size()) < s.minDec) r.fraction.resize(static_cast<size_t>(s.minDec), '0');
    return r;
}

// Walks the section text once, copying literals and filling placeholders from the prepared digits;
// the minus sign, when wanted, comes before everything, literals included.
std::string Apply(const Section& s, const Digits& d, bool minus, const TFormatSettings& fs) {
    std::string out;
    if (minus) out += '-';
    const int len = static_cast<int>(d.integer.size());
    int intSeen = 0, decSeen = 0;
    bool point = false, integerDone = false, digitOut = false;
    auto putIntegerDigit = [&](int place) {
        digitOut = true;
        // place 1 is the units digit, so digits are counted from the right end of the integer;
        // with ',' in the section a ThousandSeparator follows every third place.
        out += d.integer[static_cast<size_t>(len - place)];
        if (s.thousands && place > 1 && (place - 1) % 3 == 0) out += fs.ThousandSeparator;
    };
    // Digits that have no placeholder of their own go before the first one,
    // grouped as the placeholders are.
    auto putExtraDigits = [&](int places) {
        if (integerDone) return;
        integerDone = true;
        // Extra digits come out at the first integer placeholder or at the point, so "0" with 1234
        // shows "1234"; with "# ##0" and 1234567 they come out as "1 23", and the placeholders and
        // literal add "4 567".
        for (int place = len; place > places; --place) {
            putIntegerDigit(place);
            if (s.groupSize > 0 && (place - 1) % s.groupSize == 0) out += s.groupSeparator;
        }
    };
    const std::string_view t = s.text;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"' || c == '\'') {
            size_t close = t.find(c, i + 1);
            size_t end = close == std::string_view::npos ? t.size() : close;
            out.append(t.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '#' || c == '0') {
            if (!point) {
                int place = s.intPlaces - intSeen++;
                putExtraDigits(s.intPlaces);
                // A placeholder beyond the integer's length shows nothing.
                if (place <= len) putIntegerDigit(place);
            } else {
                // Fraction placeholders print only the digits Prepare kept, so a '#' past minDec
                // may show nothing.
                if (decSeen < static_cast<int>(d.fraction.size())) out += d.fraction[static_cast<size_t>(decSeen)];
                ++decSeen;
            }
        } else if (c == '.') {
            // Only the first point counts; later ones are dropped.
            if (point) continue;
            point = true;
            putExtraDigits(s.intPlaces);
            // The separator appears only when fraction digits follow: "0.##" with 3 prints "3".
            if (!d.fraction.empty()) out += fs.DecimalSeparator;
        } else if (c == ',') {
            // Only asks for thousand separators.
        } else if ((c == 'E' || c == 'e') && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-') && s.scientific) {
            // The number of '0's after the sign sets the minimum exponent width, capped at 4; "E+"
            // shows '+' for an exponent that is not negative, while "E-" shows only '-'.
            bool plus = t[i + 1] == '+';
            i += 1;
            int expDigits = 0;
            while (i + 1 < t.size() && t[i + 1] == '0') {
                ++i;
                ++expDigits;
            }
            out += c;
            out += ExponentText(d.exponent, std::min(expDigits, 4), plus);
        } else if (!point && intSeen > 0 && intSeen < s.intPlaces && !digitOut) {
            // A literal between digit placeholders groups digits ("# ### ##0"):
            // before the first digit there is nothing to group.
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

namespace {

// A negative value uses the second section and zero the third, each only when present and
// non-empty; otherwise the first is used.
std::string FormatExact(const AnsiString& format, const Exact& value, const TFormatSettings& fs) {
    std::vector<std::string_view> sections = SplitSections(format);
    auto usable = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };
    size_t which = 0;
    if (value.negative && usable(1)) which = 1;
    else if (value.digits.empty() && usable(2)) which = 2;
    Section section = ScanSection(sections[which]);
    Digits digits = Prepare(section, value);
    // A value that rounds to zero is shown as zero: by the zero section when
    // there is one, else by the first (never as a negative value).
    if (digits.decimal.digits.empty() && which != 2) {
        // With "0;(0);'zero'", -0.4 rounds away in the second section and is shown by the third as
        // "zero"; with "0;(0)" it is shown by the first as "0".
        size_t zero = usable(2) ? 2 : 0;
        if (zero != which) {
            which = zero;
            section = ScanSection(sections[which]);
            digits = Prepare(section, Exact());
        }
    }
    // Only the first section gets a minus sign; in the second the section's own text shows the
    // sign.
    bool minus = which == 0 && digits.decimal.negative && !digits.decimal.digits.empty();
    return Apply(section, digits, minus, fs);
}

}  // namespace

AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& fs) {
    // An empty mask and non-finite values fall back to FloatToStr.
    if (format.empty() || std::isnan(value) || std::isinf(value)) return FloatToStr(value, fs);
    return FormatExact(format, FromDoubleForMask(value), fs);
}

AnsiString FormatInteger(const AnsiString& format, int64_t value, const TFormatSettings& fs) {
    if (format.empty()) return IntToStr(static_cast<long long>(value));
    // Scale 0 keeps every digit of the integer, none lost to a double.
    return FormatExact(format, FromScaled(value, 0), fs);
}

AnsiString IntegerToStrF(int64_t value, TFloatFormat format, int digits, const TFormatSettings& fs) {
    // Precision 19 covers every digit of any int64_t, so the fixed styles never fall back to
    // exponent form.
    return ExactToText(FromScaled(value, 0), format, 19, digits, fs);
}

// ---------------------------------------------------------------------------
// Currency

__int128 RoundedDivision(__int128 Numerator, __int128 Denominator) {
    __int128 quotient = Numerator / Denominator;
    const __int128 remainder = Numerator % Denominator;  // takes the numerator's sign
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > Denominator || (twice == Denominator && quotient % 2 != 0)) quotient += Numerator < 0 ? -1 : 1;
    return quotient;
}

Currency Currency::FromScaled(int64_t scaled) {
    Currency c;
    c.Scaled = scaled;
    return c;
}

Currency Currency::FromDouble(double value) {
    // Scales to ten-thousandths and rounds with nearbyint in the current rounding mode; the
    // negated comparison also rejects NaN, and the bound keeps the cast to int64_t in range.
    double scaled = std::nearbyint(value * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) throw EConvertError("Floating point value out of currency range");
    return FromScaled(static_cast<int64_t>(scaled));
}

// Currency text is made from the scaled integer, so no digit is lost to binary fractions.
AnsiString FormatCurr(const AnsiString& format, Currency value, const TFormatSettings& fs) {
    if (format.empty()) return CurrToStr(value, fs);
    // Scale 4 turns the scaled integer back into its exact decimal value.
    return FormatExact(format, FromScaled(value.Scaled, 4), fs);
}

AnsiString CurrToStr(Currency value, const TFormatSettings& fs) {
    // Precision 19 shows every digit of the scaled integer.
    return ExactToText(FromScaled(value.Scaled, 4), ffGeneral, 19, 0, fs);
}

AnsiString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
    return ExactToText(FromScaled(value.Scaled, 4), format, 19, digits, fs);
}

// ---------------------------------------------------------------------------
// Parsing

bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& fs) {
    // Only spaces are trimmed, at both ends.
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    // Rebuild in the "C" form: sign, digits, '.', exponent.
    std::string text;
    size_t i = b;
    bool negative = false;
    // The sign is applied after parsing, so "-0" gives negative zero.
    if (i < e && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int mantissaDigits = 0;
    while (i < e && s[i] >= '0' && s[i] <= '9') {
        text += s[i++];
        ++mantissaDigits;
    }
    // Only fs.DecimalSeparator is accepted as the point and is written as '.'; "5." and ".5"
    // parse, while "." alone does not.
    if (i < e && s[i] == fs.DecimalSeparator) {
        text += '.';
        ++i;
        while (i < e && s[i] >= '0' && s[i] <= '9') {
            text += s[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return false;
    // An exponent marker needs at least one digit after an optional sign.
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        text += 'e';
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-')) text += s[i++];
        int expDigits = 0;
        while (i < e && s[i] >= '0' && s[i] <= '9') {
            text += s[i++];
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    // Any character left over, an inner space included, fails the parse.
    if (i != e) return false;
    double v = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow becomes 0; overflow is an error.
        bool tiny = text.find("e-") != std::string::npos;
        // A range error with a negative exponent is taken as underflow.
        if (!tiny) return false;
        v = 0;
    } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    // value is written only on success.
    value = negative ? -v : v;
    return true;
}

double StrToFloat(const AnsiString& s, const TFormatSettings& fs) {
    double v;
    // Throws EConvertError quoting the input when parsing fails.
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const AnsiString& s, double defaultValue, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : defaultValue;
}

bool TryStrToCurr(const AnsiString& s, Currency& value, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) return false;
    // Same scaling and range check as Currency::FromDouble, but failure returns false and leaves
    // value unchanged.
    double scaled = std::nearbyint(v * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) return false;
    value = Currency::FromScaled(static_cast<int64_t>(scaled));
    return true;
}

Currency StrToCurr(const AnsiString& s, const TFormatSettings& fs) {
    Currency c;
    if (!TryStrToCurr(s, c, fs)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return c;
}
