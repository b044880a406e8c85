/*
 * Keeps sums, averages and counts of data-set fields up to date. TSumAmount holds each value as an
 * exact scaled 128-bit integer, plus counts of carries past 128 bits and of out-of-range inputs,
 * so adding and then subtracting a record's contribution restores a total exactly.
 * TDBSumListProducer hooks the data set's events, saves each earlier handler and calls it from its
 * own. RecalcAll walks every record to rebuild the totals, while edit, insert, post and delete
 * events adjust them by one record's old and new contributions. For unsequenced data sets it can
 * keep a sorted bookmark list that supplies record counts and numbers.
 */
#include "grid/DBSumLst.h"

#include <cmath>

#include "grid/DbUtilsGx.h"
#include "grid/GxLibVCL.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"

// ---------------------------------------------------------------------------
// TSumAmount

TSumAmount TSumAmount::Of(const TField* Field) {
    TSumAmount a;
    // A null field gives the zero amount, so it adds nothing.
    if (Field->IsNull()) return a;
    // Integers are scaled exactly; other kinds go through a double, rounded to whole units by
    // nearbyint under the current rounding mode.
    if (Field->Kind() == TDbKind::Integer) {
        a.scaled_ = static_cast<__int128>(Field->AsLargeInt()) * kUnit;
        return a;
    }
    const double scaled = std::nearbyint(Field->AsFloat() * kUnit);
    // 2^126: far past any total shown, well inside what the amount holds.
    if (std::isfinite(scaled) && std::fabs(scaled) < 0x1p126)
        a.scaled_ = static_cast<__int128>(scaled);
    else
        a.outOfRange_ = 1;
    return a;
}

TSumAmount TSumAmount::Whole(int64_t Value) {
    TSumAmount a;
    a.scaled_ = static_cast<__int128>(Value) * kUnit;
    return a;
}

// The low part wraps (its carry counted), so every step is exact and a
// subtract undoes its add.
TSumAmount& TSumAmount::operator+=(const TSumAmount& Other) {
    if (__builtin_add_overflow(scaled_, Other.scaled_, &scaled_)) carries_ += Other.scaled_ > 0 ? 1 : -1;
    carries_ += Other.carries_;
    outOfRange_ += Other.outOfRange_;
    return *this;
}

TSumAmount& TSumAmount::operator-=(const TSumAmount& Other) {
    // Subtracting a negative amount can only wrap upwards, and a positive one downwards.
    // outOfRange_ is a count, so removing an out-of-range contribution brings the total back in
    // range.
    if (__builtin_sub_overflow(scaled_, Other.scaled_, &scaled_)) carries_ += Other.scaled_ < 0 ? 1 : -1;
    carries_ -= Other.carries_;
    outOfRange_ -= Other.outOfRange_;
    return *this;
}

TSumAmount TSumAmount::Mean(int Count) const {
    TSumAmount a;
    // With no values the mean is the zero amount rather than a division by zero.
    if (Count <= 0) return a;
    if (outOfRange_ != 0) {
        a.outOfRange_ = 1;
        return a;
    }
    // Without carries the 128-bit total is exact, and a rounded division gives the mean directly.
    if (carries_ == 0) {
        a.scaled_ = RoundedDivision(scaled_, Count);
        return a;
    }
    // A total past 128 bits: its mean, though far past any total shown, is
    // below each amount's limit; near enough through a double.
    const double mean = std::nearbyint(ToDouble() * kUnit / Count);
    if (std::fabs(mean) < 0x1p126)
        a.scaled_ = static_cast<__int128>(mean);
    else
        a.outOfRange_ = 1;
    return a;
}

bool TSumAmount::FitsCurrency() const { return InRange() && scaled_ >= INT64_MIN && scaled_ <= INT64_MAX; }

Currency TSumAmount::ToCurrency() const {
    if (!FitsCurrency()) throw EConvertError("Floating point value out of currency range");
    return Currency::FromScaled(static_cast<int64_t>(scaled_));
}

