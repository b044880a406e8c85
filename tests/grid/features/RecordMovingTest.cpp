// Record moving by dragging indicator cells, and tree rows opened and closed
// by their node buttons, on memory tables.
#include <filesystem>
#include <string>
#include <vector>

#include "grid/DBGridGxDatasetFeatures.h"
#include "grid/DBGridGxTreeNodes.h"
#include "platform/db/StMemoryDataset.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/grid/features/FeatureTestSupport.h"

namespace {

using namespace featuretest;

// Base fixture for grids over in-memory data sets. It drives the mouse by sending messages
// straight to the grid with Perform and supplies its own tick clock instead of real time.
class MemoryGridTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock starts at a fixed value and only moves forward in Press, by 1000 per press, so
        // the interval between presses is known and the same on every run.
        tick = 1000000;
        SetTickSource([this] { return tick; });
        ResetDoubleClick();
        form = CreateForm<TForm>(nullptr);
        form->SetName("Form");
        form->SetBounds(40, 40, 420, 300);
        source = new TDataSource(form);
        grid = new TDBGridGx(form);
        grid->SetName("Grid");
        grid->SetParent(form);
        grid->SetBorderStyle(bsNone);
        grid->SetBounds(10, 10, 380, 240);
    }
    void TearDown() override {
        FreeObject(form);
        Application->ProcessMessages();
        // The tick source is reset only after the form and grid are freed, so nothing still alive
        // reads the fixture's clock afterwards.
        SetTickSource(nullptr);
    }
    // Columns are added before the data source is bound. Showing the form and pumping messages
    // gives the grid a laid-out state, so CellRect and the row counts that tests read are
    // meaningful.
    void Show(TDataSet* DataSet, std::initializer_list<const char*> Fields) {
        source->SetDataSet(DataSet);
        for (const char* n : Fields) grid->Columns()->Add()->SetFieldName(n);
        grid->SetDataSource(source);
        form->Show();
        grid->SetFocus();
        Application->ProcessMessages();
    }
    // Works like FleetGridTest::Ids, but goes back to the saved bookmark only while it is still
    // valid, because a move or a refused move can invalidate it.
    std::vector<std::string> Names(TDataSet* DataSet) {
        std::vector<std::string> names;
        TBookmarkStr b = DataSet->IsEmpty() ? TBookmarkStr() : DataSet->Bookmark();
        DataSet->DisableControls();
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) names.push_back(DataSet->FieldByName("Name")->AsString());
        if (!b.empty() && DataSet->BookmarkValid(b)) DataSet->GotoBookmark(b);
        DataSet->EnableControls();
        return names;
    }
    // DataRow counts data rows from 0 below the titles. A negative Dx or Dy takes the cell's
    // centre on that axis, otherwise it is an offset from the cell's left or top edge. For
    // example, Point(0, 3, -1, 3) is the centre of the indicator cell horizontally, 3 pixels below
    // the top of data row 3.
    TPoint Point(int ACol, int DataRow, int Dx = -1, int Dy = -1) {
        TRect r = grid->CellRect(ACol, grid->TitleOffset() + DataRow);
        return TPoint(Dx < 0 ? (r.Left + r.Right) / 2 : r.Left + Dx, Dy < 0 ? (r.Top + r.Bottom) / 2 : r.Top + Dy);
    }
    void Press(TPoint P) {
        // The tick moves before the button-down, so each press happens at a new time on the
        // fixture's clock.
        tick += 1000;
        grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    }
    void MoveTo(TPoint P) { grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(P.X, P.Y)); }
    // Only the release pumps the message queue, so anything the grid posts during a press or a
    // move is handled here.
    void Release(TPoint P) {
        grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
        Application->ProcessMessages();
    }
    // A middle move at the press's X, halfway down to the target, comes before the final move, so
    // the grid sees the pointer travel and not jump straight to the target.
    void Drag(TPoint From, TPoint To) {
        Press(From);
        MoveTo(TPoint(From.X, (From.Y + To.Y) / 2));
        MoveTo(To);
        Release(To);
    }

    DWORD tick = 0;
    TForm* form = nullptr;
    TDataSource* source = nullptr;
    TDBGridGx* grid = nullptr;
};

