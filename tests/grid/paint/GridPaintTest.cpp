// The grid's painting on the recording device: the order of a data cell's
// events, titles with sort markers and parent titles, the indicator, row
// colours, selection colours, footers, owner-drawn cells and the focus frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/DBGridGxStyle.h"
#include "platform/gui/InputSimulation.h"
#include "GridPaintSupport.h"

using namespace gridpaint;

namespace {

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

// Index of the first call that satisfies Pred, or -1.
template <class Pred>
int IndexOf(const std::vector<TGdiCall>& calls, Pred pred) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (pred(calls[i])) return static_cast<int>(i);
    return -1;
}

// Writes down, with the number of drawing calls made so far, the events of one watched cell.
struct TCellEventLog : TObject {
    // Grid and Rec must both be set before painting, because Watched and Note dereference them on
    // every event.
    TCustomDBGridGx* Grid = nullptr;
    TRecordingDevice* Rec = nullptr;
    int Col = -1, Row = -1;
    std::vector<std::pair<std::string, int>> Events;
    // clNone means leave the background alone; any other colour is written into the background
    // through the grid's parameter event.
    TColor NewBackground = clNone;

    // Identifies the cell through the grid's current ColCellParams, so the answer only means
    // something while the grid is inside a cell's paint.
    bool Watched() const { return Grid->ColCellParams()->Col == Col && Grid->ColCellParams()->Row == Row; }
    // Stores the count of calls recorded so far, so a drawing call at index i lies between events
    // k and k+1 when Events[k].second <= i < Events[k+1].second.
    void Note(const char* name) { Events.push_back({name, static_cast<int>(Rec->Calls().size())}); }
    // Background arrives by reference, so assigning NewBackground changes the colour the grid then
    // uses for the watched cell.
    void GridParams(TObject*, TColumnGx*, TFont*, TColor& Background, TGridDrawState) {
        if (!Watched()) return;
        Note("grid params");
        if (NewBackground != clNone) Background = NewBackground;
    }
    // Calls made in edit mode are skipped, so only the display pass is logged; the text check
    // shows the column event already sees the second record's field text.
    void ColumnParams(TObject*, bool EditMode, TColCellParamsGx* Params) {
        if (!Watched() || EditMode) return;
        Note("column params");
        EXPECT_EQ(Params->Text, "Planet 2");
    }
    void DrawData(TObject*, const TRect&, TField*, TGridDrawState) {
        if (Watched()) Note("draw data cell");
    }
    void DrawColumn(TObject*, const TRect&, int, TColumnGx*, TGridDrawState) {
        if (Watched()) Note("draw column cell");
    }
};

// Notes when the watched cell's colours are worked out, then calls the base method so the painting
// itself stays the same.
class TLoggingGrid : public TDBGridGx {
public:
    using TDBGridGx::TDBGridGx;
    // While Log is null the override only passes through to the base class.
    TCellEventLog* Log = nullptr;
    bool GetDataCellColors(int DataCol, int DataRow, TFont* AFont, TColor& AColor, TGridDrawState State,
                           const AnsiString& Text) override {
        if (Log && Log->Watched()) Log->Note("colours");
        return TDBGridGx::GetDataCellColors(DataCol, DataRow, AFont, AColor, State, Text);
    }
};

class GridPainting : public GridPaintTest {};

TEST_F(GridPainting, DataCellEventsComeInTheirOrder) {
    Fill();
    auto* g = MakeGrid<TLoggingGrid>();
    TCellEventLog log;
    log.Grid = g;
    log.Rec = rec;
    log.Col = 2;  // Name
    log.Row = 2;  // the second record
    log.NewBackground = clYellow;
    g->Log = &log;
    g->OnGetCellParams = TGetCellParamsEventGx(&log, &TCellEventLog::GridParams);
    g->OnDrawDataCell = TDrawDataCellEventGx(&log, &TCellEventLog::DrawData);
    g->OnDrawColumnCell = TDrawColumnCellEventGx(&log, &TCellEventLog::DrawColumn);
    // Items(1) is shown at grid column 2, after the indicator column, so the column handler fires
    // for the same cell the log watches.
    g->Columns()->Items(1)->OnGetCellParams = TColCellParamsEventGx(&log, &TCellEventLog::ColumnParams);
    ASSERT_EQ(g->Columns()->State(), csDefault);

    Paint(g);
    std::vector<std::string> names;
    for (auto& e : log.Events) names.push_back(e.first);
    // The three parameter and colour steps come before the two drawing events, and every event is
    // noted exactly once for the watched cell.
    ASSERT_EQ(names, (std::vector<std::string>{"grid params", "column params", "colours", "draw data cell",
                                                "draw column cell"}));
    // The content is drawn after the colours are settled and before the owner's drawing events,
    // on the background the owner's parameter event chose.
    const TRect cell = g->CellRect(2, 2);
    const auto& calls = rec->Calls();
    // Matches the content's text call by its string and by a source rectangle that starts no
    // higher than the cell's top.
    int text = IndexOf(calls, [&](const TGdiCall& c) {
        return c.Kind == TGdiCallKind::ExtTextOut && c.Text == "Planet 2" && c.SourceRect.Top >= cell.Top;
    });
    ASSERT_GE(text, 0) << rec->Dump();
    // Events[2] is "colours" and Events[3] is "draw data cell", so the text call's index must fall
    // in the half-open range between their noted counts.
    EXPECT_GE(text, log.Events[2].second);
    EXPECT_LT(text, log.Events[3].second);
    // The yellow set in GridParams must have reached the text output as its background colour.
    EXPECT_EQ(calls[static_cast<size_t>(text)].BkColor, Rgb(clYellow));
}

