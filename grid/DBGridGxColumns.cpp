// The grid's columns: their settings with read-through defaults, the
// grid-wide defaults, the drop-down box and filter settings, and the column
// collection. A column's title is in DBGridGxColumnTitles.cpp, its footers in
// DBGridGxColumnFooters.cpp, fitting columns to their contents in
// DBGridGxColumnFitting.cpp.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "grid/DBGridGx.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

namespace {

// The metrics of a font and the width of "0" in it.
struct TFontMeasure {
    // Filled by GetTextMetrics. tmOverhang and tmAveCharWidth enter the width formulas in
    // DefaultWidthIn and SetWidth.
    TEXTMETRIC Metrics;
    // Left at 0 when no extent is measured; SetWidth checks for a positive value before dividing
    // by it.
    int ZeroWidth = 0;
};

// Widths are asked for often (every layout, every width check); the metrics of
// a font description never change, so they are kept.
TFontMeasure MeasureFont(TCustomDBGridGx* Grid, TFont* Font) {
    (void)Grid;
    // One cache serves all grids and all callers, keyed by the font description string; entries
    // are never removed.
    static std::unordered_map<std::string, TFontMeasure> cache;
    // Two fonts equal in name, height, style bits, charset, pitch and orientation share one entry.
    // Attributes outside the key, such as color, play no part.
    std::string key = std::string(Font->Name()) + "|" + std::to_string(Font->Height()) + "|" +
                      std::to_string(Font->Style().Bits) + "|" + std::to_string(Font->Charset()) + "|" +
                      std::to_string(Font->Pitch()) + "|" + std::to_string(Font->Orientation());
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    TFontMeasure m;
    // The font is selected into a screen DC, and the previous object is selected back before the
    // DC is deleted.
    HDC dc = CreateScreenDC();
    HGDIOBJ old = SelectObject(dc, Font->Handle());
    GetTextMetrics(dc, &m.Metrics);
    TSize size;
    GetTextExtentPoint32(dc, "0", 1, &size);
    m.ZeroWidth = size.cx;
    SelectObject(dc, old);
    DeleteDC(dc);
    cache.emplace(key, m);
    return m;
}

bool IsMemoField(TField* Field) {
    // A null field is not a memo.
    return Field && (Field->DataType() == ftMemo || Field->DataType() == ftFmtMemo);
}

bool IsDateTimeField(TField* Field) { return dynamic_cast<TDateTimeField*>(Field) != nullptr; }

// Field must not be null; unlike IsMemoField it is not checked.
bool IsIntegerField(TField* Field) { return Field->Kind() == TDbKind::Integer; }

// The values of one check-box entry of KeyList ("a;b;c").
bool TextInValues(const AnsiString& Text, const AnsiString& Values) {
    // The test is start <= size, so a trailing ';' yields one more, empty piece. Example: Values
    // "Y;Yes;" with Text "yes" matches case-insensitively on "Yes"; an empty Text matches the
    // last, empty piece. An empty Values also matches an empty Text.
    size_t start = 0;
    while (start <= Values.size()) {
        size_t end = Values.find(';', start);
        AnsiString item = Values.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
        if (AnsiCompareText(item, Text) == 0) return true;
        if (end == AnsiString::npos) break;
        start = end + 1;
    }
    return false;
}

AnsiString FirstValue(const AnsiString& Values) {
    // Gives the text before the first ';', or all of Values. Example: "Y;Yes" gives "Y", the value
    // SetCheckboxValue writes.
    size_t end = Values.find(';');
    return end == AnsiString::npos ? Values : Values.substr(0, end);
}

}  // namespace

// ---------------------------------------------------------------------------
// Type information, in the declaration order that layout files follow

