#pragma once
// One page of the main window as the code all pages share sees it. Each page
// is a class of its own (its controls, handlers and state, declared in the
// header named after its tab) that the main form is made of; the page's
// source describes it once: its sheet, what takes the focus, its grid, view
// and order or its box, its commands for rows, its settings keys, its words,
// and what Clear and the clipboard do to it. The first show, the close, the
// page change, the language load, Clear database and the clipboard watcher
// loop over these descriptions and name no page.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TAction;
class TComboBox;
class TControl;
class TDataSet;
class TDataSource;
class TDBGridGx;
class TDBNavigator;
class TEdit;
class TIniFile;
class TKeyValueList;
class TMyIniFile;
class TTabSheet;
class TWinControl;
class TfrmMain;

// The game pages the clipboard watcher recognises; a paste page names the
// kind it imports.
enum class TCopyKind { None, SpyReport, SolarSystem, CombatReport };

// A view page's filter: its text box and view, its saved filters, the data
// sets whose fields the filter editor lists (with or without their lookup
// fields) and what Clear empties.
struct TPageFilter {
    TEdit* Text;
    TDataSet* View;
    TKeyValueList* Saved;
    std::vector<std::pair<TDataSet*, bool>> FieldSources;
    std::function<void()> Clear;
    // The saved-filter list and the name of its filter in force (empty: none).
    TComboBox* List;
    AnsiString* ListInForce;
};

// A view's order as "Tesk.ini" keeps it: [Section] Key, Default when the file
// lacks it or names no field of the view. Value holds it while the view is closed.
struct TStoredOrder {
    const char* Section;
    const char* Key;
    const char* Default;
    AnsiString* Value;
};

// A run of a page's keys in "Tesk.ini". Place puts it among all pages' runs,
// read and written in that order: the file keeps the order its keys have
// always had, which is not the tabs' (a page added later takes a place after
// the last, 100).
struct TSettingsKeys {
    int Place;
    std::function<void(TMyIniFile&)> Read;
    std::function<void(TIniFile&)> Write;
};

struct TPageDescription {
    TTabSheet* Sheet = nullptr;
    // Takes the focus when the window starts on the page.
    TWinControl* Focus = nullptr;
    // A view page: its grid (and navigator) on the data module's source, the
    // file of the grid's column layout beside the program, and the view's
    // order. A page shown opens its view in that order, or by OpenView when
    // the view opens its own way.
    TDBGridGx* Grid = nullptr;
    TDBNavigator* Navigator = nullptr;
    TDataSource* Source = nullptr;
    const char* Layout = nullptr;
    std::optional<TStoredOrder> Order = {};
    std::function<void()> OpenView = {};
    // The commands for the view's rows: enabled only while the page is shown,
    // so that their keys typed in another page's box go to the box.
    std::vector<TAction*> RowActions = {};
    // A paste page: the panel of its options and button, which grows to its
    // widest caption, and the kind of copy the clipboard watcher hands it.
    TWinControl* OptionsPanel = nullptr;
    TCopyKind Takes = TCopyKind::None;
};

class TMainPage {
public:
    virtual ~TMainPage() = default;
    virtual TPageDescription Description() = 0;

    // The language load: first every page's field labels (a page may take
    // another's), then every page's captions and hints, in the tabs' order.
    virtual void LabelFields(TMyIniFile&) {}
    virtual void ApplyLanguage(TMyIniFile&) {}
    // The page's keys of "Tesk.ini", its view's order among them; read at the
    // first show and written at the close.
    virtual std::vector<TSettingsKeys> SettingsKeys() { return {}; }
    // The form's controls are read: what the page keeps as long as the window
    // is made here, and let go once the window closes (after the save) or goes.
    virtual void Created() {}
    virtual void Closed() {}
    // After the settings and the database are in at the first show.
    virtual void FirstShown() {}
    // A database group was chosen, at the first show or by the user.
    virtual void GroupChosen() {}
    // The page is shown and its view (if any) open.
    virtual void PageShown() {}
    // Clear database emptied the tables; Import data filled them from a file.
    virtual void DatabaseCleared() {}
    virtual void DatabaseImported() {}
    // A copy of the kind the page takes, handed over by the clipboard watcher.
    virtual void ImportCopy(const AnsiString&) {}
    // Paste into Active, the focused control, when the page pastes its own
    // way; false leaves it to the edit control's paste.
    virtual bool Paste(TWinControl*) { return false; }
    // The view's filter; none on a page without one.
    virtual std::optional<TPageFilter> Filter() { return std::nullopt; }
    // The window's width changed.
    virtual void Resized() {}
};

// A page with its description, as the form keeps it.
struct TDescribedPage {
    TMainPage* Page;
    TPageDescription Description;
};

// The pages the main form is made of, in the order of their tabs.
template <class... Page>
class TMainPages : public Page... {
public:
    std::vector<TMainPage*> Pages() { return {static_cast<Page*>(this)...}; }
    // Each page's published controls and handlers, a run of the form's
    // builder in the page's source.
    template <class Builder>
    static void PublishPages(Builder& B) {
        (B.template Run<typename Page::TPublished>(), ...);
    }
};

// A page's way to the rest of the form it is part of (defined with the form).
template <class Page>
class TMainPageOf : public TMainPage {
protected:
    TfrmMain& Form();
};