TEST_F(GridPainting, TitleSortMarkersAndTheirShrinkingRules) {
    Fill();
    TDBGridGx* g = MakeGrid();
    // With multi-sort marking on, each marked column also gets its sort index written beside the
    // marker.
    g->SetOptionsGx(g->OptionsGx() + dghMultiSortMarking);
    TCustomImageList* markers = GridSortMarkerImages();
    struct {
        const char* Name;
        int Width;
        bool TwoMarked;
        bool Image;
        bool Index;
    } cases[] = {
        {"wide: marker image", 80, false, true, false},
        {"two marked columns: image and sort index", 80, true, true, true},
        {"too narrow for the image: the index stays", 14, true, false, true},
        {"narrower still: neither", 3, true, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TColumnGx* name = g->Columns()->Items(1);
        // The same grid is reused across cases, so each case sets the width and both columns'
        // markers again instead of relying on the previous case.
        name->SetWidth(c.Width);
        name->Title()->SetSortMarker(smDownGx);
        g->Columns()->Items(2)->Title()->SetSortMarker(c.TwoMarked ? smUpGx : smNoneGx);
        Paint(g);
        TRect r = g->CellRect(2, 0);
        InflateRect(&r, -1, -1);  // inside the raised frame
        // Centres the marker vertically in the framed cell; for example Top 1, Bottom 19 and an
        // image height of 16 give y = (1 + 19 - 16) / 2 = 2.
        const int y = (r.Top + r.Bottom - markers->Height()) / 2;
        auto images = rec->Calls(TGdiCallKind::Image);
        bool image = std::any_of(images.begin(), images.end(), [&](const TGdiCall& i) {
            // The image must sit on that row, end inside the cell, be exactly one marker wide, and
            // start no more than one marker width left of the inner left edge.
            return i.Rect.Top == y && i.Rect.Right <= r.Right && i.Rect.Left >= r.Left - markers->Width() &&
                   i.Rect.Width() == markers->Width();
        });
        EXPECT_EQ(image, c.Image) << rec->Dump();
        auto texts = TextsIn(g->CellRect(2, 0));
        // The sort index is written at a point, not into a rectangle.
        auto outs = Calls(TGdiCallKind::ExtTextOut);
        bool index = std::any_of(outs.begin(), outs.end(), [&](const TGdiCall& t) {
            // The index is compared as its decimal text and located by the output point of the
            // call rather than by a rectangle.
            return t.Text == std::to_string(name->Title()->SortIndex()) && PtInRect(g->CellRect(2, 0), t.Points.at(0));
        });
        EXPECT_EQ(index, c.Index);
        // Only the 80-pixel cases leave room for the caption beside the marker, so the clearance
        // is checked only there.
        if (c.Width == 80) {
            // The caption keeps clear of the marker: it ends where the image begins.
            auto caption = std::find_if(texts.begin(), texts.end(), [](const TGdiCall& t) { return t.Text == "Name"; });
            ASSERT_NE(caption, texts.end());
            EXPECT_LE(caption->SourceRect.Right, r.Right - markers->Width());
        }
    }
}

TEST_F(GridPainting, IndicatorShowsTheCurrentRowsState) {
    Fill();
    TDBGridGx* g = MakeGrid();
    // Multi-select is needed for the selected-row states checked at the end.
    g->SetOptions(g->Options() + dgMultiSelect);
    TCustomImageList* images = GridIndicatorImages();
    // Collects the image calls that lie inside a row's indicator cell and are exactly one list
    // image wide.
    auto indicatorImages = [&](int row) {
        TRect cell = g->CellRect(0, row);
        std::vector<TGdiCall> found;
        for (auto& i : rec->Calls(TGdiCallKind::Image))
            if (Inside(i.Rect, cell) && i.Rect.Width() == images->Width()) found.push_back(i);
        return found;
    };
    // The image that was drawn, by its pixels: paint on a bitmap and compare with each list image.
    auto drawnImage = [&](int row, TColor background) {
        TBitmap shot;
        shot.SetSize(g->Width(), g->Height());
        // Painting with a device context in wParam sends the grid's output to the bitmap, so the
        // comparison reads real pixels, not recorded calls.
        g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
        TRect cell = g->CellRect(0, row);
        InflateRect(&cell, -1, -1);
        // The image is expected right-aligned, one pixel in from the right edge of the framed
        // indicator cell, and vertically centred.
        const int x = cell.Right - images->Width() - 1;
        const int y = (cell.Top + cell.Bottom - images->Height()) / 2;
        for (int index = 0; index < images->Count(); ++index) {
            TBitmap ref;
            ref.SetSize(images->Width(), images->Height());
            ref.Canvas()->Brush()->SetColor(background);
            // The reference is filled with the colour painted behind the indicator first, so parts
            // of the image that are left undrawn match too.
            ref.Canvas()->FillRect(TRect(0, 0, images->Width(), images->Height()));
            images->Draw(ref.Canvas(), 0, 0, index, true);
            bool same = true;
            for (int py = 0; py < images->Height() && same; ++py)
                for (int px = 0; px < images->Width() && same; ++px)
                    same = ref.Canvas()->Pixels(px, py) == shot.Canvas()->Pixels(x + px, y + py);
            if (same) return index;
        }
        return -1;
    };

    Paint(g);
    EXPECT_EQ(indicatorImages(1).size(), 1u);
    for (int row = 2; row <= 6; ++row) EXPECT_TRUE(indicatorImages(row).empty()) << row;
    // While browsing, the current row's indicator is list image 0; each state below must pick its
    // own index.
    EXPECT_EQ(drawnImage(1, clBtnFace), 0);
    EXPECT_EQ(g->IndicatorRow(), 1);

    data->Edit();
    EXPECT_EQ(drawnImage(1, clBtnFace), 1);
    data->Cancel();
    data->Insert();
    // An inserted record can sit on a row other than the first, so the lookup uses the grid's
    // current row.
    EXPECT_EQ(drawnImage(g->Row(), clBtnFace), 2);
    data->Cancel();

    g->SetIncSearch(true, "Pla");
    EXPECT_EQ(drawnImage(1, clBtnFace), 6);
    g->SetIncSearch(false, "");

    // Selected rows: a dark grey indicator, and the outlined arrow on the current one.
    g->SelectedRows()->SetCurrentRowSelected(true);
    // Marks records 1 and 2 as selected, then returns to record 1 so the current row is also a
    // selected one.
    data->Next();
    g->SelectedRows()->SetCurrentRowSelected(true);
    data->First();
    EXPECT_EQ(drawnImage(1, TColor(0x404040)), 5);
    Paint(g);
    // Row 2 is selected but not current, so it gets no list image, only the dark grey fill.
    EXPECT_TRUE(indicatorImages(2).empty());
    auto fills = Calls(TGdiCallKind::FillRect);
    TRect second = g->CellRect(0, 2);
    InflateRect(&second, -1, -1);
    // The fill covers the indicator cell inside its one-pixel frame, in 0x404040.
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(),
                            [&](const TGdiCall& f) { return f.Rect == second && f.Color == 0x404040u; }));
}

