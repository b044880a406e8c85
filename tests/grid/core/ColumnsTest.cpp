// Columns: read-through defaults, what is stored, copying, lists that map
// values, width limits, sort markers and the published order.
#include "platform/classes/Streams.h"
#include "platform/rtti/Streaming.h"
#include "tests/grid/core/GridCoreSupport.h"

using namespace gridtest;

namespace {

// Adds to GridTest a grid bound to the planet query, and a check of whether a column property
// would be written to a layout stream.
class Columns : public GridTest {
protected:
    TDBGridGx* OpenGrid() {
        TDBGridGx* g = MakeGrid();
        g->SetDataSource(source);
        Open();
        return g;
    }
    // A property counts as stored only when its stored specifier holds and its value differs from
    // its default.
    static bool Stored(TColumnGx* Column, const char* Name) {
        const TPropInfo* p = GetPropInfo(Column, Name);
        return IsStoredProp(Column, p) && !IsDefaultPropValue(Column, p);
    }
};

// A count past 2^53 keeps every digit through each display mask that can
// show it: the field's, the column's, and a footer's showing the field.
TEST_F(Columns, DisplayMasksKeepEveryDigitOfACountPast2To53) {
    // The Stock column is added through SQLite directly, before the grid opens, so the query reads
    // it. 9007199254740993 is 2^53 + 1, which a double cannot hold: the nearest double is
    // 9007199254740992.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.Path().c_str(), &raw), SQLITE_OK);
    sqltest::Exec(raw,
                 "ALTER TABLE Planet ADD COLUMN Stock BIGINT; UPDATE Planet SET Stock = 9007199254740993 WHERE ID = 1;"
                 "UPDATE Planet SET Stock = -9223372036854775807 WHERE ID = 2;"
                 "UPDATE Planet SET Stock = 123456789012345678 WHERE ID = 3;");
    sqlite3_close(raw);
    TDBGridGx* g = OpenGrid();
    g->SetFooterRowCount(1);
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Stock");
    c->Footer()->SetValueType(fvtFieldValue);
    c->Footer()->SetFieldName("Stock");
    // The dynamic_cast checks that the BIGINT column came back as a numeric field, since the masks
    // are set on it.
    auto* stock = dynamic_cast<TNumericField*>(query->FieldByName("Stock"));
    ASSERT_NE(stock, nullptr);
    const struct {
        int id;
        const char* mask;
        const char* shown;
    } cases[] = {
        {1, "0", "9007199254740993"},
        {1, "# ### ### ### ##0", "9 007 199 254 740 993"},
        {2, "#,##0", "-9,223,372,036,854,775,807"},
        {3, "0 t", "123456789012345678 t"},
    };
    // Each mask is tried in two places. First it is set on the field, with the column's and
    // footer's masks empty, so both read through to the field's text. Then it is set on the column
    // and footer, with the field's mask cleared.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mask);
        ASSERT_TRUE(query->Locate("ID", Variant(k.id), {}));
        stock->SetDisplayFormat(k.mask);
        c->SetDisplayFormat("");
        c->Footer()->SetDisplayFormat("");
        EXPECT_EQ(stock->DisplayText(), k.shown);
        EXPECT_EQ(c->GetDisplayText(), k.shown);
        EXPECT_EQ(g->GetFooterValue(0, c), k.shown);
        stock->SetDisplayFormat("");
        c->SetDisplayFormat(k.mask);
        c->Footer()->SetDisplayFormat(k.mask);
        EXPECT_EQ(c->GetDisplayText(), k.shown);
        EXPECT_EQ(g->GetFooterValue(0, c), k.shown);
    }
}