bool TSumAmount::RoundToWhole(int64_t& Value) const {
    if (!InRange()) return false;
    // Rounds to whole units first, then checks the int64 range; on false, Value is left untouched.
    const __int128 whole = RoundedDivision(scaled_, kUnit);
    if (whole < INT64_MIN || whole > INT64_MAX) return false;
    Value = static_cast<int64_t>(whole);
    return true;
}

double TSumAmount::ToDouble() const {
    // Out-of-range amounts give NaN; otherwise the carries come back as multiples of 2^128 before
    // scaling down by kUnit.
    if (outOfRange_ != 0) return std::nan("");
    return (std::ldexp(static_cast<double>(carries_), 128) + static_cast<double>(scaled_)) / kUnit;
}

// ---------------------------------------------------------------------------
// TDBSum

void TDBSum::Assign(TPersistent* Source) {
    // Operation and field name go through the setters, so a change notifies the collection; the
    // current totals are copied as they are. Any other source goes to the base Assign.
    if (auto* sum = dynamic_cast<TDBSum*>(Source)) {
        SetGroupOperation(sum->groupOperation_);
        SetFieldName(sum->fieldName_);
        oldValue_ = sum->oldValue_;
        sumValue_ = sum->sumValue_;
        return;
    }
    TCollectionItem::Assign(Source);
}

void TDBSum::SetFieldName(const AnsiString& Value) {
    // Only a real change is reported; Changed reaches the collection's Update, which recalculates
    // the whole list.
    if (Value == fieldName_) return;
    fieldName_ = Value;
    Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
    if (Value == groupOperation_) return;
    groupOperation_ = Value;
    Changed(false);
}

// ---------------------------------------------------------------------------
// TDBSumCollection

TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TDBSum>), producer_(AOwner) {}

// Returns the first sum with this operation whose field name matches ignoring case, or nullptr
// when none does.
TDBSum* TDBSumCollection::FindSum(TGroupOperation GroupOperation, const AnsiString& FieldName) const {
    for (int i = 0; i < Count(); ++i) {
        TDBSum* sum = Items(i);
        if (sum->GroupOperation() == GroupOperation && AnsiCompareTextGx(sum->FieldName(), FieldName) == 0)
            return sum;
    }
    return nullptr;
}

void TDBSumCollection::Update(TCollectionItem* Item) {
    (void)Item;
    // Any item change recalculates everything. Nothing runs while the owner loads or is being
    // destroyed, and RecalcAll applies its own conditions.
    if (!producer_ || producer_->OwnerLoading() || producer_->OwnerDestroying()) return;
    producer_->RecalcAll();
}

// ---------------------------------------------------------------------------
// Watching the hooked data sets: one that is freed while hooked is dropped
// without its handlers being written back into it.

class TDBSumListProducer::TWatch : public TComponent {
public:
    // Has no owner and only relays free notifications; every removed component is passed on, and
    // DataSetFreed picks out the ones it tracks.
    explicit TWatch(TDBSumListProducer* Producer) : TComponent(nullptr), producer_(Producer) {}
    const char* ClassName() const override { return "TDBSumListWatch"; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) producer_->DataSetFreed(AComponent);
    }

private:
    TDBSumListProducer* producer_;
};

// ---------------------------------------------------------------------------
// TDBSumListProducer

TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : owner_(AOwner),
      sumCollection_(std::make_unique<TDBSumCollection>(this)),
      bookmarks_(std::make_unique<TStringList>()),
      watch_(std::make_unique<TWatch>(this)) {}

// Handlers are restored while watch_ still exists, because unhooking removes the watch's free
// notifications; the watch is freed after that, then the lists.
TDBSumListProducer::~TDBSumListProducer() {
    // Handlers must never outlive the list, whatever state the owner is in.
    active_ = false;
    if (hooked_) UnhookDataSetEvents();
    watch_.reset();
    bookmarks_.reset();
    sumCollection_.reset();
}

