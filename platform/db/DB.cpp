// TDataSet: rows, order, filter, the record window, editing and searching.
#include "platform/db/DB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classes/Strings.h"
#include "platform/db/DBFilter.h"
#include "platform/db/DBSort.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Gaps between position keys leave room for records inserted between neighbours.
constexpr int64_t kKeyGap = int64_t(1) << 32;

// True only in the two states where the edit buffer holds the record being changed.
// CheckBrowseMode, UpdateRecord, ActiveRef and WriteField all use it to choose between the edit
// buffer and the stored rows.
bool IsEditState(TDataSetState s) { return s == dsEdit || s == dsInsert; }

// Splits on ';', trims each piece and drops empty ones, so "A; ;B;" gives {"A","B"}. The loop runs
// while start <= size so the piece after the last semicolon is still read. The final step sets
// start to size+1, which ends the loop. An empty string yields no names.
std::vector<AnsiString> SplitNames(const AnsiString& names) {
    std::vector<AnsiString> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t semi = names.find(';', start);
        if (semi == AnsiString::npos) semi = names.size();
        AnsiString name = Trim(names.substr(start, semi - start));
        if (!name.empty()) out.push_back(name);
        start = semi + 1;
    }
    return out;
}

// The cell is reset first, so a null value leaves the default cell unchanged. Booleans share the
// integer member and date-times share the floating member, matching how the columns store them.
void ValueToCell(const TDbValue& v, TDbKind kind, TDbCell& cell) {
    cell = TDbCell();
    if (v.null) return;
    cell.null = false;
    switch (kind) {
    case TDbKind::Integer:
    case TDbKind::Boolean: cell.i = v.i; break;
    case TDbKind::Float:
    case TDbKind::DateTime: cell.d = v.d; break;
    case TDbKind::Text: cell.s = v.s; break;
    }
}

// Turns a Variant into the comparable form used by CellMatches and Lookup. Null or empty gives a
// key that matches only null cells. Conversion exceptions are caught and mark the key invalid, so
// an unusable value finds nothing instead of raising. A non-text value that converts leaves valid
// as it was.
TDbSearchKey MakeSearchKey(const Variant& v, TDbKind kind) {
    TDbSearchKey k;
    if (v.IsNull() || v.IsEmpty()) {
        k.null = true;
        return k;
    }
    try {
        switch (kind) {
        case TDbKind::Text: k.text = VarToStr(v); break;
        case TDbKind::Integer:
        case TDbKind::Boolean:
        case TDbKind::Float:
            // Text given for a numeric field is trimmed and parsed as a float. For example, " 12 "
            // becomes 12.0, which later equals an integer cell holding 12.
            if (VarIsStr(v))
                k.valid = TryStrToFloat(Trim(v.AsString()), k.number);
            else
                k.number = v.AsDouble();
            break;
        case TDbKind::DateTime:
            if (VarIsStr(v)) {
                AnsiString s = Trim(v.AsString());
                // The parsers are tried in this order and the first one that succeeds supplies the
                // number.
                k.valid = TryStrToDateTime(s, k.number) || TrySqlTextToDateTime(s, k.number) ||
                          ParseFilterDate(s, k.number);
            } else {
                k.number = v.AsDateTime();
            }
            break;
        }
    } catch (const EVariantError&) {
        k.valid = false;
    } catch (const EConvertError&) {
        k.valid = false;
    }
    return k;
}

// A null key matches only null cells, and a null cell or invalid key matches nothing else. With
// loPartialKey a text cell is cut to the key's length before comparing: "Smithson" against "Smith"
// compares "Smith" and matches. Without it, lengths must be equal first.
bool CellMatches(const TDbCell& cell, TDbKind kind, const TDbSearchKey& key, TLocateOptions options) {
    if (key.null) return cell.null;
    if (cell.null || !key.valid) return false;
    switch (kind) {
    case TDbKind::Text: {
        std::string_view s = cell.s;
        if (options.Contains(loPartialKey)) {
            // A cell shorter than the key can never start with it, so it is rejected before the
            // substring is taken.
            if (s.size() < key.text.size()) return false;
            s = s.substr(0, key.text.size());
        } else if (s.size() != key.text.size()) {
            return false;
        }
        if (options.Contains(loCaseInsensitive)) return AnsiCompareText(s, key.text) == 0;
        return s == std::string_view(key.text);
    }
    case TDbKind::Integer:
    // Integer and boolean cells are widened to double and compared exactly, so a key of 12.5 never
    // matches an integer cell.
    case TDbKind::Boolean: return static_cast<double>(cell.i) == key.number;
    default: return cell.d == key.number;
    }
}

// The values of several keys: one key is the value itself, several come as an array.
std::vector<Variant> KeyList(const Variant& values, size_t count) {
    std::vector<Variant> keys;
    if (VarIsArray(values)) {
        int low = VarArrayLowBound(values, 1), high = VarArrayHighBound(values, 1);
        // An array must hold at least count elements starting from its low bound, and any extras
        // are ignored. For bounds 0..2 and count 2, values[0] and values[1] are used.
        if (static_cast<size_t>(high - low + 1) < count) DatabaseError("Too few key values");
        for (size_t i = 0; i < count; ++i) keys.push_back(values[low + static_cast<int>(i)]);
    } else {
        // A single non-array value can only serve a lookup on exactly one field.
        if (count != 1) DatabaseError("Too few key values");
        keys.push_back(values);
    }
    return keys;
}

// Encodes one cell into the byte key used by the lookup index and its probe, so both must be built
// the same way. Text carries a 4-byte length first, which keeps "ab"+"c" and "a"+"bc" distinct
// when several fields are joined. Each character is mapped through the active code page's
// upper-case table, so text lookups ignore case as that table defines it.
void AppendKeyBytes(std::string& out, const TDbCell& c, TDbKind kind) {
    switch (kind) {
    case TDbKind::Text: {
        uint32_t n = static_cast<uint32_t>(c.s.size());
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        const unsigned char* up = CodePage::Active().UpperTable();
        for (char ch : c.s) out += static_cast<char>(up[static_cast<unsigned char>(ch)]);
        break;
    }
    case TDbKind::Integer:
    case TDbKind::Boolean: out.append(reinterpret_cast<const char*>(&c.i), sizeof c.i); break;
    default: {
        // 0.0 and -0.0 compare equal as doubles but differ in their bytes. Mapping both to 0.0
        // makes them the same index key, the way CellMatches would treat them.
        double d = c.d == 0 ? 0.0 : c.d;  // one zero
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    }
}

}  // namespace

// Maps encoded key bytes to a row number. Lookup builds it by walking view_ and uses emplace, so
// for a duplicate key the row earliest in view order is kept.
struct TDataSet::LookupIndex {
    std::unordered_map<std::string, uint32_t> rows;
};

// ---------------------------------------------------------------------------
// Life cycle

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), fields_(std::make_unique<TFields>(this)) {}

// Closes without firing events. The destructor calls CloseInternal again, but that returns at once
// because the dataset is then inactive.
void TDataSet::BeforeDestruction() {
    TComponent::BeforeDestruction();
    CloseInternal(false);
}

// Detaches every data source and frees only the default fields that the dataset created itself.
// Other fields are just unlinked and left to whoever owns them. Both loops walk copies of the
// lists, so changes made to the originals while a source or field is being handled do not disturb
// the iteration.
TDataSet::~TDataSet() {
    CloseInternal(false);
    for (TDataSource* s : std::vector<TDataSource*>(dataSources_)) {
        RemoveFreeNotification(s);
        s->dataSet_ = nullptr;
        s->UpdateState();
    }
    dataSources_.clear();
    for (TField* f : std::vector<TField*>(fields_->list_)) {
        if (f->defaultField_) {
            fields_->Remove(f);
            f->dataSet_ = nullptr;
            FreeObject(f);
        } else {
            f->dataSet_ = nullptr;
        }
    }
    fields_->list_.clear();
    TFields::NamesChanged();
}

// Closing while the component is being destroyed suppresses the close events.
void TDataSet::SetActive(bool Value) {
    if (Value == Active()) return;
    if (Value)
        OpenInternal();
    else
        CloseInternal(!InState(csDestroying));
}

// The order matters here. Rows are loaded first, then the filter is bound to the fields
// (RebuildView calls it), then rows are ordered, and the visible view is built from that order.
// After that the record window is placed on the first record and calculated fields are computed
// for every slot.
void TDataSet::OpenInternal() {
    DoEvent(BeforeOpen);
    state_ = dsOpening;
    try {
        InternalOpen();
        if (filtered_ && filter_) filter_->Bind(*this);
        ApplyOrder();
        RebuildView();
        // The window is at least one record, even with no data links, and otherwise as large as
        // the largest link buffer.
        int count = 1;
        for (TDataSource* s : dataSources_)
            for (TDataLink* l : s->links_) count = std::max(count, l->bufferCount_);
        bufferCount_ = count;
        PlaceAt(0, 0);
        RecomputeCalc(true);
        bof_ = true;
        eof_ = view_.empty();
    } catch (...) {
        state_ = dsBrowse;  // lets CloseInternal clean up without events
        CloseInternal(false);
        throw;
    }
    SetState(dsBrowse);
    DoEvent(AfterOpen);
    // AfterScroll fires only when there is a record to stand on.
    if (!IsEmpty()) DoEvent(AfterScroll);
}