TEST_F(Columns, UnassignedValuesReadThroughToTheirDefaults) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Metal");
    TField* metal = query->FieldByName("Metal");
    // The grid's color and font are set after the column is added. The checks therefore show the
    // column reads them live rather than copying them when it is made.
    g->SetColor(clInfoBk);
    g->Font()->SetHeight(-15);
    EXPECT_EQ(c->Color(), clInfoBk);
    EXPECT_EQ(c->Font()->Height(), -15);
    EXPECT_EQ(c->Alignment(), metal->Alignment());
    EXPECT_EQ(c->Title()->Caption(), "Metal");
    EXPECT_EQ(c->Title()->Color(), clBtnFace);
    EXPECT_EQ(c->Title()->Font()->Height(), g->TitleFont()->Height());
    EXPECT_FALSE(c->ReadOnly());
    g->SetReadOnly(true);
    EXPECT_TRUE(c->ReadOnly());
    g->SetReadOnly(false);
    // The caption follows the new label because it was never assigned.
    metal->SetDisplayLabel("Metal (t)");
    EXPECT_EQ(c->Title()->Caption(), "Metal (t)");
    g->ColumnDefValues()->SetEndEllipsis(true);
    g->ColumnDefValues()->Title()->SetTitleButton(true);
    g->ColumnDefValues()->SetLayout(tlCenter);
    EXPECT_TRUE(c->EndEllipsis());
    EXPECT_TRUE(c->Title()->TitleButton());
    EXPECT_EQ(c->Layout(), tlCenter);
    // Default width from the field's display width in the column's font.
    TEXTMETRIC tm;
    HDC dc = CreateScreenDC();
    SelectObject(dc, c->Font()->Handle());
    GetTextMetrics(dc, &tm);
    TSize zero;
    GetTextExtentPoint32(dc, "0", 1, &zero);
    DeleteDC(dc);
    // Mirrors the width formula: display width times the width of "0" less overhang, plus one
    // overhang and 4. With a 7-pixel "0", no overhang and a display width of 10, the result is 74.
    EXPECT_EQ(c->Width(), metal->DisplayWidth() * (zero.cx - tm.tmOverhang) + tm.tmOverhang + 4);
    // Nothing of a fresh column is stored.
    for (const char* name : {"Color", "Font", "Alignment", "Width", "ReadOnly", "WordWrap", "EndEllipsis"})
        EXPECT_FALSE(Stored(c, name)) << name;
    // Title caption and font have their own stored checks rather than Stored().
    EXPECT_FALSE(c->Title()->IsCaptionStored());
    EXPECT_FALSE(c->Title()->IsFontStored());
}

TEST_F(Columns, AssignedValuesAreStoredOnlyWhenTheyDifferFromTheDefault) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Name");
    // Each case pairs a setter call that gives the default value with one that gives another
    // value, plus the flag both raise. For Name, WordWrap defaults to true and ToolTips to false,
    // which is why those two cases look reversed.
    struct {
        const char* Name;
        std::function<void()> SameAsDefault;
        std::function<void()> Different;
        TColumnGx::TValue Flag;
    } cases[] = {
        {"Color", [&] { c->SetColor(g->Color()); }, [&] { c->SetColor(clYellow); }, TColumnGx::cvColor},
        {"Alignment", [&] { c->SetAlignment(taLeftJustify); }, [&] { c->SetAlignment(taCenter); },
         TColumnGx::cvAlignment},
        {"ReadOnly", [&] { c->SetReadOnly(false); }, [&] { c->SetReadOnly(true); }, TColumnGx::cvReadOnly},
        {"WordWrap", [&] { c->SetWordWrap(true); }, [&] { c->SetWordWrap(false); }, TColumnGx::cvWordWrap},
        {"ToolTips", [&] { c->SetToolTips(false); }, [&] { c->SetToolTips(true); }, TColumnGx::cvToolTips},
        {"Layout", [&] { c->SetLayout(tlTop); }, [&] { c->SetLayout(tlBottom); }, TColumnGx::cvLayout},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // Clears the previous case's assignments so each case starts from an unassigned value.
        c->RestoreDefaults();
        k.SameAsDefault();
        // Setting the default value still marks the value assigned, yet it is not stored because
        // it equals the default.
        EXPECT_TRUE(c->IsAssigned(k.Flag));
        EXPECT_FALSE(Stored(c, k.Name));
        k.Different();
        EXPECT_TRUE(Stored(c, k.Name));
    }
    // A font is stored once assigned; a width equal to the default is not even assigned.
    c->RestoreDefaults();
    c->Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(Stored(c, "Font"));
    // Unlike the values above, a width equal to DefaultWidth leaves cvWidth unassigned.
    int def = c->DefaultWidth();
    c->SetWidth(def);
    EXPECT_FALSE(c->IsAssigned(TColumnGx::cvWidth));
    c->SetWidth(def + 10);
    EXPECT_TRUE(Stored(c, "Width"));
    // A caption the user gives is stored; the field's label is not.
    c->Title()->SetCaption("Planet");
    EXPECT_TRUE(c->Title()->IsCaptionStored());
    // "Name" is the field's own label, so giving it back as the caption makes the caption not
    // stored again.
    c->Title()->SetCaption("Name");
    EXPECT_FALSE(c->Title()->IsCaptionStored());
}

