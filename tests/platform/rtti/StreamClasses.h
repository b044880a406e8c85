/*
 * Declares the class tree the streaming tests read and write: enums and a set type, given type
 * information so they stream by name; persistent classes that own nested objects and collections;
 * and components for form definitions. Owned sub-objects are reached through getters, so a reader
 * fills them in place, while setters such as SetColumns copy with Assign. The form components
 * record what the reader did through their SetParentComponent and Loaded hooks and through
 * gLoadedLog, which the tests clear before each read.
 */
#pragma once
// A small class tree for the streaming tests: a wrapper component holding a
// collection of columns, each with a title (holding a font), a pick list and a
// nested collection of footers; plus components for form definitions.
#include <string>
#include <vector>

#include "platform/classes/Collections.h"
#include "platform/classes/Strings.h"
#include "platform/rtti/TypInfo.h"

// Ordinals start at 0, and TTestStyle's ordinals are the bit positions TTestStyles uses.
enum TTestAlign { taLeft, taRight, taCenter };
enum TTestStyle { tsBold, tsItalic, tsUnderline, tsStrikeOut };
enum TTestValueType { vtNone, vtSum, vtCount };

// A set kept in a type of its own.
struct TTestStyles {
    // Bit n is set when the style with ordinal n is present; the four styles use the low four
    // bits.
    uint8_t bits = 0;
    TTestStyles() = default;
    // {tsItalic, tsStrikeOut} sets bits 1 and 3, so bits becomes 0b1010, which is 10.
    TTestStyles(std::initializer_list<TTestStyle> styles) {
        for (TTestStyle s : styles) bits |= static_cast<uint8_t>(1u << s);
    }
    friend bool operator==(const TTestStyles&, const TTestStyles&) = default;
};
template <>
struct TSetTraits<TTestStyles> {
    static TSetBits ToBits(const TTestStyles& s) { return OrdToSetBits(s.bits); }
    // Only b[0] is read into bits.
    static TTestStyles FromBits(const TSetBits& b) {
        TTestStyles s;
        s.bits = b[0];
        return s;
    }
};

// These make the names known to type information, so text and storage can write a name such as
// tsBold instead of its ordinal.
TESK_ENUM_INFO(TTestAlign, taLeft, taRight, taCenter)
TESK_ENUM_INFO(TTestStyle, tsBold, tsItalic, tsUnderline, tsStrikeOut)
TESK_ENUM_INFO(TTestValueType, vtNone, vtSum, vtCount)
TESK_SET_INFO(TTestStyles, TTestStyle)

class TTestFont : public TPersistent {
    TESK_CLASS(TTestFont, TPersistent)
public:
    // The conversion test's text relies on these starting values: Height -11 and Name Arial.
    uint8_t Charset = 1;
    int32_t Color = 0;
    int Height = -11;
    AnsiString Name = "Arial";
    TTestStyles Style;
    // Both directions truncate: Height -11 gives 11*72/96 = 8.25, so Size is 8, and SetSize(8)
    // gives -768/72 = -10.67, so Height becomes -10.
    int Size() const { return -Height * 72 / 96; }
    void SetSize(int v) { Height = -v * 96 / 72; }
};

class TTestTitle : public TPersistent {
public:
    TTestTitle();
    ~TTestTitle() override;
    TESK_CLASS(TTestTitle, TPersistent)
public:
    AnsiString Caption;
    TTestAlign Alignment = taLeft;
    TTestFont* Font() const { return font_; }
    void SetFont(TTestFont* v) { font_->Charset = v->Charset; }

private:
    // Owned: created in the constructor and deleted in the destructor.
    TTestFont* font_;
};

class TTestFooter : public TCollectionItem {
    TESK_CLASS(TTestFooter, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    // The footer's fields cover an enum with a published default, a string, a Currency and a
    // Variant.
    TTestValueType ValueType = vtNone;
    AnsiString Text;
    Currency Sum;
    Variant Value;
};

class TTestColumn : public TCollectionItem {
    TESK_CLASS(TTestColumn, TCollectionItem)
public:
    explicit TTestColumn(TCollection* Collection);
    ~TTestColumn() override;