void TDBSumListProducer::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TDBSumListProducer*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Active is set before the data set, so when the copy is active SetDataSet deactivates and
    // reactivates under the new data set; SetExternalRecalc then recalculates.
    SetActive(source->Active());
    SetDataSet(source->DataSet());
    SetExternalRecalc(source->ExternalRecalc());
    sumCollection_->Assign(source->SumCollection());
    SumListChanged = source->SumListChanged;
    SetVirtualRecords(source->VirtualRecords());
    OnAfterRecalcAll = source->OnAfterRecalcAll;
    OnRecalcAll = source->OnRecalcAll;
}

bool TDBSumListProducer::OwnerLoading() const { return owner_ && owner_->InState(csLoading); }
bool TDBSumListProducer::OwnerDesigning() const { return owner_ && owner_->InState(csDesigning); }
bool TDBSumListProducer::OwnerDestroying() const { return owner_ && owner_->InState(csDestroying); }

// Work is held back while the owner loads, and at design time unless designTimeWork_ is set.
bool TDBSumListProducer::Blocked() const { return OwnerLoading() || (OwnerDesigning() && !designTimeWork_); }

// active_ is set even when blocked, so Loaded can hook later; only the hooking is skipped.
void TDBSumListProducer::Activate(bool Recalc) {
    active_ = true;
    if (Blocked()) return;
    HookDataSetEvents();
    if (Recalc) RecalcAll();
}

void TDBSumListProducer::Deactivate(bool Clear) {
    active_ = false;
    // When blocked, the handlers stay hooked and the values are not cleared.
    if (Blocked()) return;
    UnhookDataSetEvents();
    if (Clear) ClearSumValues();
}

void TDBSumListProducer::SetActive(bool Value) {
    if (Value == active_) return;
    if (Value)
        Activate(true);
    else
        Deactivate(true);
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
    // The same data set being destroyed is unhooked and dropped even while blocked, so its
    // handlers are restored while it still exists.
    if (Value && Value == dataSet_ && Value->InState(csDestroying)) {
        UnhookDataSetEvents();
        dataSet_ = nullptr;
        return;
    }
    if (Value == dataSet_) return;
    // While blocked only the pointer changes; Loaded or a later activation does the hooking.
    if (OwnerLoading() || (OwnerDesigning() && !designTimeWork_)) {
        dataSet_ = Value;
        return;
    }
    bool wasActive = active_;
    // Unhooks from the old data set and clears the totals. Deactivate clears active_, so the
    // earlier state is kept in wasActive.
    Deactivate(true);
    dataSet_ = Value;
    if (wasActive) Activate(true);
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
    // There is no equality check, so every set recalculates.
    externalRecalc_ = Value;
    RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
    if (Value == virtualRecords_) return;
    virtualRecords_ = Value;
    // Turning virtual records on needs a walk to gather bookmarks; turning them off needs none.
    if (Value) RecalcAll();
}

void TDBSumListProducer::Loaded() {
    // Finishes an activation that Blocked held back during loading.
    if (dataSet_ && active_) Activate(true);
}

// The watch calls this for every removed component. A freed data set is only forgotten: its
// handlers are not restored, and hooked_ is cleared so UnhookDataSetEvents cannot write into it.
void TDBSumListProducer::DataSetFreed(TComponent* AComponent) {
    if (AComponent == masterDataSet_) {
        masterDataSet_ = nullptr;
        masterPropInfo_ = nullptr;
        savedMasterAfterScroll_.Clear();
    }
    if (AComponent == dataSet_) {
        dataSet_ = nullptr;
        hooked_ = false;
        masterDataSet_ = nullptr;
        masterPropInfo_ = nullptr;
        ForgetSavedHandlers();
        bookmarks_->Clear();
        calculating_ = false;
    }
}

// ----- Hooking -----