// Everything that refers to the loaded rows is released. Fields lose their column and calc-slot
// bindings, so reads through them return null cells. Default fields are destroyed, and the next
// BindFields recreates them from the field definitions. With events false, BeforeClose and
// AfterClose are skipped.
void TDataSet::CloseInternal(bool events) {
    if (!Active()) return;
    if (events) DoEvent(BeforeClose);
    insertSlot_ = -1;
    editSlot_ = -1;
    SetState(dsInactive);
    InternalClose();
    ClearRows();
    columns_.clear();
    storeFields_.clear();
    calcFields_.clear();
    slots_.clear();
    slotCalc_.clear();
    slotCalcRow_.clear();
    editBuffer_.clear();
    editModified_.clear();
    editCalc_.clear();
    for (TField* f : fields_->list_) {
        f->store_ = -1;
        f->calcSlot_ = -1;
    }
    DestroyDefaultFields();
    lookupIndexes_.clear();
    activeRecord_ = 0;
    winStart_ = 0;
    bof_ = eof_ = true;
    if (events) DoEvent(AfterClose);
}

// Walks a copy because Remove changes list_ during the loop. Fields not created by default are
// kept.
void TDataSet::DestroyDefaultFields() {
    for (TField* f : std::vector<TField*>(fields_->list_)) {
        if (!f->defaultField_) continue;
        fields_->Remove(f);
        f->dataSet_ = nullptr;
        FreeObject(f);
    }
    defaultFields_ = false;
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

// Any real change of state clears modified_ and notifies the controls. Setting the same state
// again does neither, so modified_ survives.
void TDataSet::SetState(TDataSetState Value) {
    if (state_ == Value) return;
    state_ = Value;
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

// Reports on the record window, not the view. In insert mode the window holds the new-row slot, so
// an insert into an empty view is not reported empty.
bool TDataSet::IsEmpty() const { return slots_.empty(); }

bool TDataSet::CanModify() const { return !SourceReadOnly(); }

// ---------------------------------------------------------------------------
// Fields

void TDataSet::AddField(TField* Field) {
    fields_->Add(Field);
    Field->dataSet_ = this;
}

// The binding lists get nullptr instead of losing an element, so every other field's store_ and
// calcSlot_ index stays correct. Post skips the null entries.
void TDataSet::RemoveField(TField* Field) {
    if (Field->store_ >= 0 && static_cast<size_t>(Field->store_) < storeFields_.size())
        storeFields_[static_cast<size_t>(Field->store_)] = nullptr;
    if (Field->calcSlot_ >= 0 && static_cast<size_t>(Field->calcSlot_) < calcFields_.size())
        calcFields_[static_cast<size_t>(Field->calcSlot_)] = nullptr;
    Field->store_ = Field->calcSlot_ = -1;
    fields_->Remove(Field);
    Field->dataSet_ = nullptr;
    if (Active()) FieldListChanged();
}

// Controls are told about the field list and then the layout. Nothing is sent while the dataset is
// closed or being destroyed.
void TDataSet::FieldListChanged() {
    if (!Active() || InState(csDestroying)) return;
    DataEvent(deFieldListChange, 0);
    DataEvent(deLayoutChange, 0);
}

// When there are no fields, default fields are made from the field definitions in their order.
// Then each data field gets the next column number in field-list order, and each calculated field
// the next calc slot; lookup fields get neither. The result gives, per column, its definition
// index. Example: defs {ID,Name}, fields {Name, Total (calculated), ID} give column 0=Name, 1=ID,
// defIndex {1,0}, and Total calc slot 0.
std::vector<int> TDataSet::BindFields() {
    if (fields_->Count() == 0) {
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            const TFieldDef& def = fieldDefs_.Items(i);
            TField* f = CreateFieldOfType(def.DataType, this);
            f->fieldName_ = def.Name;
            TFields::NamesChanged();
            if (FieldTypeKind(def.DataType) == TDbKind::Text && def.Size > 0) f->size_ = def.Size;
            f->required_ = def.Required;
            f->defaultField_ = true;
            AddField(f);
        }
        defaultFields_ = true;
    }
    columns_.clear();
    storeFields_.clear();
    calcFields_.clear();
    std::vector<int> defIndex;
    for (TField* f : fields_->list_) {
        f->store_ = f->calcSlot_ = -1;
        if (f->fieldKind_ == fkData) {
            int idx = fieldDefs_.IndexOf(f->fieldName_);
            if (idx < 0) DatabaseError("Field '" + f->fieldName_ + "' not found");
            f->store_ = static_cast<int>(columns_.size());
            // fieldNo_ is the definition index plus one, so the first definition is field number
            // 1.
            f->fieldNo_ = idx + 1;
            TDbColumn c;
            c.kind = f->Kind();
            columns_.push_back(std::move(c));
            storeFields_.push_back(f);
            defIndex.push_back(idx);
        } else if (f->fieldKind_ == fkCalculated || f->fieldKind_ == fkInternalCalc) {
            f->calcSlot_ = static_cast<int>(calcFields_.size());
            calcFields_.push_back(f);
        }
    }
    return defIndex;
}

TField* TDataSet::FieldByName(std::string_view FieldName) const { return fields_->FieldByName(FieldName); }

void TDataSet::GetFieldList(std::vector<TField*>& List, const AnsiString& FieldNames) const {
    List.clear();
    // Fields come back in the order the names are written, with empty names skipped by SplitNames.
    for (const AnsiString& name : SplitNames(FieldNames)) List.push_back(FieldByName(name));
}

void TDataSet::GetFieldList(TList* List, const AnsiString& FieldNames) const {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    // The TList is appended to, not cleared first.
    for (TField* f : fields) List->Add(f);
}

void TDataSet::GetFieldNames(TStrings* List) const {
    // BeginUpdate/EndUpdate bracket the rebuild, so the list is refilled as one change.
    List->BeginUpdate();
    List->Clear();
    for (TField* f : fields_->list_) List->Add(f->FieldName());
    List->EndUpdate();
}

// ---------------------------------------------------------------------------
// Rows

void TDataSet::ClearRows() {
    // Columns keep their kinds and lose only their values. storeVersion_ is bumped so anything
    // remembering it can see the rows were replaced.
    for (TDbColumn& c : columns_) c.Clear();
    rowCount_ = 0;
    deleted_.clear();
    key_.clear();
    naturalKey_.clear();
    maxNaturalKey_ = 0;
    all_.clear();
    view_.clear();
    ++storeVersion_;
}

// Only capacity is reserved and no rows are added. Integral columns use ints, other numeric
// columns reals, and text columns both texts and textNulls.
void TDataSet::ReserveRows(size_t Count) {
    for (TDbColumn& c : columns_) {
        if (c.Integral()) {
            c.ints.reserve(Count);
        } else if (c.Numeric()) {
            c.reals.reserve(Count);
        } else {
            c.texts.reserve(Count);
            c.textNulls.reserve(Count);
        }
    }
}

// Registers Count rows whose values are already in the columns. Each new row's key is its
// one-based number times kKeyGap, and both its sort key and natural key get that value. Example:
// with 3 rows present, the next row gets 4 * kKeyGap and maxNaturalKey_ becomes that value.
void TDataSet::RowsAppended(uint32_t Count) {
    for (uint32_t i = 0; i < Count; ++i) {
        int64_t key = static_cast<int64_t>(rowCount_ + 1) * kKeyGap;
        ++rowCount_;
        deleted_.push_back(0);
        key_.push_back(key);
        naturalKey_.push_back(key);
        maxNaturalKey_ = key;
    }
}

uint32_t TDataSet::AddRow() {
    // Every column gets a null value first, so the new row is complete before it is registered.
    for (TDbColumn& c : columns_) c.PushNull();
    RowsAppended(1);
    return rowCount_ - 1;
}

void TDataSet::SetCellNull(int Column, uint32_t Row) { columns_[static_cast<size_t>(Column)].SetNull(Row); }

// All three representations are filled, so StoreValue can pick the one matching the column: an
// integer column gets 42, a float column 42.0, a text column "42".
void TDataSet::SetCellInt(int Column, uint32_t Row, int64_t Value) {
    TDbValue v;
    v.null = false;
    v.i = Value;
    v.d = static_cast<double>(Value);
    v.s = IntToStr(static_cast<long long>(Value));
    StoreValue(Column, Row, v);
}

void TDataSet::SetCellFloat(int Column, uint32_t Row, double Value) {
    TDbValue v;
    v.null = false;
    // For integer columns the value is rounded half away from zero, so 2.5 is stored as 3 and -2.5
    // as -3.
    v.i = std::llround(Value);
    v.d = Value;
    v.s = FloatToStr(Value);
    StoreValue(Column, Row, v);
}

// Text columns take the string by move without going through StoreValue. Other column kinds pass
// through StoreValue with only the text member set.
void TDataSet::SetCellText(int Column, uint32_t Row, std::string&& Value) {
    TDbColumn& c = columns_[static_cast<size_t>(Column)];
    if (c.kind != TDbKind::Text) {
        TDbValue v;
        v.s = std::move(Value);
        v.null = false;
        StoreValue(Column, Row, v);
        return;
    }
    c.textNulls[Row] = 0;
    c.texts[Row] = std::move(Value);
}

// Writes a value of the column's own kind (text is converted when needed).
void TDataSet::StoreValue(int Column, uint32_t Row, const TDbValue& v) {
    // Writes the member matching the column kind. Booleans are normalised, so v.i of 5 stores 1.
    TDbColumn& c = columns_[static_cast<size_t>(Column)];
    if (v.null) {
        c.SetNull(Row);
        return;
    }
    switch (c.kind) {
    case TDbKind::Integer: c.ints[Row] = v.i; break;
    case TDbKind::Boolean: c.ints[Row] = v.i != 0; break;
    case TDbKind::Float:
    case TDbKind::DateTime: c.reals[Row] = v.d; break;
    case TDbKind::Text:
        c.texts[Row] = v.s;
        c.textNulls[Row] = 0;
        break;
    }
}

// The counterpart of StoreValue: v is reset, so a null cell reads back as the default null value.
void TDataSet::LoadValue(int Column, uint32_t Row, TDbValue& v) const {
    const TDbColumn& c = columns_[static_cast<size_t>(Column)];
    v = TDbValue();
    if (c.IsNull(Row)) return;
    v.null = false;
    switch (c.kind) {
    case TDbKind::Integer:
    case TDbKind::Boolean: v.i = c.ints[Row]; break;
    case TDbKind::Float:
    case TDbKind::DateTime: v.d = c.reals[Row]; break;
    case TDbKind::Text: v.s = c.texts[Row]; break;
    }
}

// Reads the stored value of a data field at a row, ignoring any edit buffer.
Variant TDataSet::StoreCellValue(const TField* Field, uint32_t Row) const {
    TDbCell cell;
    ReadStoreCell(Field, Row, cell);
    return CellToVariant(Field, cell);
}

// Yields a null cell for a missing field, one without a column (calculated or lookup), or a row
// past rowCount_. Rows marked deleted are still readable here, because their values stay in the
// columns.
void TDataSet::ReadStoreCell(const TField* Field, uint32_t Row, TDbCell& Cell) const {
    Cell = TDbCell();
    if (!Field || Field->store_ < 0 || Row >= rowCount_) return;
    const TDbColumn& c = columns_[static_cast<size_t>(Field->store_)];
    if (c.IsNull(Row)) return;
    Cell.null = false;
    switch (c.kind) {
    case TDbKind::Integer:
    case TDbKind::Boolean: Cell.i = c.ints[Row]; break;
    case TDbKind::Float:
    case TDbKind::DateTime: Cell.d = c.reals[Row]; break;
    case TDbKind::Text: Cell.s = c.texts[Row]; break;
    }
}

// Returns -1 when the window is empty or the active slot holds the new record being inserted.
int64_t TDataSet::CurrentRow() const {
    if (slots_.empty() || static_cast<size_t>(activeRecord_) >= slots_.size()) return -1;
    uint32_t row = slots_[static_cast<size_t>(activeRecord_)];
    return row == kNewRow ? int64_t(-1) : int64_t(row);  // int64 on both sides: -1 must not wrap
}

// True only for a column the current edit has written through WriteField.
bool TDataSet::FieldModified(const TField* Field) const {
    return Field && Field->store_ >= 0 && static_cast<size_t>(Field->store_) < editModified_.size() &&
           editModified_[static_cast<size_t>(Field->store_)] != 0;
}

// Writes straight into the edit buffer without flagging the column modified or notifying anyone.
// Post stores every column when inserting, so the value is kept then. When editing, Post writes
// only flagged columns.
void TDataSet::SetGeneratedValue(TField* Field, int64_t Value) {
    if (!Field || Field->store_ < 0 || static_cast<size_t>(Field->store_) >= editBuffer_.size()) return;
    TDbValue& v = editBuffer_[static_cast<size_t>(Field->store_)];
    v = TDbValue();
    v.null = false;
    if (Field->Kind() == TDbKind::Text)
        v.s = IntToStr(static_cast<long long>(Value));
    else if (Field->Kind() == TDbKind::Float || Field->Kind() == TDbKind::DateTime)
        v.d = static_cast<double>(Value);
    else
        v.i = Value;
}

// ---------------------------------------------------------------------------
// Order and filter

void TDataSet::ApplyOrder() {
    // Collects the live rows in natural order, then, if sort text is set, sorts them and renumbers
    // key_ by rank. Keeping all_ (and view_, taken from it) in ascending key_ order is what lets
    // ViewIndexOf, NewRowAt and Delete use binary search.
    std::vector<uint32_t> rows;
    rows.reserve(rowCount_);
    for (uint32_t r = 0; r < rowCount_; ++r)
        if (!deleted_[r]) rows.push_back(r);
    // Rows seldom leave their natural order (only inserts between others do), so it is checked before sorting.
    auto natural = [&](uint32_t a, uint32_t b) { return naturalKey_[a] < naturalKey_[b]; };
    if (!std::is_sorted(rows.begin(), rows.end(), natural)) std::stable_sort(rows.begin(), rows.end(), natural);
    std::vector<TDbSortKey> keys = ParseSortText(sort_);
    if (keys.empty()) {
        // With no sort the natural keys serve as the order keys, including the entries of deleted
        // rows.
        key_ = naturalKey_;
    } else {
        SortRows(rows, keys, *this);
        // Ranks are spaced kKeyGap apart, leaving room for inserts. Deleted rows keep whatever key
        // they had.
        for (size_t i = 0; i < rows.size(); ++i) key_[rows[i]] = static_cast<int64_t>(i + 1) * kKeyGap;
    }
    all_.swap(rows);
}

// Spaces every row's key kKeyGap apart again in the current key order, with ties kept in row order
// by the stable sort. Example: keys {gap, gap+1, 2*gap} become {gap, 2*gap, 3*gap}. Natural keys
// are rewritten too only when no sort is set, because only then is key_ the natural order.
void TDataSet::RenumberKeys() {
    std::vector<uint32_t> ids(rowCount_);
    for (uint32_t r = 0; r < rowCount_; ++r) ids[r] = r;
    std::stable_sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) { return key_[a] < key_[b]; });
    bool natural = Trim(sort_).empty();
    for (size_t i = 0; i < ids.size(); ++i) {
        key_[ids[i]] = static_cast<int64_t>(i + 1) * kKeyGap;
        if (natural) naturalKey_[ids[i]] = key_[ids[i]];
    }
    if (natural && !ids.empty()) maxNaturalKey_ = key_[ids.back()];
}