TESK_PUBLISHED(TColumnTitleDefValuesGx) {
    Property("Alignment", &T::Alignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Stored(&T::IsColorStored);
    Property("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Default(false);
    // Orientation is the only title default whose setter asks for a relayout.
    Property("Orientation", &T::Orientation, &T::SetOrientation).Default(tohHorizontal);
    Property("TitleButton", &T::TitleButton, &T::SetTitleButton).Default(false);
    Property("ToolTips", &T::ToolTips, &T::SetToolTips).Default(false);
}

TESK_PUBLISHED(TColumnFooterDefValuesGx) { Property("ToolTips", &T::ToolTips, &T::SetToolTips).Default(false); }

TESK_PUBLISHED(TColumnDefValuesGx) {
    Property("AlwaysShowEditButton", &T::AlwaysShowEditButton, &T::SetAlwaysShowEditButton).Default(false);
    Property("AutoDropDown", &T::AutoDropDown, &T::SetAutoDropDown).Default(false);
    Property("DblClickNextVal", &T::DblClickNextVal, &T::SetDblClickNextVal).Default(false);
    Property("DropDownShowTitles", &T::DropDownShowTitles, &T::SetDropDownShowTitles).Default(false);
    Property("DropDownSizing", &T::DropDownSizing, &T::SetDropDownSizing).Default(false);
    Property("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Default(false);
    Property("HighlightRequired", &T::HighlightRequired, &T::SetHighlightRequired).Default(false);
    Property("Layout", &T::Layout, &T::SetLayout).Default(tlTop);
    Property("Title", &T::Title, &T::SetTitle);
    Property("ToolTips", &T::ToolTips, &T::SetToolTips).Default(false);
}

TESK_PUBLISHED(TDBGridGxColumnDefValuesGx) { Property("Footer", &T::Footer, &T::SetFooter); }

TESK_PUBLISHED(TColumnDropDownBoxGx) {
    Property("AutoFitColWidths", &T::AutoFitColWidths, &T::SetAutoFitColWidths).Default(true);
    Property("ColumnDefValues", &T::ColumnDefValues, &T::SetColumnDefValues);
    // The drop-down's columns are written only when its collection is customized, that is, when
    // its first column is not a default column.
    Property("Columns", &T::Columns, &T::SetColumns).Stored(&T::IsColumnsStored);
    Property("ListSource", &T::ListSource, &T::SetListSource);
    // By default, Options holds only dlgColLinesGx.
    Property("Options", &T::Options, &T::SetOptions).Default(TDBLookupGridGxOptions{dlgColLinesGx});
    Property("UseMultiTitle", &T::UseMultiTitle, &T::SetUseMultiTitle).Default(false);
}

TESK_PUBLISHED(TSTColumnFilterGx) {
    Property("DataField", &T::DataField, &T::SetDataField);
    Property("KeyField", &T::KeyField, &T::SetKeyField);
    Property("ListField", &T::ListField, &T::SetListField);
    Property("ListSource", &T::ListSource, &T::SetListSource);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
}

// TColumnGx publishes nothing itself; the properties streamed for grid columns are listed under
// TDBGridColumnGx.
TESK_PUBLISHED(TColumnGx) {}

TESK_PUBLISHED(TDBGridColumnGx) {
    Property("Alignment", &T::Alignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    Property("AlwaysShowEditButton", &T::AlwaysShowEditButton, &T::SetAlwaysShowEditButton)
        .Stored(&T::IsAlwaysShowEditButtonStored);
    Property("AutoDropDown", &T::AutoDropDown, &T::SetAutoDropDown).Stored(&T::IsAutoDropDownStored);
    Property("AutoFitColWidth", &T::AutoFitColWidth, &T::SetAutoFitColWidth).Default(true);
    Property("BiDiMode", &T::BiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
    Property("ButtonStyle", &T::ButtonStyle, &T::SetButtonStyle).Default(cbsAuto);
    Property("Checkboxes", &T::Checkboxes, &T::SetCheckboxes).Stored(&T::IsCheckboxesStored);
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Stored(&T::IsColorStored);
    Property("DblClickNextVal", &T::DblClickNextVal, &T::SetDblClickNextVal).Stored(&T::IsDblClickNextValStored);
    Property("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
    Property("DropDownBox", &T::DropDownBox, &T::SetDropDownBox);
    // Matches the 7 that the column constructor sets.
    Property("DropDownRows", &T::DropDownRows, &T::SetDropDownRows).Default(7);
    Property("DropDownShowTitles", &T::DropDownShowTitles, &T::SetDropDownShowTitles)
        .Stored(&T::IsDropDownShowTitlesStored);
    Property("DropDownSizing", &T::DropDownSizing, &T::SetDropDownSizing).Stored(&T::IsDropDownSizingStored);
    Property("DropDownSpecRow", &T::DropDownSpecRow, &T::SetDropDownSpecRow);
    Property("DropDownWidth", &T::DropDownWidth, &T::SetDropDownWidth).Default(0);
    Property("EditButtons", &T::EditButtons, &T::SetEditButtons);
    Property("EditMask", &T::EditMask, &T::SetEditMask);
    Property("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Stored(&T::IsEndEllipsisStored);
    Property("FieldName", &T::FieldName, &T::SetFieldName);
    Property("Font", &T::Font, &T::SetFont).Stored(&T::IsFontStored);
    Property("Footer", &T::Footer, &T::SetFooter);
    Property("Footers", &T::Footers, &T::SetFooters);
    Property("HideDuplicates", &T::HideDuplicates, &T::SetHideDuplicates).Default(false);
    Property("HighlightRequired", &T::HighlightRequired, &T::SetHighlightRequired)
        .Stored(&T::IsHighlightRequiredStored);
    Property("ImageList", &T::ImageList, &T::SetImageList);
    Property("ImeMode", &T::ImeMode, &T::SetImeMode).Stored(&T::IsImeModeStored);
    Property("ImeName", TypeInfoTImeName(), &T::ImeName, &T::SetImeName).Stored(&T::IsImeNameStored);
    Property("Increment", TypeInfoOf<long double>(), &T::Increment, &T::SetIncrement).Stored(&T::IsIncrementStored);
    Property("KeyList", &T::KeyList, &T::SetKeyList);
    Property("Layout", &T::Layout, &T::SetLayout).Stored(&T::IsLayoutStored);
    Property("LookupDisplayFields", &T::LookupDisplayFields, &T::SetLookupDisplayFields)
        .Stored(&T::IsLookupDisplayFieldsStored);
    Property("MaxWidth", &T::MaxWidth, &T::SetMaxWidth).Default(0);
    Property("MinWidth", &T::MinWidth, &T::SetMinWidth).Default(0);
    Property("MRUList", &T::MRUList, &T::SetMRUList);
    // Matches the -1 that the column constructor sets, meaning no fallback entry.
    Property("NotInKeyListIndex", &T::NotInKeyListIndex, &T::SetNotInKeyListIndex).Default(-1);
    Property("PickList", &T::PickList, &T::SetPickList);
    Property("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    Property("ShowImageAndText", &T::ShowImageAndText, &T::SetShowImageAndText).Default(false);
    Property("STFilter", &T::STFilter, &T::SetSTFilter);
    Property("Tag", &T::Tag, &T::SetTag).Default(0);
    Property("Title", &T::Title, &T::SetTitle);
    Property("ToolTips", &T::ToolTips, &T::SetToolTips).Stored(&T::IsToolTipsStored);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    // Width is written only when it was set and differs from the width the column would compute by
    // default.
    Property("Width", &T::Width, &T::SetWidth).Stored(&T::IsWidthStored);
    Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Stored(&T::IsWordWrapStored);
    // Each event uses the same member for reading and writing.
    Property("OnCheckDrawRequiredState", &T::OnCheckDrawRequiredState, &T::OnCheckDrawRequiredState);
    Property("OnDropDownBoxCheckButton", &T::OnDropDownBoxCheckButton, &T::OnDropDownBoxCheckButton);
    Property("OnDropDownBoxDrawColumnCell", &T::OnDropDownBoxDrawColumnCell, &T::OnDropDownBoxDrawColumnCell);
    Property("OnDropDownBoxGetCellParams", &T::OnDropDownBoxGetCellParams, &T::OnDropDownBoxGetCellParams);
    Property("OnDropDownBoxSortMarkingChanged", &T::OnDropDownBoxSortMarkingChanged,
             &T::OnDropDownBoxSortMarkingChanged);
    Property("OnDropDownBoxTitleBtnClick", &T::OnDropDownBoxTitleBtnClick, &T::OnDropDownBoxTitleBtnClick);
    Property("OnEditButtonClick", &T::OnEditButtonClick, &T::OnEditButtonClick);
    Property("OnEditButtonDown", &T::OnEditButtonDown, &T::OnEditButtonDown);
    Property("OnGetCellParams", &T::OnGetCellParams, &T::OnGetCellParams);
    Property("OnNotInList", &T::OnNotInList, &T::OnNotInList);
    Property("OnUpdateData", &T::OnUpdateData, &T::OnUpdateData);
}

TESK_PUBLISHED(TDBGridColumnsGx) {}

// ---------------------------------------------------------------------------
// TColumnTitleDefValuesGx, TColumnFooterDefValuesGx, TColumnDefValuesGx

TPersistent* TColumnTitleDefValuesGx::GetOwner() { return owner_; }

// Fields are copied directly, without the setters, so a single Changed(true) at the end reports
// the whole copy.
void TColumnTitleDefValuesGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnTitleDefValuesGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    alignment_ = s->alignment_;
    alignmentAssigned_ = s->alignmentAssigned_;
    color_ = s->color_;
    colorAssigned_ = s->colorAssigned_;
    endEllipsis_ = s->endEllipsis_;
    orientation_ = s->orientation_;
    titleButton_ = s->titleButton_;
    toolTips_ = s->toolTips_;
    Changed(true);
}

void TColumnTitleDefValuesGx::Changed(bool Layout) {
    // The owner is the TColumnDefValuesGx, which ignores the change while its grid is loading or
    // when it has no grid.
    if (owner_) owner_->Changed(Layout);
}

TAlignment TColumnTitleDefValuesGx::Alignment() const { return alignmentAssigned_ ? alignment_ : taLeftJustify; }

// The comparison is with the effective value, so setting the default explicitly marks it as
// assigned but does not repaint.
void TColumnTitleDefValuesGx::SetAlignment(TAlignment Value) {
    bool changed = Value != Alignment();
    alignment_ = Value;
    alignmentAssigned_ = true;
    if (changed) Changed(false);
}

TColor TColumnTitleDefValuesGx::Color() const {
    if (colorAssigned_) return color_;
    TCustomDBGridGx* grid = owner_ ? owner_->Grid() : nullptr;
    // The unset title color follows the grid's fixed color, or clBtnFace without a grid.
    return grid ? grid->FixedColor() : clBtnFace;
}

void TColumnTitleDefValuesGx::SetColor(TColor Value) {
    bool changed = Value != Color();
    color_ = Value;
    colorAssigned_ = true;
    if (changed) Changed(false);
}

void TColumnTitleDefValuesGx::SetEndEllipsis(bool Value) {
    if (Value == endEllipsis_) return;
    endEllipsis_ = Value;
    Changed(false);
}

void TColumnTitleDefValuesGx::SetOrientation(TColumnTitleOrientationGx Value) {
    if (Value == orientation_) return;
    orientation_ = Value;
    Changed(true);
}

void TColumnTitleDefValuesGx::SetTitleButton(bool Value) {
    if (Value == titleButton_) return;
    titleButton_ = Value;
    Changed(false);
}

// Tool tips change nothing on screen, so nothing is notified.
void TColumnTitleDefValuesGx::SetToolTips(bool Value) { toolTips_ = Value; }

TPersistent* TColumnFooterDefValuesGx::GetOwner() { return owner_; }

void TColumnFooterDefValuesGx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TColumnFooterDefValuesGx*>(Source)) {
        // Only the one flag is copied, and nothing is notified.
        toolTips_ = s->toolTips_;
        return;
    }
    TPersistent::Assign(Source);
}

void TColumnFooterDefValuesGx::SetToolTips(bool Value) { toolTips_ = Value; }

// Grid may be null, as for a drop-down box's own defaults. Changed then does nothing. The title
// and footer defaults belong to this object and are deleted with it.
TColumnDefValuesGx::TColumnDefValuesGx(TCustomDBGridGx* Grid)
    : grid_(Grid), title_(new TColumnTitleDefValuesGx(this)), footer_(new TColumnFooterDefValuesGx(this)) {}

TColumnDefValuesGx::~TColumnDefValuesGx() {
    delete title_;
    delete footer_;
}

TPersistent* TColumnDefValuesGx::GetOwner() { return grid_; }

void TColumnDefValuesGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnDefValuesGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    alwaysShowEditButton_ = s->alwaysShowEditButton_;
    autoDropDown_ = s->autoDropDown_;
    dblClickNextVal_ = s->dblClickNextVal_;
    dropDownShowTitles_ = s->dropDownShowTitles_;
    dropDownSizing_ = s->dropDownSizing_;
    endEllipsis_ = s->endEllipsis_;
    highlightRequired_ = s->highlightRequired_;
    layout_ = s->layout_;
    toolTips_ = s->toolTips_;
    title_->Assign(s->title_);
    footer_->Assign(s->footer_);
    // One notification, with relayout, covers the whole copy.
    Changed(true);
}

void TColumnDefValuesGx::Changed(bool Layout) {
    // Nothing is sent while the grid is loading. A layout change relays the grid; any other change
    // only repaints it.
    if (!grid_ || grid_->Loading()) return;
    if (Layout) grid_->LayoutChanged();
    else grid_->Invalidate();
}

// Each setter skips an equal value. The third argument picks relayout (true) or repaint (false).
#define TESK_DEFVALUE_SETTER(Name, Member, Layout) \
    void TColumnDefValuesGx::Set##Name(decltype(Member) Value) { \
        if (Value == Member) return;                             \
        Member = Value;                                          \
        Changed(Layout);                                         \
    }
// AlwaysShowEditButton is the only default here whose change asks for a relayout.
TESK_DEFVALUE_SETTER(AlwaysShowEditButton, alwaysShowEditButton_, true)
TESK_DEFVALUE_SETTER(AutoDropDown, autoDropDown_, false)
TESK_DEFVALUE_SETTER(DblClickNextVal, dblClickNextVal_, false)
TESK_DEFVALUE_SETTER(DropDownShowTitles, dropDownShowTitles_, false)
TESK_DEFVALUE_SETTER(DropDownSizing, dropDownSizing_, false)
TESK_DEFVALUE_SETTER(EndEllipsis, endEllipsis_, false)
TESK_DEFVALUE_SETTER(HighlightRequired, highlightRequired_, false)
TESK_DEFVALUE_SETTER(Layout, layout_, false)
TESK_DEFVALUE_SETTER(ToolTips, toolTips_, false)
#undef TESK_DEFVALUE_SETTER

// ---------------------------------------------------------------------------
// TColumnDropDownBoxGx, TSTColumnFilterGx

TColumnDropDownBoxGx::TColumnDropDownBoxGx(TColumnGx* Column)
    : column_(Column),
      columnDefValues_(new TColumnDefValuesGx(nullptr)),
      columns_(new TDBGridColumnsGx(nullptr, ItemClassOf<TDBGridColumnGx>)) {}

TColumnDropDownBoxGx::~TColumnDropDownBoxGx() {
    // The columns are deleted before the defaults.
    delete columns_;
    delete columnDefValues_;
}

TPersistent* TColumnDropDownBoxGx::GetOwner() { return column_; }

void TColumnDropDownBoxGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnDropDownBoxGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    autoFitColWidths_ = s->autoFitColWidths_;
    columnDefValues_->Assign(s->columnDefValues_);
    columns_->Assign(s->columns_);
    // The list source goes through its setter so the grid is registered for its free notification.
    SetListSource(s->listSource_);
    options_ = s->options_;
    useMultiTitle_ = s->useMultiTitle_;
}

void TColumnDropDownBoxGx::SetColumnDefValues(TColumnDefValuesGx* Value) { columnDefValues_->Assign(Value); }

void TColumnDropDownBoxGx::SetColumns(TDBGridColumnsGx* Value) { columns_->Assign(Value); }

// Used as the Stored rule of the drop-down box's Columns property.
bool TColumnDropDownBoxGx::IsColumnsStored() const { return columns_->State() == csCustomized; }

void TColumnDropDownBoxGx::SetListSource(TDataSource* Value) {
    if (Value == listSource_) return;
    listSource_ = Value;
    TCustomDBGridGx* grid = column_ ? column_->GetGrid() : nullptr;
    // The grid is registered for free notification of the new source. Nothing is done about the
    // previous one.
    if (Value && grid) Value->FreeNotification(grid);
}

TSTColumnFilterGx::TSTColumnFilterGx(TColumnGx* Column) : column_(Column) {}

TSTColumnFilterGx::~TSTColumnFilterGx() = default;

TPersistent* TSTColumnFilterGx::GetOwner() { return column_; }

void TSTColumnFilterGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSTColumnFilterGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    dataField_ = s->dataField_;
    // Visible goes through its setter so the column is told when it changes. The other fields are
    // copied as they are.
    SetVisible(s->visible_);
    keyField_ = s->keyField_;
    listField_ = s->listField_;
    SetListSource(s->listSource_);
}

void TSTColumnFilterGx::SetListSource(TDataSource* Value) {
    if (Value == listSource_) return;
    listSource_ = Value;
    TCustomDBGridGx* grid = column_ ? column_->GetGrid() : nullptr;
    if (Value && grid) Value->FreeNotification(grid);
}

// A change of visibility is reported to the column, which ignores it during construction.
void TSTColumnFilterGx::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    if (column_) column_->Changed(false);
}

