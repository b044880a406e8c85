// The XML settings store: typed values through the file after a restart,
// paths, lists, published objects, and damaged or read-only files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>
#include <memory>

#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtti/Published.h"
#include "storage/StAppXMLStorage.h"
#include "storage/StRegistration.h"
#include "tests/platform/classes/TempFolder.h"

namespace {

// Ordinal n of TTint is bit n of TTints, and a bitset string reads from right to left:
// TTints("101") is tiPale and tiDeep, and "110" is tiBright and tiDeep.
enum TTint { tiPale, tiBright, tiDeep };
using TTints = std::bitset<3>;

}  // namespace

TESK_ENUM_INFO(TTint, tiPale, tiBright, tiDeep)
TESK_SET_INFO(TTints, TTint)

namespace {

// A collection item with a checked property, used to make reading a collection fail part way
// through.
class TTestLine : public TCollectionItem {
    TESK_CLASS(TTestLine, TCollectionItem)
public:
    explicit TTestLine(TCollection* Collection) : TCollectionItem(Collection) {}
    // Copies width_ directly, so Assign never runs the negative-width check; any other source goes
    // to the base class.
    void Assign(TPersistent* Source) override {
        if (auto* s = dynamic_cast<TTestLine*>(Source)) {
            Caption = s->Caption;
            width_ = s->width_;
            return;
        }
        TCollectionItem::Assign(Source);
    }
    AnsiString Caption;
    int Width() const { return width_; }
    void SetWidth(int Value) {
        // A stored negative width makes the read throw EConvertError, which
        // AnItemThatCannotBeReadLeavesTheCollectionAsItWas relies on.
        if (Value < 0) throw EConvertError("A width cannot be negative");
        width_ = Value;
    }

private:
    int width_ = 64;
};

class TTestFont : public TPersistent {
    TESK_CLASS(TTestFont, TPersistent)
public:
    AnsiString Name = "Tahoma";
    int Height = -11;
};

// One property of each kind the store handles.
class TTestSettings : public TPersistent {
    TESK_CLASS(TTestSettings, TPersistent)
public:
    // Lines creates its items as TTestLine.
    TTestSettings() : Lines(ItemClassOf<TTestLine>) {}
    int Count = 0;
    TTint Tint = tiPale;
    TTints Tints;
    int Color = 0;  // published as TColor
    long double Ratio = 0;
    AnsiString Title;
    bool Visible = false;
    TStringList Words;
    TCollection Lines;
    TTestFont Font;
    // Published with a getter alone, so the store can write it but has nothing to set it through.
    int Computed() const { return 42; }
    // These return the owned members, so the store reads into the existing objects.
    TStrings* WordsProp() { return &Words; }
    TCollection* LinesProp() { return &Lines; }
    TTestFont* FontProp() { return &Font; }
};

// A component whose published properties refer to other components.
class TTestPart : public TComponent {
    TESK_CLASS(TTestPart, TComponent)
public:
    using TComponent::TComponent;
    AnsiString Label;
    TComponent* Partner = nullptr;  // the base type: its type information exists before this class is described
};

}  // namespace

TESK_PUBLISHED(TTestPart) {
    Property("Label", &T::Label, &T::Label);
    Property("Partner", &T::Partner, &T::Partner);
}
TESK_PUBLISHED(TTestLine) {
    Property("Caption", &T::Caption, &T::Caption);
    Property("Width", &T::Width, &T::SetWidth);
}
TESK_PUBLISHED(TTestFont) {
    Property("Name", &T::Name, &T::Name);
    Property("Height", &T::Height, &T::Height);
}
TESK_PUBLISHED(TTestSettings) {
    Property("Count", &T::Count, &T::Count);
    Property("Tint", &T::Tint, &T::Tint);
    Property("Tints", &T::Tints, &T::Tints);
    Property("Color", TypeInfoTColor(), &T::Color, &T::Color);
    Property("Ratio", &T::Ratio, &T::Ratio);
    Property("Title", &T::Title, &T::Title);
    Property("Visible", &T::Visible, &T::Visible);
    Property("Words", &T::WordsProp);
    Property("Lines", &T::LinesProp);
    Property("Font", &T::FontProp);
    Property("Computed", &T::Computed);
}

