// Fields: names, types, display properties and value conversions.
#include <algorithm>
#include <cmath>

#include "platform/db/DB.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

// Raises every dataset-level failure in this file as an EDatabaseError carrying the given text, so
// callers never see a return after it.
void DatabaseError(const AnsiString& Message) { throw EDatabaseError(Message); }

// Sorts a field type into one of the five storage kinds that every conversion below switches on;
// any type not listed, such as strings, memos, blobs and graphics, is stored and converted as
// Text.
TDbKind FieldTypeKind(TFieldType DataType) {
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return TDbKind::Integer;
    case ftBoolean: return TDbKind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return TDbKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return TDbKind::DateTime;
    default: return TDbKind::Text;
    }
}

// Makes the field class for a column type; the new field keeps the type its own constructor sets,
// so ftFixedChar and ftGuid give an ftString field, ftFMTBcd gives ftBCD, ftTimeStamp gives
// ftDateTime and ftOraClob gives ftMemo unless the caller sets the type again.
TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) {
    switch (DataType) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return new TStringField(AOwner);
    case ftWideString: return new TWideStringField(AOwner);
    case ftSmallint: return new TSmallintField(AOwner);
    case ftInteger: return new TIntegerField(AOwner);
    case ftWord: return new TWordField(AOwner);
    case ftAutoInc: return new TAutoIncField(AOwner);
    case ftLargeint: return new TLargeintField(AOwner);
    case ftBoolean: return new TBooleanField(AOwner);
    case ftFloat: return new TFloatField(AOwner);
    case ftCurrency: return new TCurrencyField(AOwner);
    case ftBCD:
    case ftFMTBcd: return new TBCDField(AOwner);
    case ftDate: return new TDateField(AOwner);
    case ftTime: return new TTimeField(AOwner);
    case ftDateTime:
    case ftTimeStamp: return new TDateTimeField(AOwner);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return new TMemoField(AOwner);
    case ftGraphic: return new TGraphicField(AOwner);
    default: return new TBlobField(AOwner);
    }
}

// ---------------------------------------------------------------------------
// Typed values
//
// A whole number, a real, a date and time and a truth value pass to and from
// a cell the same way; only the steps below differ by type: how the value is
// made whole and written as text, and how it is made from each kind of cell.

namespace {

struct TWholeValue {
    using Type = int64_t;
    // Whole numbers pass through unchanged; reading a real cell rounds to nearest, so 2.5 read as
    // a whole number gives 3.
    static int64_t Whole(int64_t V) { return V; }
    static AnsiString Text(int64_t V) { return IntToStr(static_cast<long long>(V)); }
    static int64_t FromWhole(int64_t I) { return I; }
    static int64_t FromReal(double D) { return std::llround(D); }
    static int64_t FromText(const AnsiString& S) { return StrToInt64(S); }
};

struct TRealValue {
    using Type = double;
    // Rounded, not truncated: 7.6 written to an Integer column stores 8.
    static int64_t Whole(double V) { return std::llround(V); }
    static AnsiString Text(double V) { return FloatToStr(V); }
    static double FromWhole(int64_t I) { return static_cast<double>(I); }
    static double FromReal(double D) { return D; }
    static double FromText(const AnsiString& S) { return StrToFloat(S); }
};

struct TDateTimeValue {
    using Type = TDateTime;
    // Made whole, a date and time is its day: the time of day is cut off, never rounded.
    static int64_t Whole(TDateTime V) { return static_cast<int64_t>(std::trunc(V)); }
    static AnsiString Text(TDateTime V) { return DateTimeToStr(V); }
    // A whole number becomes that day at midnight: 45000 is day 45000 with no time part.
    static TDateTime FromWhole(int64_t I) { return static_cast<double>(I); }
    static TDateTime FromReal(double D) { return D; }
    static TDateTime FromText(const AnsiString& S) {
        TDateTime d;
        // SQL-style text is tried first; only text it rejects goes to the locale parser, whose
        // failure raises the conversion error.
        if (TrySqlTextToDateTime(S, d)) return d;
        return StrToDateTime(S);
    }
};

struct TTruthValue {
    using Type = bool;
    static int64_t Whole(bool V) { return V ? 1 : 0; }
    // These are the same words TField::AsString gives for a Boolean cell, so a truth value written
    // to text reads back through StrToBool.
    static AnsiString Text(bool V) { return V ? "True" : "False"; }
    static bool FromWhole(int64_t I) { return I != 0; }
    static bool FromReal(double D) { return D != 0; }
    static bool FromText(const AnsiString& S) { return StrToBool(S); }
};

// The field's value as Typed::Type; null reads as zero (false).
template <typename Typed>
typename Typed::Type ReadTyped(const TField& Field) {
    using T = typename Typed::Type;
    // The cell's kind, not Typed, picks which member is read: an Integer cell read as a date gives
    // that whole day, a DateTime cell read as a whole number goes through llround, so 45000.75
    // reads as 45001.
    TDbCell c;
    std::string scratch;
    if (!Field.GetCell(c, scratch)) return T();
    switch (Field.Kind()) {
    case TDbKind::Integer:
    case TDbKind::Boolean: return Typed::FromWhole(c.i);
    case TDbKind::Float:
    case TDbKind::DateTime: return Typed::FromReal(c.d);
    case TDbKind::Text: return Typed::FromText(AnsiString(c.s));
    }
    // Reached only if the kind falls outside the five handled cases; gives the type's zero like a
    // null cell.
    return T();
}

// What a cell of the kind holds for Value.
template <typename Typed>
TDbValue TypedCell(TDbKind Kind, typename Typed::Type Value) {
    // Only the member matching the kind is filled; the others keep TDbValue's defaults and are
    // ignored by the writer.
    TDbValue v;
    v.null = false;
    switch (Kind) {
    case TDbKind::Integer: v.i = Typed::Whole(Value); break;
    // Any nonzero value counts as true, so writing 0.3 as a real to a Boolean column stores 1.
    case TDbKind::Boolean: v.i = Value != 0; break;
    case TDbKind::Float:
    // A whole number or truth value becomes a real day count here; a date keeps its time fraction.
    case TDbKind::DateTime: v.d = static_cast<double>(Value); break;
    case TDbKind::Text: v.s = Typed::Text(Value); break;
    }
    return v;
}

}  // namespace