// ---------------------------------------------------------------------------
// Record moving

class RecordMoving : public MemoryGridTest {
protected:
    // Six records A to F with Score 1 to 6 in that order. Row select and multi-select give the
    // grid its SelectedRows list, and dghRecordMoving lets a selected indicator cell start a move.
    void SetUp() override {
        MemoryGridTest::SetUp();
        table = new TStMemoryData(form);
        table->FieldDefs()->Add("Name", ftString, 20);
        table->FieldDefs()->Add("Score", ftInteger);
        table->Open();
        int score = 0;
        for (const char* n : {"A", "B", "C", "D", "E", "F"}) {
            table->Append();
            table->FieldByName("Name")->SetAsString(n);
            table->FieldByName("Score")->SetAsInteger(++score);
            table->Post();
        }
        table->First();
        grid->SetOptions(grid->Options() + dgRowSelect + dgMultiSelect);
        grid->SetOptionsGx(grid->OptionsGx() + dghRecordMoving);
        Show(table, {"Name", "Score"});
    }
    void SelectRow(int DataRow) {
        // RecNo is 1-based, so data row 2 is RecNo 3, record C. Each call adds the current row to
        // the selection without clearing the others.
        table->SetRecNo(DataRow + 1);
        grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    TStMemoryData* table = nullptr;
};

TEST_F(RecordMoving, ASelectedRecordDraggedByItsIndicatorMovesUpAndDown) {
    SelectRow(2);  // C
    Press(Point(0, 2));
    EXPECT_EQ(grid->GridDragState(), 7);
    MoveTo(Point(0, 0));
    EXPECT_EQ(grid->MovingTargetRow(), grid->TitleOffset());
    EXPECT_EQ(grid->MovingOffset(), 0);  // above the target
    // The move line runs along the target row's top edge.
    PaintWindowNow(form->Handle());
    const std::string png = (std::filesystem::temp_directory_path() / "tesk-grid-record-moving.png").string();
    ASSERT_TRUE(SaveWindowImage(grid->Handle(), png));
    std::printf("record moving screenshot: %s\n", png.c_str());
    // The line check compares the pixel 1 below the target row's top edge with the pixel 6 below
    // it, across x 40 to 199 (160 positions). More than 20 differences show that a line was drawn
    // along that edge.
    const int lineY = grid->CellRect(1, grid->TitleOffset()).Top;
    int changed = 0;
    for (int x = 40; x < 200; ++x)
        if (GetWindowPixel(grid->Handle(), x, lineY + 1) != GetWindowPixel(grid->Handle(), x, lineY + 6)) ++changed;
    EXPECT_GT(changed, 20);
    Release(Point(0, 0));
    EXPECT_EQ(grid->GridDragState(), 0);
    // The dragged record C now comes first, is still current, and the selection is empty after the
    // drop.
    EXPECT_EQ(Names(table), (std::vector<std::string>{"C", "A", "B", "D", "E", "F"}));
    EXPECT_EQ(table->FieldByName("Name")->AsString(), "C");
    EXPECT_EQ(grid->SelectedRows()->Count(), 0);

    // Downwards the records land under the target; two selected move together.
    SelectRow(0);  // C
    // After the first move the order is C A B D E F, so data rows 0 and 1 are C and A. Dropped on
    // row 4 (E), they land below it, giving B D E C A F.
    SelectRow(1);  // A
    Drag(Point(0, 1), Point(0, 4));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"B", "D", "E", "C", "A", "F"}));
    // The values came along.
    table->Locate("Name", "C", {});
    // C's Score was 3 before both moves, so the field values travel with the record.
    EXPECT_EQ(table->FieldByName("Score")->AsInteger(), 3);
}

