/*
 * Binds a masked edit to dataset data through TFieldDataLinkGx and adds a row of edit buttons, an
 * image at the left, a most-recently-used drop-down list and an in-place mode inside a holder
 * control. The link either follows the fields named for a data source or, with neither a source
 * nor a name, keeps its own Variant value ("data independent"). Its OnDataChange, OnEditingChange,
 * OnUpdateData and OnActiveChange events call back into the edit. Data comes in through
 * DataChanged, which shows the field's text, and goes out through UpdateData, which writes the
 * text or a pending Variant to the link. Buttons and image narrow the text rectangle that
 * GetEditRect computes and UpdateEditRect hands to the native edit, and a holder, when set, sees
 * keys and window messages first.
 */
#include "grid/DBCtrlsGx.h"

#include <algorithm>

#include "grid/GxLibVCL.h"
#include "platform/db/DbClassInfo.h"
#include "platform/gui/ControlLook.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"

// ---------------------------------------------------------------------------
// TFieldDataLinkGx

TFieldDataLinkGx::TFieldDataLinkGx() { SetVisualControl(true); }

void TFieldDataLinkGx::SetFieldName(const AnsiString& Value) {
    if (Value == fieldName_) return;
    fieldName_ = Value;
    // A semicolon marks a list of names, such as "First;Last", which UpdateField resolves with
    // GetFieldList into several fields; SetValue then spreads an array Variant over them.
    multiFields_ = Value.find(';') != AnsiString::npos;
    // Independence is settled before the fields are looked up, so clearing the name switches the
    // link to its own value before UpdateField runs.
    UpdateDataIndependent();
    UpdateField();
}

void TFieldDataLinkGx::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) return;
    TDataLink::SetDataSource(Value);
    UpdateDataIndependent();
    UpdateField();
}

void TFieldDataLinkGx::UpdateDataIndependent() {
    // Independent only with neither a data source nor a field name; a name without a source, or a
    // source without a name, binds nothing but is not independent.
    bool independent = DataSource() == nullptr && fieldName_.empty();
    if (independent == dataIndependent_) return;
    dataIndependent_ = independent;
    // Switching mode in either direction drops the held value and any independent edit, so a value
    // from one mode never shows in the other.
    value_ = Null();
    independentEditing_ = false;
    // On entering independence the control is told at once, so it shows the now-empty value.
    if (dataIndependent_) RecordChanged(nullptr);
}

bool TFieldDataLinkGx::IsBoundField(TField* Field) const {
    return std::find(fields_.begin(), fields_.end(), Field) != fields_.end();
}

void TFieldDataLinkGx::UpdateField() {
    // The list is rebuilt from scratch on each call; an inactive link or an empty name leaves it
    // empty, so IsBoundField then matches nothing.
    fields_.clear();
    if (Active() && !fieldName_.empty()) {
        TDataSet* ds = DataSet();
        if (multiFields_) {
            ds->GetFieldList(fields_, fieldName_);
        } else if (TField* f = ds->FindField(fieldName_)) {
            fields_.push_back(f);
        } else {
            // The data framework's error, naming the control that asked.
            AnsiString prefix = control_ && !control_->Name().empty() ? control_->Name() + ": " : AnsiString();
            // With a control named "EditName" and field "Cost" the message reads "EditName: Field
            // 'Cost' not found"; an unnamed or absent control gives no prefix. The list was
            // already cleared, so nothing stays bound after the throw.
            throw EDatabaseError(prefix + "Field '" + fieldName_ + "' not found");
        }
    }
    // Notified even when nothing is bound, so the control refreshes its text after every change of
    // binding.
    RecordChanged(nullptr);
}

void TFieldDataLinkGx::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLinkGx::LayoutChanged() { UpdateField(); }

void TFieldDataLinkGx::DataEvent(TDataEvent Event, intptr_t Info) {
    // A nonzero Info looks the fields up again; zero only empties the list, without RecordChanged.
    // This event is not passed on to TDataLink.
    if (Event == deDisabledStateChange) {
        if (Info != 0) UpdateField();
        else fields_.clear();
        return;
    }
    TDataLink::DataEvent(Event, Info);
}

