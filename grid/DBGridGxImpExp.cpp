// The walks that writers and readers share: which records and columns a
// selection covers, the footer sums gathered on the way, the insert and
// append loops of a paste; and the clipboard operations over them.
#include "grid/DBGridGxImpExp.h"

#include <cmath>

#include "grid/GxLibVCL.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// The visible columns among Columns[From..To].
void VisibleColumnsBetween(TCustomDBGridGx* Grid, int From, int To, TColumnsGxList& List) {
    // From is clamped to 0 and To to the last column; From greater than To yields no columns.
    TDBGridColumnsGx* columns = Grid->Columns();
    for (int i = std::max(0, From); i <= To && i < columns->Count(); ++i)
        if (columns->Items(i)->Visible()) List.Add(columns->Items(i));
}

void CopyColumns(TColumnsGxList* From, TColumnsGxList& To) {
    for (int i = 0; i < From->Count(); ++i) To.Add(From->Items(i));
}

// The columns a selection kind covers.
void SelectionColumns(TCustomDBGridGx* Grid, TDBGridGxSelectionType Kind, TColumnsGxList& List) {
    switch (Kind) {
        case gstRectangle: {
            TDBGridGxSelectionRect* rect = Grid->Selection()->Rect();
            VisibleColumnsBetween(Grid, rect->LeftCol(), rect->RightCol(), List);
            break;
        }
        // The selected columns are copied as the selection holds them, without a visibility check.
        case gstColumns: CopyColumns(Grid->Selection()->Columns(), List); break;
        // Record-bookmark, whole-grid and any other kinds all use every visible column.
        default: CopyColumns(Grid->VisibleColumns(), List); break;
    }
}

bool IsRectangleEnd(TDataSet* DataSet, const TBookmarkStr& BottomRow) {
    return DataSet->CompareBookmarks(DataSet->Bookmark(), BottomRow) == 0;
}

// Visits the records a selection kind covers, in order: the selected rows,
// the rectangle's rows from its top to its bottom, or every record from the
// first. GoOn is asked before each record.
template <class Visit, class GoOn>
void ForEachSelectedRecord(TCustomDBGridGx* Grid, TDBGridGxSelectionType Kind, TDataSet* DataSet, Visit VisitRecord,
                           GoOn GoingOn) {
    switch (Kind) {
        case gstRecordBookmarks: {
            TBookmarkListGx* rows = Grid->SelectedRows();
            for (int i = 0; i < rows->Count() && GoingOn(); ++i) {
                DataSet->GotoBookmark(rows->Items(i));
                VisitRecord();
            }
            break;
        }
        // The bottom row is visited and ends the walk; if it is never reached the walk runs on to
        // the end of the data set.
        case gstRectangle: {
            TDBGridGxSelectionRect* rect = Grid->Selection()->Rect();
            const TBookmarkStr bottom = rect->BottomRow();
            DataSet->GotoBookmark(rect->TopRow());
            while (!DataSet->Eof() && GoingOn()) {
                VisitRecord();
                if (IsRectangleEnd(DataSet, bottom)) break;
                DataSet->Next();
            }
            break;
        }
        default:
            DataSet->First();
            while (!DataSet->Eof() && GoingOn()) {
                VisitRecord();
                DataSet->Next();
            }
            break;
    }
}

template <class Visit>
void ForEachSelectedRecord(TCustomDBGridGx* Grid, TDBGridGxSelectionType Kind, TDataSet* DataSet, Visit VisitRecord) {
    // The overload without a condition never stops early.
    ForEachSelectedRecord(Grid, Kind, DataSet, VisitRecord, [] { return true; });
}

