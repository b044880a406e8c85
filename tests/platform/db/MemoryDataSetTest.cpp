// The memory data set's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <optional>

#include "DbTestSupport.h"

using namespace dbtest;

namespace {

// Tests the memory data set's own rules: record ids in bookmarks, Locate, persistent and
// auto-increment fields, read-only and validation refusals, and sort strings. The two sort tests
// build their expected order with std::stable_sort over the rows as they were added, so ties are
// expected in the order they were added. RecordId reads a bookmark as a four-byte id and gives 0
// for a bookmark of any other size. The fixture opens two string columns, and Add appends, fills
// and posts one row, leaving it current.
int32_t RecordId(const TBookmarkStr& b) {
    int32_t id = 0;
    if (b.size() == sizeof id) std::memcpy(&id, b.data(), sizeof id);
    return id;
}

class MemoryDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds = new TStMemoryData(owner.get());
        ds->FieldDefs()->Add("GroupName", ftString, 100);
        ds->FieldDefs()->Add("GroupUser", ftString, 40);
        ds->Open();
    }
    void Add(const char* name, const char* user) {
        ds->Append();
        ds->FieldByName("GroupName")->SetAsString(name);
        ds->FieldByName("GroupUser")->SetAsString(user);
        ds->Post();
    }
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TStMemoryData* ds = nullptr;
};

TEST_F(MemoryDataSetTest, ClosingEmptiesAndRecordIdsStartAgain) {
    Add("Main", "me");
    // The first record id is INT32_MIN + 1 and each later record gets one more. Reopening at 359
    // starts again from the same value.
    EXPECT_EQ(RecordId(ds->Bookmark()), -2147483647);
    Add("Test", "you");
    EXPECT_EQ(RecordId(ds->Bookmark()), -2147483646);
    ds->Close();
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Eof() && ds->Bof());
    // A reopened empty set is at both ends at once, with record number 0.
    EXPECT_EQ(ds->RecNo(), 0);
    Add("Other", "");
    EXPECT_EQ(RecordId(ds->Bookmark()), -2147483647);
    EXPECT_TRUE(ds->FieldByName("GroupUser")->IsNull());  // empty text reads back as null
}

TEST_F(MemoryDataSetTest, LocateTriesTheCurrentRecordFirstAndStaysWhenNothingMatches) {
    Add("Main", "a");
    Add("Mainframe", "b");
    Add("Backup", "c");
    ds->Last();
    EXPECT_FALSE(ds->Locate("GroupName", "Nowhere", {}));
    // A failed Locate leaves the cursor where it was, here on the last row.
    EXPECT_EQ(ds->FieldByName("GroupName")->AsString(), "Backup");
    ds->SetRecNo(2);
    EXPECT_TRUE(ds->Locate("GroupName", "MAIN", {loCaseInsensitive, loPartialKey}));
    // "MAIN" as a case-insensitive prefix also matches "Main" at record 1. Staying on 2 shows the
    // current record is tried before a scan from the top.
    EXPECT_EQ(ds->RecNo(), 2);  // Mainframe is current and matches
    ds->Close();
    ds->Open();
    // Close dropped every row, so the same search now finds nothing.
    EXPECT_FALSE(ds->Locate("GroupName", "Main", {}));
}

