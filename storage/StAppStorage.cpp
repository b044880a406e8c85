/*
 * Keeps application settings in a tree of backslash-separated paths and maps typed values, string
 * lists, collections and published objects onto it. Every public Read/Write call first normalises
 * its path against the current path. The sub-storage with the longest matching root path takes the
 * call, otherwise this store does, and it runs in that store's "Int" layer; writes are skipped
 * when that store is read-only. The Int layer applies the string forms chosen in the storage
 * options, the encryption events and the default rules, then calls the Do* primitives. Lists are
 * kept as a Count value plus Item<n> values, and published objects as one value per RTTI property,
 * with an object walk that stops cycles. The memory/file layer builds the full file name from name
 * and location, flushing before and reloading after a change of file.
 */
#include "storage/StAppStorage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/classes/IntegerIdents.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"
#include "storage/UtMime.h"
#include "storage/UtRTTI.h"
#include "storage/UtSysInfo.h"
#include "text/UtFileUtils.h"

// Registers the option properties for streaming; the options that pass one member as both getter
// and setter are plain fields, so loading writes them directly, while the three Boolean-string
// ones go through setters that can switch BooleanAsString off.
TESK_PUBLISHED(TStCustomAppStorageOptions) {
    Property("BooleanStringTrueValues", &T::BooleanStringTrueValues, &T::SetBooleanStringTrueValues);
    Property("BooleanStringFalseValues", &T::BooleanStringFalseValues, &T::SetBooleanStringFalseValues);
    // Its setter keeps true only while both word lists have a non-empty first word, so setting it
    // before the lists leaves it false.
    Property("BooleanAsString", &T::BooleanAsString, &T::SetBooleanAsString).Default(true);
    Property("EnumerationAsString", &T::EnumerationAsString, &T::EnumerationAsString).Default(true);
    Property("TypedIntegerAsString", &T::TypedIntegerAsString, &T::TypedIntegerAsString).Default(true);
    Property("SetAsString", &T::SetAsString, &T::SetAsString).Default(false);
    Property("DateTimeAsString", &T::DateTimeAsString, &T::DateTimeAsString).Default(true);
    Property("FloatAsString", &T::FloatAsString, &T::FloatAsString).Default(false);
    Property("DefaultIfReadConvertError", &T::DefaultIfReadConvertError, &T::DefaultIfReadConvertError)
        .Default(false);
    Property("DefaultIfValueNotExists", &T::DefaultIfValueNotExists, &T::DefaultIfValueNotExists).Default(true);
}

TESK_PUBLISHED(TStAppStorageOptions) {}

// RootPath goes through SetRootPath, so a streamed value is normalised and checked for uniqueness
// like any other assignment.
TESK_PUBLISHED(TStAppSubStorage) {
    Property("RootPath", &T::RootPath, &T::SetRootPath);
    Property("AppStorage", &T::AppStorage, &T::SetAppStorage);
}

TESK_PUBLISHED(TStAppSubStorages) {}

// The setter copies into the store's own options object instead of taking the pointer, so the
// store keeps ownership of it.
TESK_PUBLISHED(TStCustomAppStorage) {
    Property("StorageOptions", &T::StorageOptions, &T::SetStorageOptions);
    Property("OnTranslatePropertyName", &T::OnTranslatePropertyName, &T::OnTranslatePropertyName);
    Property("OnEncryptPropertyValue", &T::OnEncryptPropertyValue, &T::OnEncryptPropertyValue);
    Property("OnDecryptPropertyValue", &T::OnDecryptPropertyValue, &T::OnDecryptPropertyValue);
}

TESK_PUBLISHED(TStCustomAppMemoryFileStorage) {}

namespace {

// The first word of a comma text, blanks trimmed.
AnsiString FirstWord(const AnsiString& List) {
    // Example: " Yes , On" gives "Yes"; a list starting with a comma, or an empty one, gives an
    // empty word.
    size_t comma = List.find(',');
    return Trim(comma == AnsiString::npos ? List : List.substr(0, comma));
}

// Compares case-insensitively against each comma-text entry: "Yes,True" holds "TRUE"; an empty
// list holds nothing.
bool InWordList(const AnsiString& List, const AnsiString& Value) {
    TStringList words;
    words.SetCommaText(List);
    for (int i = 0; i < words.Count(); ++i)
        if (AnsiSameText(words[i], Value)) return true;
    return false;
}

// A path below Path (which starts with "\") for the "Int" layer.
AnsiString SubPath(const AnsiString& Path, const AnsiString& Name) {
    // ConcatPaths drops leading backslashes, so one is put back: "\\A\\B" with "Elem" gives
    // "\\A\\B\\Elem", an absolute path that ignores the current path on the next normalisation.
    return "\\" + TStCustomAppStorage::ConcatPaths({Path, Name});
}

// Enumerations whose MinValue is negative are handled the same way as Boolean types: stored
// through the Boolean path and read back as 0 or 1.
bool IsBooleanLike(const TTypeInfo* TypeInfo) {
    if (IsBooleanType(TypeInfo)) return true;
    return TypeInfo->Kind == tkEnumeration && GetTypeData(TypeInfo)->MinValue < 0;
}

// The elements of a set's base type.
struct TSetElements {
    const TTypeInfo* base = nullptr;
    int min = 0, max = -1;
};

// Only enumeration, character and integer base types are accepted; a set with no base type or any
// other base kind raises EStkAppStorageError. min and max bound the element loops of ReadSetInt
// and WriteSetInt.
TSetElements SetElementsOf(const TTypeInfo* SetType) {
    TSetElements e;
    const TTypeInfo* comp = GetTypeData(SetType)->CompType;
    if (!comp) throw EStkAppStorageError("Unknown base type for given set");
    switch (comp->Kind) {
        case tkEnumeration:
        case tkChar:
        case tkWChar:
        case tkInteger: break;
        default: throw EStkAppStorageError("Unknown base type for given set");
    }
    e.base = comp;
    e.min = GetTypeData(comp)->MinValue;
    e.max = GetTypeData(comp)->MaxValue;
    return e;
}

// Default text for the by-name read in ReadEnumerationInt; whatever GetEnumValue makes of it still
// has to pass the type's range check.
const char* const kNotKnown = " #!@not known@!# ";

// Function-local static, so the reporter is nullptr until SetStorageErrorReporter is called and is
// shared by the whole process.
TStStorageErrorReporter& ErrorReporter() {
    static TStStorageErrorReporter reporter = nullptr;
    return reporter;
}

}  // namespace

void SetStorageErrorReporter(TStStorageErrorReporter Reporter) { ErrorReporter() = Reporter; }