// Turns a cell into the Variant returned by TField::Value; a null cell always gives Null whatever
// the kind.
Variant CellToVariant(const TField* Field, const TDbCell& Cell) {
    if (Cell.null) return Null();
    switch (Field->Kind()) {
    case TDbKind::Integer:
        // Large-integer columns always give a 64-bit Variant; other integer columns give a 32-bit
        // one unless the stored number does not fit, so 3000000000 in an ftInteger cell comes back
        // as 64-bit.
        if (Field->DataType() == ftLargeint || Cell.i < INT32_MIN || Cell.i > INT32_MAX)
            return Variant(static_cast<long long>(Cell.i));
        return Variant(static_cast<int>(Cell.i));
    case TDbKind::Boolean: return Variant(Cell.i != 0);
    case TDbKind::Float: return Variant(Cell.d);
    case TDbKind::DateTime: return VarFromDateTime(Cell.d);
    case TDbKind::Text: return Variant(AnsiString(Cell.s));
    }
    return Null();
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Detaches from the owning dataset and from the lookup dataset's free notifications so neither
// keeps a pointer to this field after it is gone.
TField::~TField() {
    if (dataSet_) dataSet_->RemoveField(this);
    if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
}

// NamesChanged lets TFields drop name lookups cached under the old name; the layout event then
// redraws headers that show it.
void TField::SetFieldName(const AnsiString& Value) {
    if (fieldName_ == Value) return;
    fieldName_ = Value;
    TFields::NamesChanged();
    PropertyChanged(true);
}

AnsiString TField::DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }

void TField::SetDisplayLabel(const AnsiString& Value) {
    // Compared with the shown label, so setting the label it already displays, including the field
    // name, changes nothing.
    if (Value == DisplayLabel()) return;
    // A label equal to the field name is stored as empty, so the label keeps following the name if
    // the field is renamed later.
    displayLabel_ = Value == fieldName_ ? AnsiString() : Value;
    PropertyChanged(true);
}

int TField::DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultWidth(); }

// Setting the width already shown, which may be DefaultWidth, stores nothing and so keeps
// following the default; a stored zero or negative value also falls back to it.
void TField::SetDisplayWidth(int Value) {
    if (Value == DisplayWidth()) return;
    displayWidth_ = Value;
    PropertyChanged(true);
}