namespace {

class XmlStorageTest : public testing::Test {
protected:
    // Points the program folder at a fresh temporary folder, so the bare file names Open passes
    // land there. It also routes Application->OnException to CountReport, so reports about damaged
    // files can be counted.
    void SetUp() override {
        SetProgramFolderForTests(folder_.Path());
        RegisterStorageClasses();
        reports_ = 0;
        savedHandler_ = Application->OnException;
        Application->OnException = TExceptionEvent(this, &XmlStorageTest::CountReport);
    }
    // Restores the handler and clears the program folder, so later tests see neither.
    void TearDown() override {
        Application->OnException = savedHandler_;
        SetProgramFolderForTests("");
    }
    // Only counts the report and keeps its message; nothing is shown or raised.
    void CountReport(TObject*, Exception* E) {
        ++reports_;
        lastReport_ = E->Message();
    }
    // A store as the main window configures it, after its definition was read.
    std::unique_ptr<TStAppXMLFileStorage> Open(const AnsiString& FileName = "TeskSettings.xml") {
        // csLoading is set before the setters and Loaded is called last, as a reader would do. The
        // first entry of each boolean list is the one that gets written, as <Yes>TRUE</Yes> shows.
        auto s = std::make_unique<TStAppXMLFileStorage>(nullptr);
        s->SetComponentStateBits(csLoading);
        s->SetFileName(FileName);
        s->SetRootNodeName("Configuration");
        // AutoFlush puts each write into the file at once, so the tests can read the file without
        // calling Flush. AutoReload makes a later read see edits made to the file.
        s->SetAutoFlush(true);
        s->SetAutoReload(true);
        s->StorageOptions()->SetBooleanStringTrueValues("TRUE, YES, Y");
        s->StorageOptions()->SetBooleanStringFalseValues("FALSE, NO, N");
        s->Loaded();
        return s;
    }
    // Where Open's default file name ends up in the temporary folder.
    std::filesystem::path File() const { return folder_.File("TeskSettings.xml"); }

    TempFolder folder_;
    int reports_ = 0;
    AnsiString lastReport_;
    TExceptionEvent savedHandler_;
};

// Writes each kind of value with one store, then reads through a second store opened after the
// first is destroyed, so every value comes from the file.
TEST_F(XmlStorageTest, TypedValuesSurviveARestartOfTheStore) {
    // The XML special characters must be escaped, and the bytes above 127 are kept as they are
    // because the file declares iso-8859-1.
    const AnsiString text = "a<b & \"c\" 'd' > \xC0\xE9\xFF";  // 8-bit letters of the code page
    // 29 February at 23:59:58 checks the date and the time together.
    const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0);
    TTestSettings written;
    written.Count = -7;
    written.Tint = tiDeep;
    written.Tints = TTints("101");  // tiPale and tiDeep
    // Bit 31 is set, so as an int this is negative; the store writes it by its name, and the
    // read-back compares against int(0x80000005).
    written.Color = 0x80000005;     // clWindow
    written.Ratio = 0.1L;
    written.Title = text;
    written.Visible = true;
    written.Words.SetCommaText("one,two,three");
    static_cast<TTestLine*>(written.Lines.Add())->Caption = "first & <last>";
    static_cast<TTestLine*>(written.Lines.Add())->SetWidth(120);
    written.Font.Name = "Liberation Sans";
    written.Font.Height = -13;
    {
        auto store = Open();
        // The most negative int. It is written as -2147483647 - 1 because 2147483648 alone does
        // not fit an int.
        store->WriteInteger("Values\\Integer", -2147483647 - 1);
        // 1/3 has no exact decimal form; the exact match on reading works because floats are
        // stored as hex digits, as FloatsAreTwentyHexDigits shows.
        store->WriteFloat("Values\\Float", 1.0L / 3.0L);
        store->WriteBoolean("Values\\Yes", true);
        store->WriteBoolean("Values\\No", false);
        store->WriteDateTime("Values\\Date", when);
        store->WriteString("Values\\Text", text);
        store->WriteString("Values\\Empty", "");
        TStringList list;
        list.SetCommaText("alpha,\"b e t a\",gamma");
        store->WriteStringList("Values\\List", &list);
        const TTint tint = tiBright;
        store->WriteEnumeration("Values\\Tint", TypeInfoOf<TTint>(), &tint);
        store->WriteSet("Values\\Tints", TypeInfoOf<TTints>(), TSetTraits<TTints>::ToBits(TTints("110")));
        // Writes the object's published properties under Object, including the nested Words, Lines
        // and Font.
        store->WritePersistent("Object", &written);
    }
    const AnsiString file = TempFolder::Read(File());
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Configuration>\r\n", 0), 0u) << file;
    EXPECT_NE(file.find("<Yes>TRUE</Yes>"), AnsiString::npos);
    EXPECT_NE(file.find("<Tint>tiBright</Tint>"), AnsiString::npos);
    EXPECT_NE(file.find("<Color>clWindow</Color>"), AnsiString::npos);
    // A published set is stored as one element per member, each holding the boolean true string.
    EXPECT_NE(file.find("<tiDeep>TRUE</tiDeep>"), AnsiString::npos);
    // An empty string becomes an empty element.
    EXPECT_NE(file.find("<Empty/>"), AnsiString::npos);
    EXPECT_NE(file.find("a&lt;b &amp; "), AnsiString::npos);

