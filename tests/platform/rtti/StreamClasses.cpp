/*
 * Gives the test classes their bodies. Constructors create the sub-objects each class owns and
 * destructors free them. The Loaded overrides append the component's name to the shared
 * gLoadedLog. Each class also gets a published table that tells the streaming code every
 * property's name, getter, setter, type information, default and stored rule, and, for forms,
 * which handler methods and member fields a definition may bind. RegisterStreamTestClasses must
 * run before a read, so that class names in the text resolve to these classes.
 */
#include "tests/platform/rtti/StreamClasses.h"

#include "platform/rtti/Published.h"

// Shared by every test; each test clears it before a read.
std::vector<AnsiString> gLoadedLog;

TTestTitle::TTestTitle() : font_(new TTestFont) {}
TTestTitle::~TTestTitle() { delete font_; }

// Each column owns its title, its pick list and a collection of TTestFooter items, and frees all
// three in its destructor.
TTestColumn::TTestColumn(TCollection* Collection)
    : TCollectionItem(Collection), title_(new TTestTitle), pickList_(new TStringList),
      footers_(new TCollection(ItemClassOf<TTestFooter>)) {}

TTestColumn::~TTestColumn() {
    delete title_;
    delete pickList_;
    delete footers_;
}

TTestWrapper::TTestWrapper(TComponent* AOwner) : TComponent(AOwner), columns_(new TCollection(ItemClassOf<TTestColumn>)) {}
TTestWrapper::~TTestWrapper() { delete columns_; }

void TTestControl::Loaded() {
    TComponent::Loaded();
    // Recorded after the base Loaded, so the form test can tell whether references were fixed up
    // before Loaded ran.
    PartnerAtLoaded = Partner != nullptr;
    gLoadedLog.push_back(Name());
}

TTestGridControl::TTestGridControl(TComponent* AOwner)
    : TTestControl(AOwner), columns_(new TCollection(ItemClassOf<TTestColumn>)) {}
TTestGridControl::~TTestGridControl() { delete columns_; }

void TTestForm::Loaded() {
    TComponent::Loaded();
    gLoadedLog.push_back(Name());
}

TESK_PUBLISHED(TTestFont) {
    // Explicit type information makes Charset and Color stream as identifiers such as
    // DEFAULT_CHARSET and clBlack.
    Property("Charset", TypeInfoTFontCharset(), &T::Charset, &T::Charset);
    Property("Color", TypeInfoTColor(), &T::Color, &T::Color);
    Property("Height", &T::Height, &T::Height);
    Property("Name", &T::Name, &T::Name);
    // Size is derived from Height, so Stored(false) keeps it out of the stream and only Height is
    // written.
    Property("Size", &T::Size, &T::SetSize).Stored(false);
    // An empty Style equals the default and is left out; {tsBold} is written.
    Property("Style", &T::Style, &T::Style).Default(TTestStyles{});
}

TESK_PUBLISHED(TTestTitle) {
    Property("Alignment", &T::Alignment, &T::Alignment).Default(taLeft);
    Property("Caption", &T::Caption, &T::Caption);
    Property("Font", &T::Font, &T::SetFont);
}

TESK_PUBLISHED(TTestFooter) {
    Property("Sum", &T::Sum, &T::Sum);
    Property("Text", &T::Text, &T::Text);
    Property("Value", &T::Value, &T::Value);
    Property("ValueType", &T::ValueType, &T::ValueType).Default(vtNone);
}

TESK_PUBLISHED(TTestColumn) {
    Property("Alignment", &T::Alignment, &T::Alignment);
    Property("Big", &T::Big, &T::Big);
    Property("FieldName", &T::FieldName, &T::FieldName);
    Property("Footers", &T::Footers, &T::SetFooters);
    Property("Images", &T::Images, &T::Images);
    // Increment is written only when IsIncrementStored says it differs from 1.0.
    Property("Increment", &T::Increment, &T::Increment).Stored(&T::IsIncrementStored);
    Property("PickList", &T::PickList, &T::SetPickList);
    Property("Stamp", TypeInfoTDateTime(), &T::Stamp, &T::Stamp);
    Property("Title", &T::Title, &T::SetTitle);
    // Only Visible = False is written; true is the default.
    Property("Visible", &T::Visible, &T::Visible).Default(true);
    Property("Width", &T::Width, &T::Width);
    Property("OnClick", &T::OnClick, &T::OnClick);
}

TESK_PUBLISHED(TTestWrapper) {
    Property("Columns", &T::Columns, &T::SetColumns);
}

TESK_PUBLISHED(TTestControl) {
    Property("Caption", &T::Caption, &T::Caption);
    Property("Color", TypeInfoTColor(), &T::Color, &T::Color);
    Property("Lines", &T::Lines, &T::SetLines);
    Property("Partner", &T::Partner, &T::Partner);
    Property("OnClick", &T::OnClick, &T::OnClick);
}

TESK_PUBLISHED(TTestGridControl) {
    Property("Columns", &T::Columns, &T::SetColumns);
    // Options is written only when it differs from {tsBold}.
    Property("Options", &T::Options, &T::Options).Default(TTestStyles{tsBold});
    Property("Ratio", &T::Ratio, &T::Ratio);
}

TESK_PUBLISHED(TTestForm) {
    Property("Caption", &T::Caption, &T::Caption);
    Property("OnCreate", &T::OnCreate, &T::OnCreate);
    // The handlers are the methods a text may name in an event property. The fields are members
    // the reader sets to the child of the same name and class.
    TESK_HANDLERS(Panel1Click, FormCreate);
    TESK_FIELDS(Panel1, Grid1);
}

TESK_PUBLISHED(TTestSubForm) {
    // Only Extra is listed, because Panel1 and Grid1 come from TTestForm's table; a sub-form
    // definition must bind all three.
    TESK_FIELDS(Extra);
}

void RegisterStreamTestClasses() {
    // Registering each class's information lets FindClass resolve the class names used in
    // definitions.
    RegisterClasses({TTestFont::StaticClassInfo(), TTestTitle::StaticClassInfo(), TTestFooter::StaticClassInfo(),
                     TTestColumn::StaticClassInfo(), TTestWrapper::StaticClassInfo(), TTestControl::StaticClassInfo(),
                     TTestGridControl::StaticClassInfo(), TTestForm::StaticClassInfo(),
                     TTestSubForm::StaticClassInfo()});
}