// The field a paste or a clear writes for Column, with the data set put into
// edit; nullptr when the column or the data set cannot be changed.
TField* EditableValueField(TColumnGx* Column, TDataSet* DataSet) {
    // Called once per column; Edit is called on each, and the field is returned only if the data
    // set really entered edit or insert state.
    if (!Column || !Column->CanModify(false)) return nullptr;
    TField* field = ColumnValueField(Column, DataSet);
    if (!field || !DataSet->CanModify()) return nullptr;
    DataSet->Edit();
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert ? field : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writers

TDBGridGxExport::TDBGridGxExport() : ColCellParams(new TColCellParamsGx()) {}

TDBGridGxExport::~TDBGridGxExport() { delete ColCellParams; }

void TDBGridGxExport::Write(const AnsiString& Text) {
    // Empty text writes nothing.
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

bool TDBGridGxExport::NothingToExport(bool IsExportAll) {
    // With no selection only an export of everything proceeds.
    return !DBGrid || !DBGrid->DataLinkActive() || (!IsExportAll && DBGrid->Selection()->SelectionType() == gstNon);
}

void TDBGridGxExport::ExportToStream(TStream* AStream, bool IsExportAll) {
    Stream = AStream;
    if (NothingToExport(IsExportAll)) return;
    const TDBGridGxSelectionType kind = IsExportAll ? gstAll : DBGrid->Selection()->SelectionType();
    TDataSet* ds = DBGrid->DataLink()->DataSet();
    TColumnsGxList columns;
    {
        // Controls stay disabled and the grid's bookmark is restored as the block ends, also on an
        // exception; WriteSuffix runs after both.
        TControlsDisabled<TDataSet> disabled(ds);
        DBGrid->SaveBookmark();
        auto restore = MakeScopeGuard([this] { DBGrid->RestoreBookmark(); });
        SelectionColumns(DBGrid, kind, columns);
        ExpCols = &columns;
        const int footerRows = std::max(0, DBGrid->FooterRowCount());
        // One footer total per footer row and exported column, stored row by row. Example: 2
        // footer rows and 3 columns give 6 entries, and column 2 of footer row 1 is entry 5.
        FooterValues.assign(static_cast<size_t>(footerRows * columns.Count()), TSumAmount());
        WritePrefix();
        if (DBGrid->Options().Contains(dgTitles)) WriteTitle(ExpCols);
        WriteRecords(kind, ds);
        for (int footerNo = 0; footerNo < footerRows; ++footerNo) WriteFooter(ExpCols, footerNo);
    }
    WriteSuffix();
    ExpCols = nullptr;
}

void TDBGridGxExport::WriteRecords(TDBGridGxSelectionType Kind, TDataSet* DataSet) {
    ForEachSelectedRecord(DBGrid, Kind, DataSet, [&] {
        AccumulateFooters();
        WriteRecord(ExpCols);
    });
}

void TDBGridGxExport::AccumulateFooters() {
    TDataSet* ds = DBGrid->DataLink()->DataSet();
    const int count = ExpCols->Count();
    // The footer row count is recovered from the vector's size; with no columns the vector is
    // empty and max(1, count) avoids dividing by zero.
    const int footerRows = static_cast<int>(FooterValues.size()) / std::max(1, count);
    for (int row = 0; row < footerRows; ++row) {
        for (int i = 0; i < count; ++i) {
            TColumnGx* column = ExpCols->Items(i);
            TColumnFooterGx* footer = column->UsedFooter(row);
            if (!footer) continue;
            TField* field = ds->FindField(footer->SumFieldName());
            if (!field) continue;
            TSumAmount& entry = FooterValues[static_cast<size_t>(i + row * count)];
            // A sum adds the field's value and a count adds 1 for each record whose footer field
            // exists; other value types are not gathered here and FooterText asks the grid for
            // them.
            if (footer->ValueType() == fvtSum)
                entry += TSumAmount::Of(field);
            else if (footer->ValueType() == fvtCount)
                entry += TSumAmount::Whole(1);
        }
    }
}

void TDBGridGxExport::DataCellParams(TColumnGx* Column, TFont& Font, TColCellParamsGx* Params) {
    // -1 for row and column marks a cell that is not on screen.
    Params->Row = -1;
    Params->Col = -1;
    Params->State = TGridDrawState();
    Params->Font = &Font;
    Params->Alignment = Column->Alignment();
    Params->ImageIndex = Column->GetImageIndex();
    Params->CheckboxState = Column->GetCheckboxState();
    Params->Text = Column->GetDisplayText();
    CellEventParams(Column, Font, Params->Background);
    const TColor background = Params->Background;
    // The column's own parameters may change font, text and alignment, but the background from the
    // cell-params event is put back afterwards.
    Column->GetColCellParams(false, Params);
    Params->Background = background;
}

void TDBGridGxExport::WriteRecord(TColumnsGxList* ColumnsList) {
    for (int i = 0; i < ColumnsList->Count(); ++i) {
        TColumnGx* column = ColumnsList->Items(i);
        TFont font;
        TColCellParamsGx* p = ColCellParams;
        DataCellParams(column, font, p);
        WriteDataCell(column, p);
        // The shared params object must not keep a pointer to the loop's local font once it is
        // destroyed.
        p->Font = nullptr;
    }
}

void TDBGridGxExport::CellEventParams(TColumnGx* Column, TFont& Font, TColor& Background) {
    Font.Assign(Column->Font());
    Background = Column->Color();
    if (DBGrid->OnGetCellParams) DBGrid->OnGetCellParams(DBGrid, Column, &Font, Background, TGridDrawState());
}

AnsiString TDBGridGxExport::FooterText(TColumnGx* Column, int ColumnPos, int FooterNo) {
    TColumnFooterGx* footer = Column->UsedFooter(FooterNo);
    if (!footer) return AnsiString();
    const TSumAmount& value = FooterValues[static_cast<size_t>(ColumnPos + FooterNo * ExpCols->Count())];
    if (footer->ValueType() == fvtCount) {
        const double count = value.ToDouble();
        // With no display format the count is written by FloatToStr.
        return footer->DisplayFormat().empty() ? FloatToStr(count) : FormatFloat(footer->DisplayFormat(), count);
    }
    if (footer->ValueType() == fvtSum) {
        TField* field = DBGrid->DataLink()->DataSet()->FindField(footer->SumFieldName());
        // A sum footer whose field cannot be found is written as "0".
        if (!field) return "0";
        return FooterAggregateTextGx(footer, field, value);
    }
    return DBGrid->GetFooterValue(FooterNo, Column);
}

void TDBGridGxExport::FooterCellParams(TColumnGx* Column, int ColumnPos, int FooterNo, TFooterCell& Cell) {
    TColumnFooterGx* footer = Column->UsedFooter(FooterNo);
    Cell.Font.Assign(footer ? footer->Font() : DBGrid->FooterFont());
    Cell.Background = footer ? footer->Color() : DBGrid->FooterColor();
    Cell.Alignment = footer ? footer->Alignment() : taLeftJustify;
    Cell.Text = FooterText(Column, ColumnPos, FooterNo);
    // The event sees the defaults and may change font, colour, alignment and text before the cell
    // is written.
    if (DBGrid->OnGetFooterParams)
        DBGrid->OnGetFooterParams(DBGrid, Column->Index(), FooterNo, Column, &Cell.Font, Cell.Background,
                                  Cell.Alignment, TGridDrawState(), Cell.Text);
}

void TDBGridGxExport::WriteFooter(TColumnsGxList* ColumnsList, int FooterNo) {
    for (int i = 0; i < ColumnsList->Count(); ++i) {
        TColumnGx* column = ColumnsList->Items(i);
        TFooterCell cell;
        FooterCellParams(column, i, FooterNo, cell);
        WriteFooterCell(i, FooterNo, column, &cell.Font, cell.Background, cell.Alignment, cell.Text);
    }
}

void TDBGridGxExport::ExportToFile(const AnsiString& FileName, bool IsExportAll) {
    TStringStream bytes;
    // The whole export is built in memory first, so if it throws the file is never written.
    ExportToStream(&bytes, IsExportAll);
    WriteFileAtomically(FileName, bytes.DataString());
}

// ---------------------------------------------------------------------------
// Readers

void TDBGridGxImport::ReadRecord(TColumnsGxList* ColumnsList) {
    for (int i = 0; i < ColumnsList->Count(); ++i) ReadDataCell(ColumnsList->Items(i));
}

TField* TDBGridGxImport::EditTarget(TColumnGx* Column) {
    return EditableValueField(Column, DBGrid->DataLink()->DataSet());
}

void TDBGridGxImport::InsertRecords(bool AppendMode) {
    TDataSet* ds = DBGrid->DataLink()->DataSet();
    // Eof is set by the reader when input runs out.
    while (!Eof) {
        const int64_t before = Stream->Position();
        if (AppendMode) ds->Append();
        else ds->Insert();
        ReadRecord(ImpCols);
        // If reading a record consumed no input, that record is cancelled and the loop stops.
        if (Stream->Position() == before) {
            // Input that gives no record would append empty ones for ever.
            ds->Cancel();
            break;
        }
        ds->Post();
        // In insert mode, moving past the posted record makes the next Insert land after it, so
        // pasted records keep their order.
        if (!AppendMode) ds->Next();
    }
}

void TDBGridGxImport::ImportFromStream(TStream* AStream, bool IsImportAll) {
    Stream = AStream;
    Eof = false;
    if (!DBGrid || !DBGrid->DataLinkActive()) return;
    TDataSet* ds = DBGrid->DataLink()->DataSet();
    if (IsImportAll) {
        // A whole-grid paste drops the selection and starts from the first record and the first
        // visible column.
        DBGrid->Selection()->Clear();
        ds->First();
        TColumnsGxList* visible = DBGrid->VisibleColumns();
        if (visible->Count() > 0) DBGrid->SetSelectedIndex(visible->Items(0)->Index());
    }
    // A data set already at its end is filled by appending instead of inserting.
    bool appendMode = ds->Eof();
    bool insertMode = ds->State() == dsInsert;
    // A data set already in insert state gets its records inserted in place, and no bookmark is
    // saved or restored around it.
    if (!insertMode) DBGrid->SaveBookmark();
    TColumnsGxList columns;
    ImpCols = &columns;
    {
        TControlsDisabled<TDataSet> disabled(ds);
        // insertMode is captured by reference, so the switch to appending below also keeps the
        // bookmark from being restored and the cursor stays on the appended records.
        auto restore = MakeScopeGuard([&] {
            if (!insertMode) DBGrid->RestoreBookmark();
        });
        const TDBGridGxSelectionType kind = DBGrid->Selection()->SelectionType();
        if (kind == gstNon) {
            const int selected = DBGrid->SelectedIndex();
            // With no selection the paste fills columns from the selected one to the last visible
            // one.
            VisibleColumnsBetween(DBGrid, selected, DBGrid->Columns()->Count() - 1, columns);
        } else {
            SelectionColumns(DBGrid, kind, columns);
        }
        ReadPrefix();
        if (insertMode) {
            InsertRecords(appendMode);
        } else {
            switch (kind) {
                case gstRecordBookmarks:
                case gstRectangle:
                case gstColumns:
                case gstAll:
                    // Walks the selection's records, overwriting their columns until the input
                    // ends.
                    ForEachSelectedRecord(DBGrid, kind, ds, [this] { ReadRecord(ImpCols); }, [this] { return !Eof; });
                    break;
                case gstNon:
                    // Goes back to the record that was current when the bookmark was saved, and
                    // overwrites records downward from there.
                    DBGrid->RestoreBookmark();
                    while (!ds->Eof() && !Eof) {
                        ReadRecord(ImpCols);
                        ds->Next();
                    }
                    // Input left over after the last record is appended only when the grid allows
                    // appending.
                    if (DBGrid->AllowedOperations().Contains(alopAppendGx)) {
                        insertMode = true;
                        appendMode = true;
                        InsertRecords(true);
                    }
                    break;
            }
        }
    }
    ReadSuffix();
    ImpCols = nullptr;
}

void TDBGridGxImport::ImportFromFile(const AnsiString& FileName, bool IsImportAll) {
    // Others may read the file during the import but not write it.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    ImportFromStream(&file, IsImportAll);
}

// ---------------------------------------------------------------------------
// Routines

TField* ColumnValueField(TColumnGx* Column, TDataSet* DataSet) {
    TField* field = Column->Field();
    // For a lookup field the paste or clear targets the data set field named by its key fields; a
    // lookup without key fields gives nullptr.
    if (field && field->Lookup()) return field->KeyFields().empty() ? nullptr : DataSet->FindField(field->KeyFields());
    return field;
}

void WriteGridToExportStream(TDBGridGxExportClass ExportClass, TCustomDBGridGx* Grid, TStream* Stream,
                             bool IsExportAll) {
    // The exporter is created by the class function and deleted when this call ends.
    std::unique_ptr<TDBGridGxExport> exporter = ExportClass();
    exporter->DBGrid = Grid;
    exporter->ExportToStream(Stream, IsExportAll);
}

void ReadGridFromImportStream(TDBGridGxImportClass ImportClass, TCustomDBGridGx* Grid, TStream* Stream,
                              bool IsImportAll) {
    std::unique_ptr<TDBGridGxImport> importer = ImportClass();
    importer->DBGrid = Grid;
    importer->ImportFromStream(Stream, IsImportAll);
}

namespace {

struct TGridFormats {
    TClipboardFormat Binary, Csv, Rtf;
};

const TGridFormats& GridFormats() {
    // Formats are registered on the first call only; registering a name the system already knows
    // returns the same format id.
    static const TGridFormats formats = [] {
        TGridFormats f;
        f.Binary = RegisterClipboardFormat("VCLDBIF");
        f.Csv = RegisterClipboardFormat("Csv");
        f.Rtf = RegisterClipboardFormat("Rich Text Format");
        return f;
    }();
    return formats;
}

TDataSet* GridDataSet(TCustomDBGridGx* Grid) {
    TDataSource* source = Grid->DataSource();
    // nullptr when the grid has no data source.
    return source ? source->DataSet() : nullptr;
}

void PutExportOnClipboard(TDBGridGxExportClass ExportClass, TCustomDBGridGx* Grid, bool IsWholeGrid,
                          TClipboardFormat Format, bool ZeroEnded, TMemoryStreamGx& Stream) {
    // One stream is reused for every format, so it is cleared before each export.
    Stream.Clear();
    WriteGridToExportStream(ExportClass, Grid, &Stream, IsWholeGrid);
    // The text formats get a terminating zero byte; the binary format does not.
    if (ZeroEnded) {
        const char zero = 0;
        Stream.WriteBuffer(&zero, 1);
    }
    // Plain text goes through PutUnicodeTextOnClipboard; the other formats are placed as raw
    // bytes.
    if (Format == CF_TEXT) PutUnicodeTextOnClipboard(&Stream);
    else PutStreamOnClipboard(Format, &Stream);
}

bool ConfirmGridDelete(TCustomDBGridGx* Grid, TDBGridGxSelectionType Kind) {
    // Without dgConfirmDelete every delete goes ahead unasked.
    if (!Grid->Options().Contains(dgConfirmDelete)) return true;
    AnsiString question;
    switch (Kind) {
        case gstRecordBookmarks:
            question = Grid->SelectedRows()->Count() >= 2 ? "Delete all selected records?" : "Delete record?";
            break;
        case gstRectangle: question = SClearSelectedCellsGx(); break;
        // Every record goes: as grave as deleting selected ones.
        case gstAll: question = "Delete all selected records?"; break;
        // Column selections and any other kinds are never asked about.
        default: return true;
    }
    // Only Cancel refuses; OK or closing the dialog any other way confirms.
    return MessageDlg(question, mtConfirmation, MsgDlgButtons({mbOK, mbCancel})) != mrCancel;
}

void ClearRecordColumns(TDataSet* DataSet, TColumnsGxList& Columns) {
    for (int i = 0; i < Columns.Count(); ++i)
        if (TField* field = EditableValueField(Columns.Items(i), DataSet)) field->Clear();
}

}  // namespace

void PutStreamOnClipboard(TClipboardFormat Format, TMemoryStream* Stream) {
    // Places the whole stream, whatever its current position.
    Clipboard()->SetBuffer(Format, Stream->Memory(), static_cast<size_t>(Stream->Size()));
}

void GetStreamFromClipboard(TClipboardFormat Format, TStream* Stream) {
    std::string block;
    // When the format is absent or cannot be read the stream is left unchanged; otherwise the
    // block is appended at its end.
    if (!Clipboard()->HasFormat(Format) || !Clipboard()->GetBuffer(Format, block)) return;
    Stream->Seek(0, soEnd);
    Stream->WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
}

void PutUnicodeTextOnClipboard(TMemoryStream* Stream) {
    // The platform's plain text is the system's Unicode text, converted from the code page.
    Clipboard()->SetBuffer(CF_TEXT, Stream->Memory(), static_cast<size_t>(Stream->Size()));
}

TClipboardFormat CF_VCLDBIF() { return GridFormats().Binary; }
TClipboardFormat CF_CSV() { return GridFormats().Csv; }
TClipboardFormat CF_RTF() { return GridFormats().Rtf; }

void GridCopyToClipboard(TCustomDBGridGx* Grid, bool IsWholeGrid) {
    const TGridFormats& formats = GridFormats();
    TClipboard* clipboard = Clipboard();
    // The clipboard stays open across all four formats and is closed as the function ends, on an
    // exception too.
    clipboard->Open();
    auto close = MakeScopeGuard([clipboard] { clipboard->Close(); });
    TDataSet* ds = GridDataSet(Grid);
    std::unique_ptr<TControlsDisabled<TDataSet>> disabled;
    // Controls are disabled only when the grid has a data set.
    if (ds) disabled = std::make_unique<TControlsDisabled<TDataSet>>(ds);
    TMemoryStreamGx stream;
    stream.SetCapacityStep(65536);
    // Plain text, CSV, RTF and the binary format are placed in that order, each by its own export
    // of the same selection.
    PutExportOnClipboard(ExportClassOf<TDBGridGxExportAsText>(), Grid, IsWholeGrid, CF_TEXT, true, stream);
    PutExportOnClipboard(ExportClassOf<TDBGridGxExportAsCSV>(), Grid, IsWholeGrid, formats.Csv, true, stream);
    PutExportOnClipboard(ExportClassOf<TDBGridGxExportAsRTF>(), Grid, IsWholeGrid, formats.Rtf, true, stream);
    PutExportOnClipboard(ExportClassOf<TDBGridGxExportAsVCLDBIF>(), Grid, IsWholeGrid, formats.Binary, false,
                         stream);
}

void GridPasteFromClipboard(TCustomDBGridGx* Grid, bool IsWholeGrid) {
    const TGridFormats& formats = GridFormats();
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    auto close = MakeScopeGuard([clipboard] { clipboard->Close(); });
    TDBGridGxImportClass reader = nullptr;
    TMemoryStream stream;
    // The binary format is preferred; text is read only when no binary data was found.
    GetStreamFromClipboard(formats.Binary, &stream);
    if (stream.Size() > 0) {
        reader = ImportClassOf<TDBGridGxImportAsVCLDBIF>();
    } else if (clipboard->HasFormat(CF_TEXT)) {
        GetStreamFromClipboard(CF_TEXT, &stream);
        reader = ImportClassOf<TDBGridGxImportAsText>();
    }
    if (!reader) return;
    // Reading starts from the beginning because GetStreamFromClipboard appended at the end.
    stream.SetPosition(0);
    ReadGridFromImportStream(reader, Grid, &stream, IsWholeGrid);
}

void GridCutToClipboard(TCustomDBGridGx* Grid, bool IsWholeGrid) {
    GridCopyToClipboard(Grid, IsWholeGrid);
    // The delete asks for confirmation after the copy, so a refused delete leaves the copied data
    // on the clipboard with the records untouched.
    GridDeleteSelection(Grid, IsWholeGrid);
}

void GridDeleteSelection(TCustomDBGridGx* Grid, bool IsWholeGrid) {
    TDataSet* ds = GridDataSet(Grid);
    if (!ds || !Grid->DataLinkActive()) return;
    const TDBGridGxSelectionType kind = IsWholeGrid ? gstAll : Grid->Selection()->SelectionType();
    if (kind == gstNon || !ConfirmGridDelete(Grid, kind)) return;
    // The saved bookmark is restored only for rectangle and column clears; after deleting records
    // the cursor stays where the deletes left it.
    Grid->SaveBookmark();
    TControlsDisabled<TDataSet> disabled(ds);
    switch (kind) {
        case gstRecordBookmarks: {
            // Copied first: the list follows the data set's deletes.
            std::vector<TBookmarkStr> rows;
            for (int i = 0; i < Grid->SelectedRows()->Count(); ++i) rows.push_back(Grid->SelectedRows()->Items(i));
            for (const TBookmarkStr& row : rows) {
                // Bookmarks that no longer point to a record are skipped.
                if (!ds->BookmarkValid(row)) continue;
                ds->GotoBookmark(row);
                ds->Delete();
            }
            Grid->Selection()->Clear();
            break;
        }
        case gstRectangle:
        case gstColumns: {
            auto restore = MakeScopeGuard([Grid] { Grid->RestoreBookmark(); });
            TColumnsGxList columns;
            SelectionColumns(Grid, kind, columns);
            // Clears the selected columns' fields in each covered record.
            ForEachSelectedRecord(Grid, kind, ds, [&] { ClearRecordColumns(ds, columns); });
            break;
        }
        case gstAll:
            ds->First();
            while (!ds->Eof() && !ds->IsEmpty()) {
                const int before = ds->RecordCount();
                ds->Delete();
                // Stops when a delete does not lower the record count, so the loop cannot run
                // without end.
                if (ds->RecordCount() >= before) break;
            }
            break;
        default: break;
    }
}

void RegisterGridClipboardRoutines() {
    // Registers the clipboard formats before the hooks can be used.
    GridFormats();
    TDBGridGxClipboardHooks hooks;
    hooks.Copy = GridCopyToClipboard;
    hooks.Cut = GridCutToClipboard;
    hooks.Paste = GridPasteFromClipboard;
    hooks.DeleteSelection = GridDeleteSelection;
    SetDBGridGxClipboardHooks(hooks);
}