void TFieldDataLinkGx::EditingChanged() {
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLinkGx::RecordChanged(TField* Field) {
    // A change reported for a field not bound here is ignored; nullptr stands for the whole
    // record.
    if (Field && !IsBoundField(Field)) return;
    if (OnDataChange) OnDataChange(this);
    // Cleared after the handler, so whatever OnDataChange shows, the link ends unmodified and
    // matches the data.
    modified_ = false;
}

bool TFieldDataLinkGx::Edit() {
    // Bound: the dataset is asked to edit only when the field may be changed, and the result is
    // whether it is editing now.
    if (!dataIndependent_) {
        if (CanModify()) TDataLink::Edit();
        return Editing();
    }
    // Independent: editing starts once unless read-only, clearing modified_ and firing
    // OnEditingChange only on that first entry; later calls just return true.
    if (!independentEditing_ && !ReadOnly()) {
        independentEditing_ = true;
        modified_ = false;
        if (OnEditingChange) OnEditingChange(this);
    }
    return independentEditing_;
}

bool TFieldDataLinkGx::PrepareValueChange() {
    if (dataIndependent_) return true;
    // False only for a bound link whose control is being designed; otherwise Edit is tried but its
    // result ignored, so setting a value goes on even if the dataset stays out of edit mode.
    if (control_ && control_->InState(csDesigning)) return false;
    Edit();
    return true;
}

bool TFieldDataLinkGx::CanModify() const {
    if (dataIndependent_) return true;
    // An independent link can always be modified; a bound one needs the link not read-only and a
    // field that allows changes.
    return !ReadOnly() && Field() && Field()->CanModify();
}

void TFieldDataLinkGx::UpdateData() {
    // OnUpdateData fires only when something was modified and there is somewhere to put it
    // (independent, or a field).
    if (modified_ && (dataIndependent_ || Field())) {
        if (OnUpdateData) OnUpdateData(this);
    }
    // Cleared whether or not anything was written, so a second UpdateData without new typing
    // writes nothing.
    modified_ = false;
    // An independent edit ends with each update, and OnEditingChange lets the control recompute
    // its read-only state.
    if (dataIndependent_ && independentEditing_) {
        independentEditing_ = false;
        if (OnEditingChange) OnEditingChange(this);
    }
}

void TFieldDataLinkGx::SetText(const AnsiString& Text) {
    if (dataIndependent_) {
        value_ = Variant(Text);
        RecordChanged(nullptr);
    } else if (TField* f = Field()) {
        // Memo fields take the text through SetAsString, other fields through their SetText.
        if (f->DataType() == ftMemo) f->SetAsString(Text);
        else f->SetText(Text);
    }
}

void TFieldDataLinkGx::SetValue(const Variant& Value) {
    if (dataIndependent_) {
        value_ = Value;
        RecordChanged(nullptr);
        return;
    }
    // With two or more fields, field i takes Value[i]: for "First;Last" and ["Ann", "Lee"], First
    // gets "Ann" and Last "Lee". A Null clears every field instead.
    if (fields_.size() >= 2) {
        if (VarIsNull(Value)) {
            for (TField* f : fields_) f->Clear();
            return;
        }
        for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->SetValue(Value[static_cast<int>(i)]);
    } else if (TField* f = Field()) {
        f->SetValue(Value);
    }
}

void TFieldDataLinkGx::FocusControl(TField** Field) {
    // Acts only for a field bound here; a null pointer or an unbound field leaves the request
    // untouched.
    if (!Field || !*Field || !IsBoundField(*Field)) return;
    auto* control = dynamic_cast<TWinControl*>(control_);
    if (control && control->CanFocus()) {
        *Field = nullptr;
        control->SetFocus();
    }
}

// ---------------------------------------------------------------------------
// TEditImageGx

TEditImageGx::TEditImageGx(TWinControl* EditControl) : edit_(EditControl) {}

void TEditImageGx::Changed() {
    // Changes reach the edit as WM_EDITIMAGECHANGEDGX carrying this object; the edit's Dispatch
    // then recomputes image index, height and text rectangle and repaints.
    if (edit_) edit_->Perform(WM_EDITIMAGECHANGEDGX, 0, reinterpret_cast<LPARAM>(this));
}

void TEditImageGx::Assign(TPersistent* Source) {
    // Copies from another TEditImageGx and notifies once; any other source goes to
    // TPersistent::Assign.
    if (auto* s = dynamic_cast<TEditImageGx*>(Source)) {
        images_ = s->images_;
        imageIndex_ = s->imageIndex_;
        visible_ = s->visible_;
        width_ = s->width_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TEditImageGx::SetImageIndex(int Value) {
    if (Value == imageIndex_) return;
    imageIndex_ = Value;
    Changed();
}

void TEditImageGx::SetImages(TCustomImageList* Value) {
    if (Value == images_) return;
    images_ = Value;
    // Registers the edit for a free notification, so its Notification clears this pointer when the
    // image list is destroyed.
    if (images_ && edit_) images_->FreeNotification(edit_);
    Changed();
}

void TEditImageGx::SetUseImageHeight(bool Value) {
    if (Value == useImageHeight_) return;
    useImageHeight_ = Value;
    Changed();
}

void TEditImageGx::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    Changed();
}

void TEditImageGx::SetWidth(int Value) {
    if (Value == width_) return;
    width_ = Value;
    Changed();
}

// ---------------------------------------------------------------------------
// TToolTipsWindow

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) {
    // AData is the control that asked for the hint (CMHintShow passes the edit as HintData), so
    // the hint is measured in that control's font.
    if (auto* control = static_cast<TControl*>(AData)) Canvas()->Font()->Assign(control->Font());
    return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}

// ---------------------------------------------------------------------------
// TCustomDBEditGx: creation

TCustomDBEditGx::TCustomDBEditGx(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    // Fixed height from the start; UpdateFixedHeightStyle later ties it to AutoSize.
    controlStyle_ |= csFixedHeight;
    // Each part comes from a Create method and is owned by a unique_ptr; the link's four events
    // are wired back to this edit.
    dataLink_.reset(CreateDataLink());
    // The link keeps its control so UpdateField can name it in errors and FocusControl can focus
    // it.
    dataLink_->SetControl(this);
    dataLink_->OnDataChange = MakeEvent(this, &TCustomDBEditGx::DataChangedEvent);
    dataLink_->OnEditingChange = MakeEvent(this, &TCustomDBEditGx::EditingChange);
    dataLink_->OnUpdateData = MakeEvent(this, &TCustomDBEditGx::UpdateData);
    dataLink_->OnActiveChange = MakeEvent(this, &TCustomDBEditGx::ActiveChange);
    editButton_.reset(CreateEditButton());
    editButton_->OnChanged = MakeEvent(this, &TCustomDBEditGx::ButtonsChanged);
    editButtons_.reset(CreateEditButtons());
    editButtons_->OnChange = MakeEvent(this, &TCustomDBEditGx::ButtonsChanged);
    editImage_.reset(CreateEditImage());
    // The MRU list reports opening and closing through MRUDropDown and MRUCloseUp, which build and
    // hide the list box.
    mruList_.reset(new TMRUListGx(this));
    mruList_->OnDropDown = MakeEvent(this, &TCustomDBEditGx::MRUDropDown);
    mruList_->OnCloseUp = MakeEvent(this, &TCustomDBEditGx::MRUCloseUp);
    // Buttons, read-only state and image index are settled last, once every part they read exists.
    UpdateEditButtonControls();
    UpdateReadOnlyState();
    UpdateImageIndex();
}

TCustomDBEditGx::~TCustomDBEditGx() {
    // The link's events point here; it must not call back while the edit goes.
    dataLink_->OnDataChange = TNotifyEvent();
    dataLink_->OnEditingChange = TNotifyEvent();
    dataLink_->OnUpdateData = TNotifyEvent();
    dataLink_->OnActiveChange = TNotifyEvent();
    // The link leaves its data source after its events were cleared, so the detach calls back into
    // nothing here.
    dataLink_->SetDataSource(nullptr);
}

void TCustomDBEditGx::DataChangedEvent(TObject*) { DataChanged(); }

void TCustomDBEditGx::RecreateEditButton() {
    // The old button object is freed by reset before the new one is wired, and the controls are
    // rebuilt to match its settings.
    editButton_.reset(CreateEditButton());
    editButton_->OnChanged = MakeEvent(this, &TCustomDBEditGx::ButtonsChanged);
    UpdateEditButtonControls();
}

TEditButtonControlGx* TCustomDBEditGx::CreateEditButtonControl() {
    auto* b = new TEditButtonControlGx(this);
    // The 10x17 size is provisional; UpdateEditButtonControls sets the real bounds.
    b->SetBounds(0, 0, 10, 17);
    b->SetControlStyle(b->ControlStyle() | csOpaque);
    return b;
}

TMRUListboxGx* TCustomDBEditGx::CreateMRUListbox() {
    auto* list = new TMRUListboxGx(this);
    // Hidden until MRUDropDown fills and shows it.
    list->SetVisible(false);
    list->SetSorted(true);
    return list;
}

void TCustomDBEditGx::Loaded() {
    TCustomMaskEdit::Loaded();
    // Recomputed once all streamed properties are in place.
    UpdateReadOnlyState();
    UpdateEditButtonControls();
}

void TCustomDBEditGx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    // Each removed component this edit points at (data source, image list, any button's drop-down
    // menu) is cleared so no stale pointer stays.
    if (Operation != opRemove) return;
    if (dataLink_ && AComponent == dataLink_->DataSource()) SetDataSource(nullptr);
    if (editImage_ && AComponent == editImage_->Images()) editImage_->SetImages(nullptr);
    if (editButton_ && AComponent == editButton_->DropdownMenu()) editButton_->SetDropdownMenu(nullptr);
    if (editButtons_)
        for (int i = 0; i < editButtons_->Count(); ++i)
            if (editButtons_->Items(i)->DropdownMenu() == AComponent) editButtons_->Items(i)->SetDropdownMenu(nullptr);
}

