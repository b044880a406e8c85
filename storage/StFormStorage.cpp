/*
 * Saves and restores a form's window placement, chosen component properties and named values
 * through a TStCustomAppStorage. TStFormPlacement swaps its own handlers into the owning form's
 * OnShow, OnCloseQuery and OnDestroy when loading finishes. Showing the form restores; a close
 * that is allowed, or destruction before any save, writes everything back, each inside a
 * BeginBatch/EndBatch pair on the storage. Positions are stored as window placement fields under
 * AppStoragePath and fitted to the monitors' work areas when read back. TStFormStorage extends
 * SavePlacement and RestorePlacement to cover an IStStorageAware owner, the "Component.Property"
 * lines of StoredProps (through TStPropertyStorage) and the TStStoredValues collection, while a
 * window hook applies the min/max sizes or keeps the form at a fixed size.
 */
#include "storage/StFormStorage.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "platform/gui/WinApi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"

// Each published name maps to an index into values_ through GetMinMaxInfo/SetMinMaxInfo; only
// indices 2 to 9 are published, and those are the ones DefaultMinMaxInfo checks.
TESK_PUBLISHED(TStWinMinMaxInfo) {
    IndexedProperty("MaxPosLeft", 4, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MaxPosTop", 5, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MaxSizeHeight", 3, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MaxSizeWidth", 2, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MaxTrackHeight", 9, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MaxTrackWidth", 8, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MinTrackHeight", 7, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
    IndexedProperty("MinTrackWidth", 6, &T::GetMinMaxInfo, &T::SetMinMaxInfo).Default(0);
}

TESK_PUBLISHED(TStFormPlacement) {
    Property("Active", &T::Active, &T::SetActive).Default(true);
    Property("AppStorage", &T::AppStorage, &T::SetAppStorage);
    Property("AppStoragePath", &T::AppStoragePath, &T::SetAppStoragePath);
    Property("MinMaxInfo", &T::MinMaxInfo, &T::SetMinMaxInfo);
    // Matches the set the constructor gives when the owner is a TForm, so that set is not streamed
    // for such forms.
    Property("Options", &T::Options, &T::SetOptions).Default(TPlacementOptions{fpState, fpSize, fpLocation});
    Property("PreventResize", &T::PreventResize, &T::SetPreventResize).Default(false);
    Property("Version", &T::Version, &T::SetVersion).Default(0);
    Property("VersionCheck", &T::VersionCheck, &T::SetVersionCheck).Default(fpvcCheckGreaterEqual);
    Property("OnSavePlacement", &T::OnSavePlacement, &T::OnSavePlacement);
    Property("OnRestorePlacement", &T::OnRestorePlacement, &T::OnRestorePlacement);
}

TESK_PUBLISHED(TStStoredValue) {
    Property("Name", &T::Name, &T::SetName);
    // Value and KeyString use the same member for reading and writing, so they stream as plain
    // fields.
    Property("Value", &T::Value, &T::Value);
    Property("KeyString", &T::KeyString, &T::KeyString);
    Property("OnSave", &T::OnSave, &T::OnSave);
    Property("OnRestore", &T::OnRestore, &T::OnRestore);
}

TESK_PUBLISHED(TStStoredValues) {}

TESK_PUBLISHED(TStFormStorage) {
    Property("StoredProps", &T::StoredProps, &T::SetStoredProps);
    Property("StoredValues", &T::StoredValues, &T::SetStoredValues);
    Property("StoredPropsPath", &T::StoredPropsPath, &T::SetStoredPropsPath);
    Property("StoredValuesPath", &T::StoredValuesPath, &T::SetStoredValuesPath);
}

namespace {

// Searched for case-insensitively in SetAppStoragePath and replaced there by the form's name.
const char* const kFormNameMacro = "%FORM_NAME%";

// True only for exactly {fpActiveControl}; {fpActiveControl, fpSize} gives false. When true, the
// window placement is neither written nor read.
bool OnlyActiveControl(TPlacementOptions Options) { return Options == TPlacementOptions{fpActiveControl}; }

void ChangeFormPosition(TCustomForm* Form, TPosition Position) {
    // Only the value changes: the window stays where the placement puts it.
    ChangeWhileDesigning(Form, [&] { Form->SetPosition(Position); });
}

// Returns the Nth word of S, split at spaces or commas and trimmed, or Default when that word is
// missing or not a number. With "10,20,300,400", N = 3 gives 300, and N = 5 gives Default.
int PosWord(const AnsiString& S, int N, int Default) {
    // Built once, on the first call.
    static const TSysCharSet delims = [] {
        TSysCharSet d;
        d.set(' ');
        d.set(',');
        return d;
    }();
    return StrToIntDef(Trim(ExtractWord(N, S, delims)), Default);
}

// Clamps a 64-bit result into int range, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int SaturatedInt(int64_t Value) {
    return static_cast<int>(std::clamp<int64_t>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Marks Form and every component it owns, directly or through owned components, as designing while
// Change runs, then clears the mark again. Only components that were not designing already get the
// mark, and only those lose it afterwards.
void ChangeWhileDesigning(TComponent* Form, const std::function<void()>& Change) {
    std::vector<TComponent*> owned = {Form};
    // Indexed loop, because push_back may reallocate the vector while it is being walked; each
    // newly added component is visited in turn, so the whole ownership tree is covered.
    for (size_t i = 0; i < owned.size(); ++i)
        for (int k = 0; k < owned[i]->ComponentCount(); ++k) owned.push_back(owned[i]->Components(k));
    std::vector<TComponent*> marked;
    for (TComponent* c : owned)
        if (!c->InState(csDesigning)) {
            c->SetComponentStateBits(csDesigning);
            marked.push_back(c);
        }
    // The guard clears the bits even when Change throws.
    TScopeGuard notDesigning([&] {
        for (TComponent* c : marked) c->ClearComponentStateBits(csDesigning);
    });
    Change();
}

// ---------------------------------------------------------------------------
// TStWinMinMaxInfo

void TStWinMinMaxInfo::Assign(TPersistent* Source) {
    // Copies the whole array, indices 0 and 1 included, then tells the owner once instead of once
    // per value.
    if (auto* s = dynamic_cast<TStWinMinMaxInfo*>(Source)) {
        std::copy(std::begin(s->values_), std::end(s->values_), std::begin(values_));
        if (owner_) owner_->MinMaxInfoModified();
        return;
    }
    TPersistent::Assign(Source);
}

void TStWinMinMaxInfo::SetMinMaxInfo(int Index, int Value) {
    // Indices outside 0 to 9 are ignored, and an unchanged value returns early so the owner does
    // not redo its placement and hook for nothing.
    if (Index < 0 || Index >= 10 || values_[Index] == Value) return;
    values_[Index] = Value;
    if (owner_) owner_->MinMaxInfoModified();
}

// Indices 0 and 1 are not checked: the info counts as default when every published value is zero.
bool TStWinMinMaxInfo::DefaultMinMaxInfo() const {
    for (int i = 2; i < 10; ++i)
        if (values_[i] != 0) return false;
    return true;
}

// ---------------------------------------------------------------------------
// TStFormPlacement

TStFormPlacement::TStFormPlacement(TComponent* AOwner)
    : TStComponent(AOwner), appStoragePath_(kFormNameMacro), winMinMaxInfo_(new TStWinMinMaxInfo(this)),
      winHook_(new TStWindowHook(this)) {
    // Only a TForm owner gets state, size and location as its options here.
    if (dynamic_cast<TForm*>(AOwner)) options_ = TPlacementOptions{fpState, fpSize, fpLocation};
    // WndMessage runs after the form has handled each message, so it sees the Msg.Result the form
    // produced; the WM_NCHITTEST case relies on that.
    winHook_->SetAfterMessage(TStHookMessageEvent(this, &TStFormPlacement::WndMessage));
}

TStFormPlacement::~TStFormPlacement() {
    // Links are detached first so that none keeps pointing at this placement once it is gone.
    for (TStFormPlacementLink* link : links_) link->FormPlacement = nullptr;
    links_.clear();
    // At design time no events were swapped in and no hook was attached, so there is nothing to
    // undo.
    if (!InState(csDesigning)) {
        winHook_->SetControl(nullptr);
        RestoreEvents();
    }
    delete winHook_;
    delete winMinMaxInfo_;
}

// Null when the owner is not a TCustomForm; most methods then do nothing.
TCustomForm* TStFormPlacement::Form() const { return dynamic_cast<TCustomForm*>(Owner()); }

void TStFormPlacement::Loaded() {
    // Read before the base Loaded, which clears csLoading, so only the load that has just finished
    // swaps in the events.
    const bool loading = InState(csLoading);
    TStComponent::Loaded();
    if (InState(csDesigning)) return;
    if (loading) SetEvents();
    UpdateWinHook();
}

void TStFormPlacement::SetEvents() {
    TCustomForm* form = Form();
    // eventsSet_ stops a second swap, which would store our own handlers as the "saved" ones and
    // make them call themselves.
    if (!form || eventsSet_) return;
    saveFormShow_ = form->OnShow;
    form->OnShow = TNotifyEvent(this, &TStFormPlacement::FormShow);
    saveFormCloseQuery_ = form->OnCloseQuery;
    form->OnCloseQuery = TCloseQueryEvent(this, &TStFormPlacement::FormCloseQuery);
    saveFormDestroy_ = form->OnDestroy;
    form->OnDestroy = TNotifyEvent(this, &TStFormPlacement::FormDestroy);
    eventsSet_ = true;
    // Remembers whether the form had a maximize icon, so UpdatePreventResize can give it back when
    // PreventResize is turned off.
    defMaximize_ = (form->BorderIcons() & BorderIconBit(biMaximize)) != 0;
    if (preventResize_) UpdatePreventResize();
}

void TStFormPlacement::RestoreEvents() {
    TCustomForm* form = Form();
    if (!form || !eventsSet_) return;
    // Only our own handlers are given back: someone may have chained onto them since.
    if (form->OnShow == TNotifyEvent(this, &TStFormPlacement::FormShow)) form->OnShow = saveFormShow_;
    if (form->OnCloseQuery == TCloseQueryEvent(this, &TStFormPlacement::FormCloseQuery))
        form->OnCloseQuery = saveFormCloseQuery_;
    if (form->OnDestroy == TNotifyEvent(this, &TStFormPlacement::FormDestroy)) form->OnDestroy = saveFormDestroy_;
    // Cleared even when a handler was left in place, so a later SetEvents can hook the form again.
    eventsSet_ = false;
}

// Restores before the earlier OnShow runs, so that handler already sees the restored placement. A
// failed restore is reported through Application and does not stop the form from showing.
void TStFormPlacement::FormShow(TObject* Sender) {
    if (IsActive()) {
        try {
            RestoreFormPlacement();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
    }
    if (saveFormShow_) saveFormShow_(Sender);
}

void TStFormPlacement::FormCloseQuery(TObject* Sender, bool& CanClose) {
    // The earlier handler runs first so it can veto the close; saving happens only if CanClose is
    // still true and the window exists, since GetWindowPlacement needs a handle.
    if (saveFormCloseQuery_) saveFormCloseQuery_(Sender, CanClose);
    TCustomForm* form = Form();
    if (CanClose && IsActive() && form && form->HandleAllocated()) {
        try {
            SaveFormPlacement();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
    }
}

void TStFormPlacement::FormDestroy(TObject* Sender) {
    // saved_ is set by a successful SaveFormPlacement, so a form already saved on close is not
    // saved a second time; destroying_ is true only for the length of this save.
    if (IsActive() && !saved_) {
        destroying_ = true;
        try {
            SaveFormPlacement();
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
        destroying_ = false;
    }
    if (saveFormDestroy_) saveFormDestroy_(Sender);
}

void TStFormPlacement::Notification(TComponent* AComponent, TOperation Operation) {
    TStComponent::Notification(AComponent, Operation);
    // Drops the pointer when the storage component is freed, so no later call reaches a destroyed
    // object.
    if (Operation == opRemove && AComponent == appStorage_) appStorage_ = nullptr;
}

void TStFormPlacement::SetAppStorage(TStCustomAppStorage* Value) {
    if (appStorage_ == Value) return;
    // Moves the free notification from the old storage to the new one, which keeps Notification
    // able to clear appStorage_.
    if (appStorage_) appStorage_->RemoveFreeNotification(this);
    appStorage_ = Value;
    if (appStorage_) appStorage_->FreeNotification(this);
}

void TStFormPlacement::SetAppStoragePath(const AnsiString& Value) {
    AnsiString path = Value;
    // Ensures a trailing backslash; for example "Cfg\%form_name%" on a form named Main becomes
    // "Cfg\Main\" at run time. At design time the macro is kept as typed.
    if (!path.empty() && path.back() != '\\') path += '\\';
    if (!InState(csDesigning))
        if (TCustomForm* form = Form()) {
            const AnsiString upper = AnsiUpperCase(path);
            const size_t at = upper.find(kFormNameMacro);
            if (at != AnsiString::npos) path.replace(at, std::char_traits<char>::length(kFormNameMacro), form->Name());
        }
    appStoragePath_ = path;
}

void TStFormPlacement::SetMinMaxInfo(TStWinMinMaxInfo* Value) {
    // Copies the values instead of taking the pointer; Assign then calls MinMaxInfoModified.
    if (Value && Value != winMinMaxInfo_) winMinMaxInfo_->Assign(Value);
}

void TStFormPlacement::MinMaxInfoModified() {
    UpdatePlacement();
    // While loading, the hook is left alone; Loaded calls UpdateWinHook once loading is done.
    if (!InState(csLoading)) UpdateWinHook();
}

void TStFormPlacement::SetPreventResize(bool Value) {
    // Without a form the value is not stored at all. When resizing is allowed again,
    // UpdatePlacement runs; while it is prevented, UpdatePlacement returns early.
    if (!Form() || preventResize_ == Value) return;
    preventResize_ = Value;
    UpdatePlacement();
    UpdatePreventResize();
}

void TStFormPlacement::UpdatePreventResize() {
    TCustomForm* form = Form();
    if (InState(csDesigning) || !form) return;
    // Only when turning prevention on is the current maximize icon recorded, so that turning it
    // off later can give it back.
    if (preventResize_) defMaximize_ = (form->BorderIcons() & BorderIconBit(biMaximize)) != 0;
    const bool saveActive = active_;
    // active_ is off while SetBorderIcons runs and then set back to its earlier value, so code
    // that checks it treats the placement as inactive during the change.
    active_ = false;
    TBorderIcons icons = form->BorderIcons();
    // The maximize icon comes back only if resizing is allowed, the form had the icon before, and
    // the form is not a dialog; in every other case it is removed.
    if (!preventResize_ && defMaximize_ && form->BorderStyle() != bsDialog)
        icons = icons | BorderIconBit(biMaximize);
    else
        icons = static_cast<TBorderIcons>(icons & ~BorderIconBit(biMaximize));
    form->SetBorderIcons(icons);
    active_ = saveActive;
    if (!InState(csLoading)) UpdateWinHook();
}

void TStFormPlacement::UpdateWinHook() {
    TCustomForm* form = Form();
    if (InState(csDesigning) || !form) return;
    // The hook is attached only when it has work to do: custom min/max values or a fixed size.
    if (!winMinMaxInfo_->DefaultMinMaxInfo() || preventResize_) winHook_->SetControl(form);
    else winHook_->SetControl(nullptr);
}

// Sets the maximized position so that the frame of a maximized window lies just off the screen
// edge. It runs only for a form whose window exists, that is not loading, and that uses neither
// PreventResize nor custom min/max values, since WndMessage decides the max position in those
// cases.
void TStFormPlacement::UpdatePlacement() {
    TCustomForm* form = Form();
    if (!form || !form->HandleAllocated() || InState(csLoading) || preventResize_ ||
        !winMinMaxInfo_->DefaultMinMaxInfo())
        return;
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(form->Handle(), &wp)) return;
    // A hidden form keeps SW_HIDE, so SetWindowPlacement does not show it.
    if (!IsWindowVisible(form->Handle())) wp.showCmd = SW_HIDE;
    int metric = -1;
    switch (form->BorderStyle()) {
        case bsSingle:
        case bsToolWindow: metric = SM_CXBORDER; break;
        case bsSizeable:
        case bsSizeToolWin: metric = SM_CXFRAME; break;
        case bsDialog: metric = SM_CXDLGFRAME; break;
        default: break;
    }
    // Relies on Windows numbering each vertical metric right after its horizontal one, for example
    // SM_CYFRAME right after SM_CXFRAME. If the frame metrics return 4 and 4, the max position is
    // (-4, -4); bsNone keeps (0, 0).
    wp.ptMaxPosition = metric < 0 ? TPoint(0, 0) : TPoint(-GetSystemMetrics(metric), -GetSystemMetrics(metric + 1));
    SetWindowPlacement(form->Handle(), &wp);
}

void TStFormPlacement::WndMessage(TObject*, TMessage& Msg, bool&) {
    TCustomForm* form = Form();
    if (preventResize_ && form) {
        switch (Msg.Msg) {
            case WM_GETMINMAXINFO:
                // Only a visible window is frozen, so the size the form gets while it is being
                // created is not locked in.
                if (form->HandleAllocated() && IsWindowVisible(form->Handle())) {
                    auto* mmi = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
                    // Setting both the minimum and the maximum tracking size to the current size
                    // means the user cannot drag to any other size.
                    mmi->ptMinTrackSize = TPoint(form->Width(), form->Height());
                    mmi->ptMaxTrackSize = TPoint(form->Width(), form->Height());
                    Msg.Result = 1;
                }
                break;
            case WM_NCHITTEST:
                // Results from HTLEFT to HTBOTTOMRIGHT are the border and corner hits, and turning
                // them into HTNOWHERE removes both the sizing cursor and border dragging.
                if (Msg.Result >= HTLEFT && Msg.Result <= HTBOTTOMRIGHT) Msg.Result = HTNOWHERE;
                break;
            case WM_INITMENUPOPUP:
                // The window menu: a form of fixed size cannot be sized or maximised from it.
                if (HIWORD(Msg.LParam) != 0) {
                    HMENU menu = reinterpret_cast<HMENU>(Msg.WParam);
                    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
                    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
                    Msg.Result = 1;
                }
                break;
            default: break;
        }
        return;
    }
    // Without PreventResize only WM_GETMINMAXINFO is handled.
    if (Msg.Msg != WM_GETMINMAXINFO) return;
    auto* mmi = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
    // A zero field keeps the value the system put in, so only the limits that were set take
    // effect.
    if (!winMinMaxInfo_->DefaultMinMaxInfo()) {
        const TStWinMinMaxInfo& m = *winMinMaxInfo_;
        if (m.MinTrackWidth()) mmi->ptMinTrackSize.X = m.MinTrackWidth();
        if (m.MinTrackHeight()) mmi->ptMinTrackSize.Y = m.MinTrackHeight();
        if (m.MaxTrackWidth()) mmi->ptMaxTrackSize.X = m.MaxTrackWidth();
        if (m.MaxTrackHeight()) mmi->ptMaxTrackSize.Y = m.MaxTrackHeight();
        if (m.MaxSizeWidth()) mmi->ptMaxSize.X = m.MaxSizeWidth();
        if (m.MaxSizeHeight()) mmi->ptMaxSize.Y = m.MaxSizeHeight();
        if (m.MaxPosLeft()) mmi->ptMaxPosition.X = m.MaxPosLeft();
        if (m.MaxPosTop()) mmi->ptMaxPosition.Y = m.MaxPosTop();
    } else {
        // With default values the maximized window is placed at (0, 0).
        mmi->ptMaxPosition = TPoint(0, 0);
    }
    Msg.Result = 1;
}

AnsiString TStFormPlacement::ValuePath(const AnsiString& Ident, bool Reading) {
    // Needs a non-null appStorage_; every caller in this file checks for that first.
    return appStorage_->ConcatPaths({appStoragePath_, appStorage_->TranslatePropertyName(this, Ident, Reading)});
}

AnsiString TStFormPlacement::ReadString(const AnsiString& Ident, const AnsiString& Default) {
    // With no storage or an empty name the Default comes back without touching storage. The write
    // methods below skip in those same two cases.
    if (!appStorage_ || Ident.empty()) return Default;
    return appStorage_->ReadString(ValuePath(Ident, true), Default);
}

void TStFormPlacement::WriteString(const AnsiString& Ident, const AnsiString& Value) {
    if (appStorage_ && !Ident.empty()) appStorage_->WriteString(ValuePath(Ident, false), Value);
}

bool TStFormPlacement::ReadBoolean(const AnsiString& Ident, bool Default) {
    if (!appStorage_ || Ident.empty()) return Default;
    return appStorage_->ReadBoolean(ValuePath(Ident, true), Default);
}

void TStFormPlacement::WriteBoolean(const AnsiString& Ident, bool Value) {
    if (appStorage_ && !Ident.empty()) appStorage_->WriteBoolean(ValuePath(Ident, false), Value);
}

long double TStFormPlacement::ReadFloat(const AnsiString& Ident, long double Default) {
    if (!appStorage_ || Ident.empty()) return Default;
    return appStorage_->ReadFloat(ValuePath(Ident, true), Default);
}

void TStFormPlacement::WriteFloat(const AnsiString& Ident, long double Value) {
    if (appStorage_ && !Ident.empty()) appStorage_->WriteFloat(ValuePath(Ident, false), Value);
}

int TStFormPlacement::ReadInteger(const AnsiString& Ident, int Default) {
    if (!appStorage_ || Ident.empty()) return Default;
    return appStorage_->ReadInteger(ValuePath(Ident, true), Default);
}

void TStFormPlacement::WriteInteger(const AnsiString& Ident, int Value) {
    if (appStorage_ && !Ident.empty()) appStorage_->WriteInteger(ValuePath(Ident, false), Value);
}

TDateTime TStFormPlacement::ReadDateTime(const AnsiString& Ident, TDateTime Default) {
    if (!appStorage_ || Ident.empty()) return Default;
    return appStorage_->ReadDateTime(ValuePath(Ident, true), Default);
}

void TStFormPlacement::WriteDateTime(const AnsiString& Ident, TDateTime Value) {
    if (appStorage_ && !Ident.empty()) appStorage_->WriteDateTime(ValuePath(Ident, false), Value);
}

AnsiString TStFormPlacement::ConcatPaths(std::initializer_list<AnsiString> Paths) const {
    // Empty when there is no storage, even if Paths are given.
    return appStorage_ ? TStCustomAppStorage::ConcatPaths(Paths) : AnsiString();
}

void TStFormPlacement::AddLink(TStFormPlacementLink* Link) {
    // A link already in the list is ignored. A link held by another placement is moved here, so
    // each link belongs to at most one placement.
    if (!Link || std::find(links_.begin(), links_.end(), Link) != links_.end()) return;
    if (Link->FormPlacement && Link->FormPlacement != this) Link->FormPlacement->RemoveLink(Link);
    links_.push_back(Link);
    Link->FormPlacement = this;
}

void TStFormPlacement::RemoveLink(TStFormPlacementLink* Link) {
    // Removes every copy of the link, but clears its back pointer only if that pointer refers to
    // this placement.
    links_.erase(std::remove(links_.begin(), links_.end(), Link), links_.end());
    if (Link && Link->FormPlacement == this) Link->FormPlacement = nullptr;
}

void TStFormPlacement::NotifyLinks(bool Saved) {
    // Iterates over a copy, so a handler may add or remove links while the loop runs.
    const std::vector<TStFormPlacementLink*> links = links_;
    for (TStFormPlacementLink* link : links) {
        if (Saved && link->OnSave) link->OnSave(this);
        if (!Saved && link->OnLoad) link->OnLoad(this);
    }
}

void TStFormPlacement::Save() {
    if (OnSavePlacement) OnSavePlacement(this);
}

void TStFormPlacement::Restore() {
    if (OnRestorePlacement) OnRestorePlacement(this);
}

// Writes the version first, then fires OnSavePlacement, then the placement itself. The batch is
// ended with true whether or not a step throws, and saved_ is set only when every step succeeded.
void TStFormPlacement::SaveFormPlacement() {
    if (!appStorage_) return;
    TStCustomAppStorage* store = appStorage_;
    store->BeginBatch();
    try {
        WriteInteger("FormVersion", version_);
        Save();
        SavePlacement();
    } catch (...) {
        // Rethrown so the form handlers above can report the error through Application.
        store->EndBatch(true);
        throw;
    }
    store->EndBatch(true);
    saved_ = true;
}

// The batch here ends with false on both paths. UpdatePlacement runs even when there is no
// storage.
void TStFormPlacement::RestoreFormPlacement() {
    if (TStCustomAppStorage* store = appStorage_) {
        store->BeginBatch();
        try {
            RestoreFromStore();
        } catch (...) {
            store->EndBatch(false);
            throw;
        }
        store->EndBatch(false);
    }
    UpdatePlacement();
}

void TStFormPlacement::RestoreFromStore() {
    {
        saved_ = false;
        // A missing FormVersion reads as 0. So with Version 1, nothing stored and GreaterEqual
        // checking, 0 >= 1 fails and the form keeps its current placement.
        const int stored = ReadInteger("FormVersion", 0);
        const bool pass = versionCheck_ == fpvcNocheck ||
                          (versionCheck_ == fpvcCheckGreaterEqual && stored >= version_) ||
                          (versionCheck_ == fpvcCheckEqual && stored == version_);
        if (pass) {
            RestorePlacement();
            // Set before OnRestorePlacement fires, so the handler already sees the placement as
            // restored.
            restored_ = true;
            Restore();
            TCustomForm* form = Form();
            if (options_.Contains(fpActiveControl) && form) {
                const AnsiString name =
                    appStorage_->ReadString(appStorage_->ConcatPaths({appStoragePath_, "ActiveControl"}), "");
                // The stored name must name a TWinControl on the form that can take focus;
                // otherwise focus stays where it is.
                auto* control = dynamic_cast<TWinControl*>(form->FindComponent(name));
                if (control && control->CanFocus()) form->SetActiveControl(control);
            }
        }
        // Set even when the version check fails.
        restored_ = true;
    }
}

void TStFormPlacement::SavePlacement() {
    if (TCustomForm* form = Form()) {
        // With only fpActiveControl in the options, nothing of the form is written here, but links
        // are still told.
        if (!OnlyActiveControl(options_)) {
            WriteFormPlacement(form, appStorage_, appStoragePath_, options_);
            if (options_.Contains(fpActiveControl) && form->ActiveControl())
                appStorage_->WriteString(appStoragePath_ + "ActiveControl", form->ActiveControl()->Name());
        }
    }
    NotifyLinks(true);
}

void TStFormPlacement::RestorePlacement() {
    if (TCustomForm* form = Form()) ReadFormPlacement(form, appStorage_, appStoragePath_, options_);
    NotifyLinks(false);
}

// ---------------------------------------------------------------------------
// Placement in a store

AnsiString GetScreenSizeSuffix() {
    // A 1920 by 1080 screen gives "(1920x1080)".
    return Format("(%dx%d)", {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

bool IsApplicationMinimized() { return Application && IsIconic(Application->Handle()); }

AnsiString ReadPosStr(TStCustomAppStorage* AppStorage, const AnsiString& Path) {
    const AnsiString suffixed = Path + GetScreenSizeSuffix();
    // Prefers the key for the current screen size, for example "NormPos(1920x1080)", and falls
    // back to the plain key that the last save of any screen size wrote.
    if (AppStorage->ValueStored(suffixed)) return AppStorage->ReadString(suffixed, "");
    return AppStorage->ReadString(Path, "");
}

void WritePosStr(TStCustomAppStorage* AppStorage, const AnsiString& Path, const AnsiString& Value) {
    // Writes both keys, so the plain key always holds the most recent value whatever the screen
    // size.
    AppStorage->WriteString(Path + GetScreenSizeSuffix(), Value);
    AppStorage->WriteString(Path, Value);
}

void WriteFormPlacement(TCustomForm* Form, TStCustomAppStorage* AppStorage, const AnsiString& StorePath,
                        TPlacementOptions Options) {
    if (!Form || !AppStorage || OnlyActiveControl(Options)) return;
    WINDOWPLACEMENT wp;
    GetWindowPlacement(Form->Handle(), &wp);
    // A minimized application is recorded as minimized for its main form, because the minimized
    // window there is the application's own window, not the form's.
    if (Application && Form == Application->MainForm() && IsApplicationMinimized()) wp.showCmd = SW_SHOWMINIMIZED;
    // Asks SetWindowPlacement to use the stored minimized position when the minimized MDI child is
    // restored.
    if (Form->FormStyle() == fsMDIChild && Form->WindowState() == wsMinimized) wp.flags |= WPF_SETMINPOSITION;
    const AnsiString base = StorePath + "\\";
    if (Options.Contains(fpState)) AppStorage->WriteInteger(base + "ShowCmd", static_cast<int>(wp.showCmd));
    if (Options.Contains(fpSize) || Options.Contains(fpLocation)) {
        AppStorage->WriteInteger(base + "Flags", static_cast<int>(wp.flags));
        // Stored so that a read under a different pixel density can reject the sizes.
        AppStorage->WriteInteger(base + "PixelsPerInch", Screen ? Screen->PixelsPerInch() : 96);
        // Four numbers: minimized x and y, then maximized x and y.
        WritePosStr(AppStorage, base + "MinMaxPos",
                    Format("%d,%d,%d,%d", {wp.ptMinPosition.X, wp.ptMinPosition.Y, wp.ptMaxPosition.X,
                                           wp.ptMaxPosition.Y}));
        const TRect& r = wp.rcNormalPosition;
        // Left, top, right and bottom of the normal, non-maximized rectangle.
        WritePosStr(AppStorage, base + "NormPos", Format("%d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
    }
}

void ReadFormPlacement(TCustomForm* Form, TStCustomAppStorage* AppStorage, const AnsiString& StorePath,
                       TPlacementOptions Options) {
    if (!Form || !AppStorage || OnlyActiveControl(Options)) return;
    const AnsiString base = StorePath + "\\";
    WINDOWPLACEMENT wp;
    // Starts from the current placement, so fields that are not read keep their present values.
    GetWindowPlacement(Form->Handle(), &wp);
    if (!IsWindowVisible(Form->Handle())) wp.showCmd = SW_HIDE;
    const bool size = Options.Contains(fpSize), location = Options.Contains(fpLocation);
    if (size || location) {
        bool found = false;
        AnsiString s = ReadPosStr(AppStorage, base + "MinMaxPos");
        if (!s.empty()) {
            found = true;
            // The minimized position follows fpLocation and the maximized position follows fpSize.
            if (location) wp.ptMinPosition = TPoint(PosWord(s, 1, 0), PosWord(s, 2, 0));
            if (size) wp.ptMaxPosition = TPoint(PosWord(s, 3, 0), PosWord(s, 4, 0));
        }
        s = ReadPosStr(AppStorage, base + "NormPos");
        if (!s.empty()) {
            found = true;
            TRect& r = wp.rcNormalPosition;
            // Stored numbers may be anything: sizes are worked out in 64 bits
            // and the result kept within what a rectangle can hold.
            const int64_t storedLeft = PosWord(s, 1, Form->Left());
            const int64_t storedTop = PosWord(s, 2, Form->Top());
            // With size only, stored "100,50,900,650" and a form at (0, 0) sized 300 by 200, left
            // and top stay 0 while the size becomes 800 by 600, which gives the rectangle
            // 0,0,800,600.
            const int64_t left = location ? storedLeft : Form->Left();
            const int64_t top = location ? storedTop : Form->Top();
            int64_t width = Form->Width(), height = Form->Height();
            if (size) {
                // A damaged right or bottom keeps the form's own width or height.
                width = PosWord(s, 3, SaturatedInt(storedLeft + Form->Width())) - storedLeft;
                height = PosWord(s, 4, SaturatedInt(storedTop + Form->Height())) - storedTop;
            }
            r.Left = static_cast<int>(left);
            r.Top = static_cast<int>(top);
            r.Right = SaturatedInt(left + width);
            r.Bottom = SaturatedInt(top + height);
        }
        if (found) {
            // A missing PixelsPerInch key reads as the current value and passes. A mismatch
            // discards both MinMaxPos and NormPos, so SetWindowPlacement is never called.
            const int ppi = Screen ? Screen->PixelsPerInch() : 96;
            found = AppStorage->ReadInteger(base + "PixelsPerInch", ppi) == ppi;
        }
        if (found) {
            TRect& r = wp.rcNormalPosition;
            // A form that cannot be resized keeps its current width and height and takes only the
            // stored position.
            if (Form->BorderStyle() != bsSizeable && Form->BorderStyle() != bsSizeToolWin)
                r = TRect(r.Left, r.Top, SaturatedInt(int64_t(r.Left) + Form->Width()),
                          SaturatedInt(int64_t(r.Top) + Form->Height()));
            // A rectangle with no positive width is not applied.
            if (r.Right > r.Left) {
                if (!Form->InState(csDesigning)) {
                    // Changes Position so the form's own positioning does not override the stored
                    // rectangle: poDesigned when both are stored. With size only, poDefault
                    // becomes poDefaultPosOnly so Windows still picks the place. With location
                    // only, poDefault becomes poDefaultSizeOnly, and any other position becomes
                    // poDesigned.
                    if (size && location) ChangeFormPosition(Form, poDesigned);
                    else if (size) {
                        if (Form->Position() == poDefault) ChangeFormPosition(Form, poDefaultPosOnly);
                    } else if (Form->Position() == poDefault) {
                        ChangeFormPosition(Form, poDefaultSizeOnly);
                    } else if (Form->Position() != poDesigned) {
                        ChangeFormPosition(Form, poDesigned);
                    }
                }
                // The rectangle is fitted to the monitors before it is applied, so a rectangle
                // saved on a monitor that is gone is brought back onto a visible one.
                r = FitRectToScreens(r);
                SetWindowPlacement(Form->Handle(), &wp);
            }
        }
    }
    if (Options.Contains(fpState)) {
        // True for the main form, or when there is no application or no main form yet.
        const bool mainOrNone = !Application || !Application->MainForm() || Application->MainForm() == Form;
        TWindowState state = wsNormal;
        // This default stays when ShowCmd is missing, because the missing key reads as 0
        // (SW_HIDE), which matches no case below.
        if (mainOrNone && (Form->FormStyle() == fsMDIForm ||
                           (Form->FormStyle() == fsNormal && Form->Position() == poDefault)))
            state = wsMaximized;
        switch (AppStorage->ReadInteger(base + "ShowCmd", 0)) {
            case SW_SHOWNORMAL:
            case SW_SHOW:
            case SW_RESTORE: state = wsNormal; break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE: state = wsMinimized; break;
            case SW_SHOWMAXIMIZED: state = wsMaximized; break;
            default: break;
        }
        // A minimized main form is shown normally and the whole application is minimized through a
        // posted SC_MINIMIZE, which is handled only after the current processing ends.
        if (state == wsMinimized && mainOrNone) {
            Form->SetWindowStateField(wsNormal);
            if (Application) PostMessage(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (Form->FormStyle() == fsMDIChild || Form->FormStyle() == fsMDIForm) {
            // MDI forms get only the stored field set, without going through SetWindowState.
            Form->SetWindowStateField(state);
        } else {
            Form->SetWindowState(state);
        }
    }
    Form->Update();
}

namespace {

// A rectangle in 64 bits, so that its sizes and moves cannot overflow.
struct TWideRect {
    // Negative widths or heights from the source rectangle become 0, so a reversed rectangle never
    // ends up with a negative size.
    int64_t Left, Top, Width, Height;
    explicit TWideRect(const TRect& R)
        : Left(R.Left), Top(R.Top), Width(std::max<int64_t>(int64_t(R.Right) - R.Left, 0)),
          Height(std::max<int64_t>(int64_t(R.Bottom) - R.Top, 0)) {}
    // No larger than Area; moved into it when it had to shrink.
    void LimitTo(const TRect& Area) {
        // Computed in 64 bits. For example a width of 2000 in an area from 0 to 1920 becomes 1920,
        // with Left clamped to 0.
        const int64_t areaWidth = int64_t(Area.Right) - Area.Left, areaHeight = int64_t(Area.Bottom) - Area.Top;
        if (Width > areaWidth) {
            Width = areaWidth;
            // After the shrink Width equals the area width, so the clamp bounds are in order.
            Left = std::clamp<int64_t>(Left, Area.Left, Area.Right - Width);
        }
        if (Height > areaHeight) {
            Height = areaHeight;
            Top = std::clamp<int64_t>(Top, Area.Top, Area.Bottom - Height);
        }
    }
    // True when the overlap with Area is at least Title wide and the top Title rows overlap Area
    // by at least Title. With Title 32, a rectangle from x 1900 that is 500 wide in an area ending
    // at 1920 overlaps only 20, so it fails.
    bool TitleReachable(const TRect& Area, int64_t Title) const {
        const int64_t w = std::min<int64_t>(Left + Width, Area.Right) - std::max<int64_t>(Left, Area.Left);
        const int64_t h = std::min<int64_t>(Top + std::min(Height, Title), Area.Bottom) - std::max<int64_t>(Top, Area.Top);
        return w >= Title && h >= Title;
    }
    TRect ToRect() const {
        return TRect(SaturatedInt(Left), SaturatedInt(Top), SaturatedInt(Left + Width), SaturatedInt(Top + Height));
    }
};

}  // namespace

// Tries the work areas in order and returns the first one where the rectangle, shrunk to fit,
// still has a reachable title strip 32 pixels in size. Work areas of zero size are skipped. If
// none fits, the rectangle is shrunk and moved fully inside the primary work area, or, when that
// area is also empty, returned only with negative sizes cut to zero.
TRect FitRectToWorkAreas(const TRect& Rect, const std::vector<TRect>& WorkAreas, const TRect& PrimaryWorkArea) {
    const int kTitle = 32;
    for (const TRect& area : WorkAreas) {
        if (area.Right <= area.Left || area.Bottom <= area.Top) continue;
        TWideRect r(Rect);
        r.LimitTo(area);
        if (r.TitleReachable(area, kTitle)) return r.ToRect();
    }
    const TRect& a = PrimaryWorkArea;
    TWideRect r(Rect);
    if (a.Right <= a.Left || a.Bottom <= a.Top) return r.ToRect();
    r.LimitTo(a);
    // LimitTo has already made Width no larger than the area, so the clamp bounds are ordered, as
    // std::clamp requires.
    r.Left = std::clamp<int64_t>(r.Left, a.Left, a.Right - r.Width);
    r.Top = std::clamp<int64_t>(r.Top, a.Top, a.Bottom - r.Height);
    return r.ToRect();
}

TRect FitRectToScreens(const TRect& Rect) {
    std::vector<TRect> areas;
    TRect primary;
    const int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        const TMonitorInfo info = GetMonitorInfoAt(i);
        areas.push_back(info.WorkArea);
        // The monitor marked primary wins; the first monitor is used when none is marked.
        if (info.Primary || i == 0) primary = info.WorkArea;
    }
    // With no monitors reported, the rectangle comes back unchanged.
    if (areas.empty()) return Rect;
    return FitRectToWorkAreas(Rect, areas, primary);
}

// ---------------------------------------------------------------------------
// Stored values

TStStoredValue::TStStoredValue(TCollection* Collection) : TCollectionItem(Collection) {}

void TStStoredValue::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TStStoredValue*>(Source)) {
        // An empty source Value is copied as a fresh empty Variant.
        Value = s->Value.IsEmpty() ? Variant() : s->Value;
        SetName(s->Name());
        KeyString = s->KeyString;
        return;
    }
    TCollectionItem::Assign(Source);
}

// Falls back to the collection item's default display name while the name is empty.
AnsiString TStStoredValue::GetDisplayName() const { return name_.empty() ? TCollectionItem::GetDisplayName() : name_; }

void TStStoredValue::SetDisplayName(const AnsiString& Value) {
    auto* values = dynamic_cast<TStStoredValues*>(Collection());
    // Duplicates are found without regard to case, yet renaming an item to its own name in another
    // case is allowed. A clash throws, and the name is left unchanged.
    if (!Value.empty() && !AnsiSameText(Value, name_) && values && values->IndexOf(Value) >= 0)
        throw EStkException("String list does not allow duplicates");
    name_ = Value;
    TCollectionItem::SetDisplayName(Value);
}

TStFormStorage* TStStoredValue::Storage() const {
    auto* values = dynamic_cast<TStStoredValues*>(Collection());
    return values ? values->Storage : nullptr;
}

AnsiString TStStoredValue::StoredValuePath() const {
    auto* values = dynamic_cast<TStStoredValues*>(Collection());
    // Joins the collection's Path and the item name; an item outside a TStStoredValues uses an
    // empty Path.
    return TStCustomAppStorage::ConcatPaths({values ? values->Path : AnsiString(), name_});
}

void TStStoredValue::Save() {
    TStFormStorage* storage = Storage();
    if (!storage || name_.empty()) return;
    // OnSave changes only this copy, never Value itself.
    Variant v = Value;
    if (OnSave) OnSave(this, v);
    const AnsiString path = StoredValuePath();
    // With a KeyString the value is always stored as text passed through XorEncode, whatever its
    // type.
    if (!KeyString.empty()) {
        storage->WriteString(path, XorEncode(KeyString, VarToStr(v)));
        return;
    }
    // The Variant's base type picks the writer: integers as int, floating and currency types as
    // float, dates as date-time and booleans as boolean. Anything else is written as text.
    const int type = v.VType() & varTypeMask;
    if (VarIsInt(v)) storage->WriteInteger(path, static_cast<int>(v.AsInt64()));
    else if (type == varSingle || type == varDouble || type == varCurrency)
        storage->WriteFloat(path, v.AsDouble());
    else if (type == varDate) storage->WriteDateTime(path, v.AsDouble());
    else if (type == varBoolean) storage->WriteBoolean(path, v.AsBoolean());
    else storage->WriteString(path, VarToStr(v));
}

void TStStoredValue::Restore() {
    TStFormStorage* storage = Storage();
    if (!storage || name_.empty()) return;
    // The current Value is the default for each read, so a missing key keeps the current value.
    // Its type also picks the reader, so the stored type must match what Value holds before the
    // restore.
    const AnsiString path = StoredValuePath();
    Variant v;
    if (!KeyString.empty()) {
        // The default passes the current value through XorEncode, the same form Save writes.
        const AnsiString s = storage->ReadString(path, XorEncode(KeyString, VarToStr(Value)));
        v = Variant(XorDecode(KeyString, s));
    } else {
        const int type = Value.VType() & varTypeMask;
        if (VarIsInt(Value)) v = Variant(storage->ReadInteger(path, static_cast<int>(Value.AsInt64())));
        else if (type == varSingle || type == varDouble || type == varCurrency)
            v = Variant(static_cast<double>(storage->ReadFloat(path, Value.AsDouble())));
        else if (type == varDate) v = VarFromDateTime(storage->ReadDateTime(path, Value.AsDouble()));
        else if (type == varBoolean) v = Variant(storage->ReadBoolean(path, Value.AsBoolean()));
        else v = Variant(storage->ReadString(path, VarToStr(Value)));
    }
    // OnRestore may change the value read before it is assigned to Value.
    if (OnRestore) OnRestore(this, v);
    Value = v;
}

TStStoredValues::TStStoredValues(TPersistent* AOwner) : TOwnedCollection(AOwner, ItemClassOf<TStStoredValue>) {}

// Linear search that ignores case; returns -1 when there is no match.
int TStStoredValues::IndexOf(const AnsiString& Name) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Items(i)->Name(), Name)) return i;
    return -1;
}

TStStoredValue* TStStoredValues::StoredValue(const AnsiString& Name) const {
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : Items(i);
}

// Items are saved, and restored below, in collection order.
void TStStoredValues::SaveValues() {
    for (int i = 0; i < Count(); ++i) Items(i)->Save();
}

void TStStoredValues::RestoreValues() {
    for (int i = 0; i < Count(); ++i) Items(i)->Restore();
}

// ---------------------------------------------------------------------------
// TStFormStorage

TStFormStorage::TStFormStorage(TComponent* AOwner)
    : TStFormPlacement(AOwner), storedProps_(new TStringList), storedValues_(new TStStoredValues(this)) {
    // Lets each item reach the storage through its collection.
    storedValues_->Storage = this;
}

TStFormStorage::~TStFormStorage() {
    delete storedValues_;
    delete storedProps_;
}

void TStFormStorage::Loaded() {
    TStFormPlacement::Loaded();
    // Turns the loaded "Component.Property" names into component links; lines naming missing
    // components are dropped.
    if (!InState(csDesigning)) UpdateStoredList(Owner(), storedProps_, true);
}

void TStFormStorage::WriteState(TWriter& Writer) {
    // Rewrites each line from its linked component's current name before streaming, so a renamed
    // component is saved under its new name.
    UpdateStoredList(Owner(), storedProps_, false);
    TStFormPlacement::WriteState(Writer);
}

void TStFormStorage::SetStoredProps(TStrings* Value) {
    if (!Value || Value == storedProps_) return;
    // Copies the lines and their objects, and asks each linked component for a free notification
    // so its lines can be removed when it is freed.
    storedProps_->Assign(Value);
    for (int i = 0; i < storedProps_->Count(); ++i)
        if (auto* c = dynamic_cast<TComponent*>(storedProps_->Objects(i))) c->FreeNotification(this);
}

void TStFormStorage::SetStoredValues(TStStoredValues* Value) {
    if (Value && Value != storedValues_) storedValues_->Assign(Value);
}

void TStFormStorage::Notification(TComponent* AComponent, TOperation Operation) {
    TStFormPlacement::Notification(AComponent, Operation);
    // Skipped during this component's own destruction, when the lines are about to be deleted
    // anyway.
    if (Operation != opRemove || InState(csDestroying) || !storedProps_) return;
    // Walks backwards so that Delete does not shift lines that have not been visited yet.
    for (int i = storedProps_->Count() - 1; i >= 0; --i)
        if (storedProps_->Objects(i) == AComponent) storedProps_->Delete(i);
}

// Order: the base placement and links, then an IStStorageAware owner, then StoredProps, then
// StoredValues; RestorePlacement below uses the same order.
void TStFormStorage::SavePlacement() {
    TStFormPlacement::SavePlacement();
    if (auto* aware = dynamic_cast<IStStorageAware*>(Owner())) aware->WriteToStorage(AppStorage(), AppStoragePath());
    SaveProperties();
    storedValues_->SaveValues();
}

void TStFormStorage::RestorePlacement() {
    TStFormPlacement::RestorePlacement();
    // Set before properties and values are read.
    restored_ = true;
    if (auto* aware = dynamic_cast<IStStorageAware*>(Owner())) aware->ReadFromStorage(AppStorage(), AppStoragePath());
    RestoreProperties();
    storedValues_->RestoreValues();
}

void TStFormStorage::SaveProperties() {
    TStPropertyStorage storage;
    // Properties go under AppStoragePath plus StoredPropsPath; the section is empty when there is
    // no storage.
    storage.Section = AppStorage() ? TStCustomAppStorage::ConcatPaths({AppStoragePath(), storedPropsPath_}) : "";
    storage.AppStorage = AppStorage();
    storage.StoreObjectsProps(Owner(), storedProps_);
}

void TStFormStorage::RestoreProperties() {
    TStPropertyStorage storage;
    storage.Section = AppStorage() ? TStCustomAppStorage::ConcatPaths({AppStoragePath(), storedPropsPath_}) : "";
    storage.AppStorage = AppStorage();
    try {
        storage.LoadObjectsProps(Owner(), storedProps_);
    } catch (...) {
        // A property that cannot be restored keeps the value it has.
    }
}

// ---------------------------------------------------------------------------
// Stored properties

TStPropInfoList::TStPropInfoList(TObject* AObject) {
    // Lists every property kind except unknown and method (event) properties, sorted by name
    // without regard to case.
    list_ = GetPropList(AObject, tkAny & ~TypeKinds({tkUnknown, tkMethod}));
    std::stable_sort(list_.begin(), list_.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return AnsiCompareText(a->Name, b->Name) < 0; });
}

const TPropInfo* TStPropInfoList::FindPropInfo(const AnsiString& Name) const {
    for (const TPropInfo* p : list_)
        if (AnsiSameText(p->Name, Name)) return p;
    return nullptr;
}

AnsiString TStPropertyStorage::ReadString(const AnsiString& Section, const AnsiString& Item,
                                          const AnsiString& Default) {
    // Without storage the Default comes back; no object is passed to TranslatePropertyName here.
    if (!AppStorage) return Default;
    return AppStorage->ReadString(
        TStCustomAppStorage::ConcatPaths({Section, AppStorage->TranslatePropertyName(nullptr, Item, true)}), Default);
}

void TStPropertyStorage::WriteString(const AnsiString& Section, const AnsiString& Item, const AnsiString& Value) {
    if (!AppStorage) return;
    AppStorage->WriteString(
        TStCustomAppStorage::ConcatPaths({Section, AppStorage->TranslatePropertyName(nullptr, Item, false)}), Value);
}

void TStPropertyStorage::EraseSection(const AnsiString& Section) {
    if (AppStorage) AppStorage->DeleteSubTree(Section);
}

// The caller owns the new object; only AppStorage is copied, not Section.
TStPropertyStorage* TStPropertyStorage::CreateStorage() {
    auto* s = new TStPropertyStorage;
    s->AppStorage = AppStorage;
    return s;
}

AnsiString TStPropertyStorage::PropertyPath(const TPropInfo* PropInfo, bool Reading) {
    // Uses the current object_ and Section, which ForEachStoredProperty sets before each call;
    // AppStorage must be non-null, as both callers check.
    return TStCustomAppStorage::ConcatPaths(
        {Section, AppStorage->TranslatePropertyName(object_, GetItemName(PropInfo->Name), Reading)});
}

void TStPropertyStorage::StoreAnyProperty(const TPropInfo* PropInfo) {
    if (!AppStorage) return;
    AppStorage->WriteProperty(PropertyPath(PropInfo, false), object_, PropInfo->Name, true);
}

void TStPropertyStorage::LoadAnyProperty(const TPropInfo* PropInfo) {
    if (!AppStorage) return;
    const AnsiString path = PropertyPath(PropInfo, true);
    // Reads only when a value or folder exists under the path, so a property never saved keeps its
    // current value.
    if (AppStorage->ValueStored(path) || AppStorage->IsFolder(path, false))
        AppStorage->ReadProperty(path, object_, PropInfo->Name, true, true);
}

namespace {

// One property list per component, by name, for the lines of a form.
using TInfoLists = std::map<AnsiString, std::unique_ptr<TStPropInfoList>>;

// Refreshes the lines from their components first, then builds one property list per component,
// keyed by its upper-case name; several lines for the same component share one list.
TInfoLists CreateInfoLists(TComponent* AOwner, TStrings* AList) {
    UpdateStoredList(AOwner, AList, false);
    TInfoLists lists;
    for (int i = 0; i < AList->Count(); ++i)
        if (auto* c = dynamic_cast<TComponent*>(AList->Objects(i))) {
            const AnsiString key = AnsiUpperCase(c->Name());
            if (!lists.count(key)) lists.emplace(key, std::make_unique<TStPropInfoList>(c));
        }
    return lists;
}

}  // namespace

// For each line that parses and is linked to a component, sets object_ and Prefix to that
// component (Prefix gets a trailing "_"), then calls Action on the named property. Lines with an
// unknown property are skipped silently.
void TStPropertyStorage::ForEachStoredProperty(TComponent* AOwner, TStrings* AList, TPropertyAction Action) {
    TInfoLists lists = CreateInfoLists(AOwner, AList);
    for (int i = 0; i < AList->Count(); ++i) {
        AnsiString comp, prop;
        if (!ParseStoredItem(AList->Strings(i), comp, prop)) continue;
        auto* c = dynamic_cast<TComponent*>(AList->Objects(i));
        if (!c) continue;
        object_ = c;
        Prefix = c->Name();
        auto it = lists.find(AnsiUpperCase(Prefix));
        if (it == lists.end()) continue;
        Prefix += "_";
        if (const TPropInfo* info = it->second->FindPropInfo(prop)) (this->*Action)(info);
    }
}

void TStPropertyStorage::StoreObjectsProps(TComponent* AOwner, TStrings* AList) {
    ForEachStoredProperty(AOwner, AList, &TStPropertyStorage::StoreAnyProperty);
}

void TStPropertyStorage::LoadObjectsProps(TComponent* AOwner, TStrings* AList) {
    ForEachStoredProperty(AOwner, AList, &TStPropertyStorage::LoadAnyProperty);
}

// Splits at the first dot and trims both parts: "Edit1 . Text" gives "Edit1" and "Text", while
// ".Text" and "Edit1" both give false.
bool ParseStoredItem(const AnsiString& Item, AnsiString& CompName, AnsiString& PropName) {
    const size_t dot = Item.find('.');
    if (dot == AnsiString::npos) return false;
    CompName = Trim(Item.substr(0, dot));
    PropName = Trim(Item.substr(dot + 1));
    return !CompName.empty() && !PropName.empty();
}

AnsiString CreateStoredItem(const AnsiString& CompName, const AnsiString& PropName) {
    // Empty when either part is empty, matching what ParseStoredItem rejects.
    if (CompName.empty() || PropName.empty()) return AnsiString();
    return CompName + "." + PropName;
}

// "OldEdit.Text" with "Edit2" gives "Edit2.Text"; a line that does not parse gives an empty
// string.
AnsiString ReplaceComponentName(const AnsiString& Item, const AnsiString& CompName) {
    AnsiString comp, prop;
    if (!ParseStoredItem(Item, comp, prop)) return AnsiString();
    return CreateStoredItem(CompName, prop);
}

// Walks backwards because lines may be deleted. Lines that do not parse are always dropped.
// FromNames links each line to the component its name finds on AForm; otherwise each line's name
// is rewritten from its linked component. In both directions a line without a component is
// dropped.
void UpdateStoredList(TComponent* AForm, TStrings* AStoredList, bool FromNames) {
    if (!AStoredList) return;
    for (int i = AStoredList->Count() - 1; i >= 0; --i) {
        AnsiString comp, prop;
        if (!ParseStoredItem(AStoredList->Strings(i), comp, prop)) {
            AStoredList->Delete(i);
            continue;
        }
        if (FromNames) {
            TComponent* c = AForm ? AForm->FindComponent(comp) : nullptr;
            if (!c) AStoredList->Delete(i);
            else AStoredList->SetObjects(i, c);
        } else {
            auto* c = dynamic_cast<TComponent*>(AStoredList->Objects(i));
            if (!c) AStoredList->Delete(i);
            else AStoredList->SetStrings(i, ReplaceComponentName(AStoredList->Strings(i), c->Name()));
        }
    }
}