TEST_F(RecordMoving, OnlyASelectedRowStartsAMoveAndReleasingInPlaceMovesNothing) {
    // A press on a row that is not selected only selects it, and the drag state differs from the
    // one a selected row's press gives.
    Press(Point(0, 3));  // not selected: the press selects as usual
    EXPECT_EQ(grid->GridDragState(), 1);
    Release(Point(0, 3));
    SelectRow(3);
    // The release 3 pixels into the top of the same row targets the record's own place, so the
    // order stays A to F.
    Drag(Point(0, 3), Point(0, 3, -1, 3));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    // Without dghRecordMoving the indicator only selects.
    grid->SetOptionsGx(grid->OptionsGx() - dghRecordMoving);
    // With the option off, the same drag from a selected row leaves the order unchanged.
    Drag(Point(0, 3), Point(0, 0));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
}

TEST_F(RecordMoving, TheMoveGoesToOnMoveRecordsWhenAssigned) {
    struct Handler {
        std::vector<std::string> Calls;
        bool Move(TObject*, TStrings* Bookmarks, int Target, int Offset, bool OnlyTest) {
            Calls.push_back(std::to_string(Bookmarks->Count()) + " to " + std::to_string(Target) + "+" +
                            std::to_string(Offset) + (OnlyTest ? " test" : ""));
            return true;
        }
    } handler;
    // Once assigned, the handler gets one call with B's single bookmark, the target and the
    // offset, and no OnlyTest flag. The table keeps A to F even though the handler returns true,
    // because the handler moves nothing itself.
    grid->OnMoveRecords = TMoveRecordsEventGx(&handler, &Handler::Move);
    SelectRow(1);
    Drag(Point(0, 1), Point(0, 4));
    EXPECT_EQ(handler.Calls, (std::vector<std::string>{"1 to 5+1"}));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
}

// The copies go in before the records leave: a post refused half-way leaves
// every record where it was, and a Null value moves as Null, not as the value
// a new record starts with.
TEST_F(RecordMoving, ARefusedPostLosesNothingAndNullsStayNull) {
    struct THandlers {
        std::string Refused;  // the name whose post is refused
        // Every new record starts with Score 99. A moved copy that missed D's Null would show 99
        // instead of null.
        void NewRecord(TDataSet* DataSet) { DataSet->FieldByName("Score")->SetAsInteger(99); }
        void BeforePost(TDataSet* DataSet) {
            if (DataSet->FieldByName("Name")->AsString() == Refused) throw Exception("refused: " + Refused);
        }
    } handlers;
    table->Locate("Name", "D", {});
    table->Edit();
    // D's Score is made Null before the handlers are installed, so this post is neither refused
    // nor given 99.
    table->FieldByName("Score")->Clear();
    table->Post();
    TValueRestorer<TDataSetNotifyEvent> newRecord(table->OnNewRecord, MakeEvent(&handlers, &THandlers::NewRecord));
    TValueRestorer<TDataSetNotifyEvent> beforePost(table->BeforePost, MakeEvent(&handlers, &THandlers::BeforePost));
    // Walks the names in order and locates each one to print name=score, so both the order and
    // each value are compared at once.
    auto scores = [this] {
        std::string text;
        for (const std::string& name : Names(table)) {
            table->Locate("Name", Variant(AnsiString(name)), {});
            TField* score = table->FieldByName("Score");
            text += name + "=" + (score->IsNull() ? std::string("null") : std::string(score->AsString())) + " ";
        }
        return text;
    };
    const std::string before = scores();
    ASSERT_EQ(before, "A=1 B=2 C=3 D=null E=5 F=6 ");
    TStringList moving;
    for (const char* name : {"C", "D", "E"}) {
        table->Locate("Name", name, {});
        moving.Add(table->Bookmark());
    }
    // Refusing the post of C, D or E in turn makes every move to target 0 throw. Each time the
    // scores text must match the one from before, the table must be back in browse state, and
    // controls must be enabled again.
    for (const char* refused : {"C", "D", "E"}) {
        SCOPED_TRACE(refused);
        handlers.Refused = refused;
        EXPECT_THROW(grid->MoveRecords(&moving, 0, 0, false), Exception);
        EXPECT_EQ(scores(), before);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_FALSE(table->ControlsDisabled());
    }
    handlers.Refused.clear();
    EXPECT_TRUE(grid->MoveRecords(&moving, 0, 0, false));
    // With nothing refused, C D E move to the top and D keeps its Null, not 99.
    EXPECT_EQ(scores(), "C=3 D=null E=5 A=1 B=2 F=6 ");
}