// ---------------------------------------------------------------------------
// Binding

void TCustomDBEditGx::SetDataSource(TDataSource* Value) {
    // While loading, a link whose data source is fixed keeps it; the free notification and refresh
    // still run.
    if (!(InState(csLoading) && dataLink_->DataSourceFixed())) dataLink_->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    UpdateReadOnlyState();
    UpdateEditButtonControls();
    Invalidate();
}

void TCustomDBEditGx::SetDataField(const AnsiString& Value) {
    // Runs against the field bound before the name changes: a MaxLength copied from that field's
    // size goes back to 0. For example, a 30-character name field left MaxLength 30; after
    // switching fields it is 0, and DataChanged applies the new field's size.
    UpdateMaxLengthFromField(Field());
    dataLink_->SetFieldName(Value);
    UpdateReadOnlyState();
    UpdateEditButtonControls();
    Invalidate();
}

void TCustomDBEditGx::UpdateMaxLengthFromField(TField* AField) {
    if (MaxLength() <= 0 || !AField) return;
    if (AField->DataType() != ftString && AField->DataType() != ftWideString) return;
    TDataSet* ds = dataLink_->DataSet();
    // The FindField check confirms the field is still the dataset's field of that name; a
    // MaxLength set to any other value stays.
    if (ds && ds->FindField(AField->FieldName()) == AField && MaxLength() == AField->Size()) SetMaxLength(0);
}