TEST_F(Columns, AssignCopiesOnlyTheAssignedValues) {
    TDBGridGx* g = OpenGrid();
    // A collection owned by no grid holds the source column.
    TDBGridColumnsGx loose(nullptr, ItemClassOf<TDBGridColumnGx>);
    TColumnGx* source = loose.Add();
    source->SetFieldName("Player");
    source->SetColor(clAqua);
    source->Title()->SetCaption("Owner");
    source->SetVisible(false);
    source->KeyList()->SetText("A\r\nB\r\n");
    source->SetTag(7);

    TColumnGx* target = g->Columns()->Add();
    target->SetFieldName("Metal");
    target->SetAlignment(taCenter);
    target->SetWidth(123);
    // Assign replaces rather than merges: the target's own alignment and width are dropped, and
    // the field name is resolved again in the target's grid.
    target->Assign(source);
    EXPECT_EQ(target->FieldName(), "Player");
    EXPECT_EQ(target->Field(), query->FieldByName("Player"));
    EXPECT_EQ(target->Color(), clAqua);
    EXPECT_EQ(target->Title()->Caption(), "Owner");
    EXPECT_FALSE(target->Visible());
    EXPECT_EQ(target->KeyList()->Count(), 2);
    EXPECT_EQ(target->Tag(), 7);
    // What the source left unassigned goes back to its default.
    EXPECT_FALSE(target->IsAssigned(TColumnGx::cvAlignment));
    EXPECT_FALSE(target->IsAssigned(TColumnGx::cvWidth));
    EXPECT_FALSE(target->IsAssigned(TColumnGx::cvFont));
    EXPECT_EQ(target->Font()->Height(), g->Font()->Height());
}

TEST_F(Columns, KeyListAndPickListMapFieldTexts) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Galaxy");
    // Key entry i maps to pick entry i: 1 to One, 2 to Two. The third pick entry, Other, has no
    // key.
    c->KeyList()->SetText("1\r\n2\r\n");
    c->PickList()->SetText("One\r\nTwo\r\nOther\r\n");
    struct {
        int Id;
        int NotInKeyList;
        const char* Shown;
        int Image;
    } cases[] = {
        {3, -1, "One", 0},     // galaxy 1 + 3 % 3 = 1
        {1, -1, "Two", 1},     // galaxy 2
        {2, -1, "", -1},       // galaxy 3 is not in the key list
        {2, 2, "Other", 2},    // ... unless a pick-list entry stands for such values
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Id);
        // With -1, an unmatched value shows blank with image -1. With 2, it shows pick entry 2 and
        // takes image 2.
        c->SetNotInKeyListIndex(k.NotInKeyList);
        ASSERT_TRUE(query->Locate("ID", Variant(k.Id), {}));
        EXPECT_EQ(c->GetDisplayText(), k.Shown);
        EXPECT_EQ(c->GetImageIndex(), k.Image);
    }
    // Both lists give a key-pick column and a pick list alone gives a plain pick column.
    // Checkboxes override the pick list.
    EXPECT_EQ(c->GetColumnType(), ctKeyPickList);
    c->KeyList()->Clear();
    EXPECT_EQ(c->GetColumnType(), ctPickList);
    c->SetCheckboxes(true);
    EXPECT_EQ(c->GetColumnType(), ctCheckboxes);
}