// The parsed filter is tried first, then the OnFilterRecord handler. The handler runs in dsFilter
// with tempRef_ pointing at this row, so field reads inside it see this row and its freshly
// computed calculated values. The restorers put state_ and tempRef_ back even if the handler
// raises.
bool TDataSet::RowPassesFilter(uint32_t row) {
    if (filter_ && !filter_->Matches(row)) return false;
    if (!OnFilterRecord) return true;
    RecordRef ref;
    ref.row = row;
    std::vector<TDbValue> calc;
    if (!calcFields_.empty()) {
        CalculateFields(ref, calc);
        ref.calc = &calc;
    }
    TValueRestorer refScope(tempRef_, &ref);
    TValueRestorer stateScope(state_, dsFilter);
    bool accept = true;
    OnFilterRecord(this, accept);
    return accept;
}

void TDataSet::RebuildView() {
    // Without filtering, or with nothing to filter by, the view is all rows. The view is always a
    // subsequence of all_, so it keeps ascending key order.
    if (!filtered_ || (!filter_ && !OnFilterRecord)) {
        view_ = all_;
        return;
    }
    std::vector<uint32_t> view;
    view.reserve(all_.size());
    for (uint32_t r : all_)
        if (RowPassesFilter(r)) view.push_back(r);
    view_.swap(view);
}