TAlignment TCustomDBEditGx::GetFieldAlignment() {
    TField* f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

AnsiString TCustomDBEditGx::GetFieldEditMask() {
    TField* f = Field();
    return f ? f->EditMask() : AnsiString();
}

// Until SetAlignment is called the field's alignment is followed, left-justified with no field.
TAlignment TCustomDBEditGx::Alignment() { return alignmentSet_ ? alignment_ : GetFieldAlignment(); }

void TCustomDBEditGx::SetAlignment(TAlignment Value) {
    // Setting any value, even the present one, pins the alignment against later field changes.
    alignmentSet_ = true;
    if (Value == alignment_) return;
    alignment_ = Value;
    Invalidate();
}

void TCustomDBEditGx::SetEditMask(const AnsiString& Value) {
    // As with alignment, a set mask is no longer replaced by the field's mask in DataChanged.
    editMaskSet_ = true;
    TCustomMaskEdit::SetEditMask(Value);
}

// ---------------------------------------------------------------------------
// Text and value

void TCustomDBEditGx::ShowText(const AnsiString& AText) {
    // settingText_ tells Change the text comes from the data, so the link is not marked modified
    // and no pending value is dropped.
    TValueRestorer<bool> setting(settingText_, true);
    TCustomMaskEdit::SetText(AText);
}

void TCustomDBEditGx::DataChanged() {
    // A pending Variant belongs to the data shown before and is dropped.
    pendingValue_.reset();
    TField* f = Field();
    if (f) {
        if (!alignmentSet_ && f->Alignment() != alignment_) {
            alignment_ = f->Alignment();
            Invalidate();
        }
        // The field's mask is taken only while no mask was set on the edit itself.
        if (!editMaskSet_) TCustomMaskEdit::SetEditMask(f->EditMask());
        // MaxLength follows a string field's size only while it is 0, outside design time.
        if (!InState(csDesigning) && (f->DataType() == ftString || f->DataType() == ftWideString) &&
            MaxLength() == 0)
            SetMaxLength(f->Size());
        // Focused and editable: the editable text (memo fields as AsString); otherwise the field's
        // formatted DisplayText.
        if (focused_ && dataLink_->CanModify()) ShowText(f->DataType() == ftMemo ? f->AsString() : f->Text());
        else ShowText(f->DisplayText());
    } else {
        if (!editMaskSet_) TCustomMaskEdit::SetEditMask(AnsiString());
        // Independent: the link's Variant, empty for Null; unbound at design time: the component's
        // name.
        if (dataLink_->DataIndependent()) ShowText(VarToStrDef(dataLink_->Value(), ""));
        else ShowText(InState(csDesigning) ? Name() : AnsiString());
    }
    UpdateImageIndex();
    // The freshly shown text does not count as a user change.
    SetModified(false);
}

AnsiString TCustomDBEditGx::GetDisplayText() {
    if (InState(csDesigning) && !dataLink_->DataSource()) return Name();
    TField* f = Field();
    // Unfocused and bound: the field's DisplayText, cased as CharCase asks.
    if (!focused_ && f) {
        AnsiString s = f->DisplayText();
        if (CharCase() == ecUpperCase) return AnsiUpperCaseGx(s);
        if (CharCase() == ecLowerCase) return AnsiLowerCaseGx(s);
        return s;
    }
    return TCustomMaskEdit::Text();
}

Variant TCustomDBEditGx::GetVariantValue() {
    if (dataLink_->DataIndependent()) return dataLink_->Value();
    return Variant(TCustomMaskEdit::Text());
}

void TCustomDBEditGx::ChangeText(const AnsiString& AText) {
    TCustomMaskEdit::SetText(AText);
    // Marks the link modified after the text is in, so the next UpdateData passes it on.
    dataLink_->SetModified();
}

void TCustomDBEditGx::InternalSetText(const AnsiString& AText) { ChangeText(AText); }

void TCustomDBEditGx::InternalSetValue(const Variant& AValue) {
    ChangeText(VarToStrDef(AValue, ""));
    // Stored after the text is written: writing the text may fire Change, which clears
    // pendingValue_, so storing it earlier could lose it.
    pendingValue_ = AValue;
}

void TCustomDBEditGx::SetText(const AnsiString& Value) {
    // Refused only for a bound link at design time.
    if (!dataLink_->PrepareValueChange()) return;
    InternalSetText(Value);
    // Pushed to the link at once, unless an UpdateData is running; this stops an OnUpdateData
    // handler that sets the text from recursing.
    if (!inUpdate_) UpdateData(this);
}

void TCustomDBEditGx::SetVariantValue(const Variant& Value) {
    if (!dataLink_->PrepareValueChange()) return;
    InternalSetValue(Value);
    if (!inUpdate_) UpdateData(this);
}

void TCustomDBEditGx::UpdateDataLinkValue() {
    // A Variant set through SetVariantValue goes first, keeping its type; it is moved out and
    // cleared before SetValue, so it is used once. Otherwise the text goes to the link, as a
    // Variant when independent.
    if (pendingValue_) {
        const Variant value = std::move(*pendingValue_);
        pendingValue_.reset();
        dataLink_->SetValue(value);
    } else if (dataLink_->DataIndependent()) {
        dataLink_->SetValue(Variant(TCustomMaskEdit::Text()));
    } else {
        dataLink_->SetText(TCustomMaskEdit::Text());
    }
}

void TCustomDBEditGx::UpdateData(TObject*) {
    // The mask is validated first while focused; a failure throws and nothing is written.
    if (focused_) ValidateEdit();
    bool handled = false;
    {
        TValueRestorer<bool> updating(inUpdate_, true);
        // A handler that sets handled takes over the write; inUpdate_ is held only around the
        // write.
        if (OnUpdateData) OnUpdateData(this, handled);
        if (!handled) UpdateDataLinkValue();
    }
    SetModified(false);
    // Only a value written while focused is remembered in the MRU list.
    if (mruList_->Active() && focused_) mruList_->Add(TCustomMaskEdit::Text());
}

void TCustomDBEditGx::Change() {
    // Only user edits mark the link modified and drop a pending Variant, since the text no longer
    // matches it.
    if (!settingText_) {
        dataLink_->SetModified();
        pendingValue_.reset();
    }
    TCustomMaskEdit::Change();
    UpdateImageIndex();
    UpdateMRUList();
}

// The mask edit asks before a change; the link decides whether editing may start.
bool TCustomDBEditGx::EditCanModify() { return dataLink_->Edit(); }

void TCustomDBEditGx::Reset() {
    dataLink_->Reset();
    SelectAll();
}

void TCustomDBEditGx::EditingChange(TObject*) { UpdateReadOnlyState(); }

void TCustomDBEditGx::ActiveChange(TObject*) {
    UpdateReadOnlyState();
    UpdateEditButtonControls();
}

void TCustomDBEditGx::SetReadOnly(bool Value) {
    readOnly_ = Value;
    dataLink_->SetReadOnly(Value);
    UpdateReadOnlyState();
}

void TCustomDBEditGx::UpdateReadOnlyState() {
    // Read-only unless the link is editing or an OnUpdateData handler can take the text; ReadOnly
    // set by the user always wins, and a holder can veto.
    bool ro = readOnly_ || (!dataLink_->Editing() && !OnUpdateData);
    if (holderIntf_ && !holderIntf_->InplaceEditCanModify(this)) ro = true;
    TCustomMaskEdit::SetReadOnly(ro);
}

bool TCustomDBEditGx::IsValidChar(char Key) {
    TField* f = Field();
    return !f || f->IsValidChar(Key);
}

void TCustomDBEditGx::SetFocused(bool Value) {
    if (Value == focused_) return;
    focused_ = Value;
    // Right or centred text is drawn by WMPaint only while unfocused, so changing focus needs a
    // repaint.
    if (Alignment() != taLeftJustify && !IsMasked()) Invalidate();
    // The link reset follows the change of focused_, so the text shown can switch between the
    // editable text and DisplayText, which DataChanged picks by focus.
    dataLink_->Reset();
}

// A field that refuses the text: its message reaches the user, the text and
// the record's edit state stay, so nothing typed is lost.
void TCustomDBEditGx::ReportFieldError(const Exception& E) {
    // Stops a second report while the dialog is up, should CMExit run again meanwhile.
    if (reportingError_) return;
    TValueRestorer<bool> reporting(reportingError_, true);
    MessageDlg(E.Message(), mtError, MsgDlgButtons({mbOK}), 0);
}

// ---------------------------------------------------------------------------
// Focus

void TCustomDBEditGx::CMEnter(TMessage& Message) {
    SetFocused(true);
    TCustomMaskEdit::CMEnter(Message);
    // The border follows focus, so it is re-evaluated after focused_ changed.
    UpdateBorderShown();
}

void TCustomDBEditGx::CMExit(TMessage& Message) {
    try {
        // The mask is checked and the record updated before the base exit; on failure the base
        // exit never runs and focused_ stays set.
        if (IsMasked() && !InState(csDesigning)) ValidateEdit();
        dataLink_->UpdateRecord();
    } catch (const EAbort&) {
        // EAbort is passed on to the caller without a dialog.
        throw;
    } catch (const Exception& e) {
        // The whole text is selected so the user can correct or retype it.
        SelectAll();
        ReportFieldError(e);
        // Back into the edit with the text as typed.
        if (CanFocus()) SetFocus();
        return;
    }
    TCustomMaskEdit::CMExit(Message);
    SetFocused(false);
    // With nothing selected the caret goes to the end of the text.
    if (SelLength() == 0) SetSelStart(static_cast<int>(TCustomMaskEdit::Text().size()));
    // An open MRU list closes without taking its choice.
    if (mruListbox_ && mruListbox_->Visible()) mruList_->CloseUp(false);
    UpdateBorderShown();
}

void TCustomDBEditGx::SetFocus() {
    // Inside a holder with a window, focus is set directly through the API instead of the base
    // SetFocus.
    if (holder_ && HandleAllocated()) {
        ::SetFocus(Handle());
        return;
    }
    TCustomMaskEdit::SetFocus();
}

// ---------------------------------------------------------------------------
// Keys

bool TCustomDBEditGx::IsButtonShortCut(WORD Key, TShiftState Shift) {
    TShortCut sc = ShortCut(Key, Shift);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TEditButtonGx* item = ButtonItem(static_cast<int>(i));
        if (!item || !item->Visible() || item->ShortCut() == 0 || item->ShortCut() != sc) continue;
        // The primary button (index 0) counts only when IsValueAvailable.
        if (i == 0 && !IsValueAvailable()) continue;
        // Pressed and clicked as if by the mouse.
        TEditButtonControlGx* b = buttons_[i].Button;
        // Pressed at a point in the top half, so EditButtonMouseDown reads it as the upper part:
        // for a 10x17 button the point is (5, 4), and 4 < 17/2 = 8.
        TPoint centre(b->Width() / 2, b->Height() / 4);
        EditButtonMouseDown(b, mbLeft, ssLeft, centre.X, centre.Y);
        EditButtonMouseUp(b, mbLeft, 0, centre.X, centre.Y);
        EditButtonClick(b);
        return true;
    }
    return false;
}

void TCustomDBEditGx::KeyDown(WORD& Key, TShiftState Shift) {
    if (holderIntf_) {
        holderIntf_->InplaceEditKeyDown(this, Key, Shift);
        // A holder that zeroes the key has consumed it.
        if (Key == 0) return;
    }
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Key == 0) return;
    if (IsButtonShortCut(Key, Shift)) {
        Key = 0;
        return;
    }
    if (Key == 'A' && Shift == ssCtrl) {
        SelectAll();
        Key = 0;
        return;
    }
    // Delete and Shift+Insert change text without a matching KeyPress, so the link enters edit
    // here.
    if ((Key == VK_DELETE || (Key == VK_INSERT && (Shift & ssShift))) && !readOnly_) dataLink_->Edit();
}

void TCustomDBEditGx::KeyUp(WORD& Key, TShiftState Shift) {
    if (holderIntf_) {
        holderIntf_->InplaceEditKeyUp(this, Key, Shift);
        if (Key == 0) return;
    }
    TCustomMaskEdit::KeyUp(Key, Shift);
}