// ---------------------------------------------------------------------------
// TColumnGx

TColumnGx::TColumnGx(TCollection* Collection) : TCollectionItem(Collection) {
    // Built inside a layout bracket; a collection that is being updated lays
    // out once at its end instead.
    TCustomDBGridGx* grid = Collection && Collection->UpdateCount() == 0 ? GetGrid() : nullptr;
    // GetGrid already works here because the item is in its collection. A null grid makes both the
    // begin and end calls no-ops.
    if (grid) grid->BeginLayout();
    {
        // The guard ends the layout bracket even if a step below throws.
        TScopeGuard endLayout([&] {
            if (grid) grid->EndLayout();
        });
        dropDownRows_ = 7;
        buttonStyle_ = cbsAuto;
        font_ = new TFont;
        // The grid's font is copied as the default, not as the column's own; copyingFont_ keeps
        // FontChanged from marking it as assigned.
        copyingFont_ = true;
        font_->Assign(DefaultFont());
        copyingFont_ = false;
        font_->OnChange = TNotifyEvent(this, &TColumnGx::FontChanged);
        imeMode_ = imDontCare;
        imeName_ = Screen ? Screen->DefaultIme() : AnsiString();
        // These calls run inside TColumnGx's constructor, so C++ resolves them to TColumnGx's own
        // Create* versions, not to any override in a derived class.
        title_ = CreateTitle();
        footer_ = CreateFooter();
        footers_ = CreateFooters();
        autoFitColWidth_ = true;
        // No width is assigned yet, so this is DefaultWidth in the column font: 64 without a grid,
        // or the grid's column width without a field.
        initWidth_ = Width();
        visible_ = true;
        notInKeyListIndex_ = -1;
        increment_ = 1.0;
        // AddDefaultColumn clears this afterwards for default columns.
        customized_ = true;
        editButtons_ = CreateEditButtons();
        editButtons_->OnChange = TNotifyEvent(this, &TColumnGx::EditButtonsChanged);
        dropDownSpecRow_ = new TSpecRowGx(this);
        dropDownSpecRow_->OnChange = TNotifyEvent(this, &TColumnGx::DropDownSpecRowChanged);
        dropDownBox_ = new TColumnDropDownBoxGx(this);
        mruList_ = new TMRUListGx(GetGrid());
        stFilter_ = CreateSTFilter();
        imageLink_ = new TChangeLink;
        imageLink_->OnChange = TNotifyEvent(this, &TColumnGx::ImageListChanged);
        // Until this point Changed is a no-op, so the setters and OnChange handlers hooked above
        // send no updates during construction.
        constructing_ = false;
    }
}

void TColumnGx::BeforeDestruction() {
    // The footers' aggregates go while the column still knows its grid.
    footer_->ReleaseSum();
    // Each footer row releases its sum as well, not only the single footer.
    for (int i = 0; i < footers_->Count(); ++i) footers_->Items(i)->ReleaseSum();
    TCollectionItem::BeforeDestruction();
}

TColumnGx::~TColumnGx() {
    // The image list stops notifying the link before the link is deleted.
    if (imageList_) imageList_->UnRegisterChanges(imageLink_);
    delete imageLink_;
    delete stFilter_;
    delete mruList_;
    delete dropDownBox_;
    delete dropDownSpecRow_;
    delete editButtons_;
    delete footers_;
    delete footer_;
    delete title_;
    delete keyList_;
    delete pickList_;
    delete font_;
}

TEditButtonsGx* TColumnGx::CreateEditButtons() { return new TEditButtonsGx(this); }
TColumnTitleGx* TColumnGx::CreateTitle() { return new TColumnTitleGx(this); }
TColumnFooterGx* TColumnGx::CreateFooter() { return TColumnFooterGx::CreateCol(this); }
TColumnFootersGx* TColumnGx::CreateFooters() { return new TColumnFootersGx(this); }
TSTColumnFilterGx* TColumnGx::CreateSTFilter() { return new TSTColumnFilterGx(this); }

// The grid is cached against the collection pointer and looked up again only when the item has
// moved to another collection or to none. A collection that is not a TDBGridColumnsGx gives no
// grid.
TCustomDBGridGx* TColumnGx::GetGrid() const {
    TCollection* collection = Collection();
    if (collection != gridCollection_) {
        auto* columns = dynamic_cast<TDBGridColumnsGx*>(collection);
        grid_ = columns ? columns->Grid() : nullptr;
        gridCollection_ = collection;
    }
    return grid_;
}

TDataSet* TColumnGx::GridDataSet() const {
    TCustomDBGridGx* grid = GetGrid();
    // Null when there is no grid; the data link's data set itself may also be null.
    return grid ? grid->DataLink()->DataSet() : nullptr;
}

void TColumnGx::InvalidateGrid() {
    TCustomDBGridGx* grid = GetGrid();
    // Repaints are skipped while the grid loads.
    if (grid && !grid->Loading()) grid->Invalidate();
}

bool TColumnGx::DefaultColumnOfActiveLink() {
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->DataLinkActive();
}

void TColumnGx::SetAssigned(TValue Value, bool On) {
    // Each TValue is one bit of assigned_, shifted from 1u, so every TValue must be below the bit
    // width of unsigned. Example: SetAssigned(cvFont, true) sets bit cvFont, and
    // IsAssigned(cvFont) then reports the font as the column's own.
    if (On) assigned_ |= 1u << Value;
    else assigned_ &= ~(1u << Value);
}

void TColumnGx::Changed(bool AllItems) {
    // Suppressed while the constructor is running, so construction sends no item updates.
    if (constructing_) return;
    TCollectionItem::Changed(AllItems);
}

AnsiString TColumnGx::GetDisplayName() const {
    // Unbound columns show the collection item's default name.
    return fieldName_.empty() ? TCollectionItem::GetDisplayName() : fieldName_;
}

void TColumnGx::FontChanged(TObject*) {
    // Copies of the default font don't count. A change from outside makes the font the column's
    // own and re-reads the title's default font.
    if (copyingFont_) return;
    SetAssigned(cvFont, true);
    title_->RefreshDefaultFont();
    Changed(false);
}

void TColumnGx::ImageListChanged(TObject*) { InvalidateGrid(); }

void TColumnGx::EditButtonsChanged(TObject*) { Changed(false); }

void TColumnGx::ListsChanged(TObject*) { InvalidateGrid(); }

void TColumnGx::DropDownSpecRowChanged(TObject*) { InvalidateGrid(); }

// ---- field binding

TField* TColumnGx::Field() {
    // The field is looked up only when the data set is open or has persistent fields. When found,
    // the column takes the field's own spelling of the name, registers the grid for the field's
    // free notification, and creates the footers' sums now that the field is known.
    if (!field_ && !fieldName_.empty()) {
        TDataSet* ds = GridDataSet();
        if (ds && (ds->Active() || !ds->DefaultFields())) {
            TField* found = ds->FindField(fieldName_);
            if (found && found != field_) {
                field_ = found;
                fieldName_ = found->FieldName();
                if (TCustomDBGridGx* grid = GetGrid()) found->FreeNotification(grid);
                EnsureSumValues();
            }
        }
    }
    return field_;
}