// Must run inside a catch handler: without a reporter it rethrows the current exception, and
// `throw;` with no active exception calls std::terminate. Exception messages go to stderr; any
// other exception type is swallowed without output.
void ReportStorageError(TObject* Sender) {
    if (ErrorReporter()) {
        ErrorReporter()(Sender);
        return;
    }
    try {
        throw;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Options

TStCustomAppStorageOptions::TStCustomAppStorageOptions() = default;

// Copies the fields directly, bypassing the setters, so BooleanAsString is taken as it is without
// being checked again against the word lists; a source of another class goes to
// TPersistent::Assign.
void TStCustomAppStorageOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TStCustomAppStorageOptions*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    trueValues_ = s->trueValues_;
    falseValues_ = s->falseValues_;
    booleanAsString_ = s->booleanAsString_;
    EnumerationAsString = s->EnumerationAsString;
    TypedIntegerAsString = s->TypedIntegerAsString;
    SetAsString = s->SetAsString;
    DateTimeAsString = s->DateTimeAsString;
    FloatAsString = s->FloatAsString;
    DefaultIfReadConvertError = s->DefaultIfReadConvertError;
    DefaultIfValueNotExists = s->DefaultIfValueNotExists;
}

// Only ever switches BooleanAsString off: with ",Yes" the first word is empty, so values can no
// longer be written as words; a later valid list does not switch it back on.
void TStCustomAppStorageOptions::SetBooleanStringTrueValues(const AnsiString& Value) {
    trueValues_ = Value;
    if (FirstWord(Value).empty()) booleanAsString_ = false;
}

void TStCustomAppStorageOptions::SetBooleanStringFalseValues(const AnsiString& Value) {
    falseValues_ = Value;
    if (FirstWord(Value).empty()) booleanAsString_ = false;
}

// Example: true with TrueValues "Yes" and FalseValues "" stores false, because the false word that
// WriteBooleanInt would write is empty.
void TStCustomAppStorageOptions::SetBooleanAsString(bool Value) {
    booleanAsString_ = Value && !DefaultTrueString().empty() && !DefaultFalseString().empty();
}

AnsiString TStCustomAppStorageOptions::DefaultTrueString() const { return FirstWord(trueValues_); }
AnsiString TStCustomAppStorageOptions::DefaultFalseString() const { return FirstWord(falseValues_); }

// Used by ReadBooleanInt; a word in neither list falls back to the numeric Boolean read.
bool TStCustomAppStorageOptions::IsValueTrueString(const AnsiString& Value) const {
    return InWordList(trueValues_, Value);
}

bool TStCustomAppStorageOptions::IsValueFalseString(const AnsiString& Value) const {
    return InWordList(falseValues_, Value);
}

// ---------------------------------------------------------------------------
// Sub-storages

TStCustomAppStorage* TStAppSubStorage::OwnerStore() const {
    // Answers nullptr when the item is not held by a TStAppSubStorages; SetAppStorage then skips
    // both the cycle check and the free notification.
    auto* list = dynamic_cast<TStAppSubStorages*>(Collection());
    return list ? list->Store() : nullptr;
}

// Goes through the setters so the copy is normalised and checked; the root path is set before the
// store, and either step may raise.
void TStAppSubStorage::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TStAppSubStorage*>(Source)) {
        SetRootPath(s->rootPath_);
        SetAppStorage(s->appStorage_);
        return;
    }
    TCollectionItem::Assign(Source);
}

// Rejects the owner itself or any store that already reaches the owner through its own
// sub-storages, so HasSubStorage never recurses forever. The free notification moves to the new
// store, so its destruction reaches the owner's Notification, which deletes this item.
void TStAppSubStorage::SetAppStorage(TStCustomAppStorage* Value) {
    TStCustomAppStorage* owner = OwnerStore();
    if (Value && owner && (Value == owner || Value->HasSubStorage(owner)))
        throw EStkAppStorageError("Circular reference of storages");
    if (appStorage_ && owner) appStorage_->RemoveFreeNotification(owner);
    appStorage_ = Value;
    if (appStorage_ && owner) appStorage_->FreeNotification(owner);
}

// Example: "\\Forms\\.\\Main\\" is normalised to "Forms\\Main" before the uniqueness check; when
// the check raises, the previous root path stays.
void TStAppSubStorage::SetRootPath(const AnsiString& Value) {
    AnsiString path = TStCustomAppStorage::ConcatPaths({Value});
    auto* list = dynamic_cast<TStAppSubStorages*>(Collection());
    if (list && !list->RootPathIsUnique(path, this))
        throw EStkAppStorageError(Format("'%s' is not a unique root path", {path}));
    rootPath_ = path;
}

// Items without a root path fall back to the inherited display name.
AnsiString TStAppSubStorage::GetDisplayName() const {
    return rootPath_.empty() ? TCollectionItem::GetDisplayName() : rootPath_;
}

// store_ is kept beside the collection owner so that items can reach the owning store through
// OwnerStore.
TStAppSubStorages::TStAppSubStorages(TStCustomAppStorage* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TStAppSubStorage>), store_(AOwner) {}

// Path must start with a backslash; roots are compared case-insensitively as "\\Root\\". Example:
// "\\Forms\\Main\\Left" against roots "Forms" and "forms\\main" picks the longer one; a path equal
// to the root alone does not match, because the trailing backslash is missing.
TStAppSubStorage* TStAppSubStorages::MatchingStorage(const AnsiString& Path) const {
    TStAppSubStorage* best = nullptr;
    const AnsiString upper = AnsiUpperCase(Path);
    for (int i = 0; i < Count(); ++i) {
        TStAppSubStorage* s = Items(i);
        if (s->RootPath().empty()) continue;
        const AnsiString root = AnsiUpperCase("\\" + s->RootPath() + "\\");
        if (upper.compare(0, root.size(), root) == 0 && (!best || s->RootPath().size() > best->RootPath().size()))
            best = s;
    }
    return best;
}

// The trailing backslash makes this a whole-segment test: "A" and "AB" may coexist, but "A" and
// "a\\B" may not, because "A\\" is a prefix of "A\\B\\". An empty root path is always unique.
bool TStAppSubStorages::RootPathIsUnique(const AnsiString& RootPath, const TStAppSubStorage* Ignore) const {
    if (RootPath.empty()) return true;
    const AnsiString mine = AnsiUpperCase(RootPath + "\\");
    for (int i = 0; i < Count(); ++i) {
        TStAppSubStorage* s = Items(i);
        if (s == Ignore || s->RootPath().empty()) continue;
        const AnsiString other = AnsiUpperCase(s->RootPath() + "\\");
        // Equal, or one inside the other.
        if (mine.compare(0, other.size(), other) == 0 || other.compare(0, mine.size(), mine) == 0) return false;
    }
    return true;
}

// Walks backwards so that deleting an item does not shift the indexes still to be visited.
void TStAppSubStorages::Delete(TStCustomAppStorage* AppStorage) {
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->AppStorage() == AppStorage) TCollection::Delete(i);
}

// ---------------------------------------------------------------------------
// Property engines

TStAppStoragePropertyEngineList::~TStAppStoragePropertyEngineList() {
    // The list owns its engines and deletes them when it is destroyed.
    for (auto* e : engines_) delete e;
}

// A null engine is ignored; the same engine can be added twice, and then it sits in the list
// twice.
void TStAppStoragePropertyEngineList::RegisterEngine(TStAppStoragePropertyBaseEngine* Engine) {
    if (Engine) engines_.push_back(Engine);
}

// Deletes only the first matching entry; an engine that is not in the list is neither removed nor
// deleted.
void TStAppStoragePropertyEngineList::UnregisterEngine(TStAppStoragePropertyBaseEngine* Engine) {
    for (auto it = engines_.begin(); it != engines_.end(); ++it)
        if (*it == Engine) {
            delete *it;
            engines_.erase(it);
            return;
        }
}

// The first registered engine whose Supports answers true wins, so registration order decides
// between overlapping engines.
TStAppStoragePropertyBaseEngine* TStAppStoragePropertyEngineList::EngineFor(TObject* AObject,
                                                                           TObject* AProperty) const {
    for (auto* e : engines_)
        if (e->Supports(AObject, AProperty)) return e;
    return nullptr;
}

// One process-wide list, created on first use and destroyed at exit together with the engines it
// still holds.
TStAppStoragePropertyEngineList& RegisteredAppStoragePropertyEngines() {
    static TStAppStoragePropertyEngineList list;
    return list;
}

// ---------------------------------------------------------------------------
// The store: construction, paths

TStCustomAppStorage::TStCustomAppStorage(TComponent* AOwner)
    : TStComponent(AOwner), storageOptions_(new TStAppStorageOptions), subStorages_(new TStAppSubStorages(this)) {}

// The options and the sub-storage collection are owned by the store and created in the
// constructor.
TStCustomAppStorage::~TStCustomAppStorage() {
    delete subStorages_;
    delete storageOptions_;
}