void TCustomDBEditGx::KeyPress(char& Key) {
    if (holderIntf_) {
        holderIntf_->InplaceEditKeyPress(this, Key);
        if (Key == 0) return;
    }
    TCustomMaskEdit::KeyPress(Key);
    if (Key == 0) return;
    auto c = static_cast<unsigned char>(Key);
    // Printable characters the field refuses beep and are dropped.
    if (c >= 32 && !IsValidChar(Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    // Escape undoes the typing through the link reset and selects everything.
    if (Key == 27) {
        dataLink_->Reset();
        SelectAll();
        Key = 0;
        return;
    }
    // Printable keys and the listed control characters change text, so editing starts for them as
    // well.
    if ((c >= 32 || c == 8 || c == 22 || c == 24 || c == 25 || c == 26) && !readOnly_) dataLink_->Edit();
    // Backspace in an empty edit opens the MRU list.
    if (c == 8 && TCustomMaskEdit::Text().empty() && mruList_->Active() && Showing() && !droppedDown_) {
        mruList_->DropDown();
    }
    // Enter and Tab are zeroed unless AllowEnter or AllowTab, and a line feed always, so the
    // native edit does not act on them.
    if ((c == 13 && !AllowEnter) || (c == 9 && !AllowTab) || c == 10) Key = 0;
}

void TCustomDBEditGx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // The result is a raw pointer to the link, which the edit keeps owning.
        case CM_GETDATALINK: Message.Result = reinterpret_cast<LRESULT>(dataLink_.get()); return;
        case CM_EXIT: CMExit(Message); return;
        case WM_EDITIMAGECHANGEDGX:
            UpdateImageIndex();
            UpdateHeight();
            UpdateEditRect();
            Invalidate();
            return;
        // WM_IGNORECLICKGX is only a marker peeked at by EditButtonMouseDown; arriving here it
        // does nothing.
        case WM_IGNORECLICKGX: return;
        case WM_CUT:
        case WM_PASTE:
        case WM_UNDO:
            // Cut, paste and undo change text, so editing starts before the base edit acts.
            if (!readOnly_) dataLink_->Edit();
            break;
        case WM_GETDLGCODE: {
            // The edit wants arrows and characters; Tab and all keys only when AllowTab and
            // AllowEnter ask.
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
            if (AllowTab) code |= DLGC_WANTTAB;
            if (AllowEnter) code |= DLGC_WANTALLKEYS;
            Message.Result = code;
            return;
        }
        case CM_WANTSPECIALKEY: {
            WPARAM key = Message.WParam;
            bool listOpen = mruListbox_ && mruListbox_->Visible();
            // Enter or Escape with an item chosen in the open list is claimed by the edit, so the
            // form does not use it for its default or cancel button.
            if ((key == VK_RETURN || key == VK_ESCAPE) && listOpen && mruListbox_->ItemIndex() >= 0) {
                Message.Result = 1;
                return;
            }
            // Escape with unsaved typing is claimed, so KeyPress can revert it.
            if (key == VK_ESCAPE && Modified()) {
                Message.Result = 1;
                return;
            }
            break;
        }
        case WM_SETCURSOR: {
            TPoint p = ScreenToClient(Mouse->CursorPos());
            TRect text = GetEditRect();
            // Outside the text area (over buttons or image) the cursor is an arrow.
            if (!PtInRect(text, p)) {
                ::SetCursor(Screen->Cursors(crArrow));
                Message.Result = 1;
                return;
            }
            break;
        }
        default: break;
    }
    TCustomMaskEdit::Dispatch(Message);
}

bool TCustomDBEditGx::IsListMoveKey(WPARAM Key) {
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) return true;
    // Home and End move the list only with Ctrl held; a negative GetKeyState means the key is
    // down.
    return (Key == VK_HOME || Key == VK_END) && GetKeyState(VK_CONTROL) < 0;
}

