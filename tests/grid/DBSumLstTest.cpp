// The sum list against a full recount of an in-memory data set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/DBSumLst.h"
#include "platform/db/StMemoryDataset.h"
#include "platform/rtti/Published.h"

// A memory data set whose deletes can be refused by the store and which can
// claim not to number its records.
class TSumTestData : public TStMemoryData {
public:
    // Store backed by memory; the two flags below change only the delete and the sequencing
    // answers.
    explicit TSumTestData(TComponent* AOwner) : TStMemoryData(AOwner) {}
    bool IsSequenced() const override { return sequenced; }
    // When set, InternalDelete raises a database error, so Delete fails and the record stays.
    bool failDelete = false;
    bool sequenced = true;

protected:
    void InternalDelete() override {
        if (failDelete) DatabaseError("Delete refused");
    }
};

// A detail data set with a published master source.
class TSumTestDetail : public TSumTestData {
    TESK_CLASS(TSumTestDetail, TComponent)
public:
    explicit TSumTestDetail(TComponent* AOwner) : TSumTestData(AOwner) {}
    TDataSource* MasterSource() const { return master_; }
    void SetMasterSource(TDataSource* Value) { master_ = Value; }

private:
    TDataSource* master_ = nullptr;
};

// Publishes MasterSource under that name with its getter and setter. AMasterScrollRecounts expects
// the list to reach the master through a detail set of this class.
TESK_PUBLISHED(TSumTestDetail) {
    Property("MasterSource", ClassInfoOf<TComponent>()->TypeInfo(), &T::MasterSource, &T::SetMasterSource);
}

namespace {

// Counts every call of either handler in one counter; Event and DataSetEvent bind the matching
// method to this object.
struct TCounter {
    int count = 0;
    void Hit(TObject*) { ++count; }
    void HitDataSet(TDataSet*) { ++count; }
    TNotifyEvent Event() { return MakeEvent(this, &TCounter::Hit); }
    TDataSetNotifyEvent DataSetEvent() { return MakeEvent(this, &TCounter::HitDataSet); }
};

// Debris: a float with nulls; Flag: an integer every new record gets 1 in.
class SumListTest : public testing::Test {
protected:
    // Seven records r0 to r6 are built. Debris is null in r2 and r5. Flag is set to 1 by
    // NewRecord, then cleared where the counter i, already incremented, is a multiple of 3, which
    // is r2 and r5. Five sums follow. Sum: 24.875. Average: 4.975. Count of all: 7. Debris count:
    // 5. Flag count: 5.
    void SetUp() override {
        ds = new TSumTestData(owner.get());
        ds->FieldDefs()->Add("Name", ftString, 20);
        ds->FieldDefs()->Add("Debris", ftFloat);
        ds->FieldDefs()->Add("Flag", ftInteger);
        ds->OnNewRecord = MakeEvent(this, &SumListTest::NewRecord);
        ds->Open();
        const std::optional<double> debris[] = {5, 2.5, std::nullopt, 10.25, 0.125, std::nullopt, 7};
        int i = 0;
        for (auto d : debris) {
            ds->Append();
            ds->FieldByName("Name")->SetAsString("r" + std::to_string(i++));
            if (d) ds->FieldByName("Debris")->SetAsFloat(*d);
            if (i % 3 == 0) ds->FieldByName("Flag")->Clear();
            ds->Post();
        }
        // Moves to the first record, the cursor position tests start from.
        ds->First();
        list = std::make_unique<TDBSumListProducer>(owner.get());
        Add(goSum, "Debris");
        Add(goAvg, "debris");  // names ignore letter case
        // An empty field name counts every record.
        Add(goCount, "");
        Add(goCount, "Debris");
        Add(goCount, "Flag");
    }
    void TearDown() override { list.reset(); }

    void NewRecord(TDataSet* d) { d->FieldByName("Flag")->SetAsInteger(1); }
    void Add(TGroupOperation op, const char* field) {
        TDBSum* sum = list->SumCollection()->Add();
        sum->SetGroupOperation(op);
        sum->SetFieldName(field);
    }