int TField::DefaultWidth() const { return 10; }

// Position in the dataset's field list, or -1 when the field has no dataset or is not in its list.
int TField::Index() const { return dataSet_ ? dataSet_->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(int Value) {
    if (!dataSet_) return;
    TFields* fields = dataSet_->Fields();
    int count = fields->Count();
    // The target is clamped into the list: with three fields, 7 becomes 2 and -4 becomes 0.
    if (Value < 0) Value = 0;
    if (Value >= count) Value = count - 1;
    int cur = fields->IndexOf(this);
    // A field missing from its dataset's list is left alone rather than moved.
    if (cur == Value || cur < 0) return;
    fields->Move(cur, Value);
    dataSet_->FieldListChanged();
}

// Joining or leaving a dataset goes through the dataset's AddField and RemoveField; only joining
// an open dataset is refused.
void TField::SetDataSet(TDataSet* Value) {
    if (Value == dataSet_) return;
    if (Value && Value->Active()) DatabaseError("Cannot perform this operation on an open dataset");
    if (dataSet_) dataSet_->RemoveField(this);
    if (Value) Value->AddField(this);
}

// dataType_ and kind_ are always set together here, since reads and writes switch on kind_ while
// formatting looks at dataType_.
void TField::SetDataType(TFieldType Value) {
    dataType_ = Value;
    kind_ = FieldTypeKind(Value);
}

// Changing the kind of a field in an open dataset is refused; setting the same kind is allowed at
// any time.
void TField::SetFieldKind(TFieldKind Value) {
    if (fieldKind_ == Value) return;
    if (dataSet_ && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset");
    fieldKind_ = Value;
}

// Unlike most setters this raises on an open dataset even when the size is unchanged, and raises
// no change event.
void TField::SetSize(int Value) {
    if (dataSet_ && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset");
    size_ = Value;
}

// The old lookup dataset stops notifying this field and the new one starts, so Notification can
// clear the pointer if the lookup dataset is destroyed first.
void TField::SetLookupDataSet(TDataSet* Value) {
    if (lookupDataSet_ == Value) return;
    if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
    lookupDataSet_ = Value;
    if (Value) Value->FreeNotification(this);
    PropertyChanged(false);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Clears the pointer when the lookup dataset is freed, so the destructor and the next
    // SetLookupDataSet never call into a freed object.
    if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    PropertyChanged(false);
}

void TField::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    PropertyChanged(false);
}

void TField::SetEditMask(const AnsiString& Value) {
    editMask_ = Value;
    PropertyChanged(false);
}

bool TField::CanModify() const {
    // A field outside any dataset, or read-only, can never be edited.
    if (readOnly_ || !dataSet_) return false;
    // A computed field gets its value from OnCalcFields, never from the user.
    if (fieldKind_ == fkLookup || fieldKind_ == fkCalculated) return false;
    // A data field follows its dataset's editability; any other kind not excluded above is
    // editable on its own.
    if (fieldKind_ == fkData) return dataSet_->CanModify();
    return true;
}

bool TField::IsValidChar(char C) const {
    (void)C;
    return true;
}

void TField::FocusControl() {
    if (!dataSet_ || !dataSet_->Active()) return;
    TField* field = this;
    // The event's argument is the address of a local pointer to this field, so a handler may use
    // it only while DataEvent runs.
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

void TField::PropertyChanged(bool LayoutAffected) {
    // Nothing is sent while the dataset is closed; a layout change is sent when columns or headers
    // may need rebuilding, otherwise a plain data change.
    if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::GetCell(TDbCell& Cell, std::string& Scratch) const {
    // The cell is reset first so a caller's earlier contents never survive a read; with no dataset
    // the result is a default cell.
    Cell = TDbCell();
    if (dataSet_) dataSet_->ReadFieldCell(this, Cell, Scratch);
    return !Cell.null;
}

bool TField::IsNull() const {
    TDbCell cell;
    std::string scratch;
    return !GetCell(cell, scratch);
}

void TField::PrepareWrite(TDbValue& Value) const {
    // Empty text is stored as null, so a Text field never holds an empty string distinct from
    // null.
    if (kind_ == TDbKind::Text && !Value.null && Value.s.empty()) Value.null = true;
    if (kind_ == TDbKind::Integer && !Value.null) {
        // A value the column's type cannot hold would be stored and then
        // refused by every later read: refuse it here instead.
        int64_t low = INT32_MIN, high = INT32_MAX;
        // Ranges by type: Smallint -32768 to 32767, Word 0 to 65535, other integer types
        // -2147483648 to 2147483647, so 70000 written to a Smallint raises here.
        if (dataType_ == ftSmallint) low = INT16_MIN, high = INT16_MAX;
        else if (dataType_ == ftWord) low = 0, high = UINT16_MAX;
        else if (dataType_ == ftLargeint) low = TDbColumn::kNullInt + 1, high = INT64_MAX;  // the lowest marks Null
        if (Value.i < low || Value.i > high)
            throw EConvertError("'" + IntToStr(static_cast<long long>(Value.i)) + "' is not a valid integer value");
    }
}

void TField::WriteValue(const TDbValue& Value) {
    // Raised before any conversion, so a field without a dataset can be neither written nor
    // cleared.
    if (!dataSet_) DatabaseError("Field '" + DisplayName() + "' has no dataset");
    // Works on a copy so PrepareWrite can turn empty text into null or shorten it without touching
    // the caller's value.
    TDbValue v = Value;
    PrepareWrite(v);
    dataSet_->WriteField(this, v);
}

// A default TDbValue is what every clear writes; PrepareWrite and the dataset see it as the null
// value.
void TField::Clear() { WriteValue(TDbValue()); }

Variant TField::Value() const {
    TDbCell c;
    std::string scratch;
    GetCell(c, scratch);
    return CellToVariant(this, c);
}

void TField::SetValue(const Variant& V) {
    // Both Null and Empty variants clear the field instead of converting.
    if (V.IsNull() || V.IsEmpty()) {
        Clear();
        return;
    }
    TDbValue v;
    v.null = false;
    // The Variant's own conversion picks the value for the field's kind; its conversion errors
    // leave the field unwritten.
    switch (kind_) {
    case TDbKind::Integer: v.i = V.AsInt64(); break;
    case TDbKind::Boolean: v.i = V.AsBoolean() ? 1 : 0; break;
    case TDbKind::Float: v.d = V.AsDouble(); break;
    case TDbKind::DateTime: v.d = V.AsDateTime(); break;
    case TDbKind::Text: v.s = V.AsString(); break;
    }
    WriteValue(v);
}

AnsiString TField::AsString() const {
    TDbCell c;
    std::string scratch;
    if (!GetCell(c, scratch)) return AnsiString();
    // Date and time columns give only the part their type holds, so an ftDate cell of 45000.75
    // shows the date without its time.
    switch (kind_) {
    case TDbKind::Integer: return IntToStr(static_cast<long long>(c.i));
    case TDbKind::Boolean: return c.i ? "True" : "False";
    case TDbKind::Float: return FloatToStr(c.d);
    case TDbKind::DateTime:
        if (dataType_ == ftDate) return DateToStr(c.d);
        if (dataType_ == ftTime) return TimeToStr(c.d);
        return DateTimeToStr(c.d);
    case TDbKind::Text: return AnsiString(c.s);
    }
    return AnsiString();
}

void TField::SetAsString(const AnsiString& Value) {
    TDbValue v;
    // Empty text writes a default TDbValue, clearing the field as Clear does, before any parsing
    // is tried.
    if (Value.empty()) {
        WriteValue(v);
        return;
    }
    v.null = false;
    switch (kind_) {
    case TDbKind::Integer: v.i = StrToInt64(Value); break;
    case TDbKind::Boolean: v.i = StrToBool(Value) ? 1 : 0; break;
    case TDbKind::Float: v.d = StrToFloat(Value); break;
    // A full date and time is tried first in the locale's format, then as SQL text; only text both
    // reject reaches StrToDateTime.
    case TDbKind::DateTime:
        if (dataType_ == ftDate)
            v.d = StrToDate(Value);
        else if (dataType_ == ftTime)
            v.d = StrToTime(Value);
        else if (!TryStrToDateTime(Value, v.d) && !TrySqlTextToDateTime(Value, v.d))
            v.d = StrToDateTime(Value);  // raises the conversion error
        break;
    case TDbKind::Text: v.s = Value; break;
    }
    WriteValue(v);
}

int64_t TField::AsLargeInt() const { return ReadTyped<TWholeValue>(*this); }

// The 64-bit read is narrowed only when it fits: 3000000000 raises EConvertError instead of
// wrapping.
int TField::AsInteger() const {
    int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX)
        throw EConvertError(IntToStr(static_cast<long long>(v)) + " is not a valid integer value");
    return static_cast<int>(v);
}

void TField::SetAsLargeInt(int64_t Value) { WriteValue(TypedCell<TWholeValue>(kind_, Value)); }

// Widens to 64 bits so PrepareWrite applies the column's own range, not the int range.
void TField::SetAsInteger(int Value) { SetAsLargeInt(Value); }

double TField::AsFloat() const { return ReadTyped<TRealValue>(*this); }

void TField::SetAsFloat(double Value) { WriteValue(TypedCell<TRealValue>(kind_, Value)); }

TDateTime TField::AsDateTime() const { return ReadTyped<TDateTimeValue>(*this); }

void TField::SetAsDateTime(TDateTime Value) { WriteValue(TypedCell<TDateTimeValue>(kind_, Value)); }

bool TField::AsBoolean() const { return ReadTyped<TTruthValue>(*this); }

void TField::SetAsBoolean(bool Value) { WriteValue(TypedCell<TTruthValue>(kind_, Value)); }

AnsiString TField::GetText(bool DisplayText) const {
    (void)DisplayText;
    return AsString();
}

void TField::SetTextValue(const AnsiString& Value) { SetAsString(Value); }

// An OnGetText handler replaces the field's own formatting entirely; the const_cast is needed
// because the handler takes a non-const field.
AnsiString TField::Text() const {
    if (OnGetText) {
        AnsiString s;
        OnGetText(const_cast<TField*>(this), s, false);
        return s;
    }
    return GetText(false);
}

// An OnSetText handler replaces conversion entirely, so it must write the value itself if one is
// wanted.
void TField::SetText(const AnsiString& Value) {
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetTextValue(Value);
}

// Same as Text but asks for display text, so subclasses may use their display formats instead of
// edit formats.
AnsiString TField::DisplayText() const {
    if (OnGetText) {
        AnsiString s;
        OnGetText(const_cast<TField*>(this), s, true);
        return s;
    }
    return GetText(true);
}

// ---------------------------------------------------------------------------
// Subclasses

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    // New string fields hold up to 20 characters until SetSize changes it.
    SetDataType(ftString);
    SetSize(20);
}

void TStringField::PrepareWrite(TDbValue& Value) const {
    TField::PrepareWrite(Value);
    // The column's size counts characters as the file stores them: a
    // character the code page lacks is one, however long its reference.
    if (!Value.null && Size() > 0 && Value.s.size() > static_cast<size_t>(Size()))
        Value.s = FirstCharacters(Value.s, static_cast<size_t>(Size()));
}

// With no size set, the grid width falls back to 20 characters.
int TStringField::DefaultWidth() const { return Size() > 0 ? Size() : 20; }

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

// Numbers are right-aligned by default; SetAlignment can change it later.
TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignment(taRightJustify); }

void TNumericField::SetDisplayFormat(const AnsiString& Value) {
    if (displayFormat_ == Value) return;
    displayFormat_ = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const AnsiString& Value) {
    if (editFormat_ == Value) return;
    editFormat_ = Value;
    PropertyChanged(false);
}

// Integer cells are formatted from their whole value, every other numeric kind from its real
// value.
AnsiString TNumericField::FormatValue(const AnsiString& Mask) const {
    TDbCell c;
    std::string scratch;
    if (!GetCell(c, scratch)) return AnsiString();
    if (Kind() == TDbKind::Integer) return FormatInteger(Mask, c.i);
    return FormatFloat(Mask, c.d);
}

AnsiString TNumericField::GetText(bool DisplayText) const {
    // Display text, or edit text with no edit format, uses the display format: with only
    // "#,##0.00" set, both texts use it.
    const AnsiString& format = DisplayText || editFormat_.empty() ? displayFormat_ : editFormat_;
    // With no format chosen the plain conversion of AsString is used.
    if (format.empty()) return AsString();
    return FormatValue(format);
}

bool TNumericField::IsValidChar(char C) const {
    if ((C >= '0' && C <= '9') || C == '+' || C == '-') return true;
    // Besides digits and signs, only float columns accept the locale's decimal separator and the
    // exponent letters.
    if (Kind() == TDbKind::Float) return C == FormatSettings.DecimalSeparator || C == 'E' || C == 'e';
    return false;
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftInteger);
    // Integer columns have no size, so zero is stored.
    SetSize(0);
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftSmallint); }
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftWord); }
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }
// Derives from TNumericField, not TIntegerField, so it shares no integer-only behaviour beyond the
// numeric base.
TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftLargeint); }

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::SetCurrency(bool Value) {
    if (currency_ == Value) return;
    currency_ = Value;
    PropertyChanged(false);
}

