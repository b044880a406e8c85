// The scanning helpers of the game-text imports.
#include <gtest/gtest.h>

#include "app/uGameText.h"
#include "tests/app/ImportTestSupport.h"

namespace {

TEST(GameTextTest, ExtractBetweenMovesToTheEndTagUnlessPeeking) {
    const AnsiString text = "Intel on Home [1:234:5] time 07-23";
    int pos = 1;
    EXPECT_EQ(ExtractBetween("Intel on", "[", text, pos, false), "Home");
    EXPECT_EQ(pos, 15);
    EXPECT_EQ(ExtractBetween("[", ":", text, pos, false), "1");
    EXPECT_EQ(ExtractBetween(":", ":", text, pos, false), "234");
    EXPECT_EQ(ExtractBetween(":", "]", text, pos, false), "5");
    EXPECT_EQ(pos, 23);
    // Peek leaves the position; the start word is found case-insensitively.
    EXPECT_EQ(ExtractBetween("] TIME", "3", text, pos, true), "07-2");
    EXPECT_EQ(pos, 23);
    // A missing start word: "0", position unchanged.
    EXPECT_EQ(ExtractBetween("Fleet", " ", text, pos, false), "0");
    EXPECT_EQ(pos, 23);
    // CR LF and blanks around the value go.
    int p2 = 1;
    EXPECT_EQ(ExtractBetween("a", "b", AnsiString("a \r\n 12 \r\nb"), p2, false), "12");
}

TEST(GameTextTest, AMissingEndTagIsAnAssertionNamingTagAndPosition) {
    int pos = 1;
    try {
        ExtractBetween("[", "]", "Home [1:2:3", pos, false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Couldn't find ] in text starting from position 7 (uMain, line 938)");
    }
    EXPECT_EQ(pos, 1);
    // A start word at the very end leaves nothing to search: still the assertion, no out-of-range read.
    EXPECT_THROW(ExtractBetween("3", "]", "Home [1:2:3", pos, false), EAssertionFailed);
}

TEST(GameTextTest, IntegersOrDefaults) {
    int pos = 1;
    EXPECT_EQ(ExtractBetweenInt("Metal:", "Crystal", "Metal: 12.345 Crystal", pos, false), "12345");
    pos = 1;
    EXPECT_EQ(ExtractBetweenInt("Metal:", "Crystal", "Metal: 12.34 Crystal", pos, false), "0");
    pos = 1;
    EXPECT_EQ(ExtractBetweenInt("Metal:", "Crystal", "Metal: -12 Crystal", pos, false), "-12");
    EXPECT_EQ(IntTextOrDefault("42", "x"), "42");
    EXPECT_EQ(IntTextOrDefault("4 2", "x"), "x");
    EXPECT_EQ(IntTextOrDefault("99999999999", "x"), "x");
    EXPECT_EQ(StrToIntOrDefault("17", -1), 17);
    EXPECT_EQ(StrToIntOrDefault("", -1), -1);
    EXPECT_EQ(StrToIntOrDefault("1e3", -1), -1);
}

TEST(GameTextTest, CountsReadWithTheirThousandsSeparators) {
    struct Case {
        const char* text;
        const char* number;  // "" for no count
    } cases[] = {
        {"0", "0"},           {"15400", "15400"},       {"15.400", "15400"},     {"1,250,000", "1250000"},
        {"1.250.000", "1250000"}, {"-1.500", "-1500"},  {"3,000,000,000", "3000000000"},
        {"99999999999999999999", "99999999999999999999"},
        {"1.5", ""},          {"1234.567", ""},          {"1.250,000", ""},       {"1..250", ""},
        {".250", ""},         {"250.", ""},              {"12.3456", ""},         {"0x1F", ""},
        {"$1F", ""},          {"+5", ""},                {"1 250", ""},           {"-", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GameNumberText(c.text), c.number) << c.text;
}

TEST(GameTextTest, CoordinatesArePlainDecimalDigits) {
    struct Case {
        const char* text;
        int value;  // -1: refused
    } cases[] = {{"1", 1},      {"234", 234}, {"007", 7},   {"2147483647", 2147483647},
                 {"0x1", -1},   {"$1", -1},   {"-1", -1},   {"+1", -1},
                 {" 1", -1},    {"1.000", -1}, {"", -1},    {"2147483648", -1},
                 {"99999999999", -1}};
    for (const Case& c : cases) {
        int v = -1;
        EXPECT_EQ(TryReadCoordinate(c.text, v), c.value >= 0) << c.text;
        if (c.value >= 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(GameTextTest, ReportDatesTakeThisYearOrTheYearBeforeWhenAheadOfNow) {
    SetClock([] { return importtest::At(1, 5, 12, 0, 0); });
    EXPECT_EQ(ParseReportDateTime(" 01-04 14:05:09 trailing"), importtest::At(1, 4, 14, 5, 9));
    // Within a day ahead (clocks differ): still this year.
    EXPECT_EQ(ParseReportDateTime("01-06 11:00:00"), importtest::At(1, 6, 11, 0, 0));
    // A December report read in January is last year's.
    EXPECT_EQ(ParseReportDateTime("12-31 23:59:59"), EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 59, 0));
    for (const char* bad : {"", "13-01 00:00:00", "02-30 00:00:00", "07-23 25:00:00", "aa-bb cc:dd:ee", "07-23"})
        EXPECT_THROW(ParseReportDateTime(bad), EConvertError) << bad;
    // 29 February read in a year without it is the leap year's before.
    SetClock([] { return EncodeDate(2025, 3, 1) + EncodeTime(9, 0, 0, 0); });
    EXPECT_EQ(ParseReportDateTime("02-29 10:00:00"), EncodeDate(2024, 2, 29) + EncodeTime(10, 0, 0, 0));
    SetClock([] { return EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 0, 0); });
    EXPECT_EQ(ParseReportDateTime("02-29 10:00:00"), EncodeDate(2024, 2, 29) + EncodeTime(10, 0, 0, 0));
    // Neither this year nor the last has it.
    SetClock([] { return EncodeDate(2026, 3, 1) + EncodeTime(9, 0, 0, 0); });
    EXPECT_THROW(ParseReportDateTime("02-29 10:00:00"), EConvertError);
    SetClock(nullptr);
}

TEST(GameTextTest, NormalisationIsOnePassPerRule) {
    EXPECT_EQ(NormaliseGameText("a\tb"), "a b");
    EXPECT_EQ(NormaliseGameText("a\r\nb"), "a\r\n b");
    EXPECT_EQ(NormaliseGameText("a   b"), "a  b");
    EXPECT_EQ(NormaliseGameText("a    b"), "a  b");
    EXPECT_EQ(NormaliseGameText("a\r\n b"), "a\r\n b");
    EXPECT_EQ(NormaliseGameText("x\t\ty"), "x y");
}

}  // namespace

namespace {

// What a cell of a copied page shows: tags and comments gone (a ">" inside a
// quoted attribute value included), entities decoded, outer blanks trimmed;
// an "&" that opens no known entity is text.
TEST(GameTextTest, HtmlTextIsWhatThePageShows) {
    struct Case {
        const char* html;
        std::string shown;
    } const cases[] = {
        {"<a href=\"#\" title=\"x > y\">[NOVA] Prime</a>", "[NOVA] Prime"},
        {"Tesla&#39;s Rest", "Tesla's Rest"},
        {"Star &amp; Co", "Star & Co"},
        {"Star & Co", "Star & Co"},
        {"&lt;b&gt; &quot;q&quot; &apos;a&apos;", "<b> \"q\" 'a'"},
        {"&#x41;&#66;&#X43;", "ABC"},
        {"&#1050;&#1088;", "\xCA\xF0"},  // Cyrillic in the code page
        // A letter the code page lacks is kept as its reference, a typed one kept apart.
        {"&#9731; &#0; &#xZZ; &bogus; &amp", "&#9731; &#0; &#xZZ; &bogus; &amp"},
        {"Caf&eacute; &Omega; &#x1F600;", "Caf&#233; &#937; &#128512;"},
        {"&amp;#246; &#38;#937;", "&#38;#246; &#38;#937;"},
        {"&nbsp;\r\n <span> </span>&nbsp;", ""},
        {"\xA0" "Name\xA0", "Name"},
        {"&#160;Name&#xA0;", "Name"},
        {"<!-- <b>not shown</b> -->Shown<br/>", "Shown"},
        {"a < b", "a < b"},
        {"<img src='p.gif' alt=\"it's\">", ""},
        {"<span onmouseover=\"return overlib('<table><tr><td>Rank 5</td></tr></table>')\">Zorn</span>", "Zorn"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlText(c.html), c.shown) << c.html;
    EXPECT_EQ(DecodeHtmlEntities("<a title=\"Star &amp; Co\">Q&#39;s</a>"), "<a title=\"Star & Co\">Q's</a>");
}

// The last whole "[G:S:P]" (or "(G:S:P)") of a range: a name before it may
// hold marks of its own.
TEST(GameTextTest, TheLastCoordinateGroupOfARange) {
    struct Case {
        const char* text;
        char open, close;
        int at;  // position of the opening mark, 0 for none
        const char* coordinates;
    } const cases[] = {
        {"Intel on [NOVA] Prime [3:118:4] time", '[', ']', 23, "3:118:4"},
        {"Intel on [A]|[B] [ 3 : 118 : 4 ]", '[', ']', 18, "3:118:4"},
        {"Attacker Ray(mond (1:100:5)", '(', ')', 19, "1:100:5"},
        {"Attacker Fort (East (1:100:5) (x)", '(', ')', 21, "1:100:5"},
        {"Defender [X]Zorn (3:118:4)", '(', ')', 18, "3:118:4"},
        {"Intel on Home [1:2x:3]", '[', ']', 0, ""},
        {"Intel on Home [1:2:3", '[', ']', 0, ""},
        {"Intel on Home [1:2]", '[', ']', 0, ""},
        {"Intel on Home [1:2:3:4]", '[', ']', 0, ""},
    };
    for (const Case& c : cases) {
        TCoordinateGroup g;
        const AnsiString text = c.text;
        const bool found = FindLastCoordinates(text, 1, static_cast<int>(text.size()) + 1, c.open, c.close, g);
        EXPECT_EQ(found ? g.Open : 0, c.at) << c.text;
        if (found) {
            EXPECT_EQ(IntToStr(g.Galaxy) + ":" + IntToStr(g.System) + ":" + IntToStr(g.Position), c.coordinates);
        }
    }
    // Only the range counts: the group of the next line is not this line's.
    TCoordinateGroup g;
    const AnsiString two = "Intel on Home\r\nIntel on Far [1:2:3]";
    EXPECT_FALSE(FindLastCoordinates(two, 9, LineEndFrom(two, 9), '[', ']', g));
    EXPECT_EQ(LineEndFrom(two, 9), 14);
    EXPECT_EQ(LineEndFrom(two, 16), static_cast<int>(two.size()) + 1);
}

}  // namespace