// Flush runs here rather than in the destructor so that derived parts still exist; any exception
// it raises is swallowed.
void TStCustomAppStorage::BeforeDestruction() {
    // The file is written while the store is still whole; destruction goes on
    // whatever the file system says.
    if (!InState(csDesigning) && FlushOnDestroyNeeded()) {
        try {
            Flush();
        } catch (...) {
        }
    }
    TStComponent::BeforeDestruction();
}

// Streaming leaves loading to Loaded: the store reloads once all its properties are set, unless an
// update is open.
void TStCustomAppStorage::Loaded() {
    TStComponent::Loaded();
    if (!IsUpdating()) Reload();
}

// Takes ownership of Options and deletes the previous object.
void TStCustomAppStorage::ReplaceStorageOptions(TStCustomAppStorageOptions* Options) {
    delete storageOptions_;
    storageOptions_ = Options;
}

// Copies Value into the owned options; null is ignored and the caller keeps ownership of Value.
void TStCustomAppStorage::SetStorageOptions(TStCustomAppStorageOptions* Value) {
    if (Value && Value != storageOptions_) storageOptions_->Assign(Value);
}

void TStCustomAppStorage::SetSubStorages(TStAppSubStorages* Value) {
    if (Value && Value != subStorages_) subStorages_->Assign(Value);
}

// A sub-storage target that is being freed is removed from every item that points to it, so no
// item keeps a dangling store.
void TStCustomAppStorage::Notification(TComponent* AComponent, TOperation Operation) {
    TStComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && subStorages_)
        if (auto* store = dynamic_cast<TStCustomAppStorage*>(AComponent)) subStorages_->Delete(store);
}

// Depth-first search through the sub-storage items; the cycle check in SetAppStorage keeps it
// finite.
bool TStCustomAppStorage::HasSubStorage(const TStCustomAppStorage* Store) const {
    for (int i = 0; i < subStorages_->Count(); ++i) {
        TStCustomAppStorage* s = subStorages_->Items(i)->AppStorage();
        if (s && (s == Store || s->HasSubStorage(Store))) return true;
    }
    return false;
}

// At design time only the flag counts; at run time the physical read-only state of the store also
// makes it read-only.
bool TStCustomAppStorage::ReadOnly() const {
    if (InState(csDesigning)) return readOnly_;
    return readOnly_ || GetPhysicalReadOnly();
}

void TStCustomAppStorage::BeginUpdate() { ++updateCount_; }

// Stops at zero, so an unmatched EndUpdate does not underflow the count.
void TStCustomAppStorage::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
}

// The reload check comes before BeginUpdate, because the memory/file store never needs a reload
// while an update is open.
void TStCustomAppStorage::BeginBatch() {
    if (ReloadNeeded()) Reload();
    BeginUpdate();
}

// The update is closed first, so the flush check sees the store outside the batch.
void TStCustomAppStorage::EndBatch(bool Written) {
    EndUpdate();
    if (Written && FlushNeeded()) Flush();
}

AnsiString TStCustomAppStorage::ConcatPaths(std::initializer_list<AnsiString> Paths) {
    return ConcatPaths(std::vector<AnsiString>(Paths));
}

// Starts at the last absolute element, splits every element on backslashes and drops empty names.
// A name made of n dots removes n-1 earlier names and never goes above the top. Example: {"A\\B",
// "..\\C"} gives "A\\C"; {"A", "\\X", "Y"} gives "X\\Y"; "..." removes two names. The result has
// no leading or trailing backslash.
AnsiString TStCustomAppStorage::ConcatPaths(const std::vector<AnsiString>& Paths) {
    size_t start = 0;
    for (size_t i = 0; i < Paths.size(); ++i)
        if (!Paths[i].empty() && Paths[i][0] == '\\') start = i;
    std::vector<AnsiString> names;
    for (size_t i = start; i < Paths.size(); ++i) {
        const AnsiString& p = Paths[i];
        size_t pos = 0;
        // The <= bound lets the last name after the final backslash be read; pos = next + 1 then
        // passes the end and the loop stops.
        while (pos <= p.size()) {
            size_t next = p.find('\\', pos);
            if (next == AnsiString::npos) next = p.size();
            AnsiString name = p.substr(pos, next - pos);
            pos = next + 1;
            if (name.empty()) continue;
            if (name.find_first_not_of('.') == AnsiString::npos) {
                // "." stays, ".." goes up one, "..." two, ...
                for (size_t up = name.size() - 1; up > 0 && !names.empty(); --up) names.pop_back();
                continue;
            }
            names.push_back(name);
        }
    }
    AnsiString result;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) result += '\\';
        result += names[i];
    }
    return result;
}

// "Item0" and "item12" qualify; "Item" and "ItemX" do not. Only the first character after the
// prefix is checked.
bool TStCustomAppStorage::NameIsListItem(const AnsiString& Name) {
    return Name.size() > 4 && AnsiSameText(Name.substr(0, 4), "Item") && Name[4] >= '0' && Name[4] <= '9';
}

// Stored normalised, with no leading backslash, so the path is always relative to Root in
// GetAbsPath.
void TStCustomAppStorage::SetPath(const AnsiString& Value) { currentPath_ = ConcatPaths({Value}); }

void TStCustomAppStorage::SetRoot(const AnsiString& Value) { root_ = ConcatPaths({Value}); }

// Example: root "App", current path "Forms" and Path "Main" give "App\\Forms\\Main"; with an empty
// root, the leading backslashes are cut off. A Path starting with a backslash drops the current
// path but keeps the root.
AnsiString TStCustomAppStorage::GetAbsPath(const AnsiString& Path) const {
    AnsiString s = root_ + "\\" + ConcatPaths({currentPath_, Path});
    size_t first = s.find_first_not_of('\\');
    return first == AnsiString::npos ? AnsiString() : s.substr(first);
}

// Example: root path "Forms" and full path "\\Forms\\Main\\Left" skip the size + 2 characters of
// "\\Forms\\" and give "\\Main\\Left" in the sub-store. When no item matches, or the item has no
// store, the call stays here with the absolute full path. A remainder that normalises to nothing
// raises EStkAppStorageError.
void TStCustomAppStorage::ResolvePath(const AnsiString& InPath, TStCustomAppStorage*& TargetStore,
                                      AnsiString& TargetPath) {
    const AnsiString full = "\\" + ConcatPaths({currentPath_, InPath});
    TStAppSubStorage* sub = subStorages_->MatchingStorage(full);
    if (sub && sub->AppStorage()) {
        TargetStore = sub->AppStorage();
        TargetPath = "\\" + ConcatPaths({full.substr(sub->RootPath().size() + 2)});
        if (TargetPath == "\\") throw EStkAppStorageError("Invalid path");
        return;
    }
    TargetStore = this;
    TargetPath = full;
}

// Example: "App\\Forms\\Left" splits into key "App\\Forms" and value "Left"; a path with no
// backslash gives an empty key.
void TStCustomAppStorage::SplitKeyPath(const AnsiString& Path, AnsiString& Key, AnsiString& ValueName) {
    const AnsiString abs = GetAbsPath(Path);
    size_t slash = abs.rfind('\\');
    if (slash == AnsiString::npos) {
        Key.clear();
        ValueName = abs;
    } else {
        Key = abs.substr(0, slash);
        ValueName = abs.substr(slash + 1);
    }
}

// The handler may change the name in place; the Reading flag tells it which direction is asked
// for.
AnsiString TStCustomAppStorage::TranslatePropertyName(TPersistent* Instance, const AnsiString& AName, bool Reading) {
    AnsiString name = AName;
    if (OnTranslatePropertyName) OnTranslatePropertyName(this, Instance, name, Reading);
    return name;
}