void TDBSumListProducer::HookDataSetEvents() {
    // Returns if already hooked, so the saved handlers are never overwritten with the producer's
    // own, which would then call themselves.
    if (!dataSet_ || hooked_) return;
    // The master comes from a class-typed published MasterSource property when the data set has
    // one; its AfterScroll is hooked as well.
    masterPropInfo_ = GetPropInfo(dataSet_, "MasterSource", TypeKinds({tkClass}));
    masterDataSet_ = masterPropInfo_ ? GetDataSourcePropDataSet(dataSet_, masterPropInfo_) : nullptr;

    // Each earlier handler is saved before its replacement is installed; the producer's handlers
    // pass each event on to them.
    savedAfterCancel_ = dataSet_->AfterCancel;
    savedAfterClose_ = dataSet_->AfterClose;
    savedAfterEdit_ = dataSet_->AfterEdit;
    savedAfterInsert_ = dataSet_->AfterInsert;
    savedAfterOpen_ = dataSet_->AfterOpen;
    savedAfterPost_ = dataSet_->AfterPost;
    savedAfterScroll_ = dataSet_->AfterScroll;
    savedBeforeDelete_ = dataSet_->BeforeDelete;
    savedAfterDelete_ = dataSet_->AfterDelete;
    dataSet_->AfterCancel = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterCancel);
    dataSet_->AfterClose = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterClose);
    dataSet_->AfterEdit = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterEdit);
    dataSet_->AfterInsert = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterInsert);
    dataSet_->AfterOpen = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterOpen);
    dataSet_->AfterPost = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterPost);
    dataSet_->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterScroll);
    dataSet_->BeforeDelete = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetBeforeDelete);
    dataSet_->AfterDelete = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterDelete);
    // The watch learns when the data set or its master is freed.
    dataSet_->FreeNotification(watch_.get());
    if (masterDataSet_) {
        savedMasterAfterScroll_ = masterDataSet_->AfterScroll;
        masterDataSet_->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::MasterDataSetAfterScroll);
        masterDataSet_->FreeNotification(watch_.get());
    }
    hooked_ = true;
}

void TDBSumListProducer::UnhookDataSetEvents() {
    // Handlers are restored only when something was hooked; the reset below always runs, even for
    // a data set already forgotten.
    if (dataSet_ && hooked_) {
        dataSet_->AfterCancel = savedAfterCancel_;
        dataSet_->AfterClose = savedAfterClose_;
        dataSet_->AfterEdit = savedAfterEdit_;
        dataSet_->AfterInsert = savedAfterInsert_;
        dataSet_->AfterOpen = savedAfterOpen_;
        dataSet_->AfterPost = savedAfterPost_;
        dataSet_->AfterScroll = savedAfterScroll_;
        dataSet_->BeforeDelete = savedBeforeDelete_;
        dataSet_->AfterDelete = savedAfterDelete_;
        dataSet_->RemoveFreeNotification(watch_.get());
        if (masterDataSet_) {
            masterDataSet_->AfterScroll = savedMasterAfterScroll_;
            masterDataSet_->RemoveFreeNotification(watch_.get());
        }
    }
    ForgetSavedHandlers();
    masterDataSet_ = nullptr;
    masterPropInfo_ = nullptr;
    hooked_ = false;
    pendingInsert_ = false;
    pendingDelete_ = false;
    bookmarks_->Clear();
}

// ----- Counting -----

TField* TDBSumListProducer::SumField(const TDBSum* Sum) const {
    // Returns nullptr for a sum without a field name; dataSet_ must be set.
    return Sum->fieldName_.empty() ? nullptr : dataSet_->FindField(Sum->fieldName_);
}

void TDBSumListProducer::RaiseChanged() {
    if (SumListChanged) SumListChanged(this);
}

// Resets every sum and drops a delete that is half done, so AfterDelete does not subtract from the
// fresh zeros; then listeners are told.
void TDBSumListProducer::ClearSumValues() {
    for (int i = 0; i < sumCollection_->Count(); ++i) {
        TDBSum* sum = sumCollection_->Items(i);
        sum->sumValue_ = TSumAmount();
        sum->oldValue_ = TSumAmount();
        sum->avgSum_ = TSumAmount();
        sum->avgCount_ = 0;
    }
    pendingDelete_ = false;
    RaiseChanged();
}