// Precision is clamped to 2 through 15: 20 becomes 15 and 1 becomes 2.
void TFloatField::SetPrecision(int Value) {
    if (Value < 2) Value = 2;
    if (Value > 15) Value = 15;
    if (precision_ == Value) return;
    precision_ = Value;
    PropertyChanged(false);
}

AnsiString TFloatField::GetText(bool DisplayText) const {
    TDbCell c;
    std::string scratch;
    if (!GetCell(c, scratch)) return AnsiString();
    const AnsiString& format = DisplayText || editFormat_.empty() ? displayFormat_ : editFormat_;
    if (!format.empty()) return FormatValue(format);
    // Currency values show with the currency format when displayed and as a plain fixed number
    // when edited, both with the locale's currency decimals.
    if (currency_) return FloatToStrF(c.d, DisplayText ? ffCurrency : ffFixed, precision_, FormatSettings.CurrencyDecimals);
    // With no format and no currency the general format uses precision_ significant digits.
    return FloatToStrF(c.d, ffGeneral, precision_, 0);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    // Turns on currency formatting for every new currency field; it can be turned off later.
    SetCurrency(true);
}

TBCDField::TBCDField(TComponent* AOwner) : TFloatField(AOwner) { SetDataType(ftBCD); }

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// The text before the first semicolon names true and the rest names false; the change event is
// sent even if the value is the same.
void TBooleanField::SetDisplayValues(const AnsiString& Value) {
    displayValues_ = Value;
    PropertyChanged(false);
}

