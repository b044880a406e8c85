#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"

namespace {

struct PageGuard {
    explicit PageGuard(int n) : previous(CodePage::Active().Number()) { CodePage::SetActive(n); }
    ~PageGuard() { CodePage::SetActive(previous); }
    int previous;
};

// Expected upper-case map: ASCII letters plus the page's own pairs; every other byte maps to itself.
void ExpectUpperMap(int page, std::vector<std::pair<int, int>> extra) {
    PageGuard guard(page);
    int expected[256];
    for (int i = 0; i < 256; ++i) expected[i] = (i >= 'a' && i <= 'z') ? i - 32 : i;
    for (auto [from, to] : extra) expected[from] = to;
    for (int i = 0; i < 256; ++i) {
        char c = static_cast<char>(i);
        EXPECT_EQ(static_cast<unsigned char>(CharUpper(c)), expected[i]) << "page " << page << " byte " << i;
        if (expected[i] != i) {
            EXPECT_EQ(static_cast<unsigned char>(CharLower(static_cast<char>(expected[i]))), i)
                << "page " << page << " byte " << i;
        }
    }
}

TEST(CodePage, Cp1251UpperMapOverAllBytes) {
    std::vector<std::pair<int, int>> extra = {{0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                              {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
                                              {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};
    for (int i = 0xE0; i <= 0xFF; ++i) extra.push_back({i, i - 0x20});
    ExpectUpperMap(1251, extra);
}

TEST(CodePage, Cp1252UpperMapOverAllBytes) {
    std::vector<std::pair<int, int>> extra = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (int i = 0xE0; i <= 0xFE; ++i)
        if (i != 0xF7) extra.push_back({i, i - 0x20});
    ExpectUpperMap(1252, extra);
}

TEST(CodePage, Utf8RoundTripOverEveryByte) {
    for (int page : {1250, 1251, 1252}) {
        PageGuard guard(page);
        AnsiString all;
        for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all) << page;
        EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all) << page;
    }
}

TEST(CodePage, ConversionsAtTheEdges) {
    PageGuard guard(1251);
    EXPECT_EQ(AnsiToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(AnsiToUtf8("[1:2] \xCF\xF0\xE8 and \xE2\xE5\xF2!"), "[1:2] При and вет!");  // runs of both kinds
    EXPECT_EQ(AnsiToUtf8(AnsiString("a\0b", 3)), AnsiString("a\0b", 3));
    EXPECT_EQ(Utf8ToAnsi("Ёж €"), "\xA8\xE6 \x88");
    EXPECT_EQ(Utf8ToAnsi("日本"), "&#26085;&#26412;");  // not in the page: kept as references
    EXPECT_EQ(Utf8ToAnsi("a\xFF" "b\xE2\x82"), "a?b??");  // each malformed byte is one "?", no text swallowed
    // File names are the system's bytes; a message shows them in the page.
    EXPECT_EQ(FileNameAsText("/home/Иван/Tesk.mdb"), "/home/\xC8\xE2\xE0\xED/Tesk.mdb");
    EXPECT_EQ(FileNameAsText("/tmp/\xC8\xE2\xE0\xED"), "/tmp/\xC8\xE2\xE0\xED");  // no UTF-8: as it is
    EXPECT_EQ(FileNameAsText("Tesk.ini"), "Tesk.ini");
}

// Letters the page cannot hold live inside as references and come back whole
// at every edge; a name that holds the text of a reference is kept apart.
TEST(CodePage, CharactersThePageLacksCrossEveryEdgeWhole) {
    struct Case {
        int page;
        const char* utf8;
        const char* inside;
    };
    const Case cases[] = {
        {1251, "Jörg", "J&#246;rg"},
        {1251, "Jürg", "J&#252;rg"},
        {1251, "Søren Café-Müller", "S&#248;ren Caf&#233;-M&#252;ller"},
        {1251, "Ω", "&#937;"},
        {1251, "Ace 😀 Pilot", "Ace &#128512; Pilot"},
        {1251, "Волк2112", "\xC2\xEE\xEB\xEA" "2112"},  // the page's own letters stay bytes
        {1252, "Jörg Ω", "J\xF6rg &#937;"},
        // A typed "&": as it is, unless what follows would read as a reference.
        {1251, "Tom & Jerry &amp; &#65; &#0246; &#", "Tom & Jerry &amp; &#65; &#0246; &#"},
        {1251, "&#246;", "&#38;#246;"},
        {1251, "&#38;", "&#38;#38;"},
        {1251, "a&&#937;b", "a&&#38;#937;b"},
    };
    for (const Case& c : cases) {
        PageGuard guard(c.page);
        SCOPED_TRACE(c.utf8);
        const AnsiString inside = Utf8ToAnsi(c.utf8);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(AnsiToUtf8(inside), c.utf8);
        EXPECT_EQ(WideToAnsi(AnsiToWide(inside)), inside);
        const std::u16string wide = AnsiToWide(inside);
        EXPECT_EQ(AnsiToUtf8(WideToAnsi(wide)), c.utf8);
    }
    PageGuard guard(1251);
    EXPECT_FALSE(AnsiSameText(Utf8ToAnsi("Jörg"), Utf8ToAnsi("Jürg")));
    EXPECT_FALSE(AnsiSameText(Utf8ToAnsi("Ω"), Utf8ToAnsi("?")));
    EXPECT_EQ(AnsiToWide(Utf8ToAnsi("😀")), u"😀");
    // A box holds characters as the screen shows them.
    EXPECT_EQ(CharacterCount(Utf8ToAnsi("Søren Café-Müller")), 17u);
    EXPECT_EQ(FirstCharacters(Utf8ToAnsi("Jörg"), 2), "J&#246;");
    // Malformed bytes are still each one "?", and only they are told lost.
    bool lost = true;
    Utf8ToAnsi(std::string_view("Ω"), lost);
    EXPECT_FALSE(lost);
    EXPECT_EQ(Utf8ToAnsi(std::string_view("\xED\xA0\x80"), lost), "?");
    EXPECT_TRUE(lost);
    // Markup keeps its "&" for its own reader.
    EXPECT_EQ(Utf8MarkupToAnsi("J&#246;rg Ω"), "J&#246;rg &#937;");
}

TEST(CodePage, CaseInsensitiveComparison) {
    PageGuard guard(1251);
    EXPECT_TRUE(AnsiSameText(FromUtf8Literal("Ёлка"), FromUtf8Literal("ёЛКА")));
    EXPECT_EQ(AnsiCompareText("abc", "ABD"), -1);
    EXPECT_EQ(AnsiCompareText("ab", "AB"), 0);
    EXPECT_EQ(AnsiUpperCase(FromUtf8Literal("мир peace")), FromUtf8Literal("МИР PEACE"));
    EXPECT_EQ(UpperCase(FromUtf8Literal("мир peace")), FromUtf8Literal("мир PEACE"));
}

}  // namespace