TEST_F(GridPainting, OddRecordsTakeTheOddRowColourUnlessTheColumnHasItsOwn) {
    Fill();
    TDBGridGx* g = MakeGrid();
    g->SetOddRowColor(clInfoBk);
    g->Columns()->Items(2)->SetColor(clAqua);  // Metal
    Paint(g);
    // Row 1 holds the current record and its highlight, so the check starts at row 2.
    for (int row = 2; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const bool odd = row % 2 == 1;  // row r shows record r
        auto name = TextsIn(g->CellRect(2, row));
        ASSERT_EQ(name.size(), 1u) << rec->Dump();
        // For example, row 3 shows record 3, which is odd and gets clInfoBk, while row 4 keeps
        // clWindow.
        EXPECT_EQ(name[0].BkColor, odd ? Rgb(clInfoBk) : Rgb(clWindow));
        auto metal = TextsIn(g->CellRect(3, row));
        ASSERT_EQ(metal.size(), 1u);
        // A column's own colour wins over the odd-row colour on every row.
        EXPECT_EQ(metal[0].BkColor, Rgb(clAqua));
    }
}

TEST_F(GridPainting, EachColumnWritesInItsOwnFont) {
    // A column whose font differs from the next one's in its colour only,
    // and one whose font, taken over from a handle that turns its text, has
    // the same properties as the column before it: every cell is written in
    // its column's font, whatever the cell before used.
    Fill();
    TDBGridGx* g = MakeGrid();
    g->Columns()->Items(0)->Font()->SetColor(clRed);
    LOGFONT turned = g->Columns()->Items(2)->Font()->LogFont();
    // Escapement and orientation are in tenths of a degree, so 900 turns the text by 90 degrees.
    turned.lfEscapement = turned.lfOrientation = 900;
    // The font handle is built from the column's own LOGFONT with only the angle changed, so its
    // other properties still match the column before it.
    g->Columns()->Items(2)->Font()->SetHandle(CreateFontIndirect(&turned));
    Paint(g);
    for (int row = 2; row <= 4; ++row) {  // below the current record's highlight
        SCOPED_TRACE(row);
        for (int col = 1; col <= 3; ++col) {
            SCOPED_TRACE(col);
            auto texts = TextsIn(g->CellRect(col, row));
            ASSERT_EQ(texts.size(), 1u) << rec->Dump();
            // Grid column 1 shows Items(0), the one given a red font; the other columns keep the
            // window text colour.
            EXPECT_EQ(texts[0].Color, col == 1 ? Rgb(clRed) : Rgb(clWindowText));
            // Only grid column 3, which shows Items(2), carries the turned font.
            EXPECT_EQ(texts[0].Font.lfEscapement, col == 3 ? 900 : 0);
        }
    }
}