// An equal field does nothing. A field given here also sets the column's name.
void TColumnGx::SetField(TField* Value) {
    if (Value == field_) return;
    field_ = Value;
    if (Value) {
        fieldName_ = Value->FieldName();
        if (TCustomDBGridGx* grid = GetGrid()) Value->FreeNotification(grid);
    }
    // A default column mirrors its field: without a field it loses its name, and its settings and
    // initial width are reset to those of the new field.
    if (IsDefaultColumn()) {
        if (!Value) fieldName_.clear();
        RestoreDefaults();
        initWidth_ = DefaultWidth();
    }
    EnsureSumValues();
    Changed(false);
}

void TColumnGx::SetFieldName(const AnsiString& Value) {
    TField* found = nullptr;
    TCustomDBGridGx* grid = GetGrid();
    // While the grid loads, no lookup is done; the name is kept as given, and Field() binds it
    // later.
    if (!Value.empty() && grid && !grid->Loading()) {
        TDataSet* ds = GridDataSet();
        if (ds && (ds->Active() || !ds->DefaultFields())) found = ds->FindField(Value);
    }
    fieldName_ = found ? found->FieldName() : Value;
    SetField(found);
    // The initial width is re-read from the new binding so that auto-fit starts from it.
    initWidth_ = Width();
    Changed(false);
}

void TColumnGx::SetIndex(int Value) {
    TCustomDBGridGx* grid = GetGrid();
    // A default column on an active link also moves its field in the data set to the position of
    // the field now mapped at Value, so the field order follows the column order.
    if (grid && IsDefaultColumn() && grid->DataLinkActive() && Field() && Value >= 0 &&
        Value < Collection()->Count()) {
        TField* target = grid->DataLink()->GetMappedField(Value);
        if (target && target != field_) field_->SetIndex(target->Index());
    }
    TCollectionItem::SetIndex(Value);
}

void TColumnGx::EnsureSumValues() {
    // Both footer_ and footers_ are checked for null before use.
    if (footer_) footer_->EnsureSumValue();
    if (footers_)
        for (int i = 0; i < footers_->Count(); ++i) footers_->Items(i)->EnsureSumValue();
}

TColumnFooterGx* TColumnGx::UsedFooter(int Index) const {
    // Example: with two footer rows, Index 0 or 1 gives that row, while Index 2 or -1 gives the
    // single footer.
    if (Index >= 0 && Index < footers_->Count()) return footers_->Items(Index);
    return footer_;
}

// ---- defaults