// Binary search by the row's key. Returns -1 for an out-of-range or deleted row, or one filtered
// out of the view, because then the element found there is a different row.
int64_t TDataSet::ViewIndexOf(uint32_t row) const {
    if (row >= rowCount_ || deleted_[row]) return -1;
    int64_t k = key_[row];
    auto it = std::lower_bound(view_.begin(), view_.end(), k, [&](uint32_t r, int64_t key) { return key_[r] < key; });
    if (it == view_.end() || *it != row) return -1;
    return it - view_.begin();
}

uint32_t TDataSet::NewRowAt(size_t viewPos) {
    // Its place in the order of all rows: before the record now at viewPos.
    size_t allPos = all_.size();
    // The new row goes directly before the record at viewPos. Since view_ is a subsequence of
    // all_, a lower bound on that record's key finds its place among all rows. Any hidden rows
    // just before it end up ahead of the new one.
    if (viewPos < view_.size()) {
        int64_t k = key_[view_[viewPos]];
        allPos = static_cast<size_t>(
            std::lower_bound(all_.begin(), all_.end(), k, [&](uint32_t r, int64_t key) { return key_[r] < key; }) -
            all_.begin());
    }
    // The new key lies halfway between its neighbours in all_. Example: prev = gap and next =
    // 2*gap give gap + gap/2. At either end it steps one gap outward, and in an empty set it is
    // gap.
    for (int attempt = 0;; ++attempt) {
        bool hasPrev = allPos > 0, hasNext = allPos < all_.size();
        int64_t prev = hasPrev ? key_[all_[allPos - 1]] : 0, next = hasNext ? key_[all_[allPos]] : 0;
        int64_t key;
        if (hasPrev && hasNext) {
            // Neighbours less than 2 apart have no integer between them, so keys are respaced once
            // and the position tried again. A second failure raises.
            if (next - prev < 2) {
                if (attempt > 0) DatabaseError("Cannot order the new record");
                RenumberKeys();
                continue;
            }
            key = prev + (next - prev) / 2;
        } else if (hasPrev) {
            key = prev + kKeyGap;
        } else if (hasNext) {
            key = next - kKeyGap;
        } else {
            key = kKeyGap;
        }
        uint32_t row = AddRow();  // appends natural keys we replace below
        key_[row] = key;
        // With no sort the chosen key is also the natural position. Under a sort the row is placed
        // after every existing row in natural order, so clearing the sort shows it last.
        if (Trim(sort_).empty()) {
            naturalKey_[row] = key;
            maxNaturalKey_ = std::max(maxNaturalKey_, key);
        } else {
            maxNaturalKey_ += kKeyGap;
            naturalKey_[row] = maxNaturalKey_;
        }
        // The row goes into all_ and view_ directly, without a filter check, so it stays visible
        // until the view is next rebuilt.
        all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(allPos), row);
        view_.insert(view_.begin() + static_cast<std::ptrdiff_t>(std::min(viewPos, view_.size())), row);
        return row;
    }
}

void TDataSet::SetSort(const AnsiString& Value) {
    // The text is parsed before anything else, so a parse error changes nothing. While closed it
    // is only stored, and fields are checked on open.
    std::vector<TDbSortKey> keys = ParseSortText(Value);
    if (!Active()) {
        sort_ = Value;
        return;
    }
    // A pending edit is posted or cancelled before reordering. Every sort field is checked before
    // sort_ changes, so an unknown name leaves the old order in place.
    CheckBrowseMode();
    for (const TDbSortKey& k : keys)
        if (!FindField(k.name)) DatabaseError("Field '" + k.name + "' not found");
    int64_t cur = CurrentRow();
    int slot = activeRecord_;
    sort_ = Value;
    ApplyOrder();
    RebuildView();
    // Cached lookup indexes are dropped because, for duplicate keys, they keep the row first in
    // view order, and the order has just changed.
    lookupIndexes_.clear();
    // The dataset stays on the same row at the same slot. An empty window falls back to index 0.
    int64_t idx = cur >= 0 ? ViewIndexOf(static_cast<uint32_t>(cur)) : 0;
    PlaceAt(idx < 0 ? 0 : idx, slot);
    RecomputeCalc(false);
    // The record kept may now stand anywhere: a first record's "at the start"
    // would stop every move back from it.
    bof_ = eof_ = view_.empty();
    DataEvent(deDataSetChange, 0);
}

void TDataSet::SetFilter(const AnsiString& Value) {
    std::unique_ptr<TDbFilter> f;
    // Blank text means no filter object, and the Filtered flag is left as it is. Building the
    // TDbFilter happens before ApplyFilterChange, so a text that fails to parse raises with
    // nothing changed.
    if (!Trim(Value).empty()) f = std::make_unique<TDbFilter>(Value);
    ApplyFilterChange(std::move(f), Value, filtered_);
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == filtered_) return;
    // The text was parsed when it was set; its fields are looked up again
    // (before anything changes) and the rows taken anew.
    if (!Active()) {
        filtered_ = Value;
        return;
    }
    // Any pending edit ends before the view changes. Binding happens before filtered_ is set, so
    // if binding raises, the dataset stays as it was.
    CheckBrowseMode();
    if (Value && filter_) filter_->Bind(*this);
    filtered_ = Value;
    RebuildView();
    lookupIndexes_.clear();
    First();
}

// The new filter is bound to the fields before it replaces the old one, so a failed bind leaves
// the old filter, text and flag in place. A filter installed while unfiltered is bound later by
// SetFiltered, OpenInternal or Refresh.
void TDataSet::ApplyFilterChange(std::unique_ptr<TDbFilter> filter, const AnsiString& text, bool filtered) {
    if (!Active()) {
        filter_ = std::move(filter);
        filterText_ = text;
        filtered_ = filtered;
        return;
    }
    CheckBrowseMode();
    if (filtered && filter) filter->Bind(*this);
    filter_ = std::move(filter);
    filterText_ = text;
    filtered_ = filtered;
    RebuildView();
    lookupIndexes_.clear();
    First();
}

// Returns the field's index in the field list, which serves as the handle for ReadCell,
// StoredIntegers and StoredTexts, or -1 if the name is unknown. When the name is unknown, kind is
// left untouched.
int TDataSet::ResolveField(const AnsiString& name, TDbKind& kind) {
    TField* f = FindField(name);
    if (!f) return -1;
    kind = f->Kind();
    return fields_->IndexOf(f);
}

// For a calculated field, every calculated value of the row is computed again on each call into
// the shared scratchCalc_. Each call therefore overwrites the values of the previous one.
void TDataSet::ReadCell(int field, uint32_t row, TDbCell& cell, std::string& scratch) {
    const TField* f = fields_->list_[static_cast<size_t>(field)];
    RecordRef ref;
    ref.row = row;
    if (f->calcSlot_ >= 0) {
        CalculateFields(ref, scratchCalc_);
        ref.calc = &scratchCalc_;
    }
    ReadRef(f, ref, cell, scratch);
}

// Gives direct access to an integer or boolean column for fast scans. Returns null for non-data
// fields, unbound fields and non-integral columns. The pointer holds only as long as the column is
// not resized.
const int64_t* TDataSet::StoredIntegers(int field) {
    const TField* f = fields_->list_[static_cast<size_t>(field)];
    if (f->fieldKind_ != fkData || f->store_ < 0) return nullptr;
    const TDbColumn& c = columns_[static_cast<size_t>(f->store_)];
    return c.Integral() && c.ints.size() >= rowCount_ ? c.ints.data() : nullptr;
}

// Like StoredIntegers for text columns, returning the value and null-flag arrays through the out
// parameters. The size checks make sure both arrays cover rowCount_ rows.
bool TDataSet::StoredTexts(int field, const std::string*& texts, const uint8_t*& nulls) {
    const TField* f = fields_->list_[static_cast<size_t>(field)];
    if (f->fieldKind_ != fkData || f->store_ < 0) return false;
    const TDbColumn& c = columns_[static_cast<size_t>(f->store_)];
    if (c.kind != TDbKind::Text || c.texts.size() < rowCount_ || c.textNulls.size() < rowCount_) return false;
    texts = c.texts.data();
    nulls = c.textNulls.data();
    return true;
}

// ---------------------------------------------------------------------------
// The window

void TDataSet::FillSlots() {
    // The window holds up to bufferCount_ view rows starting at winStart_. In insert mode one slot
    // is kept for kNewRow at insertSlot_, clamped to the rows present. Example: bufferCount_ 5,
    // winStart_ 3, insertSlot_ 2 gives rows [3, 4, new, 5, 6].
    slots_.clear();
    int64_t n = static_cast<int64_t>(view_.size());
    if (insertSlot_ < 0) {
        int64_t count = std::min<int64_t>(bufferCount_, n - winStart_);
        for (int64_t i = 0; i < count; ++i) slots_.push_back(view_[static_cast<size_t>(winStart_ + i)]);
    } else {
        // The max with 0 keeps the count from going negative when winStart_ is at or past the end
        // of the view.
        int64_t count = std::max<int64_t>(0, std::min<int64_t>(bufferCount_ - 1, n - winStart_));
        for (int64_t i = 0; i < count; ++i) slots_.push_back(view_[static_cast<size_t>(winStart_ + i)]);
        slots_.insert(slots_.begin() + std::min<int64_t>(insertSlot_, count), kNewRow);
    }
    AlignSlotCalc();
}