TEST_F(MemoryDataSetTest, PersistentFieldsDefineTheColumnsAndAutoIncCountsFromOne) {
    auto* mem = new TStMemoryData(owner.get());
    // Fields attached through SetDataSet before Open replace FieldDefs as the column list. Title's
    // size of 4 cuts what is stored.
    auto* id = new TAutoIncField(owner.get());
    id->SetFieldName("ID");
    id->SetDataSet(mem);
    auto* title = new TStringField(owner.get());
    title->SetFieldName("Title");
    title->SetSize(4);
    title->SetDataSet(mem);
    // Two rounds: each Open restarts the ID at 1, and reopening does not add fields, so the count
    // stays 2.
    for (int round = 0; round < 2; ++round) {
        mem->Open();
        for (const char* t : {"first", "second"}) {
            mem->Append();
            title->SetAsString(t);
            mem->Post();
        }
        EXPECT_EQ(Column(mem, "ID"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(Column(mem, "Title"), (std::vector<std::string>{"firs", "seco"}));  // cut to the size
        mem->Close();
    }
    EXPECT_EQ(mem->FieldCount(), 2);

    auto* odd = new TStMemoryData(owner.get());
    odd->FieldDefs()->Add("Blob", ftADT);
    try {
        // A FieldDefs type the memory set cannot hold fails the Open with the field named and
        // leaves the set inactive.
        odd->Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Blob' is of an unknown type");
    }
    EXPECT_FALSE(odd->Active());
}

TEST_F(MemoryDataSetTest, ReadOnlyFieldsAndValidationRefuseWrites) {
    Add("Main", "a");
    TField* name = ds->FieldByName("GroupName");
    name->SetReadOnly(true);
    ds->Edit();
    try {
        name->SetAsString("x");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'GroupName' cannot be modified");
    }
    name->SetReadOnly(false);
    // Validation runs before the value is stored. After the refused "bad", the field still reads
    // "Main" and the set is not marked modified.
    struct Guard {
        void Check(TField* f) {
            if (f->AsString() == "bad") throw EDatabaseError("refused");
        }
    } guard;
    name->OnValidate = MakeEvent(&guard, &Guard::Check);
    EXPECT_THROW(name->SetAsString("bad"), EDatabaseError);
    EXPECT_EQ(name->AsString(), "Main");
    EXPECT_FALSE(ds->Modified());
    name->SetAsString("good");
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_EQ(name->AsString(), "good");
}

TEST_F(MemoryDataSetTest, SortNamingAnUnknownFieldFailsTheOpenAlsoWithoutRows) {
    // An empty data set must not take the sort and fail only once rows arrive.
    ds->Close();
    ds->SetSort("GroupName, Nope");
    EXPECT_THROW(ds->Open(), EDatabaseError);
    EXPECT_FALSE(ds->Active());
    // A descending text sort puts "b" before "a", so Test comes before Main even though Main was
    // added first. The rows take that order after Refresh.
    ds->SetSort("GroupUser DESC");
    ds->Open();
    Add("Main", "a");
    Add("Test", "b");
    ds->Refresh();
    EXPECT_EQ(Column(ds, "GroupName"), (std::vector<std::string>{"Test", "Main"}));
}

// Sorting by one number: signs, values far apart (which differ only in high
// bytes) and close together, ties and nulls, in both directions, must give the
// order a stable comparison gives: nulls first ascending and last descending,
// equal values in their previous order.
TEST_F(MemoryDataSetTest, NumberSortsOrderSignsTiesAndNullsAsAStableCompare) {
    auto* mem = new TStMemoryData(owner.get());
    mem->FieldDefs()->Add("Tag", ftString, 8);
    mem->FieldDefs()->Add("Count", ftLargeint);
    mem->FieldDefs()->Add("Ratio", ftFloat);
    mem->FieldDefs()->Add("Flag", ftBoolean);
    mem->Open();
    struct Row {
        const char* tag;
        std::optional<int64_t> count;
        std::optional<double> ratio;
        std::optional<bool> flag;
    };
    // Rows a and e tie on Count and Ratio, so they must keep their order. Ratio 0.0 of g and -0.0
    // of k are equal under <, so g stays before k. The ends of each range and ±2^40 check signs
    // and high bytes.
    const Row rows[] = {
        {"a", 5, 0.5, true},
        {"b", -3, -2.25, false},
        {"c", std::nullopt, std::nullopt, std::nullopt},
        {"d", INT64_MAX, 1e300, true},
        {"e", 5, 0.5, std::nullopt},
        {"f", INT64_MIN + 1, -1e300, false},
        {"g", int64_t(1) << 40, 0.0, true},
        {"h", -1, -0.5, false},
        {"i", std::nullopt, std::nullopt, true},
        {"j", 256, 256.0, false},
        {"k", 0, -0.0, std::nullopt},
        {"l", -(int64_t(1) << 40), 2.5, true},
    };
    for (const Row& r : rows) {
        mem->Append();
        mem->FieldByName("Tag")->SetAsString(r.tag);
        // A value left unset keeps the column null for that row.
        if (r.count) mem->FieldByName("Count")->SetAsLargeInt(*r.count);
        if (r.ratio) mem->FieldByName("Ratio")->SetAsFloat(*r.ratio);
        if (r.flag) mem->FieldByName("Flag")->SetAsBoolean(*r.flag);
        mem->Post();
    }
    // The expected order of the tags for one field as numbers (nullopt for null).
    auto expected = [&](auto value, bool descending) {
        std::vector<size_t> order(std::size(rows));
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto x = value(rows[a]), y = value(rows[b]);
            // With a null involved, a null sorts before a value ascending and after one
            // descending. Two nulls, or any equal pair, return false and keep their order.
            if (!x || !y) return descending ? (x && !y) : (!x && y);
            return descending ? *y < *x : *x < *y;
        });
        std::vector<std::string> tags;
        for (size_t i : order) tags.push_back(rows[i].tag);
        return tags;
    };
    auto count = [](const Row& r) { return r.count; };
    auto ratio = [](const Row& r) { return r.ratio; };
    // Flag is mapped to 0 or 1 so that false comes before true ascending, with null still first.
    auto flag = [](const Row& r) { return r.flag ? std::optional<int>(*r.flag) : std::nullopt; };
    for (bool descending : {false, true}) {
        const char* dir = descending ? " DESC" : "";
        SCOPED_TRACE(dir);
        // SetSort on the open set reorders it at once, and Column reads the rows in that order.
        mem->SetSort(std::string("Count") + dir);
        EXPECT_EQ(Column(mem, "Tag"), expected(count, descending));
        mem->SetSort(std::string("Ratio") + dir);
        EXPECT_EQ(Column(mem, "Tag"), expected(ratio, descending));
        mem->SetSort(std::string("Flag") + dir);
        EXPECT_EQ(Column(mem, "Tag"), expected(flag, descending));
    }
}