TEST_F(Columns, DisplayFormatAndCheckboxStates) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* debris = g->Columns()->Add();
    debris->SetFieldName("Debris");
    // FormatFloat builds the expected text so the check follows the locale's decimal separator.
    // Row 3's Debris is 3 * 1.5.
    debris->SetDisplayFormat("0.00");
    ASSERT_TRUE(query->Locate("ID", Variant(3), {}));
    EXPECT_EQ(debris->GetDisplayText(), FormatFloat("0.00", 4.5));
    ASSERT_TRUE(query->Locate("ID", Variant(5), {}));
    EXPECT_EQ(debris->GetDisplayText(), "");  // null

    TColumnGx* flag = g->Columns()->Add();
    flag->SetFieldName("Player");
    flag->SetCheckboxes(true);
    // The first line holds two checked values separated by ';' and the second line is the
    // unchecked value. Row i's player is "Player i % 7": row 1 matches "player 1" despite the
    // case, row 3 matches the unchecked line, and row 4 matches no line.
    flag->KeyList()->SetText("player 1;Player 2\r\nPlayer 3\r\n");
    struct {
        int Id;
        TCheckBoxState State;
    } cases[] = {{1, cbChecked}, {2, cbChecked}, {3, cbUnchecked}, {4, cbGrayed}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Id);
        ASSERT_TRUE(query->Locate("ID", Variant(k.Id), {}));
        EXPECT_EQ(flag->GetCheckboxState(), k.State);
    }
    flag->KeyList()->SetText("Player 1\r\n");
    ASSERT_TRUE(query->Locate("ID", Variant(3), {}));
    EXPECT_EQ(flag->GetCheckboxState(), cbGrayed);  // one entry only: anything else is grayed
}

TEST_F(Columns, WidthLimitsAndWordWrapDefaults) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* name = g->Columns()->Add();
    name->SetFieldName("Name");
    TColumnGx* metal = g->Columns()->Add();
    metal->SetFieldName("Metal");
    // The limits clamp later widths: 150 becomes 100 and 5 becomes 20.
    name->SetMaxWidth(100);
    name->SetWidth(150);
    EXPECT_EQ(name->Width(), 100);
    name->SetMinWidth(20);
    name->SetWidth(5);
    EXPECT_EQ(name->Width(), 20);
    name->SetWidth(-1);  // ignored
    EXPECT_EQ(name->Width(), 20);
    name->SetMinWidth(40);  // the width follows a limit it breaks
    EXPECT_EQ(name->Width(), 40);
    // Clamps a proposed width into [40, 100]: 500 gives 100 and 10 gives 40.
    EXPECT_EQ(name->AllowableWidth(500), 100);
    EXPECT_EQ(name->AllowableWidth(10), 40);
    // Grid column indexes run one past Columns indexes, so Name's width is at 1.
    EXPECT_EQ(g->ColWidths(1), 40);

    // Inside this grid, WordWrap is on for the text column Name and off for the integer column
    // Metal. A column outside any grid starts with WordWrap off and width 64.
    EXPECT_TRUE(name->WordWrap());
    EXPECT_FALSE(metal->WordWrap());
    TDBGridColumnsGx loose(nullptr, ItemClassOf<TDBGridColumnGx>);
    EXPECT_FALSE(loose.Add()->WordWrap());
    EXPECT_EQ(loose.Items(0)->Width(), 64);
}