// A slot's calculated values follow its row when the window shifts (a record
// inserted in the middle moves the rows below it down one slot); a row new to
// the window is calculated, so no slot ever shows another row's values.
void TDataSet::AlignSlotCalc() {
    // With no calculated fields the arrays are only sized, and every slot is marked as holding no
    // computed row.
    if (calcFields_.empty()) {
        slotCalc_.resize(slots_.size());
        slotCalcRow_.assign(slots_.size(), kNewRow);
        return;
    }
    std::vector<std::vector<TDbValue>> calc(slots_.size());
    std::vector<uint32_t> calcRow(slots_.size(), kNewRow);
    // The window keeps its order: after one row is found, the next is
    // nearly always in the old slot after it.
    size_t next = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == kNewRow) continue;
        // A found value equal to the old size means the row had no cached values.
        size_t found = slotCalcRow_.size();
        if (next < slotCalcRow_.size() && slotCalcRow_[next] == slots_[i]) {
            found = next;
        } else {
            for (size_t j = 0; j < slotCalcRow_.size(); ++j)
                if (slotCalcRow_[j] == slots_[i]) {
                    found = j;
                    break;
                }
        }
        if (found == slotCalcRow_.size()) continue;
        calc[i] = std::move(slotCalc_[found]);
        calcRow[i] = slots_[i];
        // The old entry is marked taken, so its moved-from values are never matched again.
        slotCalcRow_[found] = kNewRow;
        next = found + 1;
    }
    slotCalc_ = std::move(calc);
    slotCalcRow_ = std::move(calcRow);
    // Only the slots left without values are computed, because RecomputeCalc(false) skips slots
    // whose cached row already matches.
    RecomputeCalc(false);
}

// Puts view index viewIndex at window slot slot where possible, and leaves the window's insert
// layout. Both are clamped, and the start is limited so the window stays full. Example: 10
// records, 5 slots, index 8, slot 1: start 7 is clamped to 5, so the record lands in slot 3.
void TDataSet::PlaceAt(int64_t viewIndex, int slot) {
    insertSlot_ = -1;
    int64_t n = static_cast<int64_t>(view_.size());
    if (n == 0) {
        winStart_ = 0;
        activeRecord_ = 0;
        FillSlots();
        return;
    }
    viewIndex = std::clamp<int64_t>(viewIndex, 0, n - 1);
    int64_t count = std::min<int64_t>(bufferCount_, n);
    int64_t s = std::clamp<int64_t>(slot, 0, count - 1);
    int64_t start = std::clamp<int64_t>(viewIndex - s, 0, n - count);
    winStart_ = start;
    activeRecord_ = static_cast<int>(viewIndex - start);
    FillSlots();
}

// With all set, every slot is computed again. Otherwise only slots whose cached row differs from
// the row they now show are computed. The new-record slot gets no stored-row values because its
// values live in editCalc_.
void TDataSet::RecomputeCalc(bool all) {
    if (calcFields_.empty()) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
        uint32_t row = slots_[i];
        if (row == kNewRow) {
            slotCalcRow_[i] = kNewRow;
            continue;
        }
        if (!all && slotCalcRow_[i] == row) continue;
        RecordRef ref;
        ref.row = row;
        CalculateFields(ref, slotCalc_[i]);
        slotCalcRow_[i] = row;
    }
}

// Computes the edit record's calculated values from the edit buffer, so the handler sees
// uncommitted changes. The row is -1 while inserting. Nothing happens when AutoCalcFields is off.
void TDataSet::RecalcEditRecord() {
    if (calcFields_.empty() || !autoCalcFields_) return;
    RecordRef ref;
    ref.row = CurrentRow();
    ref.data = &editBuffer_;
    CalculateFields(ref, editCalc_);
}

// Runs when links change their buffer sizes. The window is resized so the active record stays put.
// Every active link has its range updated afterwards, whether or not the size changed.
void TDataSet::UpdateBufferCount() {
    if (!Active()) return;
    int count = 1;
    for (TDataSource* s : dataSources_)
        for (TDataLink* l : s->links_) count = std::max(count, l->bufferCount_);
    if (count != bufferCount_) {
        bufferCount_ = count;
        if (state_ == dsInsert) {
            // While inserting, the new record keeps its view position and moves to the closest
            // slot that still fits. Example: the count drops to 3, insertSlot_ is 4 and insertPos_
            // is 20, so the slot becomes 2, winStart_ 18, and the new record sits in slot 2.
            int slot = std::min(insertSlot_, count - 1);
            winStart_ = std::max<int64_t>(0, static_cast<int64_t>(insertPos_) - slot);
            insertSlot_ = static_cast<int>(static_cast<int64_t>(insertPos_) - winStart_);
            activeRecord_ = editSlot_ = insertSlot_;
            FillSlots();
        } else if (!slots_.empty()) {
            bool editing = state_ == dsEdit;
            PlaceAt(CurrentViewIndex(), std::min(activeRecord_, count - 1));
            // While editing, the edit slot follows the active record to its new slot.
            if (editing) editSlot_ = activeRecord_;
        }
        RecomputeCalc(false);
    }
    for (TDataSource* s : dataSources_)
        for (TDataLink* l : s->links_)
            if (l->active_) l->UpdateRange(l->firstRecord_);
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
    // Any pending edit is posted or cancelled first. Eof is also set when there are no records at
    // all.
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    PlaceAt(0, 0);
    RecomputeCalc(false);
    bof_ = true;
    eof_ = view_.empty();
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    // The last record is placed in the bottom slot of the window.
    PlaceAt(static_cast<int64_t>(view_.size()) - 1, bufferCount_ - 1);
    RecomputeCalc(false);
    eof_ = true;
    bof_ = view_.empty();
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterScroll);
}

// Moves by up to Distance records, stopping at the ends and setting bof_ or eof_. Returns the
// distance actually moved. The window scrolls only as far as needed, and the scroll amount goes
// with deDataSetScroll. Example: window start 10, 5 slots, active index 14, MoveBy(2): target 16,
// start 12, scroll 2, active slot 4.
int TDataSet::MoveBy(int Distance) {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    int moved = 0;
    // Moving forward at eof, moving back at bof, and a distance of 0 all move nothing. The scroll
    // events still fire.
    if ((Distance > 0 && !eof_) || (Distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        int64_t n = static_cast<int64_t>(view_.size());
        int64_t cur = CurrentViewIndex();
        int64_t target = cur + Distance;
        if (target >= n) {
            target = n - 1;
            eof_ = true;
        }
        if (target < 0) {
            target = 0;
            bof_ = true;
        }
        moved = static_cast<int>(target - cur);
        int64_t count = static_cast<int64_t>(slots_.size());
        int64_t start = winStart_;
        if (target < start)
            start = target;
        else if (target >= start + count)
            start = target - count + 1;
        int scroll = static_cast<int>(start - winStart_);
        winStart_ = start;
        activeRecord_ = static_cast<int>(target - start);
        // A move inside the window changes only activeRecord_. The slots are refilled and
        // calculated only when the window itself shifts.
        if (scroll != 0) {
            FillSlots();
            RecomputeCalc(false);
        }
        DataEvent(deDataSetScroll, scroll);
    }
    DoEvent(AfterScroll);
    return moved;
}

// One-based position in the view. It is 0 when closed, empty, or on a record being inserted.
int TDataSet::RecNo() const {
    if (!Active() || slots_.empty() || state_ == dsInsert) return 0;
    return static_cast<int>(CurrentViewIndex()) + 1;
}

void TDataSet::SetRecNo(int Value) {
    CheckBrowseMode();
    int64_t n = static_cast<int64_t>(view_.size());
    // Out-of-range numbers and the current record are ignored. CheckBrowseMode has already ended
    // any insert, so RecNo here reads a real record.
    if (Value < 1 || Value > n || Value == RecNo()) return;
    int64_t target = Value - 1;
    // A target already in the window is reached with MoveBy so controls get a scroll. Otherwise
    // the window is rebuilt with the target in the centre slot.
    if (target >= winStart_ && target < winStart_ + static_cast<int64_t>(slots_.size())) {
        MoveBy(static_cast<int>(target - CurrentViewIndex()));
        return;
    }
    DoEvent(BeforeScroll);
    PlaceAt(target, CenterSlot());
    RecomputeCalc(false);
    bof_ = eof_ = false;
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterScroll);
}

// Counts the visible records, after filtering.
int TDataSet::RecordCount() const { return Active() ? static_cast<int>(view_.size()) : 0; }