TAlignment TColumnGx::DefaultAlignment() {
    // Follows the bound field; left-justified when there is none.
    TField* field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

TColor TColumnGx::DefaultColor() const {
    TCustomDBGridGx* grid = GetGrid();
    // Defaults to the grid's color, or clWindow without a grid.
    return grid ? grid->Color() : clWindow;
}

TFont* TColumnGx::DefaultFont() const {
    TCustomDBGridGx* grid = GetGrid();
    // Without a grid the column's own font is returned, and Font() then copies nothing.
    return grid ? grid->Font() : font_;
}

TImeMode TColumnGx::DefaultImeMode() const {
    TCustomDBGridGx* grid = GetGrid();
    return grid ? grid->ImeMode() : imDontCare;
}

TImeName TColumnGx::DefaultImeName() const {
    TCustomDBGridGx* grid = GetGrid();
    if (grid) return grid->ImeName();
    // Without a grid, the screen's default input method is used when a Screen exists.
    return Screen ? Screen->DefaultIme() : TImeName();
}

AnsiString TColumnGx::DefaultLookupDisplayFields() {
    TField* field = Field();
    // Only lookup fields have a default: their result field.
    return field && field->Lookup() ? field->LookupResultField() : AnsiString();
}

bool TColumnGx::DefaultReadOnly() {
    TCustomDBGridGx* grid = GetGrid();
    // A read-only grid makes every column read-only by default, whatever the field says.
    if (grid && grid->ReadOnly()) return true;
    TField* field = Field();
    return field && field->ReadOnly();
}

bool TColumnGx::DefaultWordWrap() {
    // Wrapping is on by default only for bound string, wide string and memo fields.
    if (!GetGrid()) return false;
    TField* field = Field();
    if (!field) return false;
    switch (field->DataType()) {
        case ftString:
        case ftMemo:
        case ftFmtMemo:
        case ftWideString: return true;
        default: return false;
    }
}

// The width is computed as DisplayWidth times (zero width minus overhang), plus the overhang, plus
// 4. Example: DisplayWidth 10, ZeroWidth 7, overhang 0 gives 10 * 7 + 0 + 4 = 74.
int TColumnGx::DefaultWidthIn(TFont* AFont) {
    TCustomDBGridGx* grid = GetGrid();
    if (!grid) return 64;
    TField* field = Field();
    if (!field) return grid->DefaultColWidth();
    TFontMeasure m = MeasureFont(grid, AFont);
    return field->DisplayWidth() * (m.ZeroWidth - m.Metrics.tmOverhang) + m.Metrics.tmOverhang + 4;
}

int TColumnGx::DefaultWidth() { return DefaultWidthIn(Font()); }

// Without a grid or a bound field (its data set closed) the default is a
// stand-in (64, or the grid's column width) that changes once the field is
// bound, so no width equals it.
bool TColumnGx::IsDefaultWidth(int Value) { return GetGrid() && Field() && Value == DefaultWidth(); }

// ---- published properties

TAlignment TColumnGx::Alignment() { return IsAssigned(cvAlignment) ? alignment_ : DefaultAlignment(); }

void TColumnGx::SetAlignment(TAlignment Value) {
    // A default column on an active link stores its alignment in its field, so the column keeps
    // reading it through; it then returns without a column notification.
    if (IsDefaultColumn() && DefaultColumnOfActiveLink()) {
        if (TField* field = Field()) {
            field->SetAlignment(Value);
            return;
        }
    }
    alignment_ = Value;
    SetAssigned(cvAlignment, true);
    Changed(false);
}

bool TColumnGx::AlwaysShowEditButton() const {
    if (IsAssigned(cvAlwaysShowEditButton)) return alwaysShowEditButton_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->AlwaysShowEditButton();
}

void TColumnGx::SetAlwaysShowEditButton(bool Value) {
    alwaysShowEditButton_ = Value;
    SetAssigned(cvAlwaysShowEditButton, true);
    Changed(false);
}

bool TColumnGx::AutoDropDown() const {
    if (IsAssigned(cvAutoDropDown)) return autoDropDown_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->AutoDropDown();
}

// Unlike most setters, this one neither notifies nor repaints. The same holds for DblClickNextVal,
// DropDownShowTitles, DropDownSizing, ImeMode, ImeName and ToolTips.
void TColumnGx::SetAutoDropDown(bool Value) {
    autoDropDown_ = Value;
    SetAssigned(cvAutoDropDown, true);
}

void TColumnGx::SetAutoFitColWidth(bool Value) {
    if (Value == autoFitColWidth_) return;
    autoFitColWidth_ = Value;
    TCustomDBGridGx* grid = GetGrid();
    // Re-apply the initial width so that the column takes part in the sharing again.
    if (grid && grid->AutoFitColWidths() && !grid->Loading() && !grid->Designing() && IsAssigned(cvWidth))
        width_ = initWidth_;
    Changed(false);
}

TBiDiMode TColumnGx::BiDiMode() const {
    if (IsAssigned(cvBiDiMode)) return biDiMode_;
    TCustomDBGridGx* grid = GetGrid();
    return grid ? grid->BiDiMode() : bdLeftToRight;
}

void TColumnGx::SetBiDiMode(TBiDiMode Value) {
    biDiMode_ = Value;
    SetAssigned(cvBiDiMode, true);
    Changed(false);
}

void TColumnGx::SetButtonStyle(TColumnButtonStyleGx Value) {
    // An equal style does nothing.
    if (Value == buttonStyle_) return;
    buttonStyle_ = Value;
    Changed(false);
}

// There is no grid-wide default: check boxes stay off until they are set.
bool TColumnGx::Checkboxes() const { return IsAssigned(cvCheckboxes) && checkboxes_; }

void TColumnGx::SetCheckboxes(bool Value) {
    checkboxes_ = Value;
    SetAssigned(cvCheckboxes, true);
    Changed(false);
}

TColor TColumnGx::Color() const { return IsAssigned(cvColor) ? color_ : DefaultColor(); }

void TColumnGx::SetColor(TColor Value) {
    color_ = Value;
    SetAssigned(cvColor, true);
    Changed(false);
}

bool TColumnGx::DblClickNextVal() const {
    if (IsAssigned(cvDblClickNextVal)) return dblClickNextVal_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->DblClickNextVal();
}

void TColumnGx::SetDblClickNextVal(bool Value) {
    dblClickNextVal_ = Value;
    SetAssigned(cvDblClickNextVal, true);
}

void TColumnGx::SetDisplayFormat(const AnsiString& Value) {
    // A display format affects only cell text, so it repaints without an item update.
    if (Value == displayFormat_) return;
    displayFormat_ = Value;
    InvalidateGrid();
}

bool TColumnGx::DropDownShowTitles() const {
    if (IsAssigned(cvDropDownShowTitles)) return dropDownShowTitles_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->DropDownShowTitles();
}

void TColumnGx::SetDropDownShowTitles(bool Value) {
    dropDownShowTitles_ = Value;
    SetAssigned(cvDropDownShowTitles, true);
}

bool TColumnGx::DropDownSizing() const {
    if (IsAssigned(cvDropDownSizing)) return dropDownSizing_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->DropDownSizing();
}

void TColumnGx::SetDropDownSizing(bool Value) {
    dropDownSizing_ = Value;
    SetAssigned(cvDropDownSizing, true);
}

bool TColumnGx::EndEllipsis() const {
    if (IsAssigned(cvEndEllipsis)) return endEllipsis_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->EndEllipsis();
}

void TColumnGx::SetEndEllipsis(bool Value) {
    endEllipsis_ = Value;
    SetAssigned(cvEndEllipsis, true);
    Changed(false);
}

TFont* TColumnGx::Font() const {
    // While the font is not the column's own, each read copies the current default into font_,
    // under copyingFont_, so the font keeps following the grid.
    if (!IsAssigned(cvFont)) {
        TFont* def = DefaultFont();
        if (def && def != font_) {
            auto* self = const_cast<TColumnGx*>(this);
            self->copyingFont_ = true;
            font_->Assign(def);
            self->copyingFont_ = false;
        }
    }
    return font_;
}

// Marking the font as the column's own is left to FontChanged, reached through the font's
// OnChange.
void TColumnGx::SetFont(TFont* Value) { font_->Assign(Value); }

void TColumnGx::RefreshDefaultFont() {
    // The cascade below runs even when the column's font is its own, so the title, the single
    // footer and every footer row re-read their defaults.
    if (!IsAssigned(cvFont)) {
        copyingFont_ = true;
        font_->Assign(DefaultFont());
        copyingFont_ = false;
    }
    title_->RefreshDefaultFont();
    footer_->RefreshDefaultFont();
    for (int i = 0; i < footers_->Count(); ++i) footers_->Items(i)->RefreshDefaultFont();
}

void TColumnGx::SetHideDuplicates(bool Value) {
    if (Value == hideDuplicates_) return;
    hideDuplicates_ = Value;
    InvalidateGrid();
}

bool TColumnGx::HighlightRequired() const {
    if (IsAssigned(cvHighlightRequired)) return highlightRequired_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->HighlightRequired();
}

void TColumnGx::SetHighlightRequired(bool Value) {
    highlightRequired_ = Value;
    SetAssigned(cvHighlightRequired, true);
    InvalidateGrid();
}

void TColumnGx::SetImageList(TCustomImageList* Value) {
    if (Value == imageList_) return;
    if (imageList_) imageList_->UnRegisterChanges(imageLink_);
    imageList_ = Value;
    if (Value) {
        Value->RegisterChanges(imageLink_);
        if (TCustomDBGridGx* grid = GetGrid()) Value->FreeNotification(grid);
    }
    Changed(false);
}

TImeMode TColumnGx::ImeMode() const { return IsAssigned(cvImeMode) ? imeMode_ : DefaultImeMode(); }

void TColumnGx::SetImeMode(TImeMode Value) {
    imeMode_ = Value;
    SetAssigned(cvImeMode, true);
}

TImeName TColumnGx::ImeName() const { return IsAssigned(cvImeName) ? imeName_ : DefaultImeName(); }

void TColumnGx::SetImeName(const TImeName& Value) {
    imeName_ = Value;
    SetAssigned(cvImeName, true);
}

TStrings* TColumnGx::KeyList() {
    // Reading the list creates an empty one. Code that only tests for entries checks keyList_
    // directly so that no list is created.
    if (!keyList_) {
        keyList_ = new TStringList;
        keyList_->OnChange = TNotifyEvent(this, &TColumnGx::ListsChanged);
    }
    return keyList_;
}

void TColumnGx::SetKeyList(TStrings* Value) {
    // Null drops the list and repaints. Otherwise the contents are copied, and the list's OnChange
    // repaints through ListsChanged.
    if (!Value) {
        delete keyList_;
        keyList_ = nullptr;
        InvalidateGrid();
        return;
    }
    KeyList()->Assign(Value);
}

TStrings* TColumnGx::PickList() {
    if (!pickList_) {
        pickList_ = new TStringList;
        pickList_->OnChange = TNotifyEvent(this, &TColumnGx::ListsChanged);
    }
    return pickList_;
}

void TColumnGx::SetPickList(TStrings* Value) {
    // As with KeyList: null drops the list, and anything else is copied into a list created when
    // needed.
    if (!Value) {
        delete pickList_;
        pickList_ = nullptr;
        InvalidateGrid();
        return;
    }
    PickList()->Assign(Value);
}

TTextLayout TColumnGx::Layout() const {
    if (IsAssigned(cvLayout)) return layout_;
    TCustomDBGridGx* grid = GetGrid();
    // The grid-wide layout applies unless the column set its own; without a grid it is tlTop.
    return grid ? grid->ColumnDefValues()->Layout() : tlTop;
}

void TColumnGx::SetLayout(TTextLayout Value) {
    layout_ = Value;
    SetAssigned(cvLayout, true);
    Changed(false);
}

AnsiString TColumnGx::LookupDisplayFields() {
    return IsAssigned(cvLookupDisplayFields) ? lookupDisplayFields_ : DefaultLookupDisplayFields();
}

void TColumnGx::SetLookupDisplayFields(const AnsiString& Value) {
    lookupDisplayFields_ = Value;
    SetAssigned(cvLookupDisplayFields, true);
    Changed(false);
}

int TColumnGx::AllowableWidth(int W) const {
    // A zero bound is no bound, and the minimum is checked first. Example: min 50, max 200: W 30
    // gives 50, W 250 gives 200, W 120 stays 120.
    if (minWidth_ > 0 && minWidth_ > W) return minWidth_;
    if (maxWidth_ > 0 && maxWidth_ < W) return maxWidth_;
    return W;
}

void TColumnGx::SetMaxWidth(int Value) {
    if (Value == maxWidth_) return;
    maxWidth_ = Value;
    int w = Width();
    // The width goes through SetWidth only when it now falls outside the bounds; SetWidth does the
    // clamping.
    if (AllowableWidth(w) != w) SetWidth(w);
}

void TColumnGx::SetMinWidth(int Value) {
    if (Value == minWidth_) return;
    minWidth_ = Value;
    int w = Width();
    // Same as SetMaxWidth: re-applied only when the current width breaks the new minimum.
    if (AllowableWidth(w) != w) SetWidth(w);
}

void TColumnGx::SetNotInKeyListIndex(int Value) {
    if (Value == notInKeyListIndex_) return;
    notInKeyListIndex_ = Value;
    InvalidateGrid();
}

void TColumnGx::SetPopupMenu(TComponent* Value) {
    popupMenu_ = Value;
    // The grid is registered for the menu's free notification; the column is not notified.
    if (Value)
        if (TCustomDBGridGx* grid = GetGrid()) Value->FreeNotification(grid);
}

bool TColumnGx::ReadOnly() { return IsAssigned(cvReadOnly) ? readOnly_ : DefaultReadOnly(); }

void TColumnGx::SetReadOnly(bool Value) {
    // As with alignment, a default column on an active link writes read-only into its field and
    // returns without a column notification.
    if (IsDefaultColumn() && DefaultColumnOfActiveLink()) {
        if (TField* field = Field()) {
            field->SetReadOnly(Value);
            return;
        }
    }
    readOnly_ = Value;
    SetAssigned(cvReadOnly, true);
    Changed(false);
}

void TColumnGx::SetShowImageAndText(bool Value) {
    if (Value == showImageAndText_) return;
    showImageAndText_ = Value;
    InvalidateGrid();
}

bool TColumnGx::ToolTips() const {
    if (IsAssigned(cvToolTips)) return toolTips_;
    TCustomDBGridGx* grid = GetGrid();
    return grid && grid->ColumnDefValues()->ToolTips();
}

void TColumnGx::SetToolTips(bool Value) {
    toolTips_ = Value;
    SetAssigned(cvToolTips, true);
}

void TColumnGx::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    // Changed(true) asks for an update of all items, since showing or hiding a column changes the
    // set of grid columns.
    Changed(true);
}

int TColumnGx::Width() { return IsAssigned(cvWidth) ? width_ : DefaultWidth(); }

void TColumnGx::SetWidth(int Value) {
    TCustomDBGridGx* grid = GetGrid();
    // A default column with a window and a field also stores its width as the field's display
    // width. Example: Value 74, tmAveCharWidth 7, overhang 0, ZeroWidth 7 gives (74 + 3 - 0 - 3) /
    // 7 = 10, the inverse of DefaultWidthIn.
    if (IsDefaultColumn() && grid && grid->HandleAllocated() && Field() && Value >= 0) {
        // A default column keeps its width in its field's display width.
        TFontMeasure m = MeasureFont(grid, Font());
        if (m.ZeroWidth > 0)
            field_->SetDisplayWidth(
                std::max(0, (Value + m.Metrics.tmAveCharWidth / 2 - m.Metrics.tmOverhang - 3) / m.ZeroWidth));
        // When the grid takes its layout from the data link, the field's display width is the only
        // place the width is kept.
        if (grid->LayoutFromDataLink()) return;
    }
    // A width equal to the default stays unassigned, so it keeps following the field.
    if (!IsAssigned(cvWidth) && IsDefaultWidth(Value)) {
        Changed(false);
        return;
    }
    // -1 leaves the width as it was.
    if (Value == -1) return;
    width_ = Value;
    SetAssigned(cvWidth, true);
    // A maximum takes part only from 1 up; the minimum is applied last, so it wins when the two
    // conflict.
    if (maxWidth_ >= 1 && width_ > maxWidth_) width_ = maxWidth_;
    if (width_ < minWidth_) width_ = minWidth_;
    // Auto-fit scales the initial width; any other width becomes it.
    if (!(grid && grid->AutoFitColWidths() && !grid->Designing())) initWidth_ = width_;
    Changed(false);
}