struct TFooterEvents : TObject {
    int Drawn = 0;
    void Params(TObject*, int DataCol, int, TColumnGx*, TFont*, TColor& Background, TAlignment& Alignment,
                TGridDrawState, AnsiString& Text) {
        // Only DataCol 1, shown at grid column 2, is changed; the other footer cells keep what the
        // grid worked out.
        if (DataCol != 1) return;
        Text = "six";
        Alignment = taCenter;
        Background = clYellow;
    }
    // Counts the footer draw events, one per footer cell painted.
    void Draw(TObject*, int, int, TColumnGx*, const TRect&, TGridDrawState) { ++Drawn; }
};

TEST_F(GridPainting, FooterRowAtTheBottom) {
    Fill(3);
    TDBGridGx* g = MakeGrid();
    g->SetFooterRowCount(1);
    g->FooterFont()->SetColor(clRed);
    TColumnGx* metal = g->Columns()->Items(2);
    metal->Footer()->SetValueType(fvtStaticText);
    metal->Footer()->SetValue("Total");
    TFooterEvents events;
    g->OnGetFooterParams = TGetFooterParamsEventGx(&events, &TFooterEvents::Params);
    g->OnDrawFooterCell = TDrawFooterCellEventGx(&events, &TFooterEvents::Draw);
    Paint(g);
    const int footerRow = g->RowCount() - 1;
    TRect cell = g->CellRect(3, footerRow);
    // The footer row ends one pixel above the bottom of the client area, leaving room only for the
    // final line.
    EXPECT_EQ(cell.Bottom + 1, g->ClientHeight());  // under the last row line
    auto texts = TextsIn(cell);
    ASSERT_EQ(texts.size(), 1u) << rec->Dump();
    EXPECT_EQ(texts[0].Text, "Total");
    EXPECT_EQ(texts[0].Color, Rgb(clRed));
    // The footer font's colour applies, but the background stays clWindow because the parameter
    // event leaves this column alone.
    EXPECT_EQ(texts[0].BkColor, Rgb(clWindow));
    auto named = TextsIn(g->CellRect(2, footerRow));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Text, "six");
    EXPECT_EQ(named[0].BkColor, Rgb(clYellow));
    // Three data columns give three footer cells, each raising the draw event once.
    EXPECT_EQ(events.Drawn, 3);
}

TEST_F(GridPainting, FocusFrameIsDrawnOnceWhereItBelongs) {
    Fill();
    TDBGridGx* g = MakeGrid();
    g->SetFocus();
    ASSERT_TRUE(g->Focused());
    struct {
        const char* Name;
        bool RowSelect, DefaultDrawing, StyleFrames;
        int Frames;
    } cases[] = {
        {"current cell", false, true, true, 1},
        {"current row", true, true, true, 1},
        {"owner-drawn cells", false, false, true, 0},
        {"owner-drawn rows", true, false, true, 0},
        {"switched off in the style", false, true, false, 0},
    };
    // The default style is shared by every grid, so the last case's setting is put back at the end
    // of the test.
    TDBGridGxStyle* style = DBGridGxDefaultStyle();
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->SetOptions(c.RowSelect ? g->Options() + dgRowSelect : g->Options() - dgRowSelect);
        g->SetDefaultDrawing(c.DefaultDrawing);
        style->SetDrawFocusRect(c.StyleFrames);
        Paint(g);
        auto frames = Calls(TGdiCallKind::DrawFocusRect);
        ASSERT_EQ(static_cast<int>(frames.size()), c.Frames) << rec->Dump();
        if (c.Frames == 1) {
            // With row select, the frame spans from the first data column to the last on the
            // current row; otherwise it covers the current cell.
            TRect expected = c.RowSelect ? g->BoxRect(1, g->Row(), g->ColCount() - 1, g->Row())
                                         : g->CellRect(g->Col(), g->Row());
            EXPECT_EQ(frames[0].Rect, expected);
        }
    }
    // Restores the shared style so later tests draw focus frames again.
    style->SetDrawFocusRect(true);
}