// A row not in the view gives index -1, which PlaceAt clamps to the first record. Both bof_ and
// eof_ are cleared regardless.
void TDataSet::GotoRow(uint32_t row, bool center) {
    int64_t idx = ViewIndexOf(row);
    PlaceAt(idx, center ? CenterSlot() : activeRecord_);
    RecomputeCalc(false);
    bof_ = eof_ = false;
    DataEvent(deDataSetChange, 0);
}

// Does nothing while inserting. Otherwise it keeps the current record, centred if asked, and
// computes every calculated value again.
void TDataSet::Resync(TResyncMode Mode) {
    CheckActive();
    if (state_ == dsInsert) return;
    if (!slots_.empty()) PlaceAt(CurrentViewIndex(), (Mode & rmCenter) ? CenterSlot() : activeRecord_);
    RecomputeCalc(true);
    DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls() {
    // Calls nest. Only the outermost call records the state and resets the event to send at the
    // end.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

// Only the last matching call acts. It reports a state change made while disabled, then sends the
// collected event unless the dataset was or is closed.
void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (disableState_ != state_) DataEvent(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
    // While disabled, events are dropped. A layout change, or the dataset closing, upgrades the
    // event sent on re-enable to deLayoutChange.
    if (ControlsDisabled()) {
        if ((Event == deUpdateState && state_ == dsInactive) || Event == deLayoutChange) enableEvent_ = deLayoutChange;
        return;
    }
    // Sources are notified from a copy of the list, so one that unregisters during the event does
    // not disturb the loop.
    for (TDataSource* s : std::vector<TDataSource*>(dataSources_)) s->DataEvent(Event, Info);
}

void TDataSet::RegisterDataSource(TDataSource* source) {
    // A source is registered only once, however often it asks.
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
}

void TDataSet::UnregisterDataSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::CheckBrowseMode() {
    // Controls are first asked to push their pending input. A pending edit is then posted if
    // anything was modified, and cancelled otherwise.
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditState(state_)) {
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// Raises outside edit and insert states; otherwise controls write their pending values into the
// record.
void TDataSet::UpdateRecord() {
    if (!IsEditState(state_)) DatabaseError("Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord, 0);
}

// Already editing or inserting does nothing, even the checks. An empty window starts an insert
// instead. The current row is copied into the edit buffer with no column flagged modified, and
// calculated values are copied from the slot's cache.
void TDataSet::Edit() {
    if (IsEditState(state_)) return;
    CheckActive();
    if (slots_.empty()) {
        Insert();
        return;
    }
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    CheckBrowseMode();
    DoEvent(BeforeEdit);
    uint32_t row = SlotRow(activeRecord_);
    editBuffer_.assign(columns_.size(), TDbValue());
    for (size_t c = 0; c < columns_.size(); ++c) LoadValue(static_cast<int>(c), row, editBuffer_[c]);
    editModified_.assign(columns_.size(), 0);
    editSlot_ = activeRecord_;
    editCalc_ = calcFields_.empty() ? std::vector<TDbValue>() : slotCalc_[static_cast<size_t>(activeRecord_)];
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoEvent(AfterEdit);
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

// Prepares the window and empty edit buffers for a new record, then runs the record initialisation
// and OnNewRecord in insert state.
void TDataSet::BeginInsert(bool append) {
    CheckBrowseMode();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    int64_t n = static_cast<int64_t>(view_.size());
    // Appending, or inserting into an empty view, shows the last bufferCount_-1 records with the
    // new one after them. Example: 10 records, 4 slots: records 7..9 and then the new record in
    // slot 3, with insertPos_ 10.
    if (append || n == 0) {
        int64_t records = std::min<int64_t>(n, bufferCount_ - 1);
        winStart_ = n - records;
        insertSlot_ = static_cast<int>(records);
        insertPos_ = static_cast<size_t>(n);
    } else {
        // A plain insert puts the new record before the current one, in the current slot.
        // FillSlots then pushes the current and following records down a slot. A one-record window
        // shows only the new record.
        int64_t cur = CurrentViewIndex();
        insertPos_ = static_cast<size_t>(cur);
        if (bufferCount_ == 1) {
            winStart_ = cur;
            insertSlot_ = 0;
        } else {
            insertSlot_ = activeRecord_;
        }
    }
    activeRecord_ = insertSlot_;
    FillSlots();
    editBuffer_.assign(columns_.size(), TDbValue());
    editModified_.assign(columns_.size(), 0);
    editCalc_.assign(calcFields_.size(), TDbValue());
    editSlot_ = insertSlot_;
    bof_ = eof_ = false;
    // If initialisation or OnNewRecord raises, the window returns to browsing at the record the
    // insert was placed before, or the last record.
    try {
        InternalInitRecord();
        SetState(dsInsert);
        DoEvent(OnNewRecord);
    } catch (...) {
        int slot = insertSlot_;
        // When the view is empty, n-1 is -1, which PlaceAt handles by emptying the window.
        PlaceAt(std::min<int64_t>(static_cast<int64_t>(insertPos_), n - 1), slot);
        editSlot_ = -1;
        bof_ = eof_ = view_.empty();
        RecomputeCalc(false);
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
        throw;
    }
    // Values set during OnNewRecord do not count as changes, so CheckBrowseMode cancels a new
    // record that nothing else changed.
    modified_ = false;
    RecalcEditRecord();
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

// UpdateRecord raises outside edit states. Required fields are checked before InternalPost,
// skipping auto-increment fields and removed fields. If InternalPost raises, the rows are
// untouched and the dataset stays in edit.
void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    if (!IsEditState(state_)) return;  // a control left edit mode itself
    DoEvent(BeforePost);
    for (TField* f : storeFields_) {
        if (!f || !f->Required() || f->DataType() == ftAutoInc) continue;
        if (editBuffer_[static_cast<size_t>(f->store_)].null)
            DatabaseError("Field '" + f->DisplayName() + "' must have a value");
    }
    bool inserting = state_ == dsInsert;
    InternalPost(inserting);
    uint32_t row;
    if (inserting) {
        int slot = insertSlot_;
        // A new row is placed in order directly before the record at insertPos_, and every column
        // of the buffer is written.
        row = NewRowAt(insertPos_);
        for (size_t c = 0; c < columns_.size(); ++c) StoreValue(static_cast<int>(c), row, editBuffer_[c]);
        PlaceAt(static_cast<int64_t>(insertPos_), slot);
    } else {
        // An edited row is written only for flagged columns. It keeps its key, so it stays at its
        // view position even if a sort field changed, until the order is next applied.
        row = SlotRow(editSlot_);
        for (size_t c = 0; c < columns_.size(); ++c)
            if (editModified_[c]) StoreValue(static_cast<int>(c), row, editBuffer_[c]);
        PlaceAt(ViewIndexOf(row), editSlot_);
    }
    editSlot_ = -1;
    ++storeVersion_;
    // The stored values changed, so storeVersion_ is bumped and cached lookup indexes are dropped.
    lookupIndexes_.clear();
    RecomputeCalc(true);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterPost);
}

void TDataSet::Cancel() {
    // Outside edit states nothing happens. The edit buffer is just abandoned, and no row was
    // changed.
    if (!IsEditState(state_)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoEvent(BeforeCancel);
    // An abandoned insert returns the window to the record it was placed before, or the last
    // record when appending.
    if (state_ == dsInsert) {
        int slot = insertSlot_;
        int64_t n = static_cast<int64_t>(view_.size());
        PlaceAt(std::min<int64_t>(static_cast<int64_t>(insertPos_), n - 1), slot);
        if (view_.empty()) bof_ = eof_ = true;
    }
    editSlot_ = -1;
    RecomputeCalc(false);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterCancel);
}

// Delete while inserting just cancels the new record. InternalDelete runs first, so if it raises
// nothing is removed.
void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (slots_.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    DataEvent(deCheckBrowseMode, 0);
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    InternalDelete();
    uint32_t row = SlotRow(activeRecord_);
    int64_t cur = CurrentViewIndex();
    int slot = activeRecord_;
    // The row is flagged deleted and taken out of all_ and view_. Its values stay in the columns
    // and its number is not reused, so old bookmarks to it are only rejected by ViewIndexOf.
    int64_t k = key_[row];
    auto it = std::lower_bound(all_.begin(), all_.end(), k, [&](uint32_t r, int64_t key) { return key_[r] < key; });
    if (it != all_.end() && *it == row) all_.erase(it);
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(cur));
    deleted_[row] = 1;
    editSlot_ = -1;
    ++storeVersion_;
    lookupIndexes_.clear();
    int64_t n = static_cast<int64_t>(view_.size());
    // The cursor lands on the record that followed, or the new last record, in the same slot.
    PlaceAt(std::min(cur, n - 1), slot);
    RecomputeCalc(false);
    if (n == 0)
        bof_ = eof_ = true;
    else
        bof_ = eof_ = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

// Does nothing here; Refresh calls it before ordering, filtering and placing the rows again.
void TDataSet::InternalRefresh() {}

// Rebuilds the order and view from the rows as they now stand, then tries to stay on the same
// record.
void TDataSet::Refresh() {
    CheckBrowseMode();
    DoEvent(BeforeRefresh);
    // Stay on the record with the same key when the rows are read again.
    TField* keyField = nullptr;
    // The first auto-increment data field, if any, identifies the record across the refresh.
    for (TField* f : storeFields_)
        if (f && f->DataType() == ftAutoInc) {
            keyField = f;
            break;
        }
    int64_t row = CurrentRow();
    TDbCell keyCell;
    int64_t keyValue = 0;
    bool haveKey = false;
    if (keyField && row >= 0) {
        ReadStoreCell(keyField, static_cast<uint32_t>(row), keyCell);
        haveKey = !keyCell.null;
        keyValue = keyCell.i;
    }
    int64_t cur = slots_.empty() ? 0 : CurrentViewIndex();
    int slot = activeRecord_;
    InternalRefresh();
    ApplyOrder();
    if (filtered_ && filter_) filter_->Bind(*this);
    RebuildView();
    ++storeVersion_;
    lookupIndexes_.clear();
    int64_t target = cur;
    // The record is searched for by a linear scan of the view. Without a key, or if the key is
    // gone, the old view index is used, and PlaceAt clamps it.
    if (haveKey) {
        for (size_t i = 0; i < view_.size(); ++i) {
            ReadStoreCell(keyField, view_[i], keyCell);
            if (!keyCell.null && keyCell.i == keyValue) {
                target = static_cast<int64_t>(i);
                break;
            }
        }
    }
    PlaceAt(target, slot);
    RecomputeCalc(true);
    bof_ = eof_ = view_.empty();
    DataEvent(deDataSetChange, 0);
    DoEvent(AfterRefresh);
}

// ---------------------------------------------------------------------------
// Field values

TDataSet::RecordRef TDataSet::ActiveRef() const {
    // A record set by a running filter or calc handler takes precedence. The edit record reads
    // from the edit buffer and its own calculated values. Any other slot reads its stored row and
    // the slot's cached calculated values.
    if (tempRef_) return *tempRef_;
    RecordRef ref;
    if (slots_.empty() || activeRecord_ < 0 || static_cast<size_t>(activeRecord_) >= slots_.size()) return ref;
    uint32_t row = slots_[static_cast<size_t>(activeRecord_)];
    if ((IsEditState(state_) && activeRecord_ == editSlot_) || row == kNewRow) {
        if (!IsEditState(state_)) return ref;
        ref.row = row == kNewRow ? -1 : row;
        ref.data = &editBuffer_;
        ref.calc = &editCalc_;
        return ref;
    }
    ref.row = row;
    if (!calcFields_.empty()) ref.calc = &slotCalc_[static_cast<size_t>(activeRecord_)];
    return ref;
}

// Data fields read from ref.data when present, otherwise from the stored row. Calculated fields
// read from ref.calc. A lookup field reads its key fields from this same record, asks the lookup
// dataset, and converts the result to its own kind. Other field kinds read as null.
void TDataSet::ReadRef(const TField* field, const RecordRef& ref, TDbCell& cell, std::string& scratch) const {
    cell = TDbCell();
    switch (field->fieldKind_) {
    case fkData:
        if (field->store_ < 0) return;
        if (ref.data) {
            if (static_cast<size_t>(field->store_) < ref.data->size())
                ValueToCell((*ref.data)[static_cast<size_t>(field->store_)], field->Kind(), cell);
        } else if (ref.row >= 0) {
            ReadStoreCell(field, static_cast<uint32_t>(ref.row), cell);
        }
        return;
    case fkCalculated:
    case fkInternalCalc:
        if (ref.calc && field->calcSlot_ >= 0 && static_cast<size_t>(field->calcSlot_) < ref.calc->size())
            ValueToCell((*ref.calc)[static_cast<size_t>(field->calcSlot_)], field->Kind(), cell);
        return;
    case fkLookup: {
        TDataSet* source = field->lookupDataSet_;
        if (!source || !source->Active() || (ref.row < 0 && !ref.data)) return;
        std::vector<AnsiString> names = SplitNames(field->keyFields_);
        if (names.empty()) return;
        Variant keys;
        // One key field passes its value directly. Several pass an array, as KeyList expects.
        if (names.size() == 1) {
            TField* k = FindField(names[0]);
            if (!k) return;
            keys = RefValue(k, ref);
        } else {
            keys = VarArrayCreate({0, static_cast<int>(names.size()) - 1}, varVariant);
            for (size_t i = 0; i < names.size(); ++i) {
                TField* k = FindField(names[i]);
                if (!k) return;
                keys.Put({static_cast<int>(i)}, RefValue(k, ref));
            }
        }
        Variant v = source->Lookup(field->lookupKeyFields_, keys, field->lookupResultField_);
        if (v.IsNull() || v.IsEmpty()) return;
        try {
            switch (field->Kind()) {
            // The text is held in the caller's scratch string before it goes into the cell, so it
            // outlives this call.
            case TDbKind::Text: scratch = VarToStr(v); cell.s = scratch; break;
            case TDbKind::Integer: cell.i = v.AsInt64(); break;
            case TDbKind::Boolean: cell.i = v.AsBoolean() ? 1 : 0; break;
            case TDbKind::Float: cell.d = v.AsDouble(); break;
            case TDbKind::DateTime: cell.d = v.AsDateTime(); break;
            }
            cell.null = false;
        } catch (const EVariantError&) {
            // A result this field cannot hold reads as no match: the cell is
            // read while painting and sorting, where raising would stop both.
        }
        return;
    }
    default: return;
    }
}

// Like ReadRef, but returns a Variant, using a local scratch string.
Variant TDataSet::RefValue(const TField* field, const RecordRef& ref) const {
    TDbCell c;
    std::string scratch;
    ReadRef(field, ref, c, scratch);
    return CellToVariant(field, c);
}

void TDataSet::ReadFieldCell(const TField* field, TDbCell& cell, std::string& scratch) const {
    ReadRef(field, ActiveRef(), cell, scratch);
}

// The buffer starts as all nulls. The handler runs in dsCalcFields with tempRef_ pointing at the
// record, so field reads see that row, and WriteField puts calculated values into this buffer. The
// restorers put everything back even if the handler raises.
void TDataSet::CalculateFields(const RecordRef& ref, std::vector<TDbValue>& buffer) {
    buffer.assign(calcFields_.size(), TDbValue());
    if (!OnCalcFields) return;
    RecordRef r = ref;
    r.calc = &buffer;
    TValueRestorer refScope(tempRef_, &r);
    TValueRestorer outScope(tempCalcOut_, &buffer);
    TValueRestorer stateScope(state_, dsCalcFields);
    OnCalcFields(this);
}

void TDataSet::WriteField(TField* field, const TDbValue& value) {
    CheckActive();
    // Inside a filter or calc handler only calculated fields may be written, and only into the
    // buffer being computed. Every other write raises.
    if (tempRef_) {
        if (state_ == dsCalcFields && tempCalcOut_ && field->calcSlot_ >= 0 &&
            static_cast<size_t>(field->calcSlot_) < tempCalcOut_->size()) {
            (*tempCalcOut_)[static_cast<size_t>(field->calcSlot_)] = value;
            return;
        }
        DatabaseError("Dataset not in edit or insert mode");
    }
    if (!IsEditState(state_)) DatabaseError("Dataset not in edit or insert mode");
    switch (field->fieldKind_) {
    case fkData: {
        if (field->readOnly_) DatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
        if (field->store_ < 0) DatabaseError("Field '" + field->DisplayName() + "' not found");
        // The new value is in the buffer while OnValidate runs, so the handler can read it. If
        // validation raises, the old value is put back and the column is not flagged.
        TDbValue& target = editBuffer_[static_cast<size_t>(field->store_)];
        TDbValue old = target;
        target = value;
        if (field->OnValidate) {
            try {
                field->OnValidate(field);
            } catch (...) {
                editBuffer_[static_cast<size_t>(field->store_)] = old;
                throw;
            }
        }
        editModified_[static_cast<size_t>(field->store_)] = 1;
        modified_ = true;
        RecalcEditRecord();
        break;
    }
    case fkCalculated:
    case fkInternalCalc:
        // Writing a calculated field in edit mode does not mark the record modified.
        if (field->calcSlot_ < 0) return;
        editCalc_[static_cast<size_t>(field->calcSlot_)] = value;
        break;
    default: DatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
    }
    // Controls hear of the change before the field's OnChange handler runs.
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
    if (field->OnChange) field->OnChange(field);
}

// ---------------------------------------------------------------------------
// Bookmarks

TBookmarkStr TDataSet::RowBookmark(uint32_t Row) {
    // A bookmark is the row number offset by kFirstRecordId, stored as 4 bytes in native byte
    // order. Row numbers never change while the dataset is open, so a bookmark survives sorting
    // and filtering.
    int32_t id = static_cast<int32_t>(kFirstRecordId + Row);
    TBookmarkStr b(sizeof id, '\0');
    std::memcpy(b.data(), &id, sizeof id);
    return b;
}

TBookmarkStr TDataSet::Bookmark() const {
    int64_t row = CurrentRow();
    // Closed, or on a record being inserted, the bookmark is empty.
    if (!Active() || row < 0) return TBookmarkStr();
    return RowBookmark(static_cast<uint32_t>(row));
}

uint32_t TDataSet::BookmarkRow(const TBookmarkStr& b, bool& ok) const {
    ok = false;
    // Any size but 4 bytes, or a row outside the stored rows, fails with ok false.
    if (b.size() != sizeof(int32_t)) return 0;
    int32_t id;
    std::memcpy(&id, b.data(), sizeof id);
    int64_t row = static_cast<int64_t>(id) - kFirstRecordId;
    if (row < 0 || row >= static_cast<int64_t>(rowCount_)) return 0;
    ok = true;
    return static_cast<uint32_t>(row);
}

bool TDataSet::BookmarkValid(const TBookmarkStr& Value) const {
    bool ok;
    uint32_t row = BookmarkRow(Value, ok);
    // Valid means the row exists, is not deleted, and passes the current filter.
    return ok && Active() && ViewIndexOf(row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmarkStr& Value) {
    CheckBrowseMode();
    bool ok;
    uint32_t row = BookmarkRow(Value, ok);
    // A deleted or filtered-out row is as unknown as a malformed bookmark. The target row is
    // centred in the window.
    if (!ok || ViewIndexOf(row) < 0) DatabaseError("Record not found");
    DoEvent(BeforeScroll);
    GotoRow(row, true);
    DoEvent(AfterScroll);
}

int TDataSet::CompareBookmarks(const TBookmarkStr& Bookmark1, const TBookmarkStr& Bookmark2) const {
    // An empty bookmark sorts before any other, and two empty ones are equal.
    if (Bookmark1.empty() || Bookmark2.empty()) {
        if (Bookmark1.empty() && Bookmark2.empty()) return 0;
        return Bookmark1.empty() ? -1 : 1;
    }
    bool ok1, ok2;
    uint32_t a = BookmarkRow(Bookmark1, ok1), b = BookmarkRow(Bookmark2, ok2);
    if (!ok1 || !ok2) DatabaseError("Invalid bookmark");
    // Bookmarks order by their rows' keys, which follow the current sort.
    int64_t ka = key_[a], kb = key_[b];
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Searching

bool TDataSet::Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    // Searches from the first visible record; LocateRecord also lets the current record be tried
    // first.
    return LocateRecord(KeyFields, KeyValues, Options, false);
}

bool TDataSet::LocateRecord(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                            bool CurrentFirst) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, KeyFields);
    if (fields.empty()) return false;
    // Each key is converted for its own field's kind, so text typed for a number or date is parsed
    // here.
    std::vector<Variant> values = KeyList(KeyValues, fields.size());
    std::vector<TDbSearchKey> keys;
    for (size_t i = 0; i < fields.size(); ++i) keys.push_back(MakeSearchKey(values[i], fields[i]->Kind()));
    // BeforeScroll fires even when nothing is found, but AfterScroll only fires after a move.
    DoEvent(BeforeScroll);
    int64_t found = FindRow(fields, keys, Options, CurrentFirst ? CurrentRow() : -1);
    if (found < 0) return false;
    GotoRow(static_cast<uint32_t>(found), true);
    DoEvent(AfterScroll);
    return true;
}

// Scans the view in order and returns the first matching row, or -1. When firstRow is given, it is
// tried before the scan. Fields are read through their field-list indexes, so calculated and
// lookup fields can be searched too.
int64_t TDataSet::FindRow(const std::vector<TField*>& fields, const std::vector<TDbSearchKey>& keys,
                          TLocateOptions options, int64_t firstRow) {
    std::vector<int> handles;
    for (TField* f : fields) handles.push_back(fields_->IndexOf(f));
    TDbCell cell;
    std::string scratch;
    auto matches = [&](uint32_t row) {
        for (size_t i = 0; i < fields.size(); ++i) {
            ReadCell(handles[i], row, cell, scratch);
            if (!CellMatches(cell, fields[i]->Kind(), keys[i], options)) return false;
        }
        return true;
    };
    if (firstRow >= 0 && matches(static_cast<uint32_t>(firstRow))) return firstRow;
    for (uint32_t row : view_)
        if (matches(row)) return row;
    return -1;
}

// Finds a record without moving the cursor and returns the result field values, or Null if none
// matches. Keys are matched exactly, case aside for text, through a cached hash index built on
// first use for each set of key fields.
Variant TDataSet::Lookup(const AnsiString& KeyFields, const Variant& KeyValues, const AnsiString& ResultFields) {
    if (!Active()) return Null();
    std::vector<TField*> fields;
    GetFieldList(fields, KeyFields);
    if (fields.empty()) return Null();
    std::vector<Variant> values = KeyList(KeyValues, fields.size());
    std::vector<int> handles;
    for (TField* f : fields) handles.push_back(fields_->IndexOf(f));

    // The probe, in the index's key form.
    std::string probe;
    for (size_t i = 0; i < fields.size(); ++i) {
        TDbSearchKey k = MakeSearchKey(values[i], fields[i]->Kind());
        // A null or unparsable key cannot be in the index, which leaves out rows with null key
        // fields, so Null comes back.
        if (k.null || !k.valid) return Null();
        TDbCell c;
        c.null = false;
        switch (fields[i]->Kind()) {
        case TDbKind::Text: c.s = k.text; break;
        case TDbKind::Integer:
        case TDbKind::Boolean:
            // An integer field cannot hold a fractional key: 3.5 returns Null, while 3.0 probes
            // for 3.
            if (k.number != std::trunc(k.number)) return Null();
            c.i = static_cast<int64_t>(k.number);
            break;
        default: c.d = k.number; break;
        }
        AppendKeyBytes(probe, c, fields[i]->Kind());
    }

    // The index is cached under the upper-cased names text, so "ID" and "id" share an index but
    // "A;B" and "A; B" do not.
    std::string indexName = UpperCase(KeyFields);
    auto it = lookupIndexes_.find(indexName);
    if (it == lookupIndexes_.end()) {
        auto index = std::make_shared<LookupIndex>();
        // The index covers the current view and is dropped whenever the rows, order or filter
        // change. Rows with any null key field are left out.
        index->rows.reserve(view_.size());
        TDbCell c;
        std::string scratch, key;
        for (uint32_t row : view_) {
            key.clear();
            bool null = false;
            for (size_t i = 0; i < fields.size() && !null; ++i) {
                ReadCell(handles[i], row, c, scratch);
                if (c.null)
                    null = true;
                else
                    AppendKeyBytes(key, c, fields[i]->Kind());
            }
            if (!null) index->rows.emplace(key, row);
        }
        it = lookupIndexes_.emplace(indexName, index).first;
    }
    auto hit = it->second->rows.find(probe);
    if (hit == it->second->rows.end()) return Null();

    std::vector<TField*> results;
    GetFieldList(results, ResultFields);
    RecordRef ref;
    ref.row = hit->second;
    std::vector<TDbValue> calc;
    // Calculated values are computed for the found row so calculated result fields can be
    // returned.
    if (!calcFields_.empty()) {
        CalculateFields(ref, calc);
        ref.calc = &calc;
    }
    // One result field returns its value; several return an array in the order named.
    if (results.size() == 1) return RefValue(results[0], ref);
    Variant out = VarArrayCreate({0, static_cast<int>(results.size()) - 1}, varVariant);
    for (size_t i = 0; i < results.size(); ++i) out.Put({static_cast<int>(i)}, RefValue(results[i], ref));
    return out;
}

Variant TDataSet::FieldValues(const AnsiString& FieldNames) const {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    // One field returns its value directly, while several come back as an array in the order they
    // are named.
    if (fields.size() == 1) return fields[0]->Value();
    Variant out = VarArrayCreate({0, static_cast<int>(fields.size()) - 1}, varVariant);
    for (size_t i = 0; i < fields.size(); ++i) out.Put({static_cast<int>(i)}, fields[i]->Value());
    return out;
}

void TDataSet::SetFieldValues(const AnsiString& FieldNames, const Variant& Value) {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    // KeyList raises when a single value is given for several fields or an array is too short.
    std::vector<Variant> values = KeyList(Value, fields.size());
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(values[i]);
}