bool TColumnGx::WordWrap() { return IsAssigned(cvWordWrap) ? wordWrap_ : DefaultWordWrap(); }

void TColumnGx::SetWordWrap(bool Value) {
    wordWrap_ = Value;
    SetAssigned(cvWordWrap, true);
    Changed(false);
}

// ---- stored rules

bool TColumnGx::IsAlignmentStored() { return IsAssigned(cvAlignment) && alignment_ != DefaultAlignment(); }
bool TColumnGx::IsAlwaysShowEditButtonStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvAlwaysShowEditButton) &&
           alwaysShowEditButton_ != (grid && grid->ColumnDefValues()->AlwaysShowEditButton());
}
bool TColumnGx::IsAutoDropDownStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvAutoDropDown) && autoDropDown_ != (grid && grid->ColumnDefValues()->AutoDropDown());
}
bool TColumnGx::IsColorStored() const { return IsAssigned(cvColor) && color_ != DefaultColor(); }
bool TColumnGx::IsDblClickNextValStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvDblClickNextVal) && dblClickNextVal_ != (grid && grid->ColumnDefValues()->DblClickNextVal());
}
bool TColumnGx::IsDropDownShowTitlesStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvDropDownShowTitles) &&
           dropDownShowTitles_ != (grid && grid->ColumnDefValues()->DropDownShowTitles());
}
bool TColumnGx::IsDropDownSizingStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvDropDownSizing) && dropDownSizing_ != (grid && grid->ColumnDefValues()->DropDownSizing());
}
bool TColumnGx::IsEndEllipsisStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvEndEllipsis) && endEllipsis_ != (grid && grid->ColumnDefValues()->EndEllipsis());
}
bool TColumnGx::IsHighlightRequiredStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvHighlightRequired) &&
           highlightRequired_ != (grid && grid->ColumnDefValues()->HighlightRequired());
}
bool TColumnGx::IsImeModeStored() const { return IsAssigned(cvImeMode) && imeMode_ != DefaultImeMode(); }
bool TColumnGx::IsImeNameStored() const { return IsAssigned(cvImeName) && imeName_ != DefaultImeName(); }
bool TColumnGx::IsLayoutStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvLayout) && layout_ != (grid ? grid->ColumnDefValues()->Layout() : tlTop);
}
bool TColumnGx::IsLookupDisplayFieldsStored() {
    return IsAssigned(cvLookupDisplayFields) && lookupDisplayFields_ != DefaultLookupDisplayFields();
}
bool TColumnGx::IsReadOnlyStored() { return IsAssigned(cvReadOnly) && readOnly_ != DefaultReadOnly(); }
bool TColumnGx::IsToolTipsStored() const {
    TCustomDBGridGx* grid = GetGrid();
    return IsAssigned(cvToolTips) && toolTips_ != (grid && grid->ColumnDefValues()->ToolTips());
}
// Uses IsDefaultWidth, so without a grid or a bound field an assigned width is always written.
bool TColumnGx::IsWidthStored() { return IsAssigned(cvWidth) && !IsDefaultWidth(width_); }
bool TColumnGx::IsWordWrapStored() { return IsAssigned(cvWordWrap) && wordWrap_ != DefaultWordWrap(); }

// ---- copying and defaults

void TColumnGx::RestoreDefaults() {
    // Remembered so that a change of all items is reported only when a font of the column's own is
    // being dropped.
    bool fontWas = IsAssigned(cvFont);
    title_->RestoreDefaults();
    // All assigned bits are cleared at once, so every getter reads its default again; the stored
    // member values stay but are no longer used.
    assigned_ = 0;
    copyingFont_ = true;
    font_->Assign(DefaultFont());
    copyingFont_ = false;
    // The pick and key lists are dropped, not emptied, so later reads of PickList or KeyList
    // create empty ones.
    delete pickList_;
    pickList_ = nullptr;
    buttonStyle_ = cbsAuto;
    delete keyList_;
    keyList_ = nullptr;
    Changed(fontWas);
}

void TColumnGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnGx*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    TCollection* owner = Collection();
    // The many setters below run inside one update of the collection; the guard ends it even if a
    // setter throws.
    if (owner) owner->BeginUpdate();
    {
        TScopeGuard endUpdate([&] {
            if (owner) owner->EndUpdate();
        });
        // This goes first so that values the source never set read through here too.
        RestoreDefaults();
        // The field is set before the width, so SetWidth's default-width test uses the source's
        // field.
        SetFieldName(s->FieldName());
        if (s->IsAssigned(cvColor)) SetColor(s->color_);
        if (s->IsAssigned(cvWidth)) SetWidth(s->width_);
        if (s->IsAssigned(cvFont)) SetFont(s->font_);
        if (s->IsAssigned(cvImeMode)) SetImeMode(s->imeMode_);
        if (s->IsAssigned(cvImeName)) SetImeName(s->imeName_);
        if (s->IsAssigned(cvAlignment)) SetAlignment(s->alignment_);
        if (s->IsAssigned(cvReadOnly)) SetReadOnly(s->readOnly_);
        title_->Assign(s->title_);
        SetDropDownRows(s->dropDownRows_);
        SetButtonStyle(s->buttonStyle_);
        if (s->pickList_) SetPickList(s->pickList_);
        SetPopupMenu(s->popupMenu_);
        // Copied after SetWidth, which may already have set the initial width from the width, so
        // the source's initial width wins.
        initWidth_ = s->initWidth_;
        SetAutoFitColWidth(s->autoFitColWidth_);
        if (s->IsAssigned(cvWordWrap)) SetWordWrap(s->wordWrap_);
        if (s->IsAssigned(cvEndEllipsis)) SetEndEllipsis(s->endEllipsis_);
        SetDropDownWidth(s->dropDownWidth_);
        if (s->IsAssigned(cvLookupDisplayFields)) SetLookupDisplayFields(s->lookupDisplayFields_);
        if (s->IsAssigned(cvAutoDropDown)) SetAutoDropDown(s->autoDropDown_);
        if (s->IsAssigned(cvAlwaysShowEditButton)) SetAlwaysShowEditButton(s->alwaysShowEditButton_);
        footer_->Assign(s->footer_);
        if (s->keyList_) SetKeyList(s->keyList_);
        if (s->IsAssigned(cvCheckboxes)) SetCheckboxes(s->checkboxes_);
        SetIncrement(s->increment_);
        if (s->IsAssigned(cvToolTips)) SetToolTips(s->toolTips_);
        footers_->Assign(s->footers_);
        SetTag(s->tag_);
        SetVisible(s->visible_);
        SetImageList(s->imageList_);
        SetNotInKeyListIndex(s->notInKeyListIndex_);
        // The minimum is set before the maximum, and each one re-checks the current width.
        SetMinWidth(s->minWidth_);
        SetMaxWidth(s->maxWidth_);
        if (s->IsAssigned(cvDblClickNextVal)) SetDblClickNextVal(s->dblClickNextVal_);
        if (s->IsAssigned(cvDropDownSizing)) SetDropDownSizing(s->dropDownSizing_);
        if (s->IsAssigned(cvDropDownShowTitles)) SetDropDownShowTitles(s->dropDownShowTitles_);
        OnGetCellParams = s->OnGetCellParams;
        OnCheckDrawRequiredState = s->OnCheckDrawRequiredState;
        OnDropDownBoxCheckButton = s->OnDropDownBoxCheckButton;
        OnDropDownBoxDrawColumnCell = s->OnDropDownBoxDrawColumnCell;
        OnDropDownBoxGetCellParams = s->OnDropDownBoxGetCellParams;
        OnDropDownBoxSortMarkingChanged = s->OnDropDownBoxSortMarkingChanged;
        OnDropDownBoxTitleBtnClick = s->OnDropDownBoxTitleBtnClick;
        OnEditButtonClick = s->OnEditButtonClick;
        OnEditButtonDown = s->OnEditButtonDown;
        OnNotInList = s->OnNotInList;
        OnUpdateData = s->OnUpdateData;
        editButtons_->Assign(s->editButtons_);
        dropDownSpecRow_->Assign(s->dropDownSpecRow_);
        dropDownBox_->Assign(s->dropDownBox_);
        mruList_->Assign(s->mruList_);
        stFilter_->Assign(s->stFilter_);
        SetDisplayFormat(s->displayFormat_);
        SetEditMask(s->editMask_);
        SetShowImageAndText(s->showImageAndText_);
        SetHideDuplicates(s->hideDuplicates_);
        if (s->IsAssigned(cvLayout)) SetLayout(s->layout_);
        if (s->IsAssigned(cvHighlightRequired)) SetHighlightRequired(s->highlightRequired_);
        if (s->IsAssigned(cvBiDiMode)) SetBiDiMode(s->biDiMode_);
    }
}

// ---- what a column shows and edits