    AnsiString FieldName;
    int Width = 64;
    bool Visible = true;
    TTestAlign Alignment = taLeft;
    double Increment = 1.0;
    // Stored rule for Increment: 1.0 is left out of the stream and 2.5 is written.
    bool IsIncrementStored() const { return Increment != 1.0; }
    TTestTitle* Title() const { return title_; }
    void SetTitle(TTestTitle*) {}
    TStringList* PickList() const { return pickList_; }
    // Copies into the owned list, so pickList_ keeps pointing at the same object; SetFooters does
    // the same for footers_.
    void SetPickList(TStrings* v) { pickList_->Assign(v); }
    TCollection* Footers() const { return footers_; }
    void SetFooters(TCollection* v) { footers_->Assign(v); }
    // A component reference, null unless set.
    TComponent* Images = nullptr;
    TNotifyEvent OnClick;
    double Stamp = 0;  // a TDateTime
    int64_t Big = 0;

private:
    TTestTitle* title_;
    TStringList* pickList_;
    TCollection* footers_;
};

class TTestWrapper : public TComponent {
    TESK_CLASS(TTestWrapper, TComponent)
public:
    explicit TTestWrapper(TComponent* AOwner);
    ~TTestWrapper() override;
    TCollection* Columns() const { return columns_; }
    void SetColumns(TCollection* v) { columns_->Assign(v); }
    // The collection creates its items as TTestColumn (ItemClassOf<TTestColumn>), which is what
    // makes the casts here and in AddColumn hold.
    TTestColumn* Column(int i) const { return static_cast<TTestColumn*>(columns_->Items(i)); }
    TTestColumn* AddColumn() { return static_cast<TTestColumn*>(columns_->Add()); }

private:
    TCollection* columns_;
};

// --- Components for form definitions -----------------------------------------

// Everything Loaded is appended here, by component name.
extern std::vector<AnsiString> gLoadedLog;

class TTestControl : public TComponent {
    TESK_CLASS(TTestControl, TComponent)
public:
    using TComponent::TComponent;
    AnsiString Caption;
    int32_t Color = 0;
    // Hands out the embedded list itself, so a reader fills Lines.Strings in place.
    TStringList* Lines() const { return const_cast<TStringList*>(&lines_); }
    void SetLines(TStrings* v) { lines_.Assign(v); }
    TComponent* Partner = nullptr;
    TNotifyEvent OnClick;
    // Set only by SetParentComponent.
    TComponent* ParentSeen = nullptr;
    bool LoadingWhenParented = false;
    // Set in Loaded from whether Partner is already non-null.
    bool PartnerAtLoaded = false;
    void SetParentComponent(TComponent* Value) override {
        ParentSeen = Value;
        // Captures whether csLoading was already set when the reader assigned the parent.
        LoadingWhenParented = InState(csLoading);
    }
    void Loaded() override;

private:
    // Held by value, unlike the sub-objects the other classes own on the heap.
    TStringList lines_;
};

class TTestGridControl : public TTestControl {
    TESK_CLASS(TTestGridControl, TTestControl)
public:
    explicit TTestGridControl(TComponent* AOwner);
    ~TTestGridControl() override;
    TCollection* Columns() const { return columns_; }
    void SetColumns(TCollection* v) { columns_->Assign(v); }
    TTestStyles Options;
    double Ratio = 0;

private:
    TCollection* columns_;
};

class TTestForm : public TComponent {
    TESK_CLASS(TTestForm, TComponent)
public:
    using TComponent::TComponent;
    // The reader binds these to the children named Panel1 and Grid1 of the matching class; a
    // failed read must leave both null.
    TTestControl* Panel1 = nullptr;
    TTestGridControl* Grid1 = nullptr;
    AnsiString Caption;
    TNotifyEvent OnCreate;
    // Each handler method appends its own name here, so a test can see which handlers were bound
    // and called.
    std::vector<AnsiString> clicks;
    void Panel1Click(TObject*) { clicks.push_back("Panel1Click"); }
    void FormCreate(TObject*) { clicks.push_back("FormCreate"); }
    void Loaded() override;
};

// A form class of its own over TTestForm: its definition binds the members
// of both.
class TTestSubForm : public TTestForm {
    TESK_CLASS(TTestSubForm, TTestForm)
public:
    using TTestForm::TTestForm;
    // A field that the sub-form's own published table adds.
    TTestControl* Extra = nullptr;
};

// Makes the classes above known to FindClass; calling it again does nothing.
void RegisterStreamTestClasses();