    auto store = Open();
    EXPECT_EQ(store->ReadInteger("Values\\Integer", 0), -2147483647 - 1);
    EXPECT_EQ(store->ReadFloat("Values\\Float", 0), 1.0L / 3.0L);
    EXPECT_TRUE(store->ReadBoolean("values\\YES", false));  // names ignore letter case
    EXPECT_FALSE(store->ReadBoolean("Values\\No", true));
    EXPECT_EQ(store->ReadDateTime("Values\\Date", 0), when);
    EXPECT_EQ(store->ReadString("Values\\Text"), text);
    // The default x is not used, because a stored empty string counts as a value.
    EXPECT_EQ(store->ReadString("Values\\Empty", "x"), "");
    TStringList list;
    // ReadStringList replaces the list rather than appending: the stale entry is gone and the
    // count 3 is returned.
    list.Add("stale");
    EXPECT_EQ(store->ReadStringList("Values\\List", &list), 3);
    EXPECT_EQ(list.CommaText(), "alpha,\"b e t a\",gamma");
    TTint tint = tiPale;
    const TTint def = tiPale;
    store->ReadEnumeration("Values\\Tint", TypeInfoOf<TTint>(), &def, &tint);
    EXPECT_EQ(tint, tiBright);
    EXPECT_EQ(TSetTraits<TTints>::FromBits(store->ReadSet("Values\\Tints", TypeInfoOf<TTints>(), {})), TTints("110"));

    TTestSettings read;
    // There are three items before the read and two stored, so the count of 2 afterwards shows
    // that the stored list replaces the old items.
    read.Lines.Add();
    read.Lines.Add();
    read.Lines.Add();
    store->ReadPersistent("Object", &read);
    EXPECT_EQ(read.Count, -7);
    EXPECT_EQ(read.Tint, tiDeep);
    EXPECT_EQ(read.Tints, TTints("101"));
    EXPECT_EQ(read.Color, int(0x80000005));
    // 0.1L has no exact binary form, so equality shows that every bit of the long double survives
    // the file.
    EXPECT_EQ(read.Ratio, 0.1L);
    EXPECT_EQ(read.Title, text);
    EXPECT_TRUE(read.Visible);
    EXPECT_EQ(read.Words.CommaText(), "one,two,three");
    ASSERT_EQ(read.Lines.Count(), 2);
    EXPECT_EQ(static_cast<TTestLine*>(read.Lines.Items(0))->Caption, "first & <last>");
    EXPECT_EQ(static_cast<TTestLine*>(read.Lines.Items(1))->Width(), 120);
    EXPECT_EQ(read.Font.Name, "Liberation Sans");
    EXPECT_EQ(read.Font.Height, -13);
}

// Checks that a shorter rewrite of a list prunes the old items, that AutoReload sees a hand edit,
// and that deleting entries that do not exist leaves the file as it was.
TEST_F(XmlStorageTest, AnExternalEditIsSeenAndAShorterListDropsItsSurplus) {
    auto store = Open();
    TStringList five;
    five.SetCommaText("a,b,c,d,e");
    store->WriteStringList("L", &five);
    TStringList two;
    two.SetCommaText("x,y");
    // Five items, then two: Item2 to Item4 must be removed and Count set to 2.
    store->WriteStringList("L", &two);
    const AnsiString file = TempFolder::Read(File());
    EXPECT_NE(file.find("<Count>2</Count>"), AnsiString::npos);
    EXPECT_NE(file.find("<Item1>y</Item1>"), AnsiString::npos);
    EXPECT_EQ(file.find("Item2"), AnsiString::npos) << file;

    AnsiString edited = file;
    // 16 is the length of <Item1>y</Item1>: 7 + 1 + 8 characters.
    edited.replace(edited.find("<Item1>y</Item1>"), 16, "<Item1>z</Item1>");
    TempFolder::Write(File(), edited);
    // The same store, through AutoReload, reads the edited file.
    EXPECT_EQ(store->ReadString("L\\Item1"), "z");

    // Deleting what is not there leaves the file alone.
    const auto before = std::filesystem::last_write_time(File());
    // The write time is moved back an hour, so any rewrite would give the file a newer time.
    std::filesystem::last_write_time(File(), before - std::chrono::hours(1));
    store->DeleteValue("L\\Item7");
    store->DeleteSubTree("Nowhere\\Deep");
    EXPECT_EQ(std::filesystem::last_write_time(File()), before - std::chrono::hours(1));
}