TColumnGxType TColumnGx::GetColumnType() {
    // The order decides overlapping cases. Example: a column with both pick and key lists and an
    // image list without ShowImageAndText is ctKeyImageList, not ctKeyPickList.
    if (Checkboxes()) return ctCheckboxes;
    TField* field = Field();
    if (field && field->Lookup()) return ctLookupField;
    bool pick = pickList_ && pickList_->Count() > 0;
    bool key = keyList_ && keyList_->Count() > 0;
    if (pick && !key) return ctPickList;
    if (imageList_ && !showImageAndText_) return ctKeyImageList;
    if (pick && key) return ctKeyPickList;
    return ctCommon;
}

AnsiString TColumnGx::GetDisplayText() {
    TField* field = Field();
    // Image-only columns show no text.
    if (!field || GetColumnType() == ctKeyImageList) return "";
    if (keyList_ && keyList_->Count() > 0) {
        // The field's text is looked up in the key list and shown as the pick entry at the same
        // index. Example: keys "1","2" and picks "One","Two" turn "2" into "Two"; "3" gives the
        // NotInKeyListIndex entry, or "" when it is -1.
        int index = keyList_->IndexOf(field->Text());
        TStrings* pick = PickList();
        if (index >= 0 && index < pick->Count()) return pick->Strings(index);
        if (notInKeyListIndex_ >= 0 && notInKeyListIndex_ < pick->Count()) return pick->Strings(notInKeyListIndex_);
        return "";
    }
    TCustomDBGridGx* grid = GetGrid();
    // When the grid draws memo text, a memo shows its whole content, not its display text.
    if (grid && grid->DrawMemoText() && IsMemoField(field)) return field->AsString();
    if (field->Lookup() && dropDownSpecRow_->Visible()) {
        Variant key = field->KeyFields().empty() ? Variant() : field->DataSet()->FieldValues(field->KeyFields());
        // A lookup shows the special row's text when its key equals the row's value, or, with
        // ShowIfNotInKeyList, when no lookup record matches. LocateLookupRecord moves the lookup
        // data set's cursor.
        if (VarEquals(key, dropDownSpecRow_->Value()) ||
            (dropDownSpecRow_->ShowIfNotInKeyList() && !LocateLookupRecord()))
            return dropDownSpecRow_->GetCellText(0);
    }
    // A format applies only to non-null numeric or date/time fields; everything else uses
    // DisplayText.
    if (!displayFormat_.empty() && !field->IsNull()) {
        if (auto* number = dynamic_cast<TNumericField*>(field)) return number->FormatValue(displayFormat_);
        if (IsDateTimeField(field)) return FormatDateTime(displayFormat_, field->AsDateTime());
    }
    return field->DisplayText();
}

int TColumnGx::GetImageIndex() {
    TField* field = Field();
    if (!field) return notInKeyListIndex_;
    AnsiString text = field->Text();
    // Key list first, then pick list, then the integer value itself, with NotInKeyListIndex for
    // anything unmatched or unbound.
    if (keyList_ && keyList_->Count() > 0) {
        int index = keyList_->IndexOf(text);
        return index >= 0 ? index : notInKeyListIndex_;
    }
    if (pickList_ && pickList_->Count() > 0) {
        int index = pickList_->IndexOf(text);
        return index >= 0 ? index : notInKeyListIndex_;
    }
    if (IsIntegerField(field) && !field->IsNull()) {
        // A stored value beyond an image index (past 32 bits) has no image; it must not raise.
        int64_t value = field->AsLargeInt();
        if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int>(value);
    }
    return notInKeyListIndex_;
}

TCheckBoxState TColumnGx::GetCheckboxState() {
    TField* field = Field();
    // No field, or a null value, shows grayed.
    if (!field || field->IsNull()) return cbGrayed;
    if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
    // For non-boolean fields, key entry 0 lists the checked values and entry 1 the unchecked ones.
    // Example: keys "Y;Yes" and "N;No": "yes" is checked, "No" unchecked, "x" grayed. Reading
    // KeyList creates an empty list when there is none.
    TStrings* keys = KeyList();
    AnsiString text = field->Text();
    if (keys->Count() > 0 && TextInValues(text, keys->Strings(0))) return cbChecked;
    if (keys->Count() < 2) return cbGrayed;
    if (TextInValues(text, keys->Strings(1))) return cbUnchecked;
    return cbGrayed;
}

void TColumnGx::SetCheckboxValue(TCheckBoxState Value) {
    TField* field = Field();
    if (!field) return;
    // Grayed writes Null, and a boolean field gets the boolean directly.
    if (Value == cbGrayed) {
        UpdateDataValues("", Null(), false);
        return;
    }
    if (field->DataType() == ftBoolean) {
        UpdateDataValues("", Variant(Value == cbChecked), false);
        return;
    }
    TStrings* keys = KeyList();
    int entry = Value == cbChecked ? 0 : 1;
    // The first value of the chosen entry is written as text. Example: checked with entry 0
    // "Y;Yes" writes "Y". A missing entry writes empty text.
    AnsiString text = entry < keys->Count() ? FirstValue(keys->Strings(entry)) : AnsiString();
    UpdateDataValues(text, Variant(text), true);
}

// A match moves the lookup data set's cursor to the current record's key; callers rely on that
// position.
bool TColumnGx::LocateLookupRecord() {
    TField* field = Field();
    if (!field || !field->Lookup()) return false;
    TDataSet* list = field->LookupDataSet();
    if (!list || !list->Active() || field->KeyFields().empty()) return false;
    Variant key = field->DataSet()->FieldValues(field->KeyFields());
    return list->Locate(field->LookupKeyFields(), key, TLocateOptions());
}