    // The aggregates a walk over every record gives, in the order of the sums.
    std::vector<int64_t> Recount() {
        TBookmarkStr here = ds->Bookmark();
        int64_t sum = 0, all = 0, debrisCount = 0, flags = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ++all;
            TField* d = ds->FieldByName("Debris");
            if (!d->IsNull()) {
                sum += std::llrint(d->AsFloat() * 10000);
                ++debrisCount;
            }
            if (!ds->FieldByName("Flag")->IsNull()) ++flags;
        }
        // An empty bookmark means the set had no current record, so there is nothing to return to.
        if (!here.empty()) ds->GotoBookmark(here);
        int64_t avg = debrisCount ? std::llrint(static_cast<double>(sum) / debrisCount) : 0;
        return {sum, avg, all * 10000, debrisCount * 10000, flags * 10000};
    }
    // Reads each sum's current value in the same scaled currency form as Recount.
    std::vector<int64_t> Kept() {
        std::vector<int64_t> v;
        for (int i = 0; i < list->SumCollection()->Count(); ++i)
            v.push_back(list->SumCollection()->Items(i)->SumValue().ToCurrency().Scaled);
        return v;
    }

    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TSumTestData* ds = nullptr;
    std::unique_ptr<TDBSumListProducer> list;
};

TEST_F(SumListTest, AggregatesStayEqualToAFullRecountThroughAMixOfChanges) {
    list->SetDataSet(ds);
    // Hooking is immediate here because the owner is not loading.
    ASSERT_TRUE(list->Hooked());
    EXPECT_EQ(Kept(), Recount());
    EXPECT_EQ(list->SumCollection()->Items(0)->SumValue().ToCurrency().Scaled, 248750);  // 5 + 2.5 + 10.25 + 0.125 + 7

    auto field = [&](const char* name) { return ds->FieldByName(name); };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"edit 5 -> 7", [&] { ds->First(); ds->Edit(); field("Debris")->SetAsFloat(7); ds->Post(); }},
        {"edit to null", [&] { ds->SetRecNo(2); ds->Edit(); field("Debris")->Clear(); ds->Post(); }},
        {"edit null to a value", [&] { ds->SetRecNo(3); ds->Edit(); field("Debris")->SetAsFloat(1.5); ds->Post(); }},
        {"edit then cancel", [&] { ds->SetRecNo(4); ds->Edit(); field("Debris")->SetAsFloat(99); ds->Cancel(); }},
        {"insert with a value and a defaulted flag",
         [&] { ds->SetRecNo(2); ds->Insert(); field("Debris")->SetAsFloat(3.25); ds->Post(); }},
        {"insert without a value", [&] { ds->Insert(); ds->Post(); }},
        {"append then cancel", [&] { ds->Append(); field("Debris")->SetAsFloat(50); ds->Cancel(); }},
        {"delete", [&] { ds->SetRecNo(1); ds->Delete(); }},
        {"delete a record with nulls", [&] { ds->SetRecNo(5); ds->Delete(); }},
        {"refused delete", [&] {
             ds->SetRecNo(3);
             ds->failDelete = true;
             // A refused delete must leave every aggregate as it was.
             EXPECT_THROW(ds->Delete(), EDatabaseError);
             ds->failDelete = false;
         }},
        {"filter on", [&] { ds->SetFilter("Debris > 2"); ds->SetFiltered(true); }},
        {"edit while filtered", [&] { ds->First(); ds->Edit(); field("Debris")->SetAsFloat(4); ds->Post(); }},
        {"filter text changed", [&] { ds->SetFilter("Debris > 4"); }},
        {"filter off", [&] { ds->SetFiltered(false); }},
        {"edit the flag to null", [&] { ds->Last(); ds->Edit(); field("Flag")->Clear(); ds->Post(); }},
        {"insert at the end", [&] { ds->Append(); field("Debris")->SetAsFloat(0.5); ds->Post(); }},
        {"scroll", [&] { ds->First(); ds->Next(); ds->Next(); }},
    };
    // After every step, the kept values must equal a fresh recount.
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_EQ(Kept(), Recount());
    }
    // The data set's controls were left enabled by every recount.
    EXPECT_FALSE(ds->ControlsDisabled());
}