// Columns are read into a copy: an item that cannot be read leaves the designed ones.
TEST_F(XmlStorageTest, AnItemThatCannotBeReadLeavesTheCollectionAsItWas) {
    auto store = Open();
    TCollection stored(ItemClassOf<TTestLine>);
    for (const char* caption : {"x", "y", "z"}) static_cast<TTestLine*>(stored.Add())->Caption = caption;
    store->WriteCollection("Columns", &stored);
    static_cast<TTestLine*>(stored.Items(1))->SetWidth(7);
    // The stored list has three items, and Item1's Width now holds -5, which SetWidth rejects on
    // reading.
    store->WriteString("Columns\\Item1\\Width", "-5");

    TCollection designed(ItemClassOf<TTestLine>);
    static_cast<TTestLine*>(designed.Add())->Caption = "a";
    static_cast<TTestLine*>(designed.Add())->Caption = "b";
    // The throw comes from TTestLine::SetWidth while the second stored item is read; designed
    // keeps its two items and their captions.
    EXPECT_THROW(store->ReadCollection("Columns", &designed), EConvertError);
    ASSERT_EQ(designed.Count(), 2);
    EXPECT_EQ(static_cast<TTestLine*>(designed.Items(1))->Caption, "b");

    store->WriteString("Columns\\Item1\\Width", "30");
    // With a valid width the read succeeds and returns the stored count, three.
    EXPECT_EQ(store->ReadCollection("Columns", &designed), 3);
    EXPECT_EQ(static_cast<TTestLine*>(designed.Items(1))->Caption, "y");
    EXPECT_EQ(static_cast<TTestLine*>(designed.Items(1))->Width(), 30);
}

TEST_F(XmlStorageTest, PathsJoinAndNamesBecomeElementNames) {
    struct {
        std::vector<AnsiString> pieces;
        const char* joined;
    } joins[] = {
        {{"A", "..", "B"}, "B"},      {{"A\\\\\\B"}, "A\\B"},   {{"A\\.\\B"}, "A\\B"},
        {{"A", "\\B", "C"}, "B\\C"},  {{"A\\B\\C", "..."}, "A"}, {{"\\A\\", ""}, "A"},
        {{"A", "..", "..", "B"}, "B"},
    };
    // The ConcatPaths cases: .. drops the piece before it and stops at the root; repeated
    // backslashes collapse; . is dropped; a piece that starts with a backslash restarts from the
    // root; ... goes up two levels; leading and trailing backslashes are trimmed.
    for (const auto& j : joins) EXPECT_EQ(TStCustomAppStorage::ConcatPaths(j.pieces), j.joined) << j.joined;

    auto store = Open();
    // Characters not allowed in an element name become _, as both parentheses do here, while . - :
    // and _ are kept.
    EXPECT_EQ(store->GetValidNodeName("NormPos(1280x1024)"), "NormPos_1280x1024_");
    EXPECT_EQ(store->GetValidNodeName("a.b-c:d_e"), "a.b-c:d_e");
    // A blank has no replacement until SetWhiteSpaceReplacement sets one, so it raises.
    EXPECT_THROW(store->GetValidNodeName("two words"), EStkException);
    store->XMLStorageOptions()->SetWhiteSpaceReplacement("_");
    EXPECT_EQ(store->GetValidNodeName("two words"), "two_words");
    // A replacement that would itself be invalid in a name is refused.
    EXPECT_THROW(store->XMLStorageOptions()->SetInvalidCharReplacement("<"), EStkException);
    EXPECT_THROW(store->XMLStorageOptions()->SetWhiteSpaceReplacement(" "), EStkException);

    store->WriteInteger("A\\B\\C", 5);
    // The letter case differs from the write, yet the value is found.
    EXPECT_EQ(store->ReadInteger("a\\b\\c", 0), 5);
    EXPECT_TRUE(store->IsFolder("A\\B"));
    EXPECT_FALSE(store->ValueStored("A\\B\\D"));
    // With this off, a missing value raises instead of giving the default.
    store->StorageOptions()->DefaultIfValueNotExists = false;
    EXPECT_THROW(store->ReadInteger("A\\B\\D", 0), EStkException);
}