void TCustomDBEditGx::WndProc(TMessage& Message) {
    if (holderIntf_) {
        holderIntf_->InplaceEditWndProc(this, Message);
        // The holder turns a message into WM_NULL to swallow it.
        if (Message.Msg == WM_NULL) return;
        if (Message.Msg == WM_LBUTTONDOWN) {
            TPoint pos;
            DWORD time = 0;
            holderIntf_->GetMouseDownInfo(pos, time);
            TPoint here(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            // The holder records its last press as a screen point and a tick count; a press here
            // close enough in place and time to it is turned into a double click.
            if (IsDoubleClick(pos, ClientToScreen(here), GetTickCount() - time)) Message.Msg = WM_LBUTTONDBLCLK;
        }
    }
    // The MRU list takes the moving keys while it is open.
    if (mruListbox_ && mruListbox_->Visible() && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR)) {
        WPARAM key = Message.WParam;
        // While the list is open, Page Up/Down, Up, Down and Ctrl+Home/End go to the list box
        // instead of the edit.
        if (Message.Msg == WM_KEYDOWN && IsListMoveKey(key)) {
            mruListbox_->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        if (Message.Msg == WM_CHAR && (key == 13 || key == 27)) {
            // Enter takes the chosen item, Escape closes without it.
            mruList_->CloseUp(key == 13);
            return;
        }
    }
    TCustomMaskEdit::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Edit buttons

TEditButtonGx* TCustomDBEditGx::ButtonItem(int Index) const {
    // Index 0 is the primary button, 1..N the collection's items: with two extra items, index 2
    // gives Items(1) and index 3 nullptr.
    if (Index == 0) return editButton_.get();
    if (Index - 1 < editButtons_->Count()) return editButtons_->Items(Index - 1);
    return nullptr;
}

void TCustomDBEditGx::ButtonsChanged(TObject*) {
    UpdateEditButtonControls();
    Invalidate();
}

void TCustomDBEditGx::UpdateEditButtonControls() {
    if (!editButton_ || !editButtons_) return;
    // One button control and one separator shape for each item: the primary plus each collection
    // item. Extra pairs are freed from the end, missing ones created there.
    size_t wanted = static_cast<size_t>(editButtons_->Count()) + 1;
    while (buttons_.size() > wanted) {
        TButtonPair pair = buttons_.back();
        buttons_.pop_back();
        FreeObject(pair.Button);
        FreeObject(pair.Separator);
    }
    while (buttons_.size() < wanted) {
        TButtonPair pair;
        pair.Separator = new TShape(this);
        pair.Separator->SetWidth(1);
        pair.Separator->SetParent(this);
        pair.Button = CreateEditButtonControl();
        pair.Button->SetParent(this);
        pair.Button->OnClick = MakeEvent(this, &TCustomDBEditGx::EditButtonClick);
        pair.Button->OnMouseDown = MakeEvent(this, &TCustomDBEditGx::EditButtonMouseDown);
        pair.Button->OnMouseMove = MakeEvent(this, &TCustomDBEditGx::EditButtonMouseMove);
        pair.Button->OnMouseUp = MakeEvent(this, &TCustomDBEditGx::EditButtonMouseUp);
        buttons_.push_back(pair);
    }
    const int clientWidth = ClientWidth();
    const int clientHeight = ClientHeight();
    int x = clientWidth;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TEditButtonGx* item = ButtonItem(static_cast<int>(i));
        TButtonPair& pair = buttons_[i];
        TEditButtonControlGx* b = pair.Button;
        // The tag holds the index, which the mouse and click handlers read back.
        b->SetTag(static_cast<intptr_t>(i));
        b->SetStyle(item->Style());
        b->SetGlyph(item->Glyph());
        b->SetNumGlyphs(item->NumGlyphs());
        b->SetHint(item->Hint());
        b->SetFlat(flat_);
        b->SetActive(borderShown_);
        // An item width of 1 or more wins; otherwise the flat default or the width of a vertical
        // scroll bar.
        int width = item->Width() >= 1 ? item->Width()
                    : flat_             ? GetDefaultFlatButtonWidth()
                                        : GetSystemMetrics(SM_CXVSCROLL);
        // A default height only when the client is taller than 1.5 times the width: width 17 needs
        // more than (17*3+1)/2 = 26 pixels; otherwise buttons fill the client height.
        int height = clientHeight > (width * 3 + 1) / 2 ? GetDefaultEditButtonHeight(width, flat_) : clientHeight;
        bool visible = item->Visible();
        b->SetVisible(visible);
        pair.Separator->SetVisible(flat_ && visible);
        pair.Separator->Brush()->SetColor(borderShown_ ? clBtnFace : Color());
        pair.Separator->Pen()->SetColor(borderShown_ ? clBtnFace : Color());
        // Hidden buttons take no space, though their settings stay current.
        if (!visible) continue;
        x -= width;
        b->SetBounds(x, 0, width, height);
        if (flat_) {
            // In flat style each button has a one-pixel separator to its left.
            x -= 1;
            pair.Separator->SetBounds(x, 0, 1, clientHeight);
        }
    }
    // Total width taken from the right: client 120 with two visible flat 17-pixel buttons leaves x
    // = 120-17-1-17-1 = 84, so 36.
    buttonsWidth_ = clientWidth - x;
    UpdateEditRect();
}

TRect TCustomDBEditGx::GetEditRect() {
    TRect r = ClientRect();
    r.Right -= buttonsWidth_;
    // Also recomputes imageWidth_, which WMPaint uses; the image column is its width plus 4, so
    // 16-pixel images take 20.
    imageWidth_ = 0;
    if (editImage_ && editImage_->Visible()) {
        if (editImage_->Width() >= 1) imageWidth_ = editImage_->Width() + 4;
        else if (editImage_->Images()) imageWidth_ = editImage_->Images()->Width() + 4;
    }
    r.Left += imageWidth_;
    // Never a negative width when buttons and image take more than the client.
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

void TCustomDBEditGx::UpdateEditRect() {
    if (!HandleAllocated()) return;
    TRect r = GetEditRect();
    // The text rectangle is handed to the native edit without a redraw, and the caret is scrolled
    // back into view.
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    Perform(EM_SCROLLCARET, 0, 0);
}

void TCustomDBEditGx::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // Buttons and read-only state are applied again to the new window.
    UpdateEditButtonControls();
    UpdateReadOnlyState();
}

void TCustomDBEditGx::Resize() {
    TCustomMaskEdit::Resize();
    UpdateEditButtonControls();
}

void TCustomDBEditGx::EditButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    (void)Shift;
    (void)X;
    if (Button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    auto* b = dynamic_cast<TEditButtonControlGx*>(static_cast<TObject*>(Sender));
    if (!b) return;
    // A drop-down menu just shown left a click behind that must not act.
    if (HandleAllocated()) {
        TMsg msg;
        // The marker's wParam names the button whose menu was shown; only a press on that same
        // button is eaten, and the marker is removed.
        if (PeekMessage(&msg, Handle(), WM_IGNORECLICKGX, WM_IGNORECLICKGX, PM_NOREMOVE) &&
            msg.wParam == reinterpret_cast<WPARAM>(b)) {
            PeekMessage(&msg, Handle(), WM_IGNORECLICKGX, WM_IGNORECLICKGX, PM_REMOVE);
            return;
        }
    }
    const int index = static_cast<int>(b->Tag());
    TEditButtonGx* item = ButtonItem(index);
    if (!item) return;
    bool autoRepeat = false, handled = false;
    // Top half of the button: for a height of 17, Y from 0 to 7.
    bool top = Y < b->Height() / 2;
    if (index == 0) {
        // The primary button reports through the edit's OnButtonDown, the others through their
        // item's OnDown; handled stops everything after.
        if (OnButtonDown) OnButtonDown(this, top, autoRepeat, handled);
    } else if (item->OnDown) {
        item->OnDown(item, top, autoRepeat, handled);
    }
    if (handled) return;
    // A button with a drop-down menu does nothing else; only a TPopupMenu opens, under the button,
    // at its right edge when the menu aligns right.
    if (TComponent* menu = item->DropdownMenu()) {
        if (auto* popup = dynamic_cast<TPopupMenu*>(menu)) {
            TPoint p = ClientToScreen(TPoint(b->Left(), b->Top() + b->Height()));
            if (popup->Alignment() == paRight) p.X += b->Width();
            // The marker is posted before the menu opens, so the click left behind finds it.
            PostMessage(Handle(), WM_IGNORECLICKGX, reinterpret_cast<WPARAM>(b), 0);
            popup->Popup(p.X, p.Y);
            b->SetAlwaysDown(false);
        }
        return;
    }
    // Only the primary button drops down.
    if (index == 0) ButtonDown(true);
}

void TCustomDBEditGx::EditButtonMouseMove(TObject*, TShiftState, int, int) {}

void TCustomDBEditGx::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* b = dynamic_cast<TControl*>(static_cast<TObject*>(Sender));
    // Releasing outside the button clears justDropped_, so the click does not count as the one
    // that just opened it.
    if (b && (X < 0 || Y < 0 || X >= b->Width() || Y >= b->Height())) justDropped_ = false;
}

void TCustomDBEditGx::ButtonDown(bool) {
    // The up-down style never drops down, and an open drop-down is not opened again.
    if (editButton_->Style() == ebsUpDownGx || droppedDown_) return;
    DropDown();
    // The click that follows this press must not close what it just opened; EditButtonClick clears
    // the flag.
    justDropped_ = true;
}

void TCustomDBEditGx::EditButtonClick(TObject* Sender) {
    auto* b = dynamic_cast<TControl*>(static_cast<TObject*>(Sender));
    const int index = b ? static_cast<int>(b->Tag()) : 0;
    bool handled = false;
    if (index == 0) {
        if (OnButtonClick) OnButtonClick(this, handled);
    } else if (TEditButtonGx* item = ButtonItem(index); item && item->OnClick) {
        item->OnClick(item);
    }
    // Closes only an open drop-down that this press did not just open.
    if (!handled && index == 0 && droppedDown_ && !justDropped_) CloseUp(false);
    justDropped_ = false;
}

void TCustomDBEditGx::DropDown() {
    // The primary button stays drawn pressed while dropped down, and an open MRU list makes room
    // for the drop-down.
    if (!buttons_.empty()) buttons_[0].Button->SetAlwaysDown(true);
    if (mruListbox_ && mruListbox_->Visible()) mruList_->CloseUp(false);
}

void TCustomDBEditGx::CloseUp(bool) {
    if (!buttons_.empty()) buttons_[0].Button->SetAlwaysDown(false);
}