TEST_F(SumListTest, SavedHandlersAreCalledAndRestored) {
    TCounter afterPost, afterScroll, beforeDelete, afterDelete, afterOpen;
    ds->AfterPost = afterPost.DataSetEvent();
    ds->AfterScroll = afterScroll.DataSetEvent();
    ds->BeforeDelete = beforeDelete.DataSetEvent();
    ds->AfterDelete = afterDelete.DataSetEvent();
    ds->AfterOpen = afterOpen.DataSetEvent();
    list->SetDataSet(ds);
    // Hooking puts the list's own handler in place of the saved one.
    EXPECT_NE(ds->AfterPost, afterPost.DataSetEvent());

    ds->First();
    ds->Next();
    ds->Edit();
    ds->FieldByName("Debris")->SetAsFloat(1);
    ds->Post();
    ds->Delete();
    ds->Close();
    ds->Open();
    // Each saved handler still runs through the list: once per post, delete, and open.
    EXPECT_EQ(afterPost.count, 1);
    // At least two, from First and Next; the post and the delete may scroll as well.
    EXPECT_GE(afterScroll.count, 2);
    EXPECT_EQ(beforeDelete.count, 1);
    EXPECT_EQ(afterDelete.count, 1);
    EXPECT_EQ(afterOpen.count, 1);
    // Reopened: the list counted the empty set (a memory data set empties on close).
    EXPECT_EQ(Kept(), Recount());

    // Deactivating gives back every saved handler and zeroes all five values. AfterEdit was empty
    // before hooking and is empty again.
    list->SetActive(false);
    EXPECT_FALSE(list->Hooked());
    EXPECT_EQ(ds->AfterPost, afterPost.DataSetEvent());
    EXPECT_EQ(ds->AfterScroll, afterScroll.DataSetEvent());
    EXPECT_EQ(ds->BeforeDelete, beforeDelete.DataSetEvent());
    EXPECT_EQ(ds->AfterDelete, afterDelete.DataSetEvent());
    EXPECT_EQ(ds->AfterOpen, afterOpen.DataSetEvent());
    EXPECT_FALSE(ds->AfterEdit);
    EXPECT_EQ(Kept(), std::vector<int64_t>(5, 0));
}

TEST_F(SumListTest, ARecountThatFailsLeavesTheControlsEnabledAndLaterRecountsWork) {
    list->SetDataSet(ds);
    TCounter recalcs;
    list->OnRecalcAll = recalcs.Event();
    // Recounting a sum on Name fails when "r0" is read as a number. The controls must be enabled
    // again after the failure.
    EXPECT_THROW(Add(goSum, "Name"), Exception);  // "r0" is no number
    EXPECT_FALSE(ds->ControlsDisabled());
    // The failing sum is removed so the comparison covers only valid sums.
    list->SumCollection()->Delete(list->SumCollection()->Count() - 1);
    EXPECT_EQ(Kept(), Recount());
    // A sum naming a field the data set lacks counts nothing, and never fails the recount.
    EXPECT_NO_THROW(Add(goSum, "Missing"));
    EXPECT_FALSE(ds->ControlsDisabled());
    list->SumCollection()->Delete(list->SumCollection()->Count() - 1);
    EXPECT_EQ(Kept(), Recount());
    // Scroll-driven recounts still run (the list is not stuck "calculating").
    int before = recalcs.count;
    // Turning the filter on fires exactly one more OnRecalcAll.
    ds->SetFiltered(true);
    EXPECT_EQ(recalcs.count, before + 1);
}

TEST_F(SumListTest, ExternalRecalcOnlyClearsAndAsksTheOwner) {
    list->SetDataSet(ds);
    TCounter recalc, after;
    list->OnRecalcAll = recalc.Event();
    list->OnAfterRecalcAll = after.Event();
    // With external recalculation on, the list fires OnRecalcAll once and zeroes the values, but
    // computes nothing. Turning it off fires OnAfterRecalcAll and recounts.
    list->SetExternalRecalc(true);
    EXPECT_EQ(recalc.count, 1);
    EXPECT_EQ(after.count, 0);
    EXPECT_EQ(Kept(), std::vector<int64_t>(5, 0));
    list->SetExternalRecalc(false);
    EXPECT_EQ(after.count, 1);
    EXPECT_EQ(Kept(), Recount());
}

TEST_F(SumListTest, NothingIsHookedWhileTheOwnerLoads) {
    // While the owner has csLoading set, hooking waits. The data set's AfterPost stays empty.
    owner->SetComponentStateBits(csLoading);
    list->SetDataSet(ds);
    EXPECT_FALSE(list->Hooked());
    EXPECT_FALSE(ds->AfterPost);
    // The owner's Loaded ends its loading first, then hands on.
    owner->ClearComponentStateBits(csLoading);
    list->Loaded();
    EXPECT_TRUE(list->Hooked());
    EXPECT_EQ(Kept(), Recount());
}

TEST_F(SumListTest, FindSumComparesFieldNamesIgnoringCase) {
    TDBSumCollection* sums = list->SumCollection();
    // A match needs the same operation and the field name in any letter case. Flag under goAvg has
    // no sum, so the result is nullptr.
    EXPECT_EQ(sums->FindSum(goAvg, "DEBRIS"), sums->Items(1));
    EXPECT_EQ(sums->FindSum(goCount, ""), sums->Items(2));
    EXPECT_EQ(sums->FindSum(goCount, "flag"), sums->Items(4));
    EXPECT_EQ(sums->FindSum(goAvg, "Flag"), nullptr);
}