void TDBSumListProducer::RecalcAll() {
    // Does nothing unless the list is active, hooked to an open data set and not held back.
    // Otherwise the totals are cleared and OnRecalcAll runs before any walk.
    if (OwnerDesigning() && !designTimeWork_) return;
    if (OwnerLoading() || !active_ || !dataSet_ || !dataSet_->Active() || !hooked_) return;
    ClearSumValues();
    bookmarkCursor_ = -1;
    if (OnRecalcAll) OnRecalcAll(this);
    // With externalRecalc_ the walk is skipped; only the filter state is recorded.
    if (!externalRecalc_) {
        // A walk is needed to gather bookmarks in virtual mode, or when any sum counts.
        bool walk = !dataSet_->IsSequenced() && virtualRecords_;
        for (int i = 0; i < sumCollection_->Count() && !walk; ++i) walk = Counts(sumCollection_->Items(i));
        if (walk) {
            bool keepBookmarks = !dataSet_->IsSequenced() && virtualRecords_;
            // The walk ends where the user was, not on the first record.
            const TBookmarkStr start = dataSet_->IsEmpty() ? TBookmarkStr() : dataSet_->Bookmark();
            dataSet_->DisableControls();
            {
                // The guards undo in reverse order: first the return to the starting record while
                // controls are still disabled, then the clearing of calculating_ (only on an
                // exception), and last the re-enabling of controls.
                TScopeGuard enableControls([&] { dataSet_->EnableControls(); });
                TScopeGuard stopOnFailure([&] { calculating_ = false; });
                TScopeGuard returnToStart([&] { ReturnTo(start); });
                bookmarks_->Clear();
                // calculating_ makes the scroll handlers ignore the walk's own moves.
                calculating_ = true;
                dataSet_->First();
                while (!dataSet_->Eof()) {
                    for (int i = 0; i < sumCollection_->Count(); ++i) {
                        TDBSum* sum = sumCollection_->Items(i);
                        if (!Counts(sum)) continue;
                        TField* field = SumField(sum);
                        // null stays false when the sum has no field.
                        bool null = field && field->IsNull();
                        switch (sum->groupOperation_) {
                            case goSum:
                                if (!null) sum->sumValue_ += TSumAmount::Of(field);
                                break;
                            case goAvg:
                                if (!null) {
                                    ++sum->avgCount_;
                                    sum->avgSum_ += TSumAmount::Of(field);
                                }
                                break;
                            case goCount:
                                // A count adds one for each record with a non-null value.
                                if (!null) sum->sumValue_ += TSumAmount::Whole(1);
                                break;
                        }
                    }
                    // Bookmarks are gathered in the data set's own order, which keeps the list
                    // sorted for IndexOfBookmark.
                    if (keepBookmarks) bookmarks_->Add(dataSet_->Bookmark());
                    dataSet_->Next();
                }
                for (int i = 0; i < sumCollection_->Count(); ++i) {
                    TDBSum* sum = sumCollection_->Items(i);
                    // Averages are computed once, from the exact total and the number of non-null
                    // values.
                    if (sum->groupOperation_ == goAvg) sum->sumValue_ = sum->avgSum_.Mean(sum->avgCount_);
                }
                // Dismissed on success, so calculating_ stays set while ReturnTo moves back and
                // that scroll cannot start another recalculation.
                stopOnFailure.Dismiss();
            }
            // Runs only after a walk that finished.
            if (OnAfterRecalcAll) OnAfterRecalcAll(this);
        }
    }
    // The filter state is recorded so DataSetAfterScroll can detect a later change.
    savedFiltered_ = dataSet_->Filtered();
    savedFilter_ = dataSet_->Filter();
    calculating_ = false;
    RaiseChanged();
}