TEST_F(Columns, SortMarkersSingleAndMultiple) {
    TDBGridGx* g = OpenGrid();
    for (const char* n : {"Name", "Galaxy", "System", "Metal"}) g->Columns()->Add()->SetFieldName(n);
    auto title = [&](int i) { return g->Columns()->Items(i)->Title(); };
    auto indexes = [&] {
        std::vector<int> v;
        for (int i = 0; i < 4; ++i) v.push_back(title(i)->SortIndex());
        return v;
    };
    // Without dghMultiSortMarking, marking a second column clears the first. Marked columns get
    // 1-based SortIndex values and unmarked ones get 0.
    title(1)->SetSortMarker(smDownGx);
    title(2)->SetSortMarker(smUpGx);  // single marking: the other marker goes
    EXPECT_EQ(title(1)->SortMarker(), smNoneGx);
    EXPECT_EQ(indexes(), (std::vector<int>{0, 0, 1, 0}));
    ASSERT_EQ(g->SortMarkedColumns()->Count(), 1);

    // With multi-marking, each new marker takes the next free index: System keeps 1, Name gets 2,
    // Metal gets 3.
    g->SetOptionsGx(g->OptionsGx() + dghMultiSortMarking);
    title(0)->SetSortMarker(smDownGx);
    title(3)->SetSortMarker(smUpGx);
    EXPECT_EQ(indexes(), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(g->SortMarkedColumns()->Count(), 3);
    // Removing a marker renumbers the ones above it.
    title(2)->SetSortMarker(smNoneGx);
    EXPECT_EQ(indexes(), (std::vector<int>{1, 0, 0, 2}));
    // Exchanging places by index.
    title(3)->SetSortIndex(1);
    // Metal takes index 1 and Name, which held 1, takes Metal's old 2. SortMarkedColumns follows
    // index order, so Metal comes first.
    EXPECT_EQ(indexes(), (std::vector<int>{2, 0, 0, 1}));
    EXPECT_EQ(g->SortMarkedColumns()->Items(0), g->Columns()->Items(3));
    title(3)->SetSortIndex(9);  // nobody holds 9: nothing changes
    EXPECT_EQ(indexes(), (std::vector<int>{2, 0, 0, 1}));

    // The cycle: none, down, up, then none with several markers or down again without.
    TColumnTitleGx* t = title(1);
    // With true, the marker cycles none, down, up, none. With false, up is followed by down again,
    // and other columns lose their markers, as Name does here.
    t->SetNextSortMarker(true);
    EXPECT_EQ(t->SortMarker(), smDownGx);
    t->SetNextSortMarker(true);
    EXPECT_EQ(t->SortMarker(), smUpGx);
    t->SetNextSortMarker(true);
    EXPECT_EQ(t->SortMarker(), smNoneGx);
    t->SetNextSortMarker(false);
    t->SetNextSortMarker(false);
    t->SetNextSortMarker(false);
    EXPECT_EQ(t->SortMarker(), smDownGx);
    EXPECT_EQ(title(0)->SortMarker(), smNoneGx);
}

TEST_F(Columns, CanModifyFollowsTheGridTheFieldAndTheAllowedOperations) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Name");
    EXPECT_TRUE(c->CanModify(false));
    // Removing update from the allowed operations alone forbids edits.
    g->SetAllowedOperations(g->AllowedOperations() - alopUpdateGx);
    EXPECT_FALSE(c->CanModify(false));
    g->SetAllowedOperations(kAllAllowedOperationsGx);
    query->FieldByName("Name")->SetReadOnly(true);
    EXPECT_FALSE(c->CanModify(false));
    query->FieldByName("Name")->SetReadOnly(false);
    // Passing true also puts the query in edit and marks the data link modified, which is why the
    // test cancels afterwards.
    EXPECT_TRUE(c->CanModify(true));
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_TRUE(g->DataLink()->IsModified());
    query->Cancel();
    g->SetReadOnly(true);
    EXPECT_FALSE(c->CanModify(false));
}