// A move refused half-way is taken back whole, even where the data set
// refuses the deletes that take it back: never a record twice, nor one lost.
TEST_F(RecordMoving, ARefusedMoveIsTakenBackWholeWhateverElseIsRefused) {
    struct THandlers {
        std::string RefusedPost;     // the name whose post is refused
        std::string RefusedDeletes;  // the names whose deletes are refused; "*" every one
        void BeforePost(TDataSet* DataSet) {
            if (DataSet->FieldByName("Name")->AsString() == RefusedPost) throw Exception("no post of " + RefusedPost);
        }
        void BeforeDelete(TDataSet* DataSet) {
            const std::string name = DataSet->FieldByName("Name")->AsString();
            // RefusedDeletes is searched as a substring, so "CE" would refuse both C and E, and
            // "*" refuses every delete.
            if (RefusedDeletes == "*" || RefusedDeletes.find(name) != std::string::npos)
                throw Exception("no delete of " + name);
        }
    } handlers;
    TValueRestorer<TDataSetNotifyEvent> beforePost(table->BeforePost, MakeEvent(&handlers, &THandlers::BeforePost));
    TValueRestorer<TDataSetNotifyEvent> beforeDelete(table->BeforeDelete,
                                                     MakeEvent(&handlers, &THandlers::BeforeDelete));
    const std::vector<std::string> before{"A", "B", "C", "D", "E", "F"};
    const struct {
        const char* Name;
        std::vector<const char*> Moving;
        const char* RefusedPost;
        const char* RefusedDeletes;
    } cases[] = {
        {"the second copy's post, and every delete", {"C", "E"}, "E", "*"},
        {"the second record's delete", {"C", "E"}, "", "E"},
        {"the first record's delete", {"C", "E"}, "", "C"},
        {"every delete, one record", {"D"}, "", "*"},
    };
    // Each case moves its records to target 1, offset 0, and must throw. Afterwards the order, the
    // six-record count, browse state, enabled controls and E's Score of 5 all show the same table
    // as before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList moving;
        for (const char* name : c.Moving) {
            table->Locate("Name", name, {});
            moving.Add(table->Bookmark());
        }
        handlers.RefusedPost = c.RefusedPost;
        handlers.RefusedDeletes = c.RefusedDeletes;
        EXPECT_THROW(grid->MoveRecords(&moving, 1, 0, false), Exception);
        handlers.RefusedPost.clear();
        handlers.RefusedDeletes.clear();
        EXPECT_EQ(Names(table), before);
        EXPECT_EQ(table->RecordCount(), 6);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_FALSE(table->ControlsDisabled());
        table->Locate("Name", "E", {});
        EXPECT_EQ(table->FieldByName("Score")->AsInteger(), 5);
    }
    // Dragged: the records put in again stay selected, each once.
    for (int row : {2, 4}) SelectRow(row);
    handlers.RefusedDeletes = "E";
    Press(Point(0, 2));
    MoveTo(Point(0, 1));
    EXPECT_THROW(Release(Point(0, 1)), Exception);  // the window shows it
    handlers.RefusedDeletes.clear();
    EXPECT_EQ(Names(table), before);
    // Every selected bookmark must still resolve, and together they must name C and E once each,
    // so the take-back did not select a copy or lose a record.
    std::vector<std::string> selected;
    for (int i = 0; i < grid->SelectedRows()->Count(); ++i) {
        ASSERT_TRUE(table->BookmarkValid(grid->SelectedRows()->Items(i)));
        table->GotoBookmark(grid->SelectedRows()->Items(i));
        selected.push_back(table->FieldByName("Name")->AsString());
    }
    EXPECT_EQ(selected, (std::vector<std::string>{"C", "E"}));
    grid->SelectedRows()->Clear();

    // Nothing refused: C and E go before B.
    TStringList moving;
    for (const char* name : {"C", "E"}) {
        table->Locate("Name", name, {});
        moving.Add(table->Bookmark());
    }
    EXPECT_TRUE(grid->MoveRecords(&moving, 1, 0, false));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"A", "C", "E", "B", "D", "F"}));
}