// Example: 'A' (65) gives "Char_A" and a space (32) gives "Char#32"; only codes 33 to 122 are
// written as the character itself.
AnsiString TStCustomAppStorage::GetCharName(int Ch) {
    if (Ch >= 33 && Ch <= 122) return AnsiString("Char_") + static_cast<char>(Ch);
    return "Char#" + std::to_string(Ch);
}

AnsiString TStCustomAppStorage::GetIntName(int Value) { return "Int_" + std::to_string(Value); }

// Names of the per-element values of a set stored as a folder.
AnsiString TStCustomAppStorage::SetElementName(const TTypeInfo* BaseType, int Value) {
    switch (BaseType->Kind) {
        case tkEnumeration: return GetEnumName(BaseType, Value);
        case tkChar:
        case tkWChar: return GetCharName(Value);
        default: return GetIntName(Value);
    }
}

// Applies only when encryption is enabled and a handler is set; the handler's output is
// MIME-encoded so it can be stored as a string value.
AnsiString TStCustomAppStorage::EncryptPropertyValue(const AnsiString& Value) {
    if (!IsPropertyValueCryptEnabled() || !OnEncryptPropertyValue) return Value;
    AnsiString s = Value;
    OnEncryptPropertyValue(s);
    return MimeEncodeString(s);
}

// The reverse order of EncryptPropertyValue: MIME-decode first, then let the handler decrypt.
AnsiString TStCustomAppStorage::DecryptPropertyValue(const AnsiString& Value) {
    if (!IsPropertyValueCryptEnabled() || !OnDecryptPropertyValue) return Value;
    AnsiString s = MimeDecodeString(Value);
    OnDecryptPropertyValue(s);
    return s;
}

// ---------------------------------------------------------------------------
// The "Int" layer

template <class T, class F>
T TStCustomAppStorage::GuardedRead(const AnsiString& Path, const T& Default, F read) {
    // Returns Default without calling read when nothing is stored and DefaultIfValueNotExists is
    // set. An Exception from read also gives Default when DefaultIfReadConvertError is set and is
    // rethrown otherwise; other exception types always pass through.
    if (!ValueStoredInt(Path) && storageOptions_->DefaultIfValueNotExists) return Default;
    try {
        return read();
    } catch (const Exception&) {
        if (storageOptions_->DefaultIfReadConvertError) return Default;
        throw;
    }
}

// Without the string form, a date-time is stored as its floating-point value.
TDateTime TStCustomAppStorage::DoReadDateTime(const AnsiString& Path, TDateTime Default) {
    return static_cast<TDateTime>(DoReadFloat(Path, Default));
}

void TStCustomAppStorage::DoWriteDateTime(const AnsiString& Path, TDateTime Value) { DoWriteFloat(Path, Value); }

// Without the string form, a Boolean is stored as an integer: 1 or 0 when written, any non-zero
// value reading as true.
bool TStCustomAppStorage::DoReadBoolean(const AnsiString& Path, bool Default) {
    return DoReadInteger(Path, Default ? 1 : 0) != 0;
}

void TStCustomAppStorage::DoWriteBoolean(const AnsiString& Path, bool Value) { DoWriteInteger(Path, Value ? 1 : 0); }

int TStCustomAppStorage::ReadIntegerInt(const AnsiString& Path, int Default) {
    return GuardedRead<int>(Path, Default, [&] { return DoReadInteger(Path, Default); });
}

void TStCustomAppStorage::WriteIntegerInt(const AnsiString& Path, int Value) { DoWriteInteger(Path, Value); }

// The default is passed encrypted so that a missing value comes back through DecryptPropertyValue
// unchanged. The string form goes through double, so it holds less precision than a long double.
long double TStCustomAppStorage::ReadFloatInt(const AnsiString& Path, long double Default) {
    return GuardedRead<long double>(Path, Default, [&]() -> long double {
        if (!storageOptions_->FloatAsString) return DoReadFloat(Path, Default);
        AnsiString s = DecryptPropertyValue(
            DoReadString(Path, EncryptPropertyValue(FloatToStr(static_cast<double>(Default)))));
        return StrToFloat(s);
    });
}

void TStCustomAppStorage::WriteFloatInt(const AnsiString& Path, long double Value) {
    if (storageOptions_->FloatAsString)
        DoWriteString(Path, EncryptPropertyValue(FloatToStr(static_cast<double>(Value))));
    else
        DoWriteFloat(Path, Value);
}

AnsiString TStCustomAppStorage::ReadStringInt(const AnsiString& Path, const AnsiString& Default) {
    return GuardedRead<AnsiString>(
        Path, Default, [&] { return DecryptPropertyValue(DoReadString(Path, EncryptPropertyValue(Default))); });
}

void TStCustomAppStorage::WriteStringInt(const AnsiString& Path, const AnsiString& Value) {
    DoWriteString(Path, EncryptPropertyValue(Value));
}

// Binary values get neither encryption nor the default rules of GuardedRead.
int TStCustomAppStorage::ReadBinaryInt(const AnsiString& Path, void* Buf, int BufSize) {
    return DoReadBinary(Path, Buf, BufSize);
}

void TStCustomAppStorage::WriteBinaryInt(const AnsiString& Path, const void* Buf, int BufSize) {
    DoWriteBinary(Path, Buf, BufSize);
}

TDateTime TStCustomAppStorage::ReadDateTimeInt(const AnsiString& Path, TDateTime Default) {
    return GuardedRead<TDateTime>(Path, Default, [&]() -> TDateTime {
        if (!storageOptions_->DateTimeAsString) return DoReadDateTime(Path, Default);
        AnsiString s = DecryptPropertyValue(DoReadString(Path, EncryptPropertyValue(DateTimeToStr(Default))));
        return StrToDateTime(s);
    });
}

void TStCustomAppStorage::WriteDateTimeInt(const AnsiString& Path, TDateTime Value) {
    if (storageOptions_->DateTimeAsString)
        DoWriteString(Path, EncryptPropertyValue(DateTimeToStr(Value)));
    else
        DoWriteDateTime(Path, Value);
}

// The default word is the first word of the list for Default. Text found in neither list falls
// back to the numeric read, so a value written while BooleanAsString was off still reads.
bool TStCustomAppStorage::ReadBooleanInt(const AnsiString& Path, bool Default) {
    return GuardedRead<bool>(Path, Default, [&] {
        if (!storageOptions_->BooleanAsString()) return DoReadBoolean(Path, Default);
        const AnsiString word =
            Default ? storageOptions_->DefaultTrueString() : storageOptions_->DefaultFalseString();
        AnsiString s = DecryptPropertyValue(DoReadString(Path, EncryptPropertyValue(word)));
        if (storageOptions_->IsValueTrueString(s)) return true;
        if (storageOptions_->IsValueFalseString(s)) return false;
        return DoReadBoolean(Path, Default);
    });
}

// Always writes the first word of the matching list.
void TStCustomAppStorage::WriteBooleanInt(const AnsiString& Path, bool Value) {
    if (storageOptions_->BooleanAsString())
        DoWriteString(Path, EncryptPropertyValue(Value ? storageOptions_->DefaultTrueString()
                                                       : storageOptions_->DefaultFalseString()));
    else
        DoWriteBoolean(Path, Value);
}