void TColumnGx::SetNextFieldValue(double Step) {
    TCustomDBGridGx* grid = GetGrid();
    TField* field = Field();
    // CanModify(true) puts the data set into edit mode before anything is written.
    if (!grid || !field || !CanModify(true)) return;
    // Any Step below 1 moves backward, 0.5 included.
    bool forward = Step >= 1;
    TColumnGxType kind = GetColumnType();
    if (kind == ctCheckboxes) {
        // Toggling from grayed or unchecked checks; only checked unchecks.
        SetCheckboxValue(GetCheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        return;
    }
    if (kind == ctLookupField) {
        TDataSet* list = field->LookupDataSet();
        if (!list || !list->Active() || field->KeyFields().empty()) return;
        // The lookup data set is put on the current key, then stepped with wraparound at either
        // end. The new key is written, with the result field's text.
        LocateLookupRecord();
        if (forward) {
            list->Next();
            if (list->Eof()) list->First();
        } else {
            list->Prior();
            if (list->Bof()) list->Last();
        }
        Variant key = list->FieldValues(field->LookupKeyFields());
        UpdateDataValues(list->FieldByName(field->LookupResultField())->Text(), key, false);
        return;
    }
    // A keyed column steps through its keys, since the data holds keys. A visible editor shows
    // pick text, so the current index is then found in the pick list.
    bool keyed = keyList_ && keyList_->Count() > 0;
    TStrings* values = keyed ? keyList_ : pickList_;
    if (!values || values->Count() == 0) return;
    TInplaceEdit* editor = grid->InplaceEditor();
    int index;
    if (editor && editor->Visible()) {
        AnsiString text = editor->Text();
        index = keyed ? PickList()->IndexOf(text) : values->IndexOf(text);
    } else {
        index = values->IndexOf(field->Text());
    }
    int n = values->Count();
    // Example with n = 3: forward from 2 or from -1 gives 0, otherwise index + 1; backward from 0
    // or -1 gives 2, otherwise index - 1.
    if (forward) index = index < 0 || index >= n - 1 ? 0 : index + 1;
    else index = index <= 0 ? n - 1 : index - 1;
    AnsiString value = values->Strings(index);
    UpdateDataValues(value, Variant(value), true);
}

TField* TColumnGx::ModifiedField() {
    TField* field = Field();
    // A lookup edits through its first key field; with no key fields there is no field to modify.
    if (!field || !field->Lookup()) return field;
    std::vector<TField*> keys;
    field->DataSet()->GetFieldList(keys, field->KeyFields());
    return keys.empty() ? nullptr : keys.front();
}

bool TColumnGx::CanModify(bool TryEdit) {
    TCustomDBGridGx* grid = GetGrid();
    if (!grid || grid->ReadOnly() || !grid->DataLinkActive() || grid->DataLink()->ReadOnly()) return false;
    TField* field = Field();
    if (!field) return false;
    TField* test = field;
    // A lookup is editable only when it has key fields and every one of them can be modified; the
    // first key is then tested in its place.
    if (field->Lookup()) {
        if (field->KeyFields().empty()) return false;
        std::vector<TField*> keys;
        field->DataSet()->GetFieldList(keys, field->KeyFields());
        if (keys.empty()) return false;
        for (TField* k : keys)
            if (!k->CanModify()) return false;
        test = keys.front();
    }
    if (!test->CanModify()) return false;
    // A blob is editable only with an OnSetText handler, or when it is a memo the grid draws as
    // text.
    if (test->IsBlob() && !test->OnSetText && !(IsMemoField(test) && grid->DrawMemoText())) return false;
    TDataSet* ds = grid->DataLink()->DataSet();
    TDBGridGxAllowedOperations ops = grid->AllowedOperations();
    // Update must be allowed unless a record is being inserted. An empty data set additionally
    // needs insert or append.
    bool result = ops.Contains(alopUpdateGx) || ds->State() == dsInsert;
    if (result && ds->IsEmpty()) result = ops.Contains(alopInsertGx) || ops.Contains(alopAppendGx);
    // With TryEdit, the link is put into edit mode and marked modified, and the result is whether
    // editing actually started.
    if (result && TryEdit) {
        grid->DataLink()->Edit();
        result = grid->DataLink()->Editing();
        if (result) grid->DataLink()->Modified();
    }
    return result;
}

void TColumnGx::UpdateDataValues(const AnsiString& Text, const Variant& Value, bool UseText) {
    AnsiString text = Text;
    Variant value = Value;
    bool useText = UseText;
    bool handled = false;
    // The handler may change the text, the value and the choice between them, or set handled to
    // skip writing altogether.
    if (OnUpdateData) OnUpdateData(this, text, value, useText, handled);
    TField* field = Field();
    TCustomDBGridGx* grid = GetGrid();
    if (!handled && field) {
        if (useText) {
            if (grid && grid->DrawMemoText() && IsMemoField(field)) field->SetAsString(text);
            else field->SetText(text);
        } else if (field->Lookup() && !field->KeyFields().empty()) {
            // A lookup writes the value into its key fields, not into the lookup field.
            DataSetSetFieldValues(field->DataSet(), field->KeyFields(), value);
        } else {
            field->SetValue(value);
        }
    }
    // The MRU entry is added even when the handler handled the write, but only while the in-place
    // editor is visible.
    if (mruList_->Active() && mruList_->AutoAdd() && grid && grid->InplaceEditor() && grid->InplaceEditor()->Visible())
        mruList_->Add(text);
}

void TColumnGx::FillColCellParams(TColCellParamsGx* Params) {
    // Params->Font may be null, and then no font is copied. Each field is filled from the column's
    // effective values.
    if (Params->Font) Params->Font->Assign(Font());
    Params->Background = Color();
    Params->Alignment = Alignment();
    Params->ImageIndex = GetImageIndex();
    Params->Text = GetDisplayText();
    Params->CheckboxState = GetCheckboxState();
    Params->ReadOnly = !CanModify(false);
}

void TColumnGx::GetColCellParams(bool EditMode, TColCellParamsGx* Params) {
    // Only the handler can change the parameters here; without one nothing happens.
    if (OnGetCellParams) OnGetCellParams(this, EditMode, Params);
}

int TColumnGx::GetEditButtonsWidth() {
    TCustomDBGridGx* grid = GetGrid();
    bool flat = grid && grid->Flat();
    // Button width: the flat width plus 1, or the system scroll bar width.
    int defaultWidth = flat ? GetDefaultFlatButtonWidth() + 1 : GetSystemMetrics(SM_CXVSCROLL);
    int width = 0;
    // Example with flat default width F: a drop-down column with one visible button of width 0
    // gives (F + 1) + (F + 1) + 1 = 2F + 3.
    if (GetColumnEditStyle(this) != esSimpleGx) width = defaultWidth;
    for (int i = 0; i < editButtons_->Count(); ++i) {
        TEditButtonGx* button = editButtons_->Items(i);
        if (!button->Visible()) continue;
        width += button->Width() > 0 ? button->Width() : defaultWidth;
        if (flat) width += 1;
    }
    return width;
}

bool TColumnGx::UseRightToLeftAlignment() const {
    // Right-to-left alignment needs a Middle East system locale, which we never run on.
    return false;
}

bool TColumnGx::UseRightToLeftReading() const {
    // As the alignment: right-to-left reading needs a Middle East system locale.
    return false;
}

// ---------------------------------------------------------------------------
// TDBGridColumnsGx, TColumnsGxList

TDBGridColumnsGx::TDBGridColumnsGx(TCustomDBGridGx* Grid, TCollectionItemClass ItemClass)
    : TCollection(ItemClass), grid_(Grid) {}

TPersistent* TDBGridColumnsGx::GetOwner() { return grid_; }

TColumnGx* TDBGridColumnsGx::AddDefaultColumn() {
    TColumnGx* column = Add();
    // The constructor sets customized_ to true, so a default column is marked only after it
    // exists.
    column->customized_ = false;
    return column;
}

TDBGridColumnsState TDBGridColumnsGx::State() const {
    // The first column decides, and an empty collection counts as default.
    return Count() > 0 && !Items(0)->IsDefaultColumn() ? csCustomized : csDefault;
}

void TDBGridColumnsGx::ReleaseFilterValueLists() {
    // Each column's filter value list is released.
    for (int i = 0; i < Count(); ++i) Items(i)->FilterValueList.reset();
}

void TDBGridColumnsGx::Update(TCollectionItem* Item) {
    TCustomDBGridGx* grid = grid_;
    // Updates are ignored while the grid loads or is destroyed.
    if (!grid || grid->Loading() || grid->IsDestroying()) return;
    if (auto* column = dynamic_cast<TColumnGx*>(Item)) {
        // The data column index is mapped to the grid's column; a grid column beyond ColCount gets
        // only the repaint.
        int raw = grid->DataToRawColumn(column->Index());
        grid->InvalidateCol(raw);
        if (raw < grid->ColCount()) {
            int gridWidth = grid->ColWidths(raw);
            if (!grid->AutoFitColWidths() || grid->Designing()) {
                if (gridWidth == column->Width()) {
                    if (grid->UseMultiTitle()) grid->LayoutChanged();
                } else {
                    // Without auto-fit, or in design, the grid width follows the column. A hidden
                    // column gets 0, or -1 when column lines are shown.
                    int w = column->Visible() ? column->Width() : (grid->Options().Contains(dgColLines) ? -1 : 0);
                    grid->SetColWidths(raw, w);
                }
            } else if (gridWidth != -1) {
                // A zero grid width gives no scale to share out.
                if (gridWidth > 0) {
                    int oldInit = column->initWidth_;
                    // Under auto-fit, the initial width is rescaled by column width over grid
                    // width. The difference goes to the next column, so the total stays. Example:
                    // initial 100, column 150, grid 120 gives 125, and the next column's initial
                    // width drops by 25, but not below 0.
                    int newInit = MulDiv(oldInit, column->Width(), gridWidth);
                    column->initWidth_ = newInit;
                    int index = column->Index();
                    if (index < Count() - 1) {
                        TColumnGx* next = Items(index + 1);
                        next->initWidth_ = std::max(0, next->initWidth_ + oldInit - newInit);
                    }
                }
                grid->LayoutChanged();
            }
        }
    } else {
        // An update of no single column (or not of a column) refreshes the sort markings and
        // relays the grid.
        grid->UpdateSortMarkedColumns();
        grid->LayoutChanged();
    }
    // A hidden current column gives way to the first visible one.
    int current = grid->SelectedIndex();
    if (current >= 0 && current < Count() && !Items(current)->Visible()) {
        for (int i = 0; i < Count(); ++i)
            if (Items(i)->Visible()) {
                grid->SetSelectedIndex(i);
                break;
            }
    }
    // The editor is invalidated only outside a layout lock.
    if (grid->LayoutLock() == 0) grid->InvalidateEditor();
}

int TColumnsGxList::IndexOf(const TColumnGx* Column) const {
    auto it = std::find(items_.begin(), items_.end(), Column);
    // -1 when the column is not in the list.
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TColumnsGxList::Remove(TColumnGx* Column) {
    int index = IndexOf(Column);
    // Returns the former index, or -1 when nothing was removed.
    if (index >= 0) Delete(index);
    return index;
}

// ---------------------------------------------------------------------------

TEditStyleGx GetColumnEditStyle(TColumnGx* Column) {
    // An explicit button style wins; only cbsAuto looks at the field.
    switch (Column->ButtonStyle()) {
        case cbsEllipsis: return esEllipsisGx;
        case cbsUpDown: return esUpDownGx;
        case cbsDropDown: return esDropDownGx;
        case cbsNone: return esSimpleGx;
        case cbsAuto: break;
    }
    TField* field = Column->Field();
    if (!field) return esSimpleGx;
    if (!field->Lookup()) {
        // PickList() creates an empty list when none exists. A read-only column gets no pick list
        // and no calendar.
        if (Column->PickList()->Count() > 0 && !Column->ReadOnly()) return esPickListGx;
        switch (field->DataType()) {
            case ftDate:
            case ftDateTime:
            case ftTimeStamp: return Column->ReadOnly() ? esSimpleGx : esDateCalendarGx;
            default: return esSimpleGx;
        }
    }
    TCustomDBGridGx* grid = Column->GetGrid();
    TDataSet* ds = field->DataSet();
    std::vector<TField*> keys;
    if (ds && !field->KeyFields().empty()) {
        // A key field list the data set cannot resolve raises EDatabaseError, which is treated as
        // having no keys, so the column falls back to a simple editor.
        try {
            ds->GetFieldList(keys, field->KeyFields());
        } catch (const EDatabaseError&) {
            keys.clear();
        }
    }
    if (keys.empty()) return esSimpleGx;
    bool modifiable = (grid && grid->Designing()) || FieldsCanModify(keys);
    // Only a read-only value set on the column counts here, not one read through from the grid or
    // field.
    bool explicitReadOnly = Column->IsAssigned(TColumnGx::cvReadOnly) && Column->ReadOnly();
    // In design mode a lookup counts as modifiable even when its key fields are not, but the grid
    // and link must still be active and writable.
    if (modifiable && !explicitReadOnly && grid && !grid->ReadOnly() && grid->DataLinkActive() &&
        !grid->DataLink()->ReadOnly())
        return esDataListGx;
    return esSimpleGx;
}