void TDBSumListProducer::ReturnTo(const TBookmarkStr& Bookmark) noexcept {
    try {
        // An empty bookmark means the data set was empty at the start; it falls back to the first
        // record, as does a bookmark that is no longer valid.
        if (!Bookmark.empty() && dataSet_->BookmarkValid(Bookmark))
            dataSet_->GotoBookmark(Bookmark);
        else
            dataSet_->First();
    } catch (...) {
        // Positioning after a failed walk must not hide the walk's own error.
    }
}

// ----- Incremental updates -----

void TDBSumListProducer::DataSetAfterEdit(TDataSet* DataSet) {
    // Records the record's contribution before the edit so AfterPost can take it off: 0 or 1 for a
    // count, the amount for the others, with the Variant kept to tell whether the average counted
    // it.
    if (active_) {
        for (int i = 0; i < sumCollection_->Count(); ++i) {
            TDBSum* sum = sumCollection_->Items(i);
            if (!Counts(sum)) continue;
            TField* field = SumField(sum);
            bool null = field && field->IsNull();
            if (sum->groupOperation_ == goCount) {
                sum->oldValue_ = TSumAmount::Whole(null ? 0 : 1);
            } else {
                sum->oldValue_ = TSumAmount::Of(field);
                sum->oldVarValue_ = field->Value();
            }
        }
    }
    if (savedAfterEdit_) savedAfterEdit_(DataSet);
}

void TDBSumListProducer::DataSetAfterInsert(TDataSet* DataSet) {
    if (active_) {
        // A new record has contributed nothing yet, whatever defaults its fields got.
        for (int i = 0; i < sumCollection_->Count(); ++i) {
            TDBSum* sum = sumCollection_->Items(i);
            if (!Counts(sum)) continue;
            sum->oldValue_ = TSumAmount();
            sum->oldVarValue_ = Null();
        }
        // In virtual mode, a valid bookmark for the new record is listed at once.
        if (VirtualMode()) {
            // A record being inserted may answer a bookmark that leads nowhere yet.
            TBookmarkStr bookmark = dataSet_->Bookmark();
            if (!bookmark.empty() && dataSet_->BookmarkValid(bookmark))
                bookmarks_->Add(bookmark);
            else
                pendingInsert_ = true;
        }
    }
    if (savedAfterInsert_) savedAfterInsert_(DataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet) {
    if (active_) {
        for (int i = 0; i < sumCollection_->Count(); ++i) {
            TDBSum* sum = sumCollection_->Items(i);
            if (!Counts(sum)) continue;
            TField* field = SumField(sum);
            bool null = field && field->IsNull();
            switch (sum->groupOperation_) {
                case goSum:
                    // Sums replace the record's old contribution with its new one; for a new
                    // record the old one is zero.
                    sum->sumValue_ -= sum->oldValue_;
                    sum->sumValue_ += TSumAmount::Of(field);
                    break;
                case goAvg:
                    // The average's count changes only when the value moves between null and
                    // non-null: null to 5 adds one and 5, while 5 to null takes one off and
                    // subtracts 5.
                    if (null) {
                        if (!sum->oldVarValue_.IsNull()) --sum->avgCount_;
                    } else if (sum->oldVarValue_.IsNull()) {
                        ++sum->avgCount_;
                    }
                    sum->avgSum_ -= sum->oldValue_;
                    sum->avgSum_ += TSumAmount::Of(field);
                    sum->sumValue_ = sum->avgSum_.Mean(sum->avgCount_);
                    break;
                case goCount:
                    sum->sumValue_ -= sum->oldValue_;
                    sum->sumValue_ += TSumAmount::Whole(null ? 0 : 1);
                    break;
            }
        }
        // A pending insert is placed by stepping from the cursor back past larger bookmarks, then
        // forward past smaller ones. Example: with b1 and b3 listed and b2 posted, the index moves
        // from 0 to 1 and b2 goes between them.
        if (VirtualMode() && pendingInsert_) {
            TBookmarkStr current = dataSet_->Bookmark();
            int count = bookmarks_->Count();
            int index = bookmarkCursor_ < 0 || bookmarkCursor_ >= count ? 0 : bookmarkCursor_;
            if (count > 0) {
                while (index > 0 && DataSetCompareBookmarks(dataSet_, (*bookmarks_)[index], current) > 0) --index;
                while (index < count && DataSetCompareBookmarks(dataSet_, (*bookmarks_)[index], current) < 0) ++index;
            }
            bookmarks_->Insert(index, current);
            pendingInsert_ = false;
        }
        RaiseChanged();
    }
    if (savedAfterPost_) savedAfterPost_(DataSet);
}

void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet) {
    // The earlier handler runs first, so if it aborts the delete, nothing is recorded.
    if (savedBeforeDelete_) savedBeforeDelete_(DataSet);
    if (!active_) return;
    // Remember what the record gives; it is taken off once the delete has happened.
    for (int i = 0; i < sumCollection_->Count(); ++i) {
        TDBSum* sum = sumCollection_->Items(i);
        if (!Counts(sum)) continue;
        TField* field = SumField(sum);
        sum->deleteNull_ = field && field->IsNull();
        if (sum->groupOperation_ == goCount)
            sum->deleteValue_ = TSumAmount::Whole(sum->deleteNull_ ? 0 : 1);
        else
            sum->deleteValue_ = TSumAmount::Of(field);
    }
    // The bookmark is kept only in virtual mode, where the list must lose it.
    deleteBookmark_ = VirtualMode() ? dataSet_->Bookmark() : TBookmarkStr();
    pendingDelete_ = true;
}