TEST_F(GridPainting, SelectedRowsBlendWithTheHighlightInFocusedGrids) {
    Fill();
    TDBGridGx* g = MakeGrid();
    g->SetOptions(g->Options() + dgRowSelect + dgMultiSelect);
    // Records 2 and 3 are selected, then the current record goes back to 1, so row 1 is current
    // and rows 2 and 3 are only selected.
    data->SetRecNo(2);
    g->SelectedRows()->SetCurrentRowSelected(true);
    data->SetRecNo(3);
    g->SelectedRows()->SetCurrentRowSelected(true);
    data->First();
    auto background = [&](int col, int row) {
        auto t = TextsIn(g->CellRect(col, row));
        // CLR_INVALID is returned unless exactly one text call lies in the cell, so a missing or
        // doubled text fails the colour check.
        return t.size() == 1 ? t[0].BkColor : CLR_INVALID;
    };

    g->SetFocus();
    Paint(g);
    // The current row keeps the plain highlight, not the blend.
    EXPECT_EQ(background(2, 1), Rgb(clHighlight));     // the current row
    EXPECT_EQ(background(2, 2), RGB(202, 202, 234));   // a selected row: pale blend, own font
    EXPECT_EQ(TextsIn(g->CellRect(2, 2))[0].Color, Rgb(clWindowText));
    // Row 4 is neither current nor selected.
    EXPECT_EQ(background(2, 4), Rgb(clWindow));

    // Unfocused, the selection shows only with always-show-selection.
    form->SetActiveControl(nullptr);
    ::SetFocus(nullptr);
    ASSERT_FALSE(g->Focused());
    g->SetOptions(g->Options() + dgAlwaysShowSelection);
    Paint(g);
    // Unfocused, the current row uses clBtnShadow and selected rows a flat grey in place of the
    // blue blend.
    EXPECT_EQ(background(2, 1), Rgb(clBtnShadow));
    EXPECT_EQ(background(2, 2), RGB(212, 212, 212));
}

// The planet view's way: rows coloured by the owner, who then has the default content drawn.
struct TOwnerDrawing : TObject {
    TCustomDBGridGx* Grid = nullptr;
    int Calls = 0;
    TColor CurrentRowBrush = clNone, CurrentRowFont = clNone;
    void Draw(TObject*, const TRect& Rect, int DataCol, TColumnGx* Column, TGridDrawState State) {
        ++Calls;
        TCanvas* canvas = Grid->Canvas();
        // The colours are read for the first data column of record 1, before this handler changes
        // the canvas, so they are the ones the grid prepared.
        if (Grid->DataLink()->DataSet()->RecNo() == 1 && DataCol == 1) {
            CurrentRowBrush = canvas->Brush()->Color();
            CurrentRowFont = canvas->Font()->Color();
        }
        // Record 2 gets a yellow brush and a bold font, which the default drawing called next must
        // use.
        if (Grid->DataLink()->DataSet()->RecNo() == 2) {
            canvas->Brush()->SetColor(clYellow);
            canvas->Font()->SetStyle({fsBold});
        }
        // DefaultDrawColumnCell draws with whatever brush and font the handler left on the canvas.
        Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    }
};

TEST_F(GridPainting, OwnerDrawnCellsGetTheirColoursReadyAndDrawTheContentThemselves) {
    Fill();
    TDBGridGx* g = MakeGrid();
    // With default drawing off, the only content drawn for data cells is what the owner's handler
    // asks for.
    g->SetDefaultDrawing(false);
    g->SetTitleLines(3);
    g->SetOptions(g->Options() + dgRowSelect + dgMultiSelect);
    TOwnerDrawing owner;
    owner.Grid = g;
    g->OnDrawColumnCell = TDrawColumnCellEventGx(&owner, &TOwnerDrawing::Draw);
    g->SetFocus();
    Paint(g);
    // Six visible data rows times three columns gives 18 calls, one per data cell.
    EXPECT_EQ(owner.Calls, 6 * 3);
    // The highlight is in the canvas when the owner is called.
    EXPECT_EQ(owner.CurrentRowBrush, clHighlight);
    EXPECT_EQ(owner.CurrentRowFont, clHighlightText);
    // Each data cell's text comes once, from the owner's call.
    for (int row = 1; row <= 6; ++row)
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(TextsIn(g->CellRect(col, row)).size(), 1u) << col << "," << row;
    auto second = TextsIn(g->CellRect(2, 2));
    EXPECT_EQ(second[0].BkColor, Rgb(clYellow));
    EXPECT_EQ(second[0].Font.lfWeight, FW_BOLD);
    // Owner-drawn cells get no focus frame, as the focus frame test also expects.
    EXPECT_TRUE(Calls(TGdiCallKind::DrawFocusRect).empty());
}

// An owner's handler that raises on one row stops neither that row's other
// cells nor the rows below: every cell is painted, then the first fault goes
// on to the paint handling once.
struct TFailingOwner : TObject {
    TCustomDBGridGx* Grid = nullptr;
    void Draw(TObject*, const TRect& Rect, int DataCol, TColumnGx* Column, TGridDrawState State) {
        // Raises before any drawing, so only this cell, at grid column 2 of row 2, is left without
        // text.
        if (Grid->DataLink()->DataSet()->RecNo() == 2 && DataCol == 1) throw EConvertError("cannot paint");
        Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    }
};

TEST_F(GridPainting, ACellThatRaisesStopsNoOtherCell) {
    Fill();
    TDBGridGx* g = MakeGrid();
    g->SetDefaultDrawing(false);
    TFailingOwner owner;
    owner.Grid = g;
    g->OnDrawColumnCell = TDrawColumnCellEventGx(&owner, &TFailingOwner::Draw);
    // The test paints twice, so a fault in the first paint must leave nothing that alters the
    // second.
    for (int paint = 0; paint < 2; ++paint) {
        try {
            Paint(g);
            // Reaching this line means Paint returned normally and the exception was swallowed.
            ADD_FAILURE() << "the fault was dropped";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "cannot paint");
        }
        for (int row = 1; row <= 6; ++row)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(TextsIn(g->CellRect(col, row)).size(), row == 2 && col == 2 ? 0u : 1u) << col << "," << row;
        // Painting moves through the records to draw each row, and record 1 must be current again
        // once the exception has left the paint.
        EXPECT_EQ(g->DataLink()->DataSet()->RecNo(), 1);
    }
}