// ---------------------------------------------------------------------------
// Border, look and painting

void TCustomDBEditGx::SetAlwaysShowBorder(bool Value) {
    if (Value == alwaysShowBorder_) return;
    alwaysShowBorder_ = Value;
    UpdateBorderShown();
}

void TCustomDBEditGx::UpdateBorderShown() {
    // The border shows while designing, focused, under the mouse, or when always asked for.
    bool shown = InState(csDesigning) || focused_ || mouseOver_ || alwaysShowBorder_;
    if (shown == borderShown_) return;
    borderShown_ = shown;
    // The buttons follow the border state at once; layout and separator colours follow below.
    for (auto& pair : buttons_) pair.Button->SetActive(shown);
    // The frame is the native edit's; the flat look is the buttons' and separators'.
    UpdateEditButtonControls();
    Invalidate();
}

void TCustomDBEditGx::CMMouseEnter(TMessage& Message) {
    TCustomMaskEdit::CMMouseEnter(Message);
    mouseOver_ = true;
    UpdateBorderShown();
}

void TCustomDBEditGx::CMMouseLeave(TMessage& Message) {
    TCustomMaskEdit::CMMouseLeave(Message);
    mouseOver_ = false;
    UpdateBorderShown();
}

void TCustomDBEditGx::SetFlat(bool Value) {
    if (Value == flat_) return;
    flat_ = Value;
    UpdateEditButtonControls();
    UpdateHeight();
    Invalidate();
}

void TCustomDBEditGx::SetHighlightRequired(bool Value) {
    if (Value == highlightRequired_) return;
    highlightRequired_ = Value;
    Invalidate();
}

void TCustomDBEditGx::SetImages(TCustomImageList* Value) {
    editImage_->SetImages(Value);
    editImage_->SetVisible(Value != nullptr);
}

void TCustomDBEditGx::SetShowHint(bool Value) {
    showHintSet_ = Value;
    SetControlShowHint();
}

void TCustomDBEditGx::SetTooltips(bool Value) {
    tooltips_ = Value;
    SetControlShowHint();
}

void TCustomDBEditGx::SetControlShowHint() { TCustomMaskEdit::SetShowHint(showHintSet_ || tooltips_); }

void TCustomDBEditGx::SetWordWrap(bool Value) {
    if (Value == wordWrap_) return;
    wordWrap_ = Value;
    Invalidate();
}

void TCustomDBEditGx::UpdateFixedHeightStyle() {
    // AutoSize fixes the height; otherwise the user may size it.
    if (AutoSize()) controlStyle_ |= csFixedHeight;
    else controlStyle_ &= ~csFixedHeight;
}

void TCustomDBEditGx::UpdateHeight() {
    // Nothing while loading or without AutoSize.
    if (!AutoSize() || InState(csLoading)) return;
    int fontHeight = FontHeightOf(Font()->Handle());
    // The image height counts instead of the font's when it is taller and UseImageHeight is on.
    if (editImage_->Images() && editImage_->UseImageHeight() && editImage_->Images()->Height() > fontHeight)
        fontHeight = editImage_->Images()->Height();
    const int border = GetSystemMetrics(SM_CYBORDER);
    if (NewStyleControls) {
        int k = Ctl3D() ? 8 : 6;
        if (flat_) k -= 2;
        // With a 13-pixel font and 1-pixel borders: Ctl3D gives 13 + 8 = 21, flat 19; without
        // Ctl3D 19, flat 17.
        SetHeight(fontHeight + k * border);
    } else {
        const int systemFontHeight = FontHeightOf(GetStockObject(SYSTEM_FONT));
        // Older style: a 13-pixel font with a 16-pixel system font gives 13 + 13/4 + 4 = 20.
        SetHeight(fontHeight + std::min(systemFontHeight, fontHeight) / 4 + 4 * border);
    }
}

void TCustomDBEditGx::CMFontChanged(TMessage& Message) {
    TCustomMaskEdit::CMFontChanged(Message);
    UpdateHeight();
}

void TCustomDBEditGx::UpdateImageIndex() {
    int index = GetCurrentImageIndex();
    // The handler may replace the index worked out from the data.
    if (OnGetImageIndex) OnGetImageIndex(this, index);
    // Only a different index is stored and repainted.
    if (index != editImage_->ImageIndex()) {
        editImage_->SetImageIndexQuietly(index);
        Invalidate();
    }
}

void TCustomDBEditGx::WMPaint(TMessage& Message) {
    TCustomMaskEdit::WMPaint(Message);
    // Unfocused right-aligned, centred or wrapped text is drawn by this control over the native
    // edit's.
    const bool selfPainted = !focused_ && (Alignment() != taLeftJustify || wordWrap_);
    const bool image = editImage_->Visible() && editImage_->Images() && editImage_->ImageIndex() >= 0;
    // Drawing over the native edit only when there is something of ours to draw.
    if (!selfPainted && !image && !highlightRequired_ && !OnCheckDrawRequiredState) return;
    // A window DC, released at the end; the canvas borrows it and lets it go first.
    HDC dc = GetDC(Handle());
    if (!dc) return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    if (selfPainted) PaintUnfocused(dc);
    if (image) {
        // The image is drawn inset 2 pixels at the sides and 1 at top and bottom of its column.
        TRect r(0, 0, imageWidth_, ClientHeight());
        InflateRect(&r, -2, -1);
        DrawClippedImage(dc, r, editImage_->Images(), editImage_->ImageIndex(), false);
    }
    PaintRequiredState(&canvas);
    canvas.SetHandle(nullptr);
    ReleaseDC(Handle(), dc);
}

void TCustomDBEditGx::PaintUnfocused(HDC DC) {
    TCanvas canvas;
    canvas.SetHandle(DC);
    TRect r = GetEditRect();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(r);
    canvas.Font()->Assign(Font());
    if (!Enabled()) canvas.Font()->SetColor(clGrayText);
    AnsiString text = GetDisplayText();
    // Each character is replaced by the password character, so painting never shows the text.
    if (PasswordChar()) text = AnsiString(text.size(), PasswordChar());
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // Word wrap drops single-line and vertical centring.
    if (wordWrap_) flags = DT_WORDBREAK | DT_NOPREFIX;
    TRect tr = r;
    InflateRect(&tr, -2, 0);
    switch (Alignment()) {
        case taRightJustify: flags |= DT_RIGHT; break;
        case taCenter: flags |= DT_CENTER; break;
        default: flags |= DT_LEFT; break;
    }
    SetBkMode(DC, TRANSPARENT);
    DrawTextGx(canvas.Handle(), text, -1, tr, flags);
    canvas.SetHandle(nullptr);
}