void TDBSumListProducer::DataSetAfterDelete(TDataSet* DataSet) {
    // pendingDelete_ skips an AfterDelete that has no recorded BeforeDelete, or one whose record a
    // recalculation has already cleared.
    if (active_ && pendingDelete_) {
        pendingDelete_ = false;
        for (int i = 0; i < sumCollection_->Count(); ++i) {
            TDBSum* sum = sumCollection_->Items(i);
            if (!Counts(sum)) continue;
            switch (sum->groupOperation_) {
                case goSum:
                case goCount: sum->sumValue_ -= sum->deleteValue_; break;
                case goAvg:
                    sum->avgSum_ -= sum->deleteValue_;
                    // A null value never entered the average's count.
                    if (!sum->deleteNull_) --sum->avgCount_;
                    sum->sumValue_ = sum->avgSum_.Mean(sum->avgCount_);
                    break;
            }
        }
        if (VirtualMode() && !deleteBookmark_.empty()) {
            int index = IndexOfBookmark(deleteBookmark_);
            if (index >= 0) bookmarks_->Delete(index);
            // The cursor stays inside the list; it becomes -1 for an empty list, which
            // IndexOfBookmark reads as 0.
            if (bookmarkCursor_ >= bookmarks_->Count()) bookmarkCursor_ = bookmarks_->Count() - 1;
        }
        deleteBookmark_.clear();
        RaiseChanged();
    }
    if (savedAfterDelete_) savedAfterDelete_(DataSet);
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet* DataSet) {
    if (savedAfterCancel_) savedAfterCancel_(DataSet);
    // A cancelled insert never posts, so it gets no bookmark.
    pendingInsert_ = false;
}

void TDBSumListProducer::DataSetAfterOpen(TDataSet* DataSet) {
    // Opening rebuilds the totals; the data set is active by now, as RecalcAll requires.
    if (active_) RecalcAll();
    if (savedAfterOpen_) savedAfterOpen_(DataSet);
}

void TDBSumListProducer::DataSetAfterClose(TDataSet* DataSet) {
    if (active_) {
        ClearSumValues();
        calculating_ = false;
        bookmarks_->Clear();
    }
    if (savedAfterClose_) savedAfterClose_(DataSet);
}