// Boolean-like types return 0 or 1 through ReadBooleanInt and its own default rules. Integer types
// with an identifier map try the identifier first, with the default's identifier, or its decimal
// text, as the default. Enumerations always try the name first, whatever EnumerationAsString says,
// so both stored forms read back.
int64_t TStCustomAppStorage::ReadEnumerationInt(const AnsiString& Path, const TTypeInfo* TypeInfo, int64_t Default) {
    if (IsBooleanLike(TypeInfo)) return ReadBooleanInt(Path, Default != 0) ? 1 : 0;
    return GuardedRead<int64_t>(Path, Default, [&]() -> int64_t {
        const TTypeData* td = GetTypeData(TypeInfo);
        switch (TypeInfo->Kind) {
            case tkChar:
            case tkWChar: return ReadIntegerInt(Path, static_cast<int>(Default));
            case tkInteger: {
                AnsiString ident;
                if (storageOptions_->TypedIntegerAsString &&
                    (FindIdentToInt(TypeInfo) || TypedIntToIdent(TypeInfo, static_cast<int32_t>(Default), ident))) {
                    // Default has no identifier here, so its decimal text is the default of the
                    // string read.
                    if (!TypedIntToIdent(TypeInfo, static_cast<int32_t>(Default), ident))
                        ident = std::to_string(Default);
                    int32_t v = 0;
                    if (TypedIdentToInt(TypeInfo, ReadStringInt(Path, ident), v)) return v;
                }
                return ReadIntegerInt(Path, static_cast<int>(Default));
            }
            case tkEnumeration: {
                const int byName = GetEnumValue(TypeInfo, ReadStringInt(Path, kNotKnown));
                // Example: for an enumeration with ordinals 0 to 2, a stored "5" gives no ordinal
                // by name, the integer read gives 5, and that is out of range, so Default is
                // answered.
                if (byName >= td->MinValue && byName <= td->MaxValue) return byName;
                // A number, or nothing usable: an ordinal the type lacks gives the default.
                const int v = ReadIntegerInt(Path, static_cast<int>(Default));
                return v >= td->MinValue && v <= td->MaxValue ? v : Default;
            }
            default: throw EStkAppStorageError("Invalid type");
        }
    });
}

// Mirrors ReadEnumerationInt: Boolean-like types as Booleans, characters as integers, and integer
// types as identifiers only when the map has one for Value. Enumerations are written by name or by
// ordinal according to EnumerationAsString; other kinds raise EStkAppStorageError.
void TStCustomAppStorage::WriteEnumerationInt(const AnsiString& Path, const TTypeInfo* TypeInfo, int64_t Value) {
    if (IsBooleanLike(TypeInfo)) {
        WriteBooleanInt(Path, Value != 0);
        return;
    }
    switch (TypeInfo->Kind) {
        case tkChar:
        case tkWChar: WriteIntegerInt(Path, static_cast<int>(Value)); break;
        case tkInteger: {
            AnsiString ident;
            if (storageOptions_->TypedIntegerAsString && TypedIntToIdent(TypeInfo, static_cast<int32_t>(Value), ident))
                WriteStringInt(Path, ident);
            else
                WriteIntegerInt(Path, static_cast<int>(Value));
            break;
        }
        case tkEnumeration:
            if (storageOptions_->EnumerationAsString)
                WriteStringInt(Path, GetEnumName(TypeInfo, static_cast<int>(Value)));
            else
                WriteIntegerInt(Path, static_cast<int>(Value));
            break;
        default: throw EStkAppStorageError("Invalid type");
    }
}

// The stored shape picks the format, not SetAsString: a folder holds one Boolean per element of
// the base range, and an element that is missing reads as false.
TSetBits TStCustomAppStorage::ReadSetInt(const AnsiString& Path, const TTypeInfo* TypeInfo, const TSetBits& Default) {
    const TSetElements e = SetElementsOf(TypeInfo);
    if (IsFolderInt(Path, true)) {
        TSetBits bits{};
        for (int v = e.min; v <= e.max; ++v)
            if (ReadBooleanInt(SubPath(Path, SetElementName(e.base, v)), false))
                IncludeSetBit(bits, SetBitOfValue(TypeInfo, v));
        return bits;
    }
    // The default text is the Default set's own text, so a missing value parses back to Default.
    const AnsiString text = ReadStringInt(Path, UtSetToStr(TypeInfo, Default, true, false));
    TSetBits bits{};
    try {
        UtStrToSet(TypeInfo, bits, text);
    } catch (const EUtRTTIError&) {
        // A set naming an element the type lacks reads as the default.
        return Default;
    }
    return bits;
}

// Without SetAsString, every element of the base range is written, false ones included: a set over
// a 0..255 integer base writes 256 values.
void TStCustomAppStorage::WriteSetInt(const AnsiString& Path, const TTypeInfo* TypeInfo, const TSetBits& Value) {
    if (storageOptions_->SetAsString) {
        WriteStringInt(Path, UtSetToStr(TypeInfo, Value, true, false));
        return;
    }
    const TSetElements e = SetElementsOf(TypeInfo);
    for (int v = e.min; v <= e.max; ++v)
        WriteBooleanInt(SubPath(Path, SetElementName(e.base, v)), TestSetBit(Value, SetBitOfValue(TypeInfo, v)));
}

// ---------------------------------------------------------------------------
// Public typed access

#define TESK_RESOLVE(path)              \
    TStCustomAppStorage* store = nullptr; \
    AnsiString target;                   \
    ResolvePath(path, store, target)

// Each public accessor resolves the path first, so a sub-storage takes the call with its own
// options and encryption events.
int TStCustomAppStorage::ReadInteger(const AnsiString& Path, int Default) {
    TESK_RESOLVE(Path);
    return store->ReadIntegerInt(target, Default);
}

// The read-only test is made on the store that was resolved, not on this one; a skipped write
// raises nothing.
void TStCustomAppStorage::WriteInteger(const AnsiString& Path, int Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteIntegerInt(target, Value);
}

long double TStCustomAppStorage::ReadFloat(const AnsiString& Path, long double Default) {
    TESK_RESOLVE(Path);
    return store->ReadFloatInt(target, Default);
}

void TStCustomAppStorage::WriteFloat(const AnsiString& Path, long double Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteFloatInt(target, Value);
}

AnsiString TStCustomAppStorage::ReadString(const AnsiString& Path, const AnsiString& Default) {
    TESK_RESOLVE(Path);
    return store->ReadStringInt(target, Default);
}

void TStCustomAppStorage::WriteString(const AnsiString& Path, const AnsiString& Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteStringInt(target, Value);
}

TDateTime TStCustomAppStorage::ReadDateTime(const AnsiString& Path, TDateTime Default) {
    TESK_RESOLVE(Path);
    return store->ReadDateTimeInt(target, Default);
}

void TStCustomAppStorage::WriteDateTime(const AnsiString& Path, TDateTime Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteDateTimeInt(target, Value);
}

bool TStCustomAppStorage::ReadBoolean(const AnsiString& Path, bool Default) {
    TESK_RESOLVE(Path);
    return store->ReadBooleanInt(target, Default);
}

void TStCustomAppStorage::WriteBoolean(const AnsiString& Path, bool Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteBooleanInt(target, Value);
}

int TStCustomAppStorage::ReadBinary(const AnsiString& Path, void* Buf, int BufSize) {
    TESK_RESOLVE(Path);
    return store->ReadBinaryInt(target, Buf, BufSize);
}

void TStCustomAppStorage::WriteBinary(const AnsiString& Path, const void* Buf, int BufSize) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteBinaryInt(target, Buf, BufSize);
}

namespace {

// Ordinal sizes other than byte and word are treated as 4 bytes.
int OrdSize(const TTypeInfo* TypeInfo) {
    switch (GetTypeData(TypeInfo)->OrdType) {
        case otSByte:
        case otUByte: return 1;
        case otSWord:
        case otUWord: return 2;
        default: return 4;
    }
}

// Unsigned ordinals are zero-extended and signed ones sign-extended; any OrdType not listed is
// read as a signed 32-bit value.
int64_t LoadOrd(const TTypeInfo* TypeInfo, const void* P) {
    switch (GetTypeData(TypeInfo)->OrdType) {
        case otSByte: return *static_cast<const int8_t*>(P);
        case otUByte: return *static_cast<const uint8_t*>(P);
        case otSWord: return *static_cast<const int16_t*>(P);
        case otUWord: return *static_cast<const uint16_t*>(P);
        case otULong: return *static_cast<const uint32_t*>(P);
        default: return *static_cast<const int32_t*>(P);
    }
}

// Stores the low bits of V at the ordinal's size; a negative value keeps its two's-complement bits
// through the unsigned conversion.
void StoreOrd(const TTypeInfo* TypeInfo, void* P, int64_t V) {
    switch (OrdSize(TypeInfo)) {
        case 1: *static_cast<uint8_t*>(P) = static_cast<uint8_t>(V); break;
        case 2: *static_cast<uint16_t*>(P) = static_cast<uint16_t>(V); break;
        default: *static_cast<uint32_t*>(P) = static_cast<uint32_t>(V); break;
    }
}

}  // namespace