void TCustomDBEditGx::PaintRequiredState(TCanvas* ACanvas) {
    // A red dotted line under the text marks an empty required value: a required, Null field with
    // empty text, or an independent link with empty text; OnCheckDrawRequiredState has the last
    // word.
    bool draw = false;
    if (highlightRequired_) {
        TField* f = Field();
        if (f) draw = f->Required() && f->IsNull() && TCustomMaskEdit::Text().empty();
        else draw = dataLink_->DataIndependent() && TCustomMaskEdit::Text().empty();
    }
    if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
    if (!draw) return;
    TRect r = GetEditRect();
    ACanvas->Pen()->SetColor(clRed);
    ACanvas->Pen()->SetStyle(psDot);
    ACanvas->MoveTo(r.Left + 2, r.Bottom - 2);
    ACanvas->LineTo(r.Right - 3, r.Bottom - 2);
}

void TCustomDBEditGx::CMHintShow(TMessage& Message) {
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    // With Tooltips, text wider than the text area less 4 pixels, or taller, is shown in full as a
    // hint placed over the text area, in a TToolTipsWindow using the edit's font.
    if (tooltips_ && info) {
        TRect r = GetEditRect();
        // A screen DC measures the text in the edit's font, then is deleted.
        HDC dc = CreateScreenDC();
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Font()->Assign(Font());
        AnsiString text = TCustomMaskEdit::Text();
        TSize size{canvas.TextWidth(text), canvas.TextHeight(text)};
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
        if (size.cx > r.Width() - 4 || size.cy > r.Height()) {
            info->HintStr = text;
            info->HintPos = ClientToScreen(TPoint(r.Left, r.Top));
            info->HintData = this;
            info->HintWindowClass = [](TComponent* Owner) -> THintWindow* { return new TToolTipsWindow(Owner); };
            Message.Result = 0;
            return;
        }
        if (!showHintSet_) {
            // Text that fits shows no hint unless ShowHint was also set, in which case the
            // ordinary hint runs.
            Message.Result = 1;
            return;
        }
    }
    TCustomMaskEdit::CMHintShow(Message);
}

// ---------------------------------------------------------------------------
// MRU list

void TCustomDBEditGx::FilterMRUItem(const AnsiString& Item, bool& Accept) {
    // Only items that begin with the present text stay in the list.
    Accept = mruList_->ItemBeginsWith(Item, TCustomMaskEdit::Text());
}

void TCustomDBEditGx::UpdateMRUList() {
    if (!mruList_->Active()) return;
    // An edit whose text is the mask's own blanks holds nothing to look up.
    const bool empty = TCustomMaskEdit::Text() == MaskEmptyText(EditMask());
    // Emptying the edit closes an open list.
    if (mruListbox_ && mruListbox_->Visible() && empty) {
        mruList_->CloseUp(false);
        return;
    }
    // Typing opens the list only while the edit is shown and focused and no drop-down is open.
    if (Showing() && !droppedDown_ && !empty && Focused()) mruList_->DropDown();
}

void TCustomDBEditGx::MRUDropDown(TObject*) {
    // The list box is made on first use and kept.
    if (!mruListbox_) mruListbox_ = CreateMRUListbox();
    mruListbox_->Items()->BeginUpdate();
    mruListbox_->Items()->Clear();
    for (int i = 0; i < mruList_->Items()->Count(); ++i) {
        const AnsiString& item = mruList_->Items()->Strings(i);
        bool accept = true;
        FilterMRUItem(item, accept);
        // OnFilterItem can reject only items the prefix filter accepted.
        if (accept && mruList_->OnFilterItem) mruList_->OnFilterItem(this, accept);
        if (accept) mruListbox_->Items()->Add(item);
    }
    mruListbox_->Items()->EndUpdate();
    // With nothing left to show, an open list closes.
    if (mruListbox_->Items()->Count() == 0) {
        if (mruListbox_->Visible()) mruList_->CloseUp(false);
        return;
    }
    mruListbox_->SetWidth(Width());
    // At most the stored row count, fewer when there are fewer items.
    mruListbox_->SetRowCount(std::min(mruList_->Rows(), mruListbox_->Items()->Count()));
    AlignDropDownWindow(this, mruListbox_, daLeft);
    // Shown on top without taking activation from the edit.
    SetWindowPos(mruListbox_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    mruListbox_->SetVisible(true);
}

void TCustomDBEditGx::MRUCloseUp(TObject*, bool Accept) {
    if (!mruListbox_ || !mruListbox_->Visible()) return;
    // The row count the user left is kept for the next drop-down.
    StoreMRUListboxSize();
    mruListbox_->SetVisible(false);
    // A chosen item is taken only when not read-only and the link can enter edit; the text goes in
    // as a user change and is selected.
    if (Accept && !readOnly_ && mruListbox_->ItemIndex() >= 0 && dataLink_->Edit()) {
        TCustomMaskEdit::SetText(mruListbox_->Items()->Strings(mruListbox_->ItemIndex()));
        SelectAll();
    }
}

void TCustomDBEditGx::StoreMRUListboxSize() {
    if (!mruListbox_) return;
    mruList_->SetRows(mruListbox_->RowCount());
}

// ---------------------------------------------------------------------------
// In-place mode

void TCustomDBEditGx::SetInplaceEditHolder(TWinControl* Value) {
    if (Value == holder_) return;
    IInplaceEditHolderGx* intf = nullptr;
    if (Value) {
        intf = dynamic_cast<IInplaceEditHolderGx*>(Value);
        // A holder must implement IInplaceEditHolderGx; on a throw the edit keeps its old holder.
        if (!intf) throw Exception("InplaceEditHolder have to support IInplaceEditHolderGx interface");
    }
    holder_ = Value;
    holderIntf_ = intf;
    // The holder can veto editing, so read-only is recomputed.
    UpdateReadOnlyState();
}

void TCustomDBEditGx::MoveToRect(const TRect& Rect) {
    SetBoundsRect(Rect);
    if (!holder_) return;
    SetVisible(true);
    // Inside a holder the window is shown on top at once, without redrawing.
    SetWindowPos(Handle(), HWND_TOP, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOREDRAW);
    // Focus follows into the edit when the holder has it.
    if (holder_->Focused()) ::SetFocus(Handle());
}

bool TCustomDBEditGx::InplaceVisible() {
    if (!holder_) return Visible();
    // Inside a holder, the window's real visibility counts, since SetInplaceVisible hides the
    // window without touching Visible.
    return HandleAllocated() && IsWindowVisible(Handle());
}

void TCustomDBEditGx::SetInplaceVisible(bool Value) {
    if (!holder_ || Value) {
        SetVisible(Value);
        return;
    }
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    // Focus goes back to the holder when the hidden edit had it.
    if (Focused() && holder_->CanFocus()) holder_->SetFocus();
}

// ---------------------------------------------------------------------------

TESK_PUBLISHED(TEditImageGx) {
    Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    Property("Images", &T::Images, &T::SetImages);
    Property("UseImageHeight", &T::UseImageHeight, &T::SetUseImageHeight).Default(true);
    // Hidden by default; the edit's SetImages makes it visible when given an image list.
    Property("Visible", &T::Visible, &T::SetVisible).Default(false);
    Property("Width", &T::Width, &T::SetWidth).Default(0);
}

TESK_PUBLISHED(TToolTipsWindow) {}

// The edit's properties are published by the classes forms use.
TESK_PUBLISHED(TCustomDBEditGx) {}