TEST_F(SumListTest, AFreedDataSetIsDroppedWithoutBeingTouched) {
    list->SetDataSet(ds);
    // Deleting the data set must clear the list's reference. The later SetActive(false) then has
    // no data set to restore handlers on.
    delete ds;
    ds = nullptr;
    EXPECT_EQ(list->DataSet(), nullptr);
    EXPECT_FALSE(list->Hooked());
    list->SetActive(false);
}

TEST_F(SumListTest, AMasterScrollRecounts) {
    auto* master = new TStMemoryData(owner.get());
    master->FieldDefs()->Add("Key", ftInteger);
    master->Open();
    for (int k = 1; k <= 3; ++k) {
        master->Append();
        master->FieldByName("Key")->SetAsInteger(k);
        master->Post();
    }
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(master);
    auto* detail = new TSumTestDetail(owner.get());
    detail->SetMasterSource(source);
    detail->FieldDefs()->Add("Debris", ftFloat);
    detail->Open();
    TCounter masterScroll, recalcs;
    master->AfterScroll = masterScroll.DataSetEvent();
    // With no sums, only the recalculation events matter here.
    list->SumCollection()->Clear();
    list->SetDataSet(detail);
    EXPECT_EQ(list->MasterDataSet(), master);
    list->OnRecalcAll = recalcs.Event();
    // Each master scroll runs the saved handler and one recount: two of each for First and Next.
    master->First();
    master->Next();
    EXPECT_EQ(masterScroll.count, 2);
    EXPECT_EQ(recalcs.count, 2);
    // Dropping the data set restores the master's handler.
    list->SetDataSet(nullptr);
    EXPECT_EQ(master->AfterScroll, masterScroll.DataSetEvent());
}

// Virtual records: a data set that cannot number its records gets them from the list.
TEST_F(SumListTest, VirtualRecordsNumberAnUnsequencedDataSet) {
    // The data set now reports that it is unsequenced, so the list's virtual records must supply
    // numbering.
    ds->sequenced = false;
    list->SetDataSet(ds);
    EXPECT_FALSE(list->IsSequenced());
    list->SetVirtualRecords(true);
    ASSERT_TRUE(list->IsSequenced());
    EXPECT_EQ(list->GetRecordCount(), 7);
    // Look-ups forwards and backwards from the last position found.
    for (int n : {6, 2, 7, 1, 4}) {
        list->SetRecNo(n);
        EXPECT_EQ(ds->FieldByName("Name")->AsString(), "r" + std::to_string(n - 1));
        EXPECT_EQ(list->GetRecNo(), n);
    }

    // An insert in the middle lands in its place once posted; a cancelled one is forgotten.
    list->SetRecNo(3);
    ds->Insert();
    ds->FieldByName("Name")->SetAsString("new");
    ds->Post();
    EXPECT_EQ(list->GetRecordCount(), 8);
    EXPECT_EQ(list->GetRecNo(), 3);
    ds->Append();
    ds->Cancel();
    EXPECT_EQ(list->GetRecordCount(), 8);
    list->SetRecNo(4);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "r2");

    // A delete takes the bookmark out only when it happens.
    ds->failDelete = true;
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_EQ(list->GetRecordCount(), 8);
    ds->failDelete = false;
    TBookmarkStr deleted = ds->Bookmark();
    // r2 is deleted. The order is now r0, r1, new, r3, r4, r5, r6, so number 7 is r6.
    ds->Delete();
    EXPECT_EQ(list->GetRecordCount(), 7);
    EXPECT_EQ(list->IndexOfBookmark(deleted), -1);
    list->SetRecNo(7);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "r6");
    EXPECT_EQ(Kept(), Recount());
}