// Default is loaded before Value is written, so both may point to the same variable.
void TStCustomAppStorage::ReadEnumeration(const AnsiString& Path, const TTypeInfo* TypeInfo, const void* Default,
                                          void* Value) {
    StoreOrd(TypeInfo, Value, ReadEnumerationValue(Path, TypeInfo, LoadOrd(TypeInfo, Default)));
}

void TStCustomAppStorage::WriteEnumeration(const AnsiString& Path, const TTypeInfo* TypeInfo, const void* Value) {
    WriteEnumerationValue(Path, TypeInfo, LoadOrd(TypeInfo, Value));
}

int64_t TStCustomAppStorage::ReadEnumerationValue(const AnsiString& Path, const TTypeInfo* TypeInfo, int64_t Default) {
    TESK_RESOLVE(Path);
    return store->ReadEnumerationInt(target, TypeInfo, Default);
}

void TStCustomAppStorage::WriteEnumerationValue(const AnsiString& Path, const TTypeInfo* TypeInfo, int64_t Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteEnumerationInt(target, TypeInfo, Value);
}

TSetBits TStCustomAppStorage::ReadSet(const AnsiString& Path, const TTypeInfo* TypeInfo, const TSetBits& Default) {
    TESK_RESOLVE(Path);
    return store->ReadSetInt(target, TypeInfo, Default);
}

void TStCustomAppStorage::WriteSet(const AnsiString& Path, const TTypeInfo* TypeInfo, const TSetBits& Value) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->WriteSetInt(target, TypeInfo, Value);
}

// Queries resolve like reads; deletes are skipped, like writes, when the resolved store is
// read-only.
bool TStCustomAppStorage::ValueStored(const AnsiString& Path) {
    TESK_RESOLVE(Path);
    return store->ValueStoredInt(target);
}

bool TStCustomAppStorage::PathExists(const AnsiString& Path) {
    TESK_RESOLVE(Path);
    return store->PathExistsInt(target);
}

bool TStCustomAppStorage::IsFolder(const AnsiString& Path, bool ListIsValue) {
    TESK_RESOLVE(Path);
    return store->IsFolderInt(target, ListIsValue);
}

void TStCustomAppStorage::DeleteValue(const AnsiString& Path) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->DeleteValueInt(target);
}

void TStCustomAppStorage::DeleteSubTree(const AnsiString& Path) {
    TESK_RESOLVE(Path);
    if (!store->ReadOnly()) store->DeleteSubTreeInt(target);
}

void TStCustomAppStorage::GetStoredValues(const AnsiString& Path, TStrings* Strings, bool ReportListAsValue) {
    TESK_RESOLVE(Path);
    store->EnumValues(target, Strings, ReportListAsValue);
}

#undef TESK_RESOLVE

// ---------------------------------------------------------------------------
// Lists

bool TStCustomAppStorage::ListStored(const AnsiString& Path) { return ValueStored(ConcatPaths({Path, "Count"})); }