TEST_F(XmlStorageTest, FloatsAreTwentyHexDigitsAndOtherLengthsGiveTheDefault) {
    auto store = Open();
    store->WriteFloat("F", 1.5L);
    // 1.5L is written as 20 hex digits, that is, 10 bytes.
    EXPECT_NE(TempFolder::Read(File()).find("<F>00000000000000C0FF3F</F>"), AnsiString::npos) << TempFolder::Read(File());
    store->WriteString("F", "0000000000000080FF3F");
    EXPECT_EQ(store->ReadFloat("F", 9), 1.0L);
    store->WriteString("F", "000000000000080FF3F");  // 19 digits: a leading 0
    EXPECT_EQ(store->ReadFloat("F", 9), 1.0L);
    // 18 digits make only 9 bytes, so the default 9 comes back; so does a value whose characters
    // are not all hex digits.
    store->WriteString("F", "00000000000080FF3F");  // 9 bytes
    EXPECT_EQ(store->ReadFloat("F", 9), 9);
    store->WriteString("F", "zz00000000000080FF3F");
    EXPECT_EQ(store->ReadFloat("F", 9), 9);
}

// A file damaged by hand or by a crash: the read answers, nothing is raised,
// and a file that does not parse is set aside once.
TEST_F(XmlStorageTest, DamagedFilesGiveDefaultsAndAreSetAsideOnce) {
    const AnsiString head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    // Each case gives what the three reads must return and whether the file must be set aside as
    // .bad.
    struct Case {
        const char* what;
        AnsiString text;
        int integer;      // frmMain\X with default 7
        TTint tint;       // frmMain\T with default tiBright
        TTints tints;     // frmMain\S with default {tiPale}
        bool setAside;
    } cases[] = {
        {"not XML", "this is no settings file", 7, tiBright, TTints("001"), true},
        {"truncated", head + "<Configuration>\r\n  <frmMain>\r\n    <X>5</X>\r\n    <T>tiDe", 7, tiBright, TTints("001"), true},
        {"raw markup in a value", head + "<Configuration><frmMain><X>1 < 2</X></frmMain></Configuration>", 7, tiBright,
         TTints("001"), true},
        // A root tag that named markup and was cut off: kept, it was written back as a comment.
        {"a cut-off tag with a name no element has", "<:!--A</", 7, tiBright, TTints("001"), true},
        {"a name no element has", head + "<:!--A/>", 7, tiBright, TTints("001"), true},
        {"wrong root", head + "<Other><frmMain><X>5</X></frmMain></Other>", 7, tiBright, TTints("001"), false},
        {"not a number", head + "<Configuration><frmMain><X>12abc</X></frmMain></Configuration>", 7, tiBright,
         TTints("001"), false},
        {"unknown name, ordinal out of range",
         head + "<Configuration><frmMain><X>-3</X><T>tiNeon</T><S>[tiPale, tiUltra]</S></frmMain></Configuration>", -3,
         tiBright, TTints("001"), false},
        {"ordinal out of range", head + "<Configuration><frmMain><T>17</T><S>[9]</S></frmMain></Configuration>", 7,
         tiBright, TTints("001"), false},
        {"good values", head + "<Configuration><frmMain><X>5</X><T>tiDeep</T><S>[tiBright]</S></frmMain></Configuration>",
         5, tiDeep, TTints("010"), false},
    };
    // A file that parses but has the wrong root or bad values is kept, and gives defaults value by
    // value. In the out-of-range cases, -3 still reads for X, while the unknown names tiNeon and
    // tiUltra and the ordinals 17 and 9, beyond the three members, give the defaults. A set with
    // one bad member gives the whole default set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A .bad file left by the previous case would make the exists check pass wrongly.
        std::filesystem::remove(File().string() + ".bad");
        TempFolder::Write(File(), c.text);
        reports_ = 0;
        std::unique_ptr<TStAppXMLFileStorage> store;
        // Opening must not throw, even on a file that does not parse.
        ASSERT_NO_THROW(store = Open());
        int x = 0;
        TTint tint = tiPale;
        TSetBits set{};
        const TTint def = tiBright;
        ASSERT_NO_THROW({
            x = store->ReadInteger("frmMain\\X", 7);
            store->ReadEnumeration("frmMain\\T", TypeInfoOf<TTint>(), &def, &tint);
            set = store->ReadSet("frmMain\\S", TypeInfoOf<TTints>(), TSetTraits<TTints>::ToBits(TTints("001")));
            store->ReadInteger("frmMain\\X", 7);  // reloads again: still one report
        });
        EXPECT_EQ(x, c.integer);
        EXPECT_EQ(tint, c.tint);
        EXPECT_EQ(TSetTraits<TTints>::FromBits(set), c.tints);
        EXPECT_EQ(std::filesystem::exists(File().string() + ".bad"), c.setAside);
        // Setting a file aside is reported once through Application->OnException, which the
        // fixture counts.
        EXPECT_EQ(reports_, c.setAside ? 1 : 0) << lastReport_;
        if (c.setAside) {
            // The copy holds the damaged bytes unchanged, and the original file is gone.
            EXPECT_EQ(TempFolder::Read(File().string() + ".bad"), c.text);
            EXPECT_FALSE(std::filesystem::exists(File()));
            // The store goes on empty and writes a sound file.
            store->WriteInteger("frmMain\\X", 9);
            // A new store must read back the value written after the file was set aside.
            EXPECT_EQ(Open()->ReadInteger("frmMain\\X", 0), 9);
        }
    }
}