// After a drop the rows in view stay where they were, the moved record
// current in the row it was dropped on.
TEST_F(RecordMoving, TheViewStaysWhereTheDropWas) {
    // Appending G to Z makes 26 records. The asserts below need the view to hold between 8 and 19
    // rows, so the table is longer than the view and it scrolls.
    table->Last();
    for (char c = 'G'; c <= 'Z'; ++c) {
        table->Append();
        table->FieldByName("Name")->SetAsString(AnsiString(1, c));
        table->Post();
    }
    Application->ProcessMessages();
    const int rows = grid->DataLink()->RecordCount();
    ASSERT_GE(rows, 8);
    ASSERT_LT(rows, 20);
    table->SetRecNo(18);  // the view somewhere in the middle of the table
    Application->ProcessMessages();
    const int top = table->RecNo() - grid->DataLink()->ActiveRecord();
    ASSERT_GT(top, 1);
    const int from = grid->DataLink()->ActiveRecord();
    ASSERT_GE(from, 3);
    const std::string name = table->FieldByName("Name")->AsString();
    grid->SelectedRows()->SetCurrentRowSelected(true);
    // The current record's indicator is dragged onto data row 1. The test then expects the same
    // first row in view and the moved record current on row 1.
    Drag(Point(0, from), Point(0, 1));
    EXPECT_EQ(table->FieldByName("Name")->AsString(), name);
    EXPECT_EQ(table->RecNo() - grid->DataLink()->ActiveRecord(), top);
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), 1);
    EXPECT_EQ(Names(table)[static_cast<size_t>(top)], name);  // second row of the view, counted from 0
}

TEST_F(RecordMoving, ASortedTableAndAQueryRefuseToMove) {
    // With a sort set, even the test-only call (OnlyTest true) refuses the move. With the sort
    // cleared it is allowed, and OnlyTest still moves nothing.
    table->SetSort("Score DESC");
    TStringList bookmarks;
    bookmarks.Add(table->Bookmark());
    EXPECT_FALSE(grid->MoveRecords(&bookmarks, 1, 0, true));
    table->SetSort("");
    EXPECT_TRUE(grid->MoveRecords(&bookmarks, 1, 0, true));

    FleetDatabase db;
    auto* connection = new TADOConnection(form);
    connection->SetLoginPrompt(false);
    connection->SetConnectionString(db.ConnectionString());
    auto* query = new TADOQuery(form);
    query->SetConnection(connection);
    query->SQL()->SetText("SELECT * FROM Fleet ORDER BY ID");
    query->Open();
    source->SetDataSet(query);
    TStringList rows;
    rows.Add(query->Bookmark());
    // Bound to an ADO query, the move is refused and the current record stays ID 1.
    EXPECT_FALSE(grid->MoveRecords(&rows, 0, 1, false));
    EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 1);
    // The data source goes back to the memory table before the local database and its query leave
    // scope.
    source->SetDataSet(table);
}

// ---------------------------------------------------------------------------
// Tree rows