// The indexes below Limit of the items stored under Path, in order. A stored
// "Count" is only an upper bound: a damaged or hostile file may claim
// millions of items and hold one.
std::vector<int> TStCustomAppStorage::StoredItemIndexes(const AnsiString& Path, const AnsiString& ItemName, int Limit) {
    // A failed enumeration answers no indexes. A name counts only when ItemName, in any case, is
    // followed by 1 to 10 digits, so the index fits an int64 and is below Limit before the cast.
    // Example with Limit 5: "Item0", "item02", "Item2", "ItemX", "Item7" give [0, 2], since
    // "item02" and "Item2" share an index.
    std::vector<int> indexes;
    if (Limit <= 0) return indexes;
    TStringList names;
    try {
        GetStoredValues(Path, &names, false);
    } catch (const Exception&) {
        return indexes;
    }
    for (int i = 0; i < names.Count(); ++i) {
        const AnsiString& name = names.Strings(i);
        if (name.size() <= ItemName.size() || name.size() > ItemName.size() + 10 ||
            !AnsiSameText(name.substr(0, ItemName.size()), ItemName))
            continue;
        int64_t index = 0;
        bool digits = true;
        for (size_t k = ItemName.size(); k < name.size() && digits; ++k) {
            digits = name[k] >= '0' && name[k] <= '9';
            index = index * 10 + (name[k] - '0');
        }
        if (digits && index < Limit) indexes.push_back(static_cast<int>(index));
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

// Visits only indexes actually stored below Count and answers how many were visited: Count 3 with
// Item0 and Item2 gives callbacks for 0 and 2 and answers 2. A stored Count of a million with one
// item makes one call.
int TStCustomAppStorage::ReadList(const AnsiString& Path, TObject* List, const TStAppStorageListItemEvent& OnReadItem,
                                  const AnsiString& ItemName) {
    const int count = ReadInteger(ConcatPaths({Path, "Count"}), 0);
    const std::vector<int> held = StoredItemIndexes(Path, ItemName, count);
    for (int i : held) OnReadItem(this, Path, List, i, ItemName);
    return static_cast<int>(held.size());
}

// The old Count is read before being overwritten so that items left over from a longer list can be
// found. Example: old Count 5, new 2, with Item0 to Item4 stored: Item2, Item3 and Item4 get one
// delete call each, each with First equal to Last.
void TStCustomAppStorage::WriteList(const AnsiString& Path, TObject* List, int ItemCount,
                                    const TStAppStorageListItemEvent& OnWriteItem,
                                    const TStAppStorageListDeleteEvent& OnDeleteItems, const AnsiString& ItemName) {
    const AnsiString countPath = ConcatPaths({Path, "Count"});
    // As for every other write, the store that serves the list decides.
    TStCustomAppStorage* store = nullptr;
    AnsiString target;
    ResolvePath(countPath, store, target);
    if (store->ReadOnly()) return;
    const int oldCount = ReadInteger(countPath, 0);
    WriteInteger(countPath, ItemCount);
    for (int i = 0; i < ItemCount; ++i) OnWriteItem(this, Path, List, i, ItemName);
    if (oldCount > ItemCount && OnDeleteItems)
        for (int i : StoredItemIndexes(Path, ItemName, oldCount))
            if (i >= ItemCount) OnDeleteItems(this, Path, List, i, i, ItemName);
}

namespace {

// Example: "Items", "Item", 3 give "Items\\Item3".
AnsiString ItemPath(const AnsiString& Path, const AnsiString& ItemName, int Index) {
    return TStCustomAppStorage::ConcatPaths({Path, ItemName + std::to_string(Index)});
}

void DeleteItems(TStCustomAppStorage* Sender, const AnsiString& Path, TObject*, int First, int Last,
                 const AnsiString& ItemName) {
    for (int i = First; i <= Last; ++i) Sender->DeleteValue(ItemPath(Path, ItemName, i));
}

}  // namespace

// An absent list with DefaultIfValueNotExists leaves SL as it is and answers its current count.
// Without ClearFirst, the items read are appended.
int TStCustomAppStorage::ReadStringList(const AnsiString& Path, TStrings* SL, bool ClearFirst,
                                        const AnsiString& ItemName) {
    if (!ListStored(Path) && storageOptions_->DefaultIfValueNotExists) return SL->Count();
    {
        // The lock is held only for the block, so it is released before the count is answered.
        TUpdateLock lock(SL);
        if (ClearFirst) SL->Clear();
        ReadList(Path, SL, [SL](TStCustomAppStorage* Sender, const AnsiString& P, TObject*, int Index,
                                const AnsiString& Name) { SL->Add(Sender->ReadString(ItemPath(P, Name, Index))); },
                 ItemName);
    }
    return SL->Count();
}

// Stale items beyond the new count are deleted through DeleteItems.
void TStCustomAppStorage::WriteStringList(const AnsiString& Path, TStrings* SL, const AnsiString& ItemName) {
    WriteList(
        Path, SL, SL->Count(),
        [SL](TStCustomAppStorage* Sender, const AnsiString& P, TObject*, int Index, const AnsiString& Name) {
            Sender->WriteString(ItemPath(P, Name, Index), SL->Strings(Index));
        },
        DeleteItems, ItemName);
}

int TStCustomAppStorage::ReadCollection(const AnsiString& Path, TCollection* List, bool ClearFirst,
                                        const AnsiString& ItemName) {
    // Same absent-list rule as ReadStringList.
    if (!ListStored(Path) && storageOptions_->DefaultIfValueNotExists) return List->Count();
    return ReadCollectionInt(Path, List, ClearFirst, ItemName);
}

int TStCustomAppStorage::ReadCollectionInt(const AnsiString& Path, TCollection* List, bool ClearFirst,
                                           const AnsiString& ItemName) {
    // The items are read into a copy; the collection changes only when all of them were read.
    TCollection scratch(List->ItemClass());
    // Without ClearFirst the existing items are copied in first, so the items read are appended
    // after them; an exception during the read leaves List untouched.
    if (!ClearFirst) scratch.Assign(List);
    ReadList(
        Path, &scratch,
        [ClearFirst](TStCustomAppStorage* Sender, const AnsiString& P, TObject* L, int Index,
                     const AnsiString& Name) {
            TCollectionItem* item = static_cast<TCollection*>(L)->Add();
            // Each new item is read recursively from its own Item<n> path.
            Sender->ReadPersistent(ItemPath(P, Name, Index), item, true, ClearFirst);
        },
        ItemName);
    // Replaces the collection's items with those of the copy.
    List->Assign(&scratch);
    return List->Count();
}

// Items are written recursively; stale items are deleted as in WriteStringList.
void TStCustomAppStorage::WriteCollection(const AnsiString& Path, TCollection* List, const AnsiString& ItemName) {
    WriteList(
        Path, List, List->Count(),
        [List](TStCustomAppStorage* Sender, const AnsiString& P, TObject*, int Index, const AnsiString& Name) {
            Sender->WritePersistent(ItemPath(P, Name, Index), List->Items(Index), true);
        },
        DeleteItems, ItemName);
}

// ---------------------------------------------------------------------------
// Published objects

namespace {

// The ignore list is matched against the property's own name, before TranslatePropertyName.
bool Ignored(TStrings* IgnoreProperties, const AnsiString& Name) {
    return IgnoreProperties && IgnoreProperties->IndexOf(Name) >= 0;
}

bool IsStringKind(TTypeKind Kind) { return Kind == tkString || Kind == tkLString || Kind == tkWString; }

}  // namespace

// Objects met again on the way down (components that refer to each other)
// are stored once, where they were first met.
bool TStCustomAppStorage::EnterObject(const TPersistent* Object) {
    // objectWalk_ holds only the objects on the current way down, because every exit pops the
    // walk; an object met again on that way, as in A → B → A, is skipped.
    if (std::find(objectWalk_.begin(), objectWalk_.end(), Object) != objectWalk_.end()) return false;
    objectWalk_.push_back(Object);
    return true;
}

// Null and already-entered objects are skipped. Storage-aware objects read themselves, and only
// those that also implement IStStorageAwareProps go on to their published properties, each under
// Path plus its translated name.
void TStCustomAppStorage::ReadPersistent(const AnsiString& Path, TPersistent* PersObj, bool Recursive,
                                         bool ClearFirst, TStrings* IgnoreProperties) {
    if (!PersObj || !EnterObject(PersObj)) return;
    // The guard pops the walk on every exit, exceptions included.
    TScopeGuard leave([this] { objectWalk_.pop_back(); });
    if (auto* aware = dynamic_cast<IStStorageAware*>(PersObj)) {
        aware->ReadFromStorage(this, Path);
        if (!dynamic_cast<IStStorageAwareProps*>(PersObj)) return;
    }
    for (const TPropInfo* prop : GetPropList(PersObj, tkProperties)) {
        if (Ignored(IgnoreProperties, prop->Name)) continue;
        ReadPropertyInt(ConcatPaths({Path, TranslatePropertyName(PersObj, prop->Name, true)}), PersObj, prop,
                        Recursive, ClearFirst);
    }
}

// Mirrors ReadPersistent for writing, with the same skip rules and path naming.
void TStCustomAppStorage::WritePersistent(const AnsiString& Path, TPersistent* PersObj, bool Recursive,
                                          TStrings* IgnoreProperties) {
    if (!PersObj || !EnterObject(PersObj)) return;
    TScopeGuard leave([this] { objectWalk_.pop_back(); });
    if (auto* aware = dynamic_cast<IStStorageAware*>(PersObj)) {
        aware->WriteToStorage(this, Path);
        if (!dynamic_cast<IStStorageAwareProps*>(PersObj)) return;
    }
    for (const TPropInfo* prop : GetPropList(PersObj, tkProperties)) {
        if (Ignored(IgnoreProperties, prop->Name)) continue;
        WritePropertyInt(ConcatPaths({Path, TranslatePropertyName(PersObj, prop->Name, false)}), PersObj, prop,
                         Recursive);
    }
}

// Path is used as given, without the property name or a translation; an unknown property name is
// ignored without error.
void TStCustomAppStorage::ReadProperty(const AnsiString& Path, TPersistent* PersObj, const AnsiString& PropName,
                                       bool Recursive, bool ClearFirst) {
    if (!PersObj) return;
    if (const TPropInfo* prop = GetPropInfo(PersObj, PropName))
        ReadPropertyInt(Path, PersObj, prop, Recursive, ClearFirst);
}

void TStCustomAppStorage::WriteProperty(const AnsiString& Path, TPersistent* PersObj, const AnsiString& PropName,
                                        bool Recursive) {
    if (!PersObj) return;
    if (const TPropInfo* prop = GetPropInfo(PersObj, PropName)) WritePropertyInt(Path, PersObj, prop, Recursive);
}

// Object properties need only a getter, since the object is filled in place. Engines are asked
// only when Recursive; string lists are read even when not recursive, and collections and other
// persistents only when recursive.
void TStCustomAppStorage::ReadPropertyInt(const AnsiString& Path, TPersistent* PersObj, const TPropInfo* Prop,
                                          bool Recursive, bool ClearFirst) {
    const TTypeKind kind = Prop->Kind();
    if (kind == tkClass) {
        TObject* obj = Prop->Readable() ? GetObjectProp(PersObj, Prop) : nullptr;
        if (!obj) return;
        if (Recursive)
            if (auto* engine = RegisteredAppStoragePropertyEngines().EngineFor(PersObj, obj)) {
                engine->ReadProperty(this, Path, PersObj, obj, Recursive, ClearFirst);
                return;
            }
        if (auto* sl = dynamic_cast<TStrings*>(obj)) ReadStringList(Path, sl, ClearFirst);
        else if (auto* coll = dynamic_cast<TCollection*>(obj)) {
            if (Recursive) ReadCollection(Path, coll, ClearFirst);
        } else if (auto* pers = dynamic_cast<TPersistent*>(obj)) {
            if (Recursive) ReadPersistent(Path, pers, true, ClearFirst);
        }
        return;
    }
    // Scalar properties need both getter and setter; each read uses the current value as its
    // default, so an absent value keeps it.
    if (!Prop->Readable() || !Prop->Writable()) return;
    switch (kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkEnumeration: {
            // All ordinal kinds, integers included, go through the enumeration read, which picks
            // the identifier, character or integer form.
            const int64_t current = GetOrdProp(PersObj, Prop);
            SetOrdProp(PersObj, Prop, ReadEnumerationValue(Path, Prop->PropType, current));
            break;
        }
        case tkFloat:
            // Date-time properties are recognised by their exact type info; other floats take the
            // float path.
            if (Prop->PropType == TypeInfoTDateTime())
                SetFloatProp(PersObj, Prop, ReadDateTime(Path, static_cast<TDateTime>(GetFloatProp(PersObj, Prop))));
            else
                SetFloatProp(PersObj, Prop, ReadFloat(Path, GetFloatProp(PersObj, Prop)));
            break;
        case tkSet: SetSetProp(PersObj, Prop, ReadSet(Path, Prop->PropType, GetSetProp(PersObj, Prop))); break;
        case tkInt64: {
            const int64_t current = GetInt64Prop(PersObj, Prop);
            // Stored as decimal text; "12x", an empty text or a number out of the int64 range all
            // leave the current value.
            const AnsiString s = ReadString(Path, std::to_string(current));
            int64_t v = current;
            try {
                size_t used = 0;
                v = std::stoll(s, &used);
                if (used != s.size()) v = current;
            } catch (...) {
                v = current;
            }
            SetInt64Prop(PersObj, Prop, v);
            break;
        }
        default:
            if (IsStringKind(kind)) SetStrProp(PersObj, Prop, ReadString(Path, GetStrProp(PersObj, Prop)));
            break;
    }
}

void TStCustomAppStorage::WritePropertyInt(const AnsiString& Path, TPersistent* PersObj, const TPropInfo* Prop,
                                           bool Recursive) {
    // Only a getter is needed, so read-only properties are written too, although ReadPropertyInt
    // skips them.
    if (!Prop->Readable()) return;
    const TTypeKind kind = Prop->Kind();
    switch (kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
            // Through WriteEnumerationValue an integer type is written by identifier when one
            // exists; characters are written as integers either way.
            if (storageOptions_->TypedIntegerAsString)
                WriteEnumerationValue(Path, Prop->PropType, GetOrdProp(PersObj, Prop));
            else
                WriteInteger(Path, static_cast<int>(GetOrdProp(PersObj, Prop)));
            break;
        case tkEnumeration: WriteEnumerationValue(Path, Prop->PropType, GetOrdProp(PersObj, Prop)); break;
        case tkFloat:
            if (Prop->PropType == TypeInfoTDateTime())
                WriteDateTime(Path, static_cast<TDateTime>(GetFloatProp(PersObj, Prop)));
            else
                WriteFloat(Path, GetFloatProp(PersObj, Prop));
            break;
        case tkSet: WriteSet(Path, Prop->PropType, GetSetProp(PersObj, Prop)); break;
        case tkInt64: WriteString(Path, std::to_string(GetInt64Prop(PersObj, Prop))); break;
        case tkClass: {
            TObject* obj = GetObjectProp(PersObj, Prop);
            if (!obj) return;
            // Engines get the first chance, in registration order, exactly as on reading.
            if (Recursive)
                if (auto* engine = RegisteredAppStoragePropertyEngines().EngineFor(PersObj, obj)) {
                    engine->WriteProperty(this, Path, PersObj, obj, Recursive);
                    return;
                }
            if (auto* sl = dynamic_cast<TStrings*>(obj)) WriteStringList(Path, sl);
            else if (auto* coll = dynamic_cast<TCollection*>(obj)) {
                if (Recursive) WriteCollection(Path, coll);
            } else if (auto* pers = dynamic_cast<TPersistent*>(obj)) {
                if (Recursive) WritePersistent(Path, pers, true);
            }
            break;
        }
        default:
            if (IsStringKind(kind)) WriteString(Path, GetStrProp(PersObj, Prop));
            break;
    }
}

// ---------------------------------------------------------------------------
// Memory and file

TStCustomAppMemoryFileStorage::TStCustomAppMemoryFileStorage(TComponent* AOwner) : TStCustomAppStorage(AOwner) {}

// A file that stat cannot read counts as writable, so a missing file does not make the store
// read-only.
bool TStCustomAppMemoryFileStorage::FileIsReadOnly(const AnsiString& FileName) {
    struct stat st {};
    if (stat(FileName.c_str(), &st) != 0) return false;
    // The write bits stand for the read-only attribute: even a user who may
    // write anything leaves such a file alone.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Only marks the store loaded and updates the physical read-only state; an empty name or a missing
// file counts as writable.
void TStCustomAppMemoryFileStorage::Reload() {
    loaded_ = true;
    const AnsiString name = FullFileName();
    physicalReadOnly_ = !name.empty() && FileExists(name) && FileIsReadOnly(name);
}

// Never while an update is open; otherwise once until loaded, and always when AutoReload is set.
bool TStCustomAppMemoryFileStorage::ReloadNeeded() const {
    if (IsUpdating()) return false;
    return !loaded_ || AutoReload();
}

// The handler may replace the configured name.
AnsiString TStCustomAppMemoryFileStorage::DoGetFileName() {
    AnsiString name = fileName_;
    if (OnGetFileName) OnGetFileName(this, name);
    return name;
}

// A custom location with no name gives an empty name. For the other locations an absolute name
// keeps only its last part: "/etc/x.ini" with location flExeFile becomes "x.ini" in the program
// folder. Relative names keep their subfolders.
AnsiString TStCustomAppMemoryFileStorage::FullFileName() {
    if (fileName_.empty() && location_ == flCustom) return AnsiString();
    AnsiString name = fileName_;
    if (PathIsAbsolute(name) || (!name.empty() && name[0] == '/')) {
        size_t sep = name.find_last_of("/\\");
        name = name.substr(sep + 1);
    }
    // Adds a slash only when the folder lacks one; an empty folder gives the bare name.
    auto inFolder = [&](const AnsiString& folder) {
        if (folder.empty()) return name;
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    };
    switch (location_) {
        case flCustom: return DoGetFileName();
        case flWindows: return inFolder(GetWindowsFolder());
        case flTemp: return inFolder(GetWindowsTempFolder());
        case flExeFile: return inFolder(ProgramFolder());
        case flUserFolder: return inFolder(GetAppdataFolder());
    }
    return name;
}

// Only a live store switches files: the old file is flushed if it was loaded, and the new one is
// reloaded. While streaming, Loaded does the reload instead.
void TStCustomAppMemoryFileStorage::ChangeFile(const std::function<void()>& Change) {
    const bool live = !InState(csLoading) && !InState(csDesigning) && !IsUpdating();
    if (live && loaded_) Flush();
    Change();
    if (live) Reload();
}

// The default extension is added before comparing, so setting the same name without its extension
// changes nothing.
void TStCustomAppMemoryFileStorage::SetFileName(const AnsiString& Value) {
    const AnsiString name = PathAddExtension(Value, DefaultExtension());
    if (name == fileName_) return;
    ChangeFile([&] { fileName_ = name; });
}

void TStCustomAppMemoryFileStorage::SetLocation(TFileLocation Value) {
    if (Value == location_) return;
    ChangeFile([&] { location_ = Value; });
}

// An unchanged handler does nothing; a new one switches files through ChangeFile like the other
// setters.
void TStCustomAppMemoryFileStorage::SetOnGetFileName(const TStAppStorageGetFileNameEvent& Value) {
    if (Value == OnGetFileName) return;
    ChangeFile([&] { OnGetFileName = Value; });
}