TEST_F(GridPainting, TwoTitleLevelsFromBarredCaptions) {
    Fill();
    TDBGridGx* g = MakeGrid();
    g->SetUseMultiTitle(true);
    // The part before the bar names the parent title; ID and Metal share the parent Place, while
    // Name has none.
    const char* captions[][2] = {{"ID", "Place|ID"}, {"Metal", "Place|Metal"}, {"Name", "Name"}};
    for (auto& c : captions) {
        TColumnGx* col = g->Columns()->Add();
        col->SetFieldName(c[0]);
        col->Title()->SetCaption(c[1]);
        col->SetWidth(60);
    }
    Paint(g);
    THeadTreeNode* leaf = g->TitleLeaf(0);
    ASSERT_NE(leaf, nullptr);
    // A leaf under a parent hangs from that parent's node, not from the root.
    ASSERT_NE(leaf->Host, g->TitleTreeRoot());
    EXPECT_EQ(leaf->Host->Text, "Place");
    EXPECT_EQ(g->TitleLeaf(2)->Host, g->TitleTreeRoot());
    // The title row holds both levels; a leaf under a parent starts lower.
    EXPECT_EQ(g->RowHeights(0), g->TitleTreeRoot()->Height - 1);

    std::vector<TGdiCall> parents;
    for (auto& t : Calls(TGdiCallKind::DrawText))
        if (t.Text == "Place") parents.push_back(t);
    ASSERT_EQ(parents.size(), 2u) << rec->Dump();
    const TRect first = g->CellRect(1, 0), second = g->CellRect(2, 0);
    // Subtracting a negated margin adds it, so the laid-out text's left edge is the first cell's
    // left plus 2.
    EXPECT_EQ(parents[0].Rect.Left - (-parents[0].LeftMargin), first.Left + 2);
    // Both calls lay out the same text rectangle once margins are applied, so the two pieces join
    // into a single caption across both columns.
    EXPECT_EQ(parents[0].Rect.Left + parents[0].LeftMargin, parents[1].Rect.Left + parents[1].LeftMargin);
    EXPECT_EQ(parents[0].Rect.Right - parents[0].RightMargin, parents[1].Rect.Right - parents[1].RightMargin);
    EXPECT_EQ(parents[1].Rect.Right - parents[1].RightMargin, second.Right - 2);
    // The summed margins are negative, so at least one piece's layout reaches beyond its cell.
    EXPECT_LT(parents[0].LeftMargin + parents[0].RightMargin + parents[1].LeftMargin + parents[1].RightMargin, 0);
}

TEST_F(GridPainting, LineColours) {
    Fill();
    TDBGridGx* g = MakeGrid();
    auto penColours = [&] {
        std::vector<COLORREF> colours;
        for (auto& p : Calls(TGdiCallKind::PolyPolyline)) colours.push_back(p.Pen.Color);
        return colours;
    };
    Paint(g);
    auto colours = penColours();
    // With the default colours, both light grey (0xC0C0C0) and black lines are drawn.
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0xC0C0C0u), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x000000u), colours.end());
    g->SetColor(clSilver);
    Paint(g);
    colours = penColours();
    // On a silver grid the 0xC0C0C0 lines turn 0x808080, so line colours follow the grid's colour.
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x808080u), colours.end());
    EXPECT_EQ(std::find(colours.begin(), colours.end(), 0xC0C0C0u), colours.end());
}

struct TThrowingOwner : TObject {
    TCustomDBGridGx* Grid = nullptr;
    void Draw(TObject*, const TRect&, int, TColumnGx*, TGridDrawState) {
        // Raises on record 3 without drawing anything.
        if (Grid->DataLink()->DataSet()->RecNo() == 3) throw Exception("owner failed");
    }
};

TEST_F(GridPainting, AFailingOwnerLeavesTheActiveRecordInPlace) {
    Fill();
    TDBGridGx* g = MakeGrid();
    data->SetRecNo(2);
    // Painting steps the data link through the visible records, so its active record is saved to
    // compare once the paint has failed.
    const int active = g->DataLink()->ActiveRecord();
    TThrowingOwner owner;
    owner.Grid = g;
    g->OnDrawColumnCell = TDrawColumnCellEventGx(&owner, &TThrowingOwner::Draw);
    EXPECT_THROW(Paint(g), Exception);
    EXPECT_EQ(g->DataLink()->ActiveRecord(), active);
    EXPECT_EQ(data->RecNo(), 2);
    // The field still reads the second record's value, so the data set really points at record 2
    // again.
    EXPECT_EQ(data->FieldByName("Name")->AsString(), "Planet 2");
}

}  // namespace

