// A column's footers: the single footer and the collection of footer rows,
// their settings read through the grid-wide defaults, the sums they keep in
// the grid's sum list, and the text each footer cell shows.
#include <cmath>

#include "grid/DBGridGx.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

// Type information, in the declaration order that layout files follow.
TESK_PUBLISHED(TColumnFooterGx) {
    // Alignment, Color, Font and ToolTips each read through to a field or grid default until set,
    // so each is written only when its Stored predicate allows; the entries with Default(...) name
    // the value left out of the file.
    Property("Alignment", &T::Alignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Stored(&T::IsColorStored);
    Property("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
    Property("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Default(false);
    Property("FieldName", &T::FieldName, &T::SetFieldName);
    Property("Font", &T::Font, &T::SetFont).Stored(&T::IsFontStored);
    Property("ToolTips", &T::ToolTips, &T::SetToolTips).Stored(&T::IsToolTipsStored);
    Property("Value", &T::Value, &T::SetValue);
    Property("ValueType", &T::ValueType, &T::SetValueType).Default(fvtNon);
    Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
}

TESK_PUBLISHED(TColumnFootersGx) {}

// column_ is taken from the collection only when that collection is a TColumnFootersGx; Init then
// reads its default font through that column's grid.
TColumnFooterGx::TColumnFooterGx(TCollection* Collection) : TCollectionItem(Collection) {
    if (auto* footers = dynamic_cast<TColumnFootersGx*>(Collection)) column_ = footers->Column();
    Init();
}

// The single footer of a column has no collection and gets its column directly; the bool only
// selects this overload, and CreateCol is its one user here.
TColumnFooterGx::TColumnFooterGx(TColumnGx* Column, bool) : TCollectionItem(nullptr), column_(Column) { Init(); }

TColumnFooterGx* TColumnFooterGx::CreateCol(TColumnGx* Column) { return new TColumnFooterGx(Column, true); }

// The default font is copied with copyingFont_ set so that FontChanged does not mark it as the
// footer's own. OnChange is hooked only after the copy.
void TColumnFooterGx::Init() {
    font_ = new TFont;
    copyingFont_ = true;
    font_->Assign(DefaultFont());
    copyingFont_ = false;
    font_->OnChange = TNotifyEvent(this, &TColumnFooterGx::FontChanged);
    if (TCustomDBGridGx* grid = Grid()) grid->InvalidateFooter();
}

// The sum goes before the base teardown, while Grid() can still reach the grid's sum list through
// the column.
void TColumnFooterGx::BeforeDestruction() {
    ReleaseSum();
    TCollectionItem::BeforeDestruction();
}

// sumItem_ is cleared before the object is freed, so nothing reached during FreeObject still sees
// it. Only when a grid with a sum list is reachable is the object freed; otherwise the pointer is
// just dropped.
void TColumnFooterGx::ReleaseSum() {
    if (!sumItem_) return;
    TDBSum* sum = sumItem_;
    sumItem_ = nullptr;
    TCustomDBGridGx* grid = Grid();
    if (grid && grid->SumList()) FreeObject(sum);
}

// The footer area is invalidated after the font is gone, so the grid repaints without this footer.
TColumnFooterGx::~TColumnFooterGx() {
    delete font_;
    if (TCustomDBGridGx* grid = Grid()) grid->InvalidateFooter();
}

// Without a column there is no grid, and every Default* method falls back to a fixed value.
TCustomDBGridGx* TColumnFooterGx::Grid() const { return column_ ? column_->GetGrid() : nullptr; }

// The column ignores this while it is still being constructed, so setters run from its constructor
// send no updates.
void TColumnFooterGx::ColumnChanged(bool AllItems) {
    if (column_) column_->Changed(AllItems);
}

// Only a change made from outside (not a default copy) makes the font the footer's own. It is
// reported as a change of all items.
void TColumnFooterGx::FontChanged(TObject*) {
    if (copyingFont_) return;
    fontAssigned_ = true;
    ColumnChanged(true);
}

// Alignment, color, font and tool tips are copied only when the source had set them, so unset
// values keep reading through here too. Everything goes through the setters so that EnsureSumValue
// and the column notification run. The flags already set on this footer are left as they are.
void TColumnFooterGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnFooterGx*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    if (s->alignmentAssigned_) SetAlignment(s->alignment_);
    if (s->colorAssigned_) SetColor(s->color_);
    if (s->fontAssigned_) SetFont(s->font_);
    SetEndEllipsis(s->endEllipsis_);
    SetValueType(s->valueType_);
    SetFieldName(s->fieldName_);
    SetValue(s->value_);
    SetWordWrap(s->wordWrap_);
    SetDisplayFormat(s->displayFormat_);
    if (s->toolTipsAssigned_) SetToolTips(s->toolTips_);
}

// Follows the column's bound field; without a column or field the text is left-justified.
TAlignment TColumnFooterGx::DefaultAlignment() const {
    TField* field = column_ ? column_->Field() : nullptr;
    return field ? field->Alignment() : taLeftJustify;
}

TColor TColumnFooterGx::DefaultColor() const {
    TCustomDBGridGx* grid = Grid();
    return grid ? grid->FooterColor() : clWindow;
}

// The grid's footer font comes first, then the column's font. With neither, the footer's own font
// is returned, and Font() then sees def == font_ and copies nothing.
TFont* TColumnFooterGx::DefaultFont() const {
    TCustomDBGridGx* grid = Grid();
    if (grid) return grid->FooterFont();
    return column_ ? column_->Font() : font_;
}

// Without a grid, tool tips are off.
bool TColumnFooterGx::DefaultToolTips() const {
    TCustomDBGridGx* grid = Grid();
    return grid && grid->ColumnDefValues()->Footer()->ToolTips();
}

TAlignment TColumnFooterGx::Alignment() const { return alignmentAssigned_ ? alignment_ : DefaultAlignment(); }

void TColumnFooterGx::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    alignmentAssigned_ = true;
    ColumnChanged(false);
}

TColor TColumnFooterGx::Color() const { return colorAssigned_ ? color_ : DefaultColor(); }

void TColumnFooterGx::SetColor(TColor Value) {
    color_ = Value;
    colorAssigned_ = true;
    ColumnChanged(false);
}

// While the font is not the footer's own, each read copies the current default into font_ under
// copyingFont_, so it keeps following the default. const_cast is needed because this getter is
// const.
TFont* TColumnFooterGx::Font() const {
    if (!fontAssigned_) {
        TFont* def = DefaultFont();
        if (def && def != font_) {
            auto* self = const_cast<TColumnFooterGx*>(this);
            self->copyingFont_ = true;
            font_->Assign(def);
            self->copyingFont_ = false;
        }
    }
    return font_;
}

// Marking the font as the footer's own is left to FontChanged, reached through the font's
// OnChange.
void TColumnFooterGx::SetFont(TFont* Value) { font_->Assign(Value); }

// Called from the column's RefreshDefaultFont; a font the footer set itself is kept.
void TColumnFooterGx::RefreshDefaultFont() {
    if (fontAssigned_) return;
    copyingFont_ = true;
    font_->Assign(DefaultFont());
    copyingFont_ = false;
}

bool TColumnFooterGx::ToolTips() const { return toolTipsAssigned_ ? toolTips_ : DefaultToolTips(); }

void TColumnFooterGx::SetToolTips(bool Value) {
    toolTips_ = Value;
    toolTipsAssigned_ = true;
    ColumnChanged(false);
}

void TColumnFooterGx::SetDisplayFormat(const AnsiString& Value) {
    displayFormat_ = Value;
    ColumnChanged(false);
}

void TColumnFooterGx::SetEndEllipsis(bool Value) {
    endEllipsis_ = Value;
    ColumnChanged(false);
}

// && binds tighter than ?:, so the column's field name is used only when FieldName is empty and a
// column exists. Example: FieldName "" on column "Price" gives "Price"; FieldName "Qty" gives
// "Qty".
AnsiString TColumnFooterGx::SumFieldName() const {
    return fieldName_.empty() && column_ ? column_->FieldName() : fieldName_;
}

// An equal name does nothing. Otherwise the sum is reconfigured for the new field before the
// column is told.
void TColumnFooterGx::SetFieldName(const AnsiString& Value) {
    if (Value == fieldName_) return;
    fieldName_ = Value;
    EnsureSumValue();
    ColumnChanged(false);
}

void TColumnFooterGx::SetValue(const AnsiString& Value) {
    value_ = Value;
    ColumnChanged(false);
}

// As with the field name, the sum is created, reconfigured or freed to match the new type before
// the column hears of it.
void TColumnFooterGx::SetValueType(TColumnFooterValueTypeGx Value) {
    if (Value == valueType_) return;
    valueType_ = Value;
    EnsureSumValue();
    ColumnChanged(false);
}

void TColumnFooterGx::SetWordWrap(bool Value) {
    wordWrap_ = Value;
    ColumnChanged(false);
}

// The four assigned flags are cleared together and the font is recopied. A change of all items is
// reported only when the font had been the footer's own.
void TColumnFooterGx::RestoreDefaults() {
    bool fontWas = fontAssigned_;
    alignmentAssigned_ = fontAssigned_ = colorAssigned_ = toolTipsAssigned_ = false;
    RefreshDefaultFont();
    ColumnChanged(fontWas);
}

// Keeps one TDBSum in the grid's sum list for this footer while the value type is Sum, Avg or
// Count, and none otherwise. Without a grid or sum list nothing happens; a later call (for example
// when the column binds its field) catches up.
void TColumnFooterGx::EnsureSumValue() {
    TCustomDBGridGx* grid = Grid();
    if (!grid || !grid->SumList()) return;
    AnsiString field = SumFieldName();
    auto configure = [&](TDBSum* sum) {
        switch (valueType_) {
            case fvtSum:
                sum->SetGroupOperation(goSum);
                sum->SetFieldName(field);
                break;
            case fvtAvg:
                sum->SetGroupOperation(goAvg);
                sum->SetFieldName(field);
                break;
            case fvtCount:
                sum->SetGroupOperation(goCount);
                // A count uses no field. Every count footer's sum is configured with goCount and
                // an empty name, and GetFooterValue looks it up the same way.
                sum->SetFieldName("");
                break;
            default: break;
        }
    };
    // fvtFieldValue, fvtStaticText and any other type need no sum.
    bool wanted = valueType_ == fvtSum || valueType_ == fvtAvg || valueType_ == fvtCount;
    if (sumItem_) {
        if (wanted) {
            configure(sumItem_);
        } else {
            // Switching to a type without a sum frees the existing one, clearing sumItem_ first.
            TDBSum* sum = sumItem_;
            sumItem_ = nullptr;
            FreeObject(sum);
        }
    } else if (wanted) {
        TDBSumCollection* sums = grid->SumList()->SumCollection();
        {
            // The lock spans both Add and configure, so the collection's update ends only after
            // the new sum has its operation and field.
            TUpdateLock lock(sums);
            sumItem_ = sums->Add();
            configure(sumItem_);
        }
    }
}

TColumnFootersGx::TColumnFootersGx(TColumnGx* Column)
    : TCollection(ItemClassOf<TColumnFooterGx>), column_(Column) {}

// The column is the owner of its footer rows.
TPersistent* TColumnFootersGx::GetOwner() { return column_; }

void TColumnFootersGx::Update(TCollectionItem*) {
    // Any change to a footer row repaints the footer area of the column's grid.
    if (TCustomDBGridGx* grid = column_ ? column_->GetGrid() : nullptr) grid->InvalidateFooter();
}

// ---------------------------------------------------------------------------
// Footer texts

AnsiString FooterAggregateTextGx(TColumnFooterGx* Footer, TField* Field, const TSumAmount& Amount) {
    // A total no footer can show is told in its cell; raising would stop the
    // grid from painting and its data set from opening.
    static const char* const kOverflow = "Overflow";
    // The footer's own DisplayFormat wins. Otherwise a numeric field's DisplayFormat is used as
    // the mask.
    const AnsiString& own = Footer->DisplayFormat();
    AnsiString fieldFormat;
    if (auto* numeric = dynamic_cast<TNumericField*>(Field)) fieldFormat = numeric->DisplayFormat();
    const AnsiString& mask = own.empty() ? fieldFormat : own;
    auto* floatField = dynamic_cast<TFloatField*>(Field);
    // Currency display is used only for float fields whose Currency flag is set.
    const bool currency = floatField && floatField->Currency();
    // Integer fields round the amount to a whole number. If that cannot be done, the cell shows
    // the overflow text instead of raising.
    if (Field->Kind() == TDbKind::Integer) {
        int64_t whole;
        if (!Amount.RoundToWhole(whole)) return kOverflow;
        // Every digit of a count; an average's fraction only where the mask shows one.
        if (!mask.empty()) return Amount.HasNoFraction() ? FormatInteger(mask, whole) : FormatFloat(mask, Amount.ToDouble());
        // With no mask, the rounded whole value is shown in plain digits.
        return IntToStr(whole);
    }
    // Other fields go through Currency, so an amount outside its range shows the overflow text.
    // The double below is taken from the Currency value, not from the raw amount.
    if (!Amount.FitsCurrency()) return kOverflow;
    const Currency Value = Amount.ToCurrency();
    const double v = Value.ToDouble();
    switch (Field->DataType()) {
        case ftFloat:
        case ftCurrency:
            if (!mask.empty()) return FormatFloat(mask, v);
            // Without a mask, currency fields use the field's precision and the locale's currency
            // decimals. Other fields use general format with the float field's precision, or 15
            // when the field is not a TFloatField.
            return currency ? FloatToStrF(v, ffCurrency, floatField->Precision(), FormatSettings.CurrencyDecimals)
                            : FloatToStrF(v, ffGeneral, floatField ? floatField->Precision() : 15, 0);
        case ftBCD:
        case ftFMTBcd:
            // A BCD field formats the footer's own format from the double. The field's format is
            // applied to the Currency value itself through FormatCurr.
            if (!own.empty()) return FormatFloat(own, v);
            if (!fieldFormat.empty()) return FormatCurr(fieldFormat, Value);
            return currency ? CurrToStrF(Value, ffCurrency, FormatSettings.CurrencyDecimals)
                            : CurrToStrF(Value, ffGeneral, 0);
        default:
            // Data types that have no aggregate text show "0".
            return "0";
    }
}

AnsiString TCustomDBGridGx::GetFooterValue(int Row, TColumnGx* Column) {
    // UsedFooter maps the footer row to one of the column's footer rows, or to its single footer
    // when the row is out of range.
    TColumnFooterGx* footer = Column ? Column->UsedFooter(Row) : nullptr;
    if (!footer) return AnsiString();
    TDataSet* dataSet = dataLink_->DataSet();
    TDBSumCollection* sums = sumList_->SumCollection();
    switch (footer->ValueType()) {
        case fvtSum:
        case fvtAvg: {
            const AnsiString name = footer->SumFieldName();
            TField* field = dataSet ? dataSet->FindField(name) : nullptr;
            // A sum or average over a field the data set lacks shows "0". A missing TDBSum is
            // formatted as a default TSumAmount.
            if (!field) return "0";
            TDBSum* sum = sums->FindSum(footer->ValueType() == fvtSum ? goSum : goAvg, name);
            return FooterAggregateTextGx(footer, field, sum ? sum->SumValue() : TSumAmount());
        }
        case fvtCount: {
            // Looked up with the same empty field name that EnsureSumValue gives every count sum.
            TDBSum* sum = sums->FindSum(goCount, "");
            const double count = sum ? sum->SumValue().ToDouble() : 0.0;
            // The count is formatted as a float, through the footer's DisplayFormat when one is
            // set.
            return footer->DisplayFormat().empty() ? FloatToStr(count) : FormatFloat(footer->DisplayFormat(), count);
        }
        case fvtFieldValue: {
            // Unlike sums, this uses the footer's own FieldName with no fallback to the column's
            // field, and shows the current record's value.
            if (!dataSet || !dataSet->Active() || footer->FieldName().empty()) return AnsiString();
            // A footer naming a field the data set lacks shows nothing (rather than failing every paint).
            TField* field = dataSet->FindField(footer->FieldName());
            if (!field) return AnsiString();
            const AnsiString& format = footer->DisplayFormat();
            // A format applies only to non-null numeric or date/time fields. Every other case uses
            // the field's DisplayText.
            if (!format.empty() && !field->IsNull()) {
                if (auto* number = dynamic_cast<TNumericField*>(field)) return number->FormatValue(format);
                if (field->DataType() == ftDate || field->DataType() == ftTime || field->DataType() == ftDateTime)
                    return FormatDateTime(format, field->AsDateTime());
            }
            return field->DisplayText();
        }
        case fvtStaticText:
            // Static text is the footer's Value as stored.
            return footer->Value();
        default:
            return AnsiString();
    }
}