// Sorting by one text: case folded by the code page (Cyrillic letters too), a
// text before the longer texts it begins, bytes above 0x7F after the letters,
// ties in their previous order, texts alike in their first sixteen bytes, in
// both directions: the order of a stable comparison without regard to case,
// nulls first ascending and last descending.
TEST_F(MemoryDataSetTest, TextSortsOrderCaseTiesPrefixesAndNullsAsAStableCompare) {
    auto* mem = new TStMemoryData(owner.get());
    mem->FieldDefs()->Add("Tag", ftString, 8);
    mem->FieldDefs()->Add("Name", ftString, 40);
    mem->Open();
    struct Row {
        const char* tag;
        std::optional<std::string> name;
    };
    const Row rows[] = {
        {"a", "Player 12"},       {"b", "player 12"},       {"c", std::nullopt},    {"d", "PLAYER 1"},
        {"e", "player 1"},        {"f", "Player 120"},      {"g", "\xE0\xE1\xE2"}, {"h", "\xC0\xC1\xC2"},
        {"i", "zebra"},           {"j", "Zebra"},           {"k", std::nullopt},    {"l", "Player 2"},
        {"m", "Player 12 b"},     {"n", "player 12 A"},     {"o", "\xC0"},          {"p", "~tilde"},
        {"q", "Player 12345678"}, {"r", "player 12345679"}, {"s", "A"},             {"t", "a"},
        {"u", "Alliance member 7 z"}, {"v", "ALLIANCE MEMBER 7"}, {"w", "alliance member 7 A"},
        {"x", "Alliance Member 7 a"}, {"y", "alliance member 7"},  {"z", "Alliance member 70"},
    };
    for (const Row& r : rows) {
        mem->Append();
        mem->FieldByName("Tag")->SetAsString(r.tag);
        if (r.name) mem->FieldByName("Name")->SetAsString(*r.name);
        mem->Post();
    }
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        std::vector<size_t> order(std::size(rows));
        std::iota(order.begin(), order.end(), size_t(0));
        // AnsiCompareText ignores case, so "Player 12" (a) and "player 12" (b) tie. Because the
        // comparator stays strict in both directions, a stays before b also when descending.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto& x = rows[a].name;
            const auto& y = rows[b].name;
            if (!x || !y) return descending ? (x && !y) : (!x && y);
            const int c = AnsiCompareText(*x, *y);
            return descending ? c > 0 : c < 0;
        });
        std::vector<std::string> expected;
        for (size_t i : order) expected.push_back(rows[i].tag);
        mem->SetSort(descending ? "Name DESC" : "Name");
        EXPECT_EQ(Column(mem, "Tag"), expected);
    }
}

}  // namespace