// Sums of 64-bit counts are whole numbers: exact past what a double or a
// currency holds, told as past 64 bits (never raised) while they are, and
// exact again once an edit or a delete brings them back.
TEST(SumListCountsTest, SumsOfCountsStayWholeThroughEditsAndDeletes) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* ds = new TSumTestData(owner.get());
    ds->FieldDefs()->Add("Stock", ftLargeint);
    ds->Open();
    // The sum is INT64_MAX - 1 + 1 + 1 = 2^63, one past the int64 range.
    for (int64_t v : {INT64_MAX - 1, int64_t{1}, int64_t{1}}) {
        ds->Append();
        ds->FieldByName("Stock")->SetAsLargeInt(v);
        ds->Post();
    }
    TDBSumListProducer list(owner.get());
    for (TGroupOperation op : {goSum, goAvg}) {
        TDBSum* sum = list.SumCollection()->Add();
        sum->SetGroupOperation(op);
        sum->SetFieldName("Stock");
    }
    list.SetDataSet(ds);
    const TSumAmount& sum = list.SumCollection()->Items(0)->SumValue();
    const TSumAmount& mean = list.SumCollection()->Items(1)->SumValue();
    auto whole = [](const TSumAmount& a) {
        int64_t v = 0;
        return a.RoundToWhole(v) ? std::to_string(v) : std::string("past 64 bits");
    };
    EXPECT_EQ(whole(sum), "past 64 bits");
    EXPECT_FALSE(sum.FitsCurrency());
    // 2^63 / 3 is about 3074457345618258602.67, which rounds up.
    EXPECT_EQ(whole(mean), "3074457345618258603");  // 2^63 / 3, rounded
    ds->Last();
    ds->Edit();
    ds->FieldByName("Stock")->SetAsLargeInt(0);
    ds->Post();
    // The last 1 becomes 0, leaving INT64_MAX, which is whole again.
    EXPECT_EQ(whole(sum), "9223372036854775807");
    EXPECT_EQ(whole(mean), "3074457345618258602");  // (2^63 - 1) / 3, rounded
    ds->First();
    ds->Delete();
    // After deleting the first record, 1 and 0 remain. The sum is 1, and the mean of 0.5 rounds to
    // 0.
    EXPECT_EQ(whole(sum), "1");
    EXPECT_EQ(sum.ToCurrency().Scaled, 10000);
    EXPECT_EQ(whole(mean), "0");  // 0.5, ties to even
}

// Float amounts past what a total can hold: a sum past 128 bits is told as
// out of range with its true size (never wrapped to a negative one), and a
// value past any amount marks the total only while its row takes part.
TEST(SumListCountsTest, FloatTotalsPastTheRangeAreToldAndComeBack) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* ds = new TSumTestData(owner.get());
    ds->FieldDefs()->Add("Debris", ftFloat);
    ds->Open();
    // Each 8e33 is just inside the range and three of them go past it. The 1e40 alone is past any
    // amount.
    for (double v : {8e33, 8e33, 8e33, 1e40, 5.0}) {
        ds->Append();
        ds->FieldByName("Debris")->SetAsFloat(v);
        ds->Post();
    }
    TDBSumListProducer list(owner.get());
    for (TGroupOperation op : {goSum, goAvg}) {
        TDBSum* sum = list.SumCollection()->Add();
        sum->SetGroupOperation(op);
        sum->SetFieldName("Debris");
    }
    list.SetDataSet(ds);
    const TSumAmount& sum = list.SumCollection()->Items(0)->SumValue();
    const TSumAmount& mean = list.SumCollection()->Items(1)->SumValue();
    EXPECT_FALSE(sum.FitsCurrency());
    EXPECT_FALSE(mean.FitsCurrency());
    auto remove = [&](double Value) {
        ASSERT_TRUE(ds->Locate("Debris", Value, TLocateOptions()));
        ds->Delete();
    };
    remove(1e40);
    EXPECT_FALSE(sum.FitsCurrency());
    // 2.4e34 + 5 compares equal to 2.4e34 as a double, since the 5 is below its precision. The
    // mean is (2.4e34 + 5) / 4.
    EXPECT_DOUBLE_EQ(sum.ToDouble(), 2.4e34);
    EXPECT_DOUBLE_EQ(mean.ToDouble(), 6e33 + 1.25);
    for (int i = 0; i < 3; ++i) remove(8e33);
    ASSERT_TRUE(sum.FitsCurrency());
    // Only 5 remains, so both the sum and the mean are 50000 in currency scale.
    EXPECT_EQ(sum.ToCurrency().Scaled, 50000);
    EXPECT_EQ(mean.ToCurrency().Scaled, 50000);

    // Three amounts each just inside the range, added and taken out in turn.
    TSumAmount total;
    // The remaining 5 is edited to 8e33 so that one holds an amount just inside the range.
    ds->First();
    ds->Edit();
    ds->FieldByName("Debris")->SetAsFloat(8e33);
    ds->Post();
    const TSumAmount one = TSumAmount::Of(ds->FieldByName("Debris"));
    for (int i = 0; i < 3; ++i) total += one;
    EXPECT_DOUBLE_EQ(total.ToDouble(), 2.4e34);
    total -= one;
    total -= one;
    EXPECT_EQ(total, one);
    total -= one;
    total -= one;
    total -= one;
    // The total is one - 3 × one = -2 × one = -1.6e34: negative and outside the currency range,
    // not wrapped.
    EXPECT_DOUBLE_EQ(total.ToDouble(), -1.6e34);
    EXPECT_FALSE(total.FitsCurrency());
}

}  // namespace