TEST_F(Columns, ValuesStepThroughTheKeyList) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Player");
    c->KeyList()->SetText("Player 1\r\nPlayer 2\r\nPlayer 3\r\n");
    ASSERT_TRUE(query->Locate("ID", Variant(2), {}));
    // Row 2's player is "Player 2", so one step gives "Player 3". The next step wraps to the first
    // entry, and -1 wraps back to the last.
    c->SetNextFieldValue(1);
    EXPECT_EQ(Current("Player"), "Player 3");
    c->SetNextFieldValue(1);
    EXPECT_EQ(Current("Player"), "Player 1");  // wraps
    c->SetNextFieldValue(-1);
    EXPECT_EQ(Current("Player"), "Player 3");
    // Discards the values the steps wrote.
    query->Cancel();
}

TEST_F(Columns, PublishedPropertiesKeepTheLayoutFileOrder) {
    std::vector<std::string> names;
    // Compares every published name in declaration order, properties first and events after.
    // Adding, removing or moving a published member fails this test.
    for (const TPropInfo* p : GetPropList(ClassInfoOf<TDBGridColumnGx>())) names.push_back(p->Name);
    std::vector<std::string> expected{
        "Alignment", "AlwaysShowEditButton", "AutoDropDown", "AutoFitColWidth", "BiDiMode", "ButtonStyle",
        "Checkboxes", "Color", "DblClickNextVal", "DisplayFormat", "DropDownBox", "DropDownRows",
        "DropDownShowTitles", "DropDownSizing", "DropDownSpecRow", "DropDownWidth", "EditButtons", "EditMask",
        "EndEllipsis", "FieldName", "Font", "Footer", "Footers", "HideDuplicates", "HighlightRequired", "ImageList",
        "ImeMode", "ImeName", "Increment", "KeyList", "Layout", "LookupDisplayFields", "MaxWidth", "MinWidth",
        "MRUList", "NotInKeyListIndex", "PickList", "PopupMenu", "ReadOnly", "ShowImageAndText", "STFilter", "Tag",
        "Title", "ToolTips", "Visible", "Width", "WordWrap", "OnCheckDrawRequiredState", "OnDropDownBoxCheckButton",
        "OnDropDownBoxDrawColumnCell", "OnDropDownBoxGetCellParams", "OnDropDownBoxSortMarkingChanged",
        "OnDropDownBoxTitleBtnClick", "OnEditButtonClick", "OnEditButtonDown", "OnGetCellParams", "OnNotInList",
        "OnUpdateData"};
    EXPECT_EQ(names, expected);
}

TEST_F(Columns, AColumnChangedOnlyInWidthStreamsFieldNameWidthAndItsCollections) {
    TDBGridGx* g = OpenGrid();
    TColumnGx* c = g->Columns()->Add();
    c->SetFieldName("Name");
    // Thirty past the default makes Width the only assigned value, so it is stored.
    c->SetWidth(c->DefaultWidth() + 30);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteCollection(g->Columns());
    std::string bytes(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    // One length byte followed by the characters, so "Name" becomes 4 then Name.
    auto shortString = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
    std::string expected = "\x0E\x01";
    // EditButtons and Footers are written as collections with no items, though nothing was
    // assigned to them.
    expected += shortString("EditButtons") + "\x0E" + std::string(1, '\0');
    expected += shortString("FieldName") + "\x06" + shortString("Name");
    expected += shortString("Footers") + "\x0E" + std::string(1, '\0');
    int w = c->Width();
    // A width below 128 takes one value byte after its tag; otherwise it takes two, low byte
    // first. For example, 300 gives 0x2C then 0x01.
    expected += shortString("Width") + (w < 128 ? std::string("\x02") + static_cast<char>(w)
                                                : std::string("\x03") + static_cast<char>(w & 0xFF) +
                                                      static_cast<char>(w >> 8));
    expected += std::string(1, '\0') + std::string(1, '\0');
    EXPECT_EQ(bytes, expected);
}

}  // namespace