AnsiString TBooleanField::GetText(bool DisplayText) const {
    (void)DisplayText;
    TDbCell c;
    std::string scratch;
    if (!GetCell(c, scratch)) return AnsiString();
    AnsiString t = "True", f = "False";
    size_t semi = displayValues_.find(';');
    // With "Yes;No", true shows as "Yes" and false as "No"; with "Yes" and no semicolon, false
    // shows as empty text.
    if (!displayValues_.empty()) {
        t = displayValues_.substr(0, semi);
        f = semi == AnsiString::npos ? AnsiString() : displayValues_.substr(semi + 1);
    }
    return c.i ? t : f;
}

void TBooleanField::SetTextValue(const AnsiString& Value) {
    size_t semi = displayValues_.find(';');
    if (!displayValues_.empty()) {
        AnsiString t = displayValues_.substr(0, semi);
        AnsiString f = semi == AnsiString::npos ? AnsiString() : displayValues_.substr(semi + 1);
        // Entered text matching either word, ignoring case, sets the value directly; empty text
        // never matches an empty word.
        if (!Value.empty() && AnsiSameText(Value, t)) return SetAsBoolean(true);
        if (!Value.empty() && AnsiSameText(Value, f)) return SetAsBoolean(false);
    }
    // Text matching neither word goes through the usual conversion, so "True", "False" and empty
    // text still work.
    SetAsString(Value);
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

void TDateTimeField::SetDisplayFormat(const AnsiString& Value) {
    if (displayFormat_ == Value) return;
    displayFormat_ = Value;
    PropertyChanged(false);
}

AnsiString TDateTimeField::GetText(bool DisplayText) const {
    TDbCell c;
    std::string scratch;
    if (!GetCell(c, scratch)) return AnsiString();
    // The display format applies only to display text; edit text always uses the plain form so it
    // can be parsed back.
    if (DisplayText && !displayFormat_.empty()) return FormatDateTime(displayFormat_, c.d);
    return PlainText(c.d);
}

// Subclasses override this to show only the date or only the time part.
AnsiString TDateTimeField::PlainText(double Value) const { return DateTimeToStr(Value); }

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }

