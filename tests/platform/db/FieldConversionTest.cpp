// The typed values of a field: what each kind of column stores for a whole
// number, a real, a date and time and a truth value, what it refuses, and what
// each kind gives back as each of the four.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "DbTestSupport.h"

using namespace dbtest;

namespace {

// Checks how the memory data set's typed setters and getters convert between whole numbers, reals,
// dates and times, truth values and text, across one column of each kind. SetUp opens a single
// memory data set with integer, small, word, large, boolean, float and date-time columns and two
// strings of 40 and 4 characters. Each of the three tests walks a table of cases, appends a fresh
// record for each, works on one field and cancels the record. Expected results are compared as the
// field's AsString text or through the typed getters, and refusals as EConvertError or
// EDatabaseError with their exact messages.
class FieldConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds = new TStMemoryData(owner.get());
        ds->FieldDefs()->Add("Int", ftInteger);
        ds->FieldDefs()->Add("Small", ftSmallint);
        ds->FieldDefs()->Add("Word", ftWord);
        ds->FieldDefs()->Add("Large", ftLargeint);
        ds->FieldDefs()->Add("Flag", ftBoolean);
        ds->FieldDefs()->Add("Real", ftFloat);
        ds->FieldDefs()->Add("When", ftDateTime);
        ds->FieldDefs()->Add("Text", ftString, 40);
        // Anything stored as text here is cut to four characters, as the expected "1234", "3.14",
        // "3/8/" and "Fals" show.
        ds->FieldDefs()->Add("Short", ftString, 4);
        ds->Open();
    }
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TStMemoryData* ds = nullptr;
};

// 2024-03-08 14:05:00 as a day number.
constexpr double kWhen = 45359.5868055555556;

TEST_F(FieldConversionTest, EachSetterStoresWhatEachKindOfColumnHolds) {
    struct Case {
        const char* field;
        std::function<void(TField*)> set;
        const char* stored;  // AsString afterwards; nullptr: the setter raises EConvertError
    };
    // Each helper takes a value and returns a setter bound to it, so one table row holds the
    // field, the typed setter and the expected text.
    auto whole = [](int64_t v) { return [v](TField* f) { f->SetAsLargeInt(v); }; };
    auto real = [](double v) { return [v](TField* f) { f->SetAsFloat(v); }; };
    auto when = [](double v) { return [v](TField* f) { f->SetAsDateTime(v); }; };
    auto truth = [](bool v) { return [v](TField* f) { f->SetAsBoolean(v); }; };
    // The refused rows sit just past each column's range: 40000 for Small (above 32767), -1 for
    // Word while 65535 is kept, 2^40 for Int. Reals round before the range check, so Small gets
    // 32767.6 as 32768 and refuses it. Dates are cut first, so 40000.5 becomes 40000 (too big for
    // Small) and -0.5 becomes 0 (fine for Word). Any non-zero value sets Flag to True, including
    // 0.1 and -0.5. False as a date is day 0.
    const Case cases[] = {
        // A whole number.
        {"Int", whole(-42), "-42"},
        {"Large", whole(int64_t{1} << 40), "1099511627776"},
        {"Flag", whole(5), "True"},
        {"Flag", whole(0), "False"},
        {"Real", whole(7), "7"},
        {"When", whole(45359), "3/8/2024"},
        {"Text", whole(-12), "-12"},
        {"Short", whole(1234567), "1234"},
        {"Int", whole(int64_t{1} << 40), nullptr},
        {"Small", whole(40000), nullptr},
        {"Word", whole(-1), nullptr},
        {"Word", whole(65535), "65535"},
        {"Large", whole(INT64_MIN), nullptr},
        // A real: rounded half away from zero into a whole number.
        {"Int", real(2.5), "3"},
        {"Int", real(-2.5), "-3"},
        {"Int", real(2.49), "2"},
        {"Flag", real(0.1), "True"},
        {"Flag", real(0), "False"},
        {"Real", real(1.25), "1.25"},
        {"When", real(kWhen), "3/8/2024 2:05:00 PM"},
        {"Text", real(-0.5), "-0.5"},
        {"Short", real(3.14159), "3.14"},
        {"Int", real(3e9), nullptr},
        {"Small", real(32767.6), nullptr},
        // A date and time: cut to the day in a whole number.
        {"Int", when(kWhen), "45359"},
        {"Int", when(-1.75), "-1"},
        {"Flag", when(0), "False"},
        {"Flag", when(-0.5), "True"},
        {"Real", when(45359.25), "45359.25"},
        {"When", when(kWhen), "3/8/2024 2:05:00 PM"},
        {"Text", when(kWhen), "3/8/2024 2:05:00 PM"},
        {"Short", when(kWhen), "3/8/"},
        {"Small", when(40000.5), nullptr},
        {"Word", when(-0.5), "0"},
        // A truth value.
        {"Int", truth(true), "1"},
        {"Flag", truth(true), "True"},
        {"Flag", truth(false), "False"},
        {"Real", truth(true), "1"},
        {"When", truth(false), "12/30/1899"},
        {"Text", truth(true), "True"},
        {"Text", truth(false), "False"},
        {"Short", truth(false), "Fals"},
    };
    // Feeds SCOPED_TRACE, counting from zero over all four groups, so a failure names its table
    // row.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++ << ": " << c.field);
        // A fresh record per case starts every field null. That is what lets the refused branch
        // check that a failed conversion writes nothing.
        ds->Append();
        TField* field = ds->FieldByName(c.field);
        if (c.stored) {
            c.set(field);
            EXPECT_FALSE(field->IsNull());
            EXPECT_EQ(field->AsString(), c.stored);
        } else {
            EXPECT_THROW(c.set(field), EConvertError);
            EXPECT_TRUE(field->IsNull());
        }
        // Cancel drops the appended record, so the cases never pile up rows or see each other's
        // values.
        ds->Cancel();
    }
}