namespace {

TEST_F(GridPainting, PressedTitleButtonSinksAndShiftsItsCaption) {
    Fill();
    TDBGridGx* g = MakeGrid();
    TColumnGx* name = g->Columns()->Items(1);
    name->Title()->SetTitleButton(true);
    // Paints the grid and reports the caption's output point and the DrawEdge flags of the title
    // cell; an ASSERT failure inside only returns from this lambda.
    auto captionAndEdge = [&](int& left, int& top, UINT& edge) {
        Paint(g);
        TRect cell = g->CellRect(2, 0);
        auto texts = TextsIn(cell);
        ASSERT_EQ(texts.size(), 1u) << rec->Dump();
        left = texts[0].Points.at(0).X;
        top = texts[0].Points.at(0).Y;
        auto edges = Calls(TGdiCallKind::DrawEdge);
        auto e = std::find_if(edges.begin(), edges.end(), [&](const TGdiCall& c) { return c.Rect == cell; });
        ASSERT_NE(e, edges.end());
        edge = e->Flags;
    };
    int left = 0, top = 0, pressedLeft = 0, pressedTop = 0;
    UINT edge = 0, pressedEdge = 0;
    captionAndEdge(left, top, edge);
    // The press lands in the middle of the Name title cell, 5 pixels down, inside the title row.
    const TPoint at = TPoint((g->CellRect(2, 0).Left + g->CellRect(2, 0).Right) / 2, 5);
    // The button is held down while the second paint runs, so the title is painted in its pressed
    // state.
    g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
    captionAndEdge(pressedLeft, pressedTop, pressedEdge);
    // Releasing afterwards leaves the grid unpressed for later tests.
    g->Perform(WM_LBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    EXPECT_EQ(edge, static_cast<UINT>(BDR_RAISEDINNER));
    EXPECT_EQ(pressedEdge, static_cast<UINT>(BDR_SUNKENINNER));
    // A one-line title moves by one pixel each way.
    EXPECT_EQ(pressedLeft, left + 1);
    EXPECT_EQ(pressedTop, top + 1);
}

class TBufferedGrid : public TDBGridGx {
public:
    using TDBGridGx::TDBGridGx;
    bool Buffer = true;
    // Lets the test decide on each paint whether the grid asks for buffered painting.
    bool NeedsBufferedPaint() override { return Buffer; }
};

TEST_F(GridPainting, BufferedPaintingOnceNeededStaysOn) {
    Fill();
    auto* g = MakeGrid<TBufferedGrid>();
    // Before any paint, buffering is off.
    EXPECT_FALSE(g->BufferedPaint());
    PaintWindowNow(form->Handle());
    EXPECT_TRUE(g->BufferedPaint());
    // What the buffer painted reached the window.
    TRect title = g->CellRect(2, 0);
    // Reads pixels from the window itself, so this checks what the buffer copied out, not what was
    // recorded.
    EXPECT_EQ(GetWindowPixel(g->Handle(), title.Left + 3, title.Top + 3), Rgb(clBtnFace));
    TRect data = g->CellRect(2, 3);
    EXPECT_EQ(GetWindowPixel(g->Handle(), data.Right - 2, data.Top + 1), Rgb(clWindow));
    g->Buffer = false;
    g->Invalidate();
    PaintWindowNow(form->Handle());
    // Having needed the buffer once, the grid keeps it after NeedsBufferedPaint returns false.
    EXPECT_TRUE(g->BufferedPaint());
}

TEST_F(GridPainting, DefaultContentByColumnKind) {
    Fill();
    TDBGridGx* g = MakeGrid();
    TColumnGx* id = g->Columns()->Items(0);
    TCanvas* canvas = g->Canvas();
    // The canvas is attached to the recording device context directly, so DefaultDrawColumnCell
    // can be called outside a paint; it is detached at the end.
    canvas->SetHandle(dc);
    // The lime brush should become the text's background, showing that the default content uses
    // the canvas brush as it stands.
    canvas->Brush()->SetColor(clLime);
    // The cell is 80 by 20; with a 3D frame the filled area shrinks by one pixel on each side,
    // from 10,10,90,30 to 11,11,89,29.
    const TRect cell(10, 10, 90, 30);
    struct {
        const char* Name;
        bool Footer3D, Checkboxes;
        TRect Filled;
    } cases[] = {
        {"text: margins of 2", false, false, TRect(10, 10, 90, 30)},
        {"text inside a 3D frame: margins of 1", true, false, TRect(11, 11, 89, 29)},
        {"check box", false, true, TRect(10, 10, 90, 30)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->SetOptionsGx(c.Footer3D ? g->OptionsGx() + dghFooter3D : g->OptionsGx() - dghFooter3D);
        id->SetCheckboxes(c.Checkboxes);
        // Clearing the recorder leaves only this call's drawing to check.
        rec->Clear();
        // Data column 0 with the ID column on the current record 1 gives the text "1".
        g->DefaultDrawColumnCell(cell, 0, id, TGridDrawState());
        if (c.Checkboxes) {
            auto fills = Calls(TGdiCallKind::FillRect);
            ASSERT_FALSE(fills.empty());
            EXPECT_EQ(fills[0].Rect, c.Filled);
            EXPECT_TRUE(TextsIn(cell).empty());
            // Besides the background fill, at least one more call draws the box.
            EXPECT_GT(rec->Calls().size(), 1u);  // the box itself
        } else {
            auto texts = TextsIn(cell);
            ASSERT_EQ(texts.size(), 1u) << rec->Dump();
            EXPECT_EQ(texts[0].Text, "1");
            EXPECT_EQ(texts[0].SourceRect, c.Filled);
            EXPECT_EQ(texts[0].BkColor, Rgb(clLime));
        }
    }
    canvas->SetHandle(nullptr);
}

TEST_F(GridPainting, RequiredMarkAndHiddenDuplicates) {
    // The field is defined before Fill so every record has an Owner value to set.
    data->FieldDefs()->Add("Owner", ftString, 20);
    Fill(4);
    for (int i = 1; i <= 4; ++i) {
        data->SetRecNo(i);
        data->Edit();
        // Records 1 and 2 get Ann and records 3 and 4 get Bob, so rows 2 and 4 repeat the value
        // above them.
        data->FieldByName("Owner")->SetAsString(i <= 2 ? "Ann" : "Bob");
        data->Post();
    }
    data->First();
    TDBGridGx* g = MakeGrid();
    // Items(3) is the Owner column, shown at grid column 4.
    TColumnGx* owner = g->Columns()->Items(3);
    owner->SetHideDuplicates(true);
    owner->SetHighlightRequired(true);
    Paint(g);
    auto textOf = [&](int row) {
        auto t = TextsIn(g->CellRect(4, row));
        // Returns "?" when no text was drawn at all, so blank output ("") and no output stay
        // apart.
        return t.empty() ? AnsiString("?") : t[0].Text;
    };
    EXPECT_EQ(textOf(1), "Ann");
    EXPECT_EQ(textOf(2), "");
    EXPECT_EQ(textOf(3), "Bob");
    EXPECT_EQ(textOf(4), "");
    // The row line above a hidden duplicate is painted over in the column's colour.
    auto lines = Calls(TGdiCallKind::LineTo);
    TRect second = g->CellRect(4, 2);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TGdiCall& l) {
        // The painted-over line starts at the cell's left edge, one pixel above the row, in
        // clWindow.
        return l.Points.at(0) == TPoint(second.Left, second.Top - 1) && l.Pen.Color == Rgb(clWindow);
    }));