void TDBSumListProducer::DataSetAfterScroll(TDataSet* DataSet) {
    if (savedAfterScroll_) savedAfterScroll_(DataSet);
    if (!active_ || calculating_ || !dataSet_) return;
    // Rows differ only when filtering is turned on or off, or when the filter text changes while
    // filtering; a new filter text on an unfiltered data set does not recalculate.
    if ((dataSet_->Filtered() && dataSet_->Filter() != savedFilter_) || dataSet_->Filtered() != savedFiltered_)
        RecalcAll();
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* DataSet) {
    if (savedMasterAfterScroll_) savedMasterAfterScroll_(DataSet);
    // Moving the master can change the detail's records, so the totals are rebuilt.
    if (active_ && !calculating_) RecalcAll();
}

// ----- Virtual records -----

bool TDBSumListProducer::VirtualMode() const {
    return dataSet_ && !dataSet_->IsSequenced() && virtualRecords_ && active_;
}

bool TDBSumListProducer::IsSequenced() {
    if (dataSet_ && dataSet_->IsSequenced()) return true;
    // Besides a data set with record numbers, virtual records count as sequenced once bookmarks
    // exist or the data set is empty, with Bof and Eof both true.
    return dataSet_ && virtualRecords_ && active_ &&
           (bookmarks_->Count() > 0 || (dataSet_->Bof() && dataSet_->Eof()));
}

int TDBSumListProducer::GetRecordCount() {
    if (!dataSet_) return 0;
    return VirtualMode() ? bookmarks_->Count() : dataSet_->RecordCount();
}

int TDBSumListProducer::GetRecNo() {
    if (!dataSet_) return 0;
    // A bookmark that is not in the list gives 0.
    return VirtualMode() ? IndexOfBookmark(dataSet_->Bookmark()) + 1 : dataSet_->RecNo();
}

void TDBSumListProducer::SetRecNo(int Value) {
    if (!dataSet_) return;
    // Value is 1-based.
    if (VirtualMode())
        dataSet_->SetBookmark((*bookmarks_)[Value - 1]);
    else
        dataSet_->SetRecNo(Value);
}

int TDBSumListProducer::IndexOfBookmark(const TBookmarkStr& Bookmark) {
    int count = bookmarks_->Count();
    if (count == 0 || !dataSet_) return -1;
    // Starts from the last index found, so lookups near the previous one take few comparisons; the
    // list must be sorted by DataSetCompareBookmarks. Example: with the cursor at 3 and the
    // bookmark at 1, it steps back twice and leaves the cursor at 1.
    int index = bookmarkCursor_ < 0 || bookmarkCursor_ >= count ? 0 : bookmarkCursor_;
    int cmp = DataSetCompareBookmarks(dataSet_, (*bookmarks_)[index], Bookmark);
    while (cmp > 0) {
        if (--index < 0) return -1;
        cmp = DataSetCompareBookmarks(dataSet_, (*bookmarks_)[index], Bookmark);
    }
    while (cmp < 0) {
        if (++index >= count) return -1;
        cmp = DataSetCompareBookmarks(dataSet_, (*bookmarks_)[index], Bookmark);
    }
    // The first entry that is not smaller is larger, so the bookmark is not listed.
    if (cmp != 0) return -1;
    bookmarkCursor_ = index;
    return index;
}

// FieldName and GroupOperation are published, with goSum as the default; the collection and the
// producer add no properties.
TESK_PUBLISHED(TDBSum) {
    Property("FieldName", &T::FieldName, &T::SetFieldName);
    Property("GroupOperation", &T::GroupOperation, &T::SetGroupOperation).Default(goSum);
}

TESK_PUBLISHED(TDBSumCollection) {}

TESK_PUBLISHED(TDBSumListProducer) {}

void TDBSumListProducer::ForgetSavedHandlers() {
    // Clears all ten saved handlers, including the master's AfterScroll.
    for (TDataSetNotifyEvent* e : {&savedAfterCancel_, &savedAfterClose_, &savedAfterEdit_, &savedAfterInsert_,
                                   &savedAfterOpen_, &savedAfterPost_, &savedAfterScroll_, &savedBeforeDelete_,
                                   &savedAfterDelete_, &savedMasterAfterScroll_})
        e->Clear();
}