AnsiString TDateField::PlainText(double Value) const { return DateToStr(Value); }

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }

AnsiString TTimeField::PlainText(double Value) const { return TimeToStr(Value); }

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

AnsiString TBlobField::GetText(bool DisplayText) const {
    // Edit text is the stored content itself; display text only tells what kind of object is held.
    if (!DisplayText) return AsString();
    AnsiString name;
    switch (DataType()) {
    case ftMemo: name = "Memo"; break;
    case ftFmtMemo: name = "FmtMemo"; break;
    case ftGraphic: name = "Graphic"; break;
    // Any other blob type, including types that reach here through CreateFieldOfType's default
    // case, shows as "Blob".
    default: name = "Blob"; break;
    }
    // Upper case tells a stored value from an empty one.
    return "(" + (IsNull() ? LowerCase(name) : UpperCase(name)) + ")";
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

// ---------------------------------------------------------------------------
// TFields and TFieldDefs

TField* TFields::Fields(int Index) const {
    // Unlike the internal list, out-of-range positions raise EListError naming the bad index.
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return list_[static_cast<size_t>(Index)];
}

int TFields::IndexOf(const TField* Field) const {
    auto it = std::find(list_.begin(), list_.end(), Field);
    // Finds the first occurrence by pointer; -1 when the field is not in the list.
    return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(std::string_view FieldName) const {
    const int page = CodePage::Active().Number();
    // Cached results are dropped when field names change or when the active code page changes,
    // since case folding in AnsiSameText depends on the code page.
    if (foundGeneration_ != namesGeneration_ || foundPage_ != page) {
        found_.clear();
        foundGeneration_ = namesGeneration_;
        foundPage_ = page;
    }
    if (auto known = found_.find(FieldName); known != found_.end()) return known->second;
    const AnsiString name(FieldName);
    TField* field = SearchField(name);
    // Only hits are cached; a missing name is searched again next time, so a field added later is
    // still found.
    if (field) found_.emplace(name, field);
    return field;
}

TField* TFields::SearchField(const AnsiString& FieldName) const {
    // Names are mostly asked for as they are written: a name of another
    // length, or the same bytes, is settled without folding letters.
    for (TField* f : list_) {
        const AnsiString& name = f->FieldName();
        if (name.size() == FieldName.size() && (name == FieldName || AnsiSameText(name, FieldName))) return f;
    }
    // A qualified name such as "Orders.Id" falls back to its last part, "Id", matched ignoring
    // case.
    size_t dot = FieldName.rfind('.');
    if (dot != AnsiString::npos) {
        AnsiString bare = FieldName.substr(dot + 1);
        for (TField* f : list_)
            if (AnsiSameText(f->FieldName(), bare)) return f;
    }
    return nullptr;
}

TField* TFields::FieldByName(std::string_view FieldName) const {
    TField* f = FindField(FieldName);
    // Raises instead of returning null, so callers never need to test the result.
    if (!f) DatabaseError("Field '" + AnsiString(FieldName) + "' not found");
    return f;
}

void TFields::Add(TField* Field) {
    // Each change to the list calls NamesChanged so FindField's cache is rebuilt before its next
    // use.
    list_.push_back(Field);
    NamesChanged();
}

void TFields::Remove(TField* Field) {
    // Removes every occurrence of the field, not just the first.
    list_.erase(std::remove(list_.begin(), list_.end(), Field), list_.end());
    NamesChanged();
}

void TFields::Move(int CurIndex, int NewIndex) {
    // Both indices must already be valid; TField::SetIndex clamps them before calling here.
    TField* f = list_[static_cast<size_t>(CurIndex)];
    list_.erase(list_.begin() + CurIndex);
    list_.insert(list_.begin() + NewIndex, f);
    NamesChanged();
}

// Appends a definition with the given properties; duplicate names are not checked.
TFieldDef& TFieldDefs::Add(const AnsiString& Name, TFieldType DataType, int Size, bool Required) {
    TFieldDef d;
    d.Name = Name;
    d.DataType = DataType;
    d.Size = Size;
    d.Required = Required;
    defs_.push_back(d);
    return defs_.back();
}

int TFieldDefs::IndexOf(const AnsiString& Name) const {
    // Matches ignoring case and returns the first match, or -1.
    for (size_t i = 0; i < defs_.size(); ++i)
        if (AnsiSameText(defs_[i].Name, Name)) return static_cast<int>(i);
    return -1;
}