    // An empty required field of the record being edited is underlined in red dots.
    data->FieldByName("Owner")->SetRequired(true);
    data->Edit();
    // Clears the Owner of record 1, the current record after First, while it is being edited.
    data->FieldByName("Owner")->Clear();
    Paint(g);
    lines = Calls(TGdiCallKind::LineTo);
    TRect first = g->CellRect(4, 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TGdiCall& l) {
        // 0x0000FF is red in COLORREF byte order; the dotted line starts 2 pixels in from the left
        // on the cell's bottom pixel row.
        return l.Pen.Color == 0x0000FFu && (l.Pen.Style & PS_STYLE_MASK) == PS_DOT &&
               l.Points.at(0) == TPoint(first.Left + 2, first.Bottom - 1);
    })) << rec->Dump();
    // Cancelling restores the record for later tests.
    data->Cancel();
}

}  // namespace

namespace {

TEST_F(GridPainting, FooterTexts) {
    Fill(3);
    TDBGridGx* g = MakeGrid();
    g->SetFooterRowCount(1);
    // Sum, average and count footers take their values from the active sum list.
    g->SumList()->SetActive(true);
    TColumnGx* metal = g->Columns()->Items(2);
    TColumnFooterGx* footer = metal->Footer();
    struct {
        TColumnFooterValueTypeGx Type;
        const char* Field;
        const char* Format;
        const char* Text;
    } cases[] = {
        {fvtSum, "", "", "600"},
        {fvtSum, "", "#,##0.0", "600.0"},
        {fvtAvg, "Metal", "", "200"},
        {fvtCount, "", "", "3"},
        {fvtFieldValue, "Name", "", "Planet 1"},
        // A footer naming a missing field shows nothing rather than failing each paint.
        {fvtFieldValue, "Nowhere", "", ""},
        {fvtNon, "", "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        footer->SetValueType(c.Type);
        footer->SetFieldName(c.Field);
        footer->SetDisplayFormat(c.Format);
        // Each case recalculates the sum list before reading, so the value reflects that case's
        // type, field and format.
        g->SumList()->RecalcAll();
        // Row 0 is the only footer row, since the footer row count is 1.
        EXPECT_EQ(g->GetFooterValue(0, metal), c.Text);
    }
    footer->SetValueType(fvtStaticText);
    footer->SetValue("fixed");
    // Static text is shown as set, whatever the sum list holds.
    EXPECT_EQ(g->GetFooterValue(0, metal), "fixed");
    // A sum of a field the data set lacks counts nothing and reads 0, with the sum list on.
    footer->SetValueType(fvtSum);
    footer->SetFieldName("Nowhere");
    EXPECT_NO_THROW(g->SumList()->RecalcAll());
    EXPECT_EQ(g->GetFooterValue(0, metal), "0");
    EXPECT_NO_THROW(Paint(g));
}

}  // namespace