// A missing value (nullopt) is the conversion error.
TEST_F(FieldConversionTest, EachKindOfColumnReadsAsEachTypedValue) {
    struct Case {
        const char* field;
        // An empty string stores null, and null reads as 0, 0.0, day 0 and false in every kind, as
        // the three "" rows show.
        const char* stored;  // through SetAsString; "" stores null
        std::optional<int64_t> whole;
        std::optional<double> real;
        std::optional<double> when;
        std::optional<bool> truth;
    };
    // Reading a date as a whole number rounds where SetAsDateTime into Int cuts: 6 PM (45359.75)
    // reads as 45360. Text converts only when it parses. "12" is a number but no date, while both
    // date spellings are dates but no numbers.
    const Case cases[] = {
        {"Int", "7", 7, 7, 7, true},
        {"Int", "0", 0, 0, 0, false},
        {"Int", "", 0, 0, 0, false},
        {"Large", "-1099511627776", -1099511627776, -1099511627776.0, -1099511627776.0, true},
        {"Flag", "True", 1, 1, 1, true},
        {"Flag", "False", 0, 0, 0, false},
        {"Real", "2.5", 3, 2.5, 2.5, true},
        {"Real", "-2.5", -3, -2.5, -2.5, true},
        {"Real", "0", 0, 0, 0, false},
        {"When", "3/8/2024 6:00:00 AM", 45359, 45359.25, 45359.25, true},
        {"When", "3/8/2024 6:00:00 PM", 45360, 45359.75, 45359.75, true},
        {"When", "", 0, 0, 0, false},
        {"Text", "12", 12, 12, std::nullopt, true},
        {"Text", "2024-03-08 06:00:00", std::nullopt, std::nullopt, 45359.25, std::nullopt},
        {"Text", "3/8/2024 6:00:00 PM", std::nullopt, std::nullopt, 45359.75, std::nullopt},
        {"Text", "True", std::nullopt, std::nullopt, std::nullopt, true},
        {"Text", "abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Text", "", 0, 0, 0, false},
    };
    // expected is an optional of any value type and read is the getter to call. A present value is
    // compared exactly, with no tolerance even for doubles, and an absent one must make the getter
    // throw.
    auto check = [](auto expected, auto read, const char* what) {
        if (expected) {
            EXPECT_EQ(read(), *expected) << what;
        } else {
            EXPECT_THROW(read(), EConvertError) << what;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " holding '" << c.stored << "'");
        ds->Append();
        TField* f = ds->FieldByName(c.field);
        f->SetAsString(c.stored);
        check(c.whole, [f] { return f->AsLargeInt(); }, "AsLargeInt");
        check(c.real, [f] { return f->AsFloat(); }, "AsFloat");
        check(c.when, [f] { return f->AsDateTime(); }, "AsDateTime");
        check(c.truth, [f] { return f->AsBoolean(); }, "AsBoolean");
        ds->Cancel();
    }
}

// Every setter writes through the data set: without one, or outside an edit,
// the value is refused with the data set's message.
TEST_F(FieldConversionTest, SettersNeedADataSetInEditOrInsertMode) {
    const std::function<void(TField*)> setters[] = {
        [](TField* f) { f->SetAsLargeInt(1); },
        [](TField* f) { f->SetAsFloat(1.5); },
        [](TField* f) { f->SetAsDateTime(kWhen); },
        [](TField* f) { f->SetAsBoolean(true); },
    };
    // This field is never attached to a data set. Its name is set only so the expected message can
    // quote it.
    auto* loose = new TIntegerField(owner.get());
    loose->SetFieldName("Loose");
    // Every setter is tried twice: on the loose field, then on a field of ds, which SetUp opened
    // but never put into Append or Edit.
    for (const auto& set : setters) {
        try {
            set(loose);
            ADD_FAILURE() << "no data set";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Field 'Loose' has no dataset");
        }
        try {
            set(ds->FieldByName("Real"));
            ADD_FAILURE() << "browsing";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Dataset not in edit or insert mode");
        }
    }
}

}  // namespace