class TreeRows : public MemoryGridTest {
protected:
    // Earth has Moon and Station, Mars has Phobos, Phobos has Crater, and Venus has no children.
    // FullCollapse leaves only the three roots in view.
    void SetUp() override {
        MemoryGridTest::SetUp();
        tree = new TTreeMemoryDataGx(form);
        tree->SetKeyFieldName("ID");
        tree->SetParentFieldName("Parent");
        tree->FieldDefs()->Add("ID", ftInteger);
        tree->FieldDefs()->Add("Parent", ftInteger);
        tree->FieldDefs()->Add("Name", ftString, 20);
        tree->Open();
        const struct {
            int Id, Parent;
            const char* Name;
        } rows[] = {{1, 0, "Earth"}, {2, 1, "Moon"},   {3, 1, "Station"}, {4, 0, "Mars"},
                    {5, 4, "Phobos"}, {6, 5, "Crater"}, {7, 0, "Venus"}};
        for (const auto& r : rows) {
            tree->Append();
            tree->FieldByName("ID")->SetAsInteger(r.Id);
            // Parent 0 marks a root, and the Parent field is then left Null.
            if (r.Parent) tree->FieldByName("Parent")->SetAsInteger(r.Parent);
            tree->FieldByName("Name")->SetAsString(r.Name);
            tree->Post();
        }
        tree->FullCollapse();
        grid->SetOptions(grid->Options() + dgRowSelect + dgMultiSelect);
        Show(tree, {"Name", "ID"});
    }
    // A press at Level's slot of the first column's indent on a data row.
    void ClickNode(int DataRow, int Level) {
        // X is measured from the left of the first data column: level 1 presses 9 pixels in, and
        // each deeper level one kTreeIndentLevelGx further.
        TPoint p = Point(grid->IndicatorOffset(), DataRow, (Level - 1) * kTreeIndentLevelGx + 9);
        Press(p);
        Release(p);
    }
    TTreeMemoryDataGx* tree = nullptr;
};

TEST_F(TreeRows, NodeButtonsOpenAndCloseNodes) {
    EXPECT_TRUE(grid->TreeViewActive());
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Earth", "Mars", "Venus"}));
    ClickNode(1, 1);  // Mars
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Earth", "Mars", "Phobos", "Venus"}));
    EXPECT_EQ(tree->FieldByName("Name")->AsString(), "Mars");
    ClickNode(2, 2);  // Phobos
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Earth", "Mars", "Phobos", "Crater", "Venus"}));
    // A press in the indent but off the node's own button, or on a leaf's, opens nothing.
    ClickNode(2, 1);
    ClickNode(3, 3);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Earth", "Mars", "Phobos", "Crater", "Venus"}));
    ClickNode(0, 1);  // Earth
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"Earth", "Moon", "Station", "Mars", "Phobos", "Crater", "Venus"}));
    // Earth was pressed on data row 0 and is still on the first data row once its children show.
    EXPECT_EQ(grid->Row(), grid->TitleOffset());  // the pressed node kept its row
    // Closing Mars hides its subtree; Phobos stays open for the next time.
    ClickNode(3, 1);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"Earth", "Moon", "Station", "Mars", "Venus"}));
    EXPECT_EQ(grid->Row(), grid->TitleOffset() + 3);
    ClickNode(3, 1);
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"Earth", "Moon", "Station", "Mars", "Phobos", "Crater", "Venus"}));

    // The indent is drawn: a node box on Mars, a connector beside Crater.
    PaintWindowNow(form->Handle());
    const std::string png = (std::filesystem::temp_directory_path() / "tesk-grid-tree-rows.png").string();
    ASSERT_TRUE(SaveWindowImage(grid->Handle(), png));
    std::printf("tree rows screenshot: %s\n", png.c_str());
    // Crater is at level 3. AncestorHasNext runs from the outermost ancestor inwards: Mars is
    // followed by Venus (true) and Phobos has no later sibling (false).
    TTreeNodeRowGx node;
    tree->Locate("Name", "Crater", {});
    tree->GetTreeNode(node);
    EXPECT_EQ(node.Level, 3);
    EXPECT_EQ(node.AncestorHasNext, (std::vector<bool>{true, false}));
    EXPECT_FALSE(node.HasNextSibling);
}