TEST_F(XmlStorageTest, ValuesComeBackByteForByte) {
    AnsiString everyByte;
    // Every byte value from 1 to 255 in one string.
    for (int c = 1; c <= 255; ++c) everyByte += static_cast<char>(c);
    const AnsiString values[] = {
        "  two",
        "two  ",
        "   ",
        " a  b ",
        "\ttab\t",
        "line\r\nbreak\r\n",
        "\r\nafter a break",
        "a<b>&c;",
        "&amp; &lt; &#x41; &#65;",
        "<![CDATA[x]]>",
        "<Item0>tag</Item0>",
        "\x01\x02\x1F\x7F",
        "\xC0\xE9\xFF \xA0",
        everyByte,
    };
    {
        auto store = Open();
        for (size_t i = 0; i < std::size(values); ++i)
            store->WriteString("Values\\V" + std::to_string(i), values[i]);
    }
    const AnsiString file = TempFolder::Read(File());
    // The first value's leading blanks must be kept, so it cannot appear as plain <V0>two</V0>.
    EXPECT_EQ(file.find("<V0>two</V0>"), AnsiString::npos) << file;
    EXPECT_NE(file.find("\xC0\xE9\xFF"), AnsiString::npos);  // letters of the code page stay readable
    auto store = Open();
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(store->ReadString("Values\\V" + std::to_string(i), "missing"), values[i]) << "value " << i;
    // A value written by hand in the file reads as it stands.
    TempFolder::Write(File(), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                              "<Configuration><A>1,2,3,4</A><B>R&amp;D</B><C>&Name</C></Configuration>");
    // The open store picks up the hand-written file through AutoReload; &amp; is decoded, while
    // &Name, which is no entity, reads as written.
    EXPECT_EQ(store->ReadString("A"), "1,2,3,4");
    EXPECT_EQ(store->ReadString("B"), "R&D");
    EXPECT_EQ(store->ReadString("C"), "&Name");
}

// Three damaged files in turn, each set aside when its store opens. Each store then writes a sound
// file, which the next iteration overwrites with the next damaged text.
TEST_F(XmlStorageTest, EachDamagedFileKeepsItsOwnCopy) {
    const AnsiString damaged[] = {"first damaged settings <", "second damaged settings <<", "third <<<"};
    std::vector<std::string> copies;
    for (const AnsiString& text : damaged) {
        TempFolder::Write(File(), text);
        auto store = Open();
        EXPECT_EQ(store->ReadInteger("frmMain\\X", 7), 7);
        EXPECT_FALSE(std::filesystem::exists(File()));
        store->WriteInteger("frmMain\\X", 9);
    }
    for (const auto& entry : std::filesystem::directory_iterator(File().parent_path())) {
        const std::string name = entry.path().filename().string();
        // Collects the copies: names that start with TeskSettings.xml but are not the file itself.
        if (name != "TeskSettings.xml" && name.rfind("TeskSettings.xml", 0) == 0) copies.push_back(entry.path().string());
    }
    // One copy per damaged file, so none was overwritten.
    ASSERT_EQ(copies.size(), std::size(damaged));
    std::vector<std::string> kept;
    for (const std::string& copy : copies) kept.push_back(TempFolder::Read(copy));
    for (const AnsiString& text : damaged)
        EXPECT_NE(std::find(kept.begin(), kept.end(), text), kept.end()) << text;
    EXPECT_EQ(TempFolder::Read(File().string() + ".bad"), damaged[0]);  // the first copy keeps its name
    // The last sound file holds 9.
    EXPECT_EQ(Open()->ReadInteger("frmMain\\X", 0), 9);
}