TEST_F(TreeRows, TheNumericKeysOpenAndCloseTheCurrentNode) {
    tree->Locate("Name", "Mars", {});
    const struct {
        WORD Key;
        char Char;
        std::vector<std::string> Names;
    } steps[] = {{VK_ADD, '+', {"Earth", "Mars", "Phobos", "Venus"}},
                 {VK_ADD, '+', {"Earth", "Mars", "Phobos", "Venus"}},
                 {VK_SUBTRACT, '-', {"Earth", "Mars", "Venus"}},
                 {VK_MULTIPLY, '*', {"Earth", "Mars", "Phobos", "Venus"}},
                 {VK_MULTIPLY, '*', {"Earth", "Mars", "Venus"}}};
    for (const auto& s : steps) {
        // Both the key-down and the character are sent. The sequence shows that + only opens, -
        // only closes, and * toggles one level, since Crater stays hidden. Mars stays current and
        // the editor never opens from the characters.
        grid->Perform(WM_KEYDOWN, s.Key, 0);
        grid->Perform(WM_CHAR, static_cast<WPARAM>(s.Char), 0);
        EXPECT_EQ(Names(tree), s.Names);
        EXPECT_EQ(tree->FieldByName("Name")->AsString(), "Mars");
        EXPECT_FALSE(grid->EditorMode());
    }
}

TEST_F(TreeRows, ADraggedNodeTakesTheLevelOfTheDrop) {
    tree->FullExpand();
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"Earth", "Moon", "Station", "Mars", "Phobos", "Crater", "Venus"}));
    grid->SetOptionsGx(grid->OptionsGx() + dghRecordMoving);
    // Venus onto Earth, one level deeper: Earth's first child.
    tree->Locate("Name", "Venus", {});
    grid->SelectedRows()->SetCurrentRowSelected(true);
    // X lies one indent plus 5 pixels into Earth's row, which is the level-2 slot, so Venus
    // becomes Earth's first child with Parent 1.
    Drag(Point(0, 6), Point(grid->IndicatorOffset(), 0, kTreeIndentLevelGx + 5));
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"Earth", "Venus", "Moon", "Station", "Mars", "Phobos", "Crater"}));
    EXPECT_EQ(tree->FieldByName("Parent")->AsInteger(), 1);
    // Phobos (with Crater) dropped after Station at level 1: a top-level node after Earth's subtree.
    tree->Locate("Name", "Phobos", {});
    const std::vector<TBookmarkStr> phobos{tree->Bookmark()};
    // In the expanded order Crater comes right after Phobos, so its RecNo is one more.
    const int crater = tree->RecNo() + 1;
    tree->Locate("Name", "Mars", {});
    // Moving Mars to Crater's position at level 4 would put it inside its own subtree, so even the
    // test-only call refuses it.
    EXPECT_FALSE(tree->MoveNodes({tree->Bookmark()}, crater, 4, true));  // into its own subtree
    tree->Locate("Name", "Station", {});
    // Phobos goes after Station at level 1. Station ends Earth's subtree, so Phobos and Crater
    // land before Mars as a root with Parent Null, and Mars is its next sibling.
    EXPECT_TRUE(tree->MoveNodes(phobos, tree->RecNo(), 1, false));
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"Earth", "Venus", "Moon", "Station", "Phobos", "Crater", "Mars"}));
    EXPECT_EQ(tree->FieldByName("Name")->AsString(), "Phobos");
    EXPECT_TRUE(tree->FieldByName("Parent")->IsNull());
    TTreeNodeRowGx node;
    tree->GetTreeNode(node);
    EXPECT_EQ(node.Level, 1);
    EXPECT_TRUE(node.HasNextSibling);
}

}  // namespace