// A list holds what is stored, whatever its "Count" claims; a hostile count
// neither builds millions of items nor makes the next write walk them.
TEST_F(XmlStorageTest, AListReadsTheItemsItHolds) {
    const AnsiString head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Configuration>";
    struct Case {
        const char* what;
        AnsiString list;
        std::vector<AnsiString> items;
    } cases[] = {
        {"three million", "<L><Count>3000000</Count><Item0>a</Item0></L>", {"a"}},
        {"the largest count", "<L><Count>2147483647</Count><Item0>a</Item0><Item1>b</Item1></L>", {"a", "b"}},
        {"negative", "<L><Count>-5</Count><Item0>a</Item0></L>", {}},
        {"fewer than stored", "<L><Count>1</Count><Item0>a</Item0><Item1>b</Item1></L>", {"a"}},
        {"a gap", "<L><Count>3</Count><Item0>a</Item0><Item2>c</Item2></L>", {"a", "c"}},
        {"out of order", "<L><Count>3</Count><Item2>c</Item2><Item0>a</Item0><Item1>b</Item1></L>", {"a", "b", "c"}},
        {"other names", "<L><Count>9</Count><Item0>a</Item0><Items>x</Items><Item1x>y</Item1x></L>", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Across the cases, only elements named Item with a number below Count are read, in index
        // order and skipping gaps; a negative Count reads none.
        TempFolder::Write(File(), head + c.list + "</Configuration>");
        auto store = Open();
        TStringList list;
        // The stale entry must be gone after the read.
        list.Add("stale");
        store->ReadStringList("L", &list, true);
        ASSERT_EQ(list.Count(), static_cast<int>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(list.Strings(static_cast<int>(i)), c.items[i]);
        TCollection lines(ItemClassOf<TTestLine>);
        store->ReadCollection("L", &lines, true);
        // The same node read as a collection gives no more items than the list read did.
        EXPECT_LE(lines.Count(), static_cast<int>(c.items.size()));
        // Writing over it replaces the stored items, whatever the old count said.
        TStringList two;
        two.SetCommaText("x,y");
        // Writing two items must leave Count 2 and no Item2, however many items the old Count
        // claimed.
        store->WriteStringList("L", &two);
        const AnsiString file = TempFolder::Read(File());
        EXPECT_NE(file.find("<Count>2</Count>"), AnsiString::npos) << file;
        EXPECT_EQ(file.find("Item2>"), AnsiString::npos) << file;
    }
}

// A list below a sub-storage's root is written or refused by the store that
// serves it, whatever the store that was asked.
TEST_F(XmlStorageTest, TheStoreServingAListDecidesWhetherItIsWritten) {
    struct {
        const char* what;
        bool mainReadOnly, gridsReadOnly;
    } cases[] = {
        {"the asked store read-only", true, false},
        {"the serving store read-only", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(File());
        std::filesystem::remove(folder_.File("Grids.xml"));
        auto main = Open();
        auto grids = Open("Grids.xml");
        // Paths under Grids in main are served by the grids store, so Columns is written in
        // Grids.xml.
        auto* sub = static_cast<TStAppSubStorage*>(main->SubStorages()->Add());
        sub->SetRootPath("Grids");
        sub->SetAppStorage(grids.get());
        main->SetReadOnly(c.mainReadOnly);
        grids->SetReadOnly(c.gridsReadOnly);

        int asked = 0;
        TStringList two;
        two.SetCommaText("x,y");
        // WriteList calls the callback once per index, and the callback writes P plus Name and
        // index through Sender; the file shows Name is Item.
        main->WriteList(
            "Grids\\Columns", &two, two.Count(),
            [&](TStCustomAppStorage* Sender, const AnsiString& P, TObject*, int Index, const AnsiString& Name) {
                ++asked;
                Sender->WriteString(TStCustomAppStorage::ConcatPaths({P, Name + std::to_string(Index)}),
                                    two.Strings(Index));
            },
            nullptr);
        // Both stores are destroyed before the files are checked.
        main.reset();
        grids.reset();
        if (c.gridsReadOnly) {
            // A read-only serving store refuses the whole list, so the callback is never called
            // and no file is created.
            EXPECT_EQ(asked, 0);
            EXPECT_FALSE(std::filesystem::exists(folder_.File("Grids.xml")));
        } else {
            EXPECT_EQ(asked, 2);
            const AnsiString file = TempFolder::Read(folder_.File("Grids.xml"));
            EXPECT_NE(file.find("<Columns>\r\n    <Count>2</Count>\r\n    <Item0>x</Item0>\r\n    <Item1>y</Item1>"),
                      AnsiString::npos)
                << file;
        }
        // In both cases nothing is written to the main file, which was removed at the start of the
        // case.
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
}

// A published reference to another component is stored as that component's
// own properties, once even where two components refer to each other.
TEST_F(XmlStorageTest, ReferencedComponentsAreStoredWithTheirProperties) {
    TTestPart first(nullptr), second(nullptr);
    first.Label = "first";
    second.Label = "second";
    first.Partner = &second;
    // Each part refers to the other, so writing must not follow the cycle forever.
    second.Partner = &first;
    {
        auto store = Open();
        store->WritePersistent("Parts", &first);
    }
    const AnsiString file = TempFolder::Read(File());
    EXPECT_NE(file.find("<Partner>"), AnsiString::npos) << file;
    EXPECT_NE(file.find("<Label>second</Label>"), AnsiString::npos) << file;
    // Both labels are changed; reading restores second's label through first's Partner.
    first.Label = second.Label = "changed";
    Open()->ReadPersistent("Parts", &first);
    EXPECT_EQ(first.Label, "first");
    EXPECT_EQ(second.Label, "second");
    EXPECT_EQ(first.Partner, &second);  // the reference itself stays
}

// A blank in a folder name needs a replacement as much as one in a value name.
TEST_F(XmlStorageTest, ABlankInAKeyRaisesOrIsReplaced) {
    auto store = Open();
    EXPECT_THROW(store->WriteString("My Folder\\Value", "x"), EStkException);
    EXPECT_THROW(store->WriteString("Folder\\My Value", "x"), EStkException);
    // A read with a blank in the key gives the default rather than raising.
    EXPECT_EQ(store->ReadString("My Folder\\Value", "default"), "default");
    static_cast<TStAppXMLStorageOptions*>(store->StorageOptions())->SetWhiteSpaceReplacement("_");
    // The replacement applies to folder names and value names alike, so My Folder becomes
    // My_Folder.
    store->WriteString("My Folder\\My Value", "x");
    EXPECT_EQ(store->ReadString("My Folder\\My Value"), "x");
    EXPECT_NE(TempFolder::Read(File()).find("<My_Folder>"), AnsiString::npos);
}

TEST_F(XmlStorageTest, AReadOnlyFileIsNeverWritten) {
    const AnsiString good =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Configuration><frmMain><X>5</X></frmMain></Configuration>";
    const AnsiString damaged = "<Configuration><frmMain><X>5</X>";
    // A sound file and a damaged one, which would otherwise be set aside.
    for (const AnsiString& text : {good, damaged}) {
        std::filesystem::remove(File());
        TempFolder::Write(File(), text);
        // Read-only permission bits make the store open as ReadOnly.
        chmod(File().c_str(), 0444);
        {
            auto store = Open();
            EXPECT_TRUE(store->ReadOnly());
            // The damaged text gives the default 7, yet the file is neither set aside nor
            // rewritten.
            EXPECT_EQ(store->ReadInteger("frmMain\\X", 7), text == good ? 5 : 7);
            // Write, delete and flush are all tried, and none of them may reach the file.
            store->WriteInteger("frmMain\\X", 6);
            store->DeleteSubTree("frmMain");
            store->Flush();
        }
        EXPECT_EQ(TempFolder::Read(File()), text);
        EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad"));
        // Permissions are restored before the next iteration writes a new file.
        chmod(File().c_str(), 0644);
    }
}

}  // namespace
