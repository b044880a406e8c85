#pragma once
// What the sources of the main form's pages share: each page's published
// members (a run of the form's builder, in the page's source), the rows of
// captions and hints its controls take from the language file, and the
// placing of the label bars.
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "app/uCommandGuard.h"
#include "app/uImportHost.h"
#include "app/uMain.h"
#include "app/uPasteBox.h"
#include "app/uProgress.h"
#include "data/uIniFiles.h"
#include "platform/rtti/Published.h"

// A caption or a hint of a control or an action, read from the language
// file's "Interfase" section under Key.
enum class TTextRole { Caption, Hint };
struct TControlText {
    TControlText(TControl* Control, const char* Key, const char* Default = "", TTextRole Role = TTextRole::Caption)
        : Control(Control), Key(Key), Default(Default), Role(Role) {}
    TControlText(TCustomAction* Action, const char* Key, const char* Default = "")
        : Action(Action), Key(Key), Default(Default) {}
    TControl* Control = nullptr;
    TCustomAction* Action = nullptr;
    const char* Key;
    const char* Default;
    TTextRole Role = TTextRole::Caption;
};
// The rows in their order, each key read as it comes.
void ApplyControlTexts(TMyIniFile& Ini, std::initializer_list<TControlText> Rows);
AnsiString ReadInterfaseKey(TMyIniFile& Ini, const char* Key, const char* Default = "");

// A field's display label (of AlsoField too, when given), read from the
// language file's "ViewBase" section under Key; a field the data set lacks is
// passed over. The grids' titles are taken from the labels afterwards.
struct TFieldLabel {
    const char* Field;
    const char* Key;
    const char* Default = "";
    const char* AlsoField = nullptr;
};
void ApplyFieldLabels(TMyIniFile& Ini, TDataSet* DataSet, std::initializer_list<TFieldLabel> Rows);
void SetFieldLabel(TDataSet* DataSet, const char* Field, const AnsiString& Text);
void TitlesFromLabels(TDBGridGx* Grid);

// A settings key of "Tesk.ini" read into and written from one edit or check
// box of the main form. Each page keeps its own keys beside its commands;
// uMainSettings reads and writes the shared keys, then the pages' in the
// order of the tabs.
struct TEditSettingKey {
    const char* Key;
    const char* Default;
    TEdit* TfrmMain::*Edit;
};
struct TCheckSettingKey {
    const char* Key;
    TCheckBox* TfrmMain::*Box;
};
void ReadEditKeys(TfrmMain& W, TMyIniFile& Ini, const char* Section, std::span<const TEditSettingKey> Keys);
void WriteEditKeys(TfrmMain& W, TIniFile& Ini, const char* Section, std::span<const TEditSettingKey> Keys);
// A box the file lacks is checked.
void ReadCheckKeys(TfrmMain& W, TMyIniFile& Ini, const char* Section, std::span<const TCheckSettingKey> Keys);
void WriteCheckKeys(TfrmMain& W, TIniFile& Ini, const char* Section, std::span<const TCheckSettingKey> Keys);
// A view's order, as its key in the file holds it.
void ReadOrder(TMyIniFile& Ini, const TStoredOrder& Order);
void WriteOrder(TIniFile& Ini, const TStoredOrder& Order);
// A run of keys that is the view's order alone.
TSettingsKeys OrderKeys(int Place, const TStoredOrder& Order);
// A run of keys that is a view's saved filters, the list held in List: a
// section of the file, each key a filter's name; a section that already
// holds the list stays as it stands in the file.
TSettingsKeys FilterKeys(int Place, const char* Section, const std::unique_ptr<TKeyValueList>& List);

// The label bars of the planet and combat pages, whose lines follow the
// widths of the words.
inline constexpr int LabelGap = 3;       // from a label to the control it names
inline constexpr int ControlGap = 5;     // from a control to the next label
inline constexpr int BarMargin = 8;      // from a bar's edge to its first and last control
inline constexpr int BarLineHeight = 30;
// Each control right of the one before it; the first keeps its place.
void ChainControls(std::initializer_list<TControl*> Controls);
// The same order, the last control ending at Right.
void ChainControlsToRight(std::initializer_list<TControl*> Controls, int Right);
// A label on a bar's line: a little lower than the box beside it, as the
// window's definition puts them.
void PlaceOnBarLine(TControl* Control, int Left, int Line);

// What the planet and combat views share: a column's caption for the sort
// label, whether it is one of the coordinate columns, deleting the selected
// rows, and the name of the report template a menu item stands for.
AnsiString DisplayName(TField* Field);
bool IsCoordinateColumn(const AnsiString& FieldName, std::initializer_list<const char*> Names);
// The rows a command for rows acts on: the selected ones, or the current
// row when none is selected (none in an empty or closed view).
std::vector<TBookmarkStr> RowsToActOn(TDBGridGx* Grid, TDataSet* View);
// Makes the current row the only one selected, after a command moved it.
void SelectOnlyCurrentRow(TDBGridGx* Grid);
// The delete question, naming the rows (each by Name, up to five, then how
// many more) after Question.
AnsiString DeleteQuestion(const AnsiString& Question, TDataSet* View, const std::vector<TBookmarkStr>& Rows,
                          const std::function<AnsiString(TDataSet*)>& Name);
// Runs Query once per row with :ID set to the row's IDField; a row that
// fails is rolled back and left, the others go on. Then the view moves off
// the deleted rows.
void DeleteRows(const std::vector<TBookmarkStr>& Rows, TDataSet* View, const char* IDField, TADOQuery* Query);
// The template's name: the menu item's caption without the hot-key marks
// ("&&" is a '&' of the name).
AnsiString TemplateBase(TObject* Sender);

// An import's host in the window: the log pane and the sounds. While an
// import runs the window's commands are disabled (TCommandGuard) and
// clipboard notices are ignored: a modal question inside the import's
// transaction and a long paste's progress window pump the message loop, and a
// second import must not start inside the first.
class TWindowImportHost : public virtual IImportHost {
public:
    explicit TWindowImportHost(TfrmMain* Form) : form_(Form) {}
    // With the name of its items a long import shows its progress window
    // (TProgressPass); Box is the page's box, read-only while it shows.
    TWindowImportHost(TfrmMain* Form, const AnsiString& Items, TCustomEdit* Box)
        : form_(Form), progress_(std::make_unique<TProgressPass>(Items, "Closing when the paste ends", Box)) {}
    void AddToLog(const AnsiString& Line) override { form_->AddToLog(Line); }
    void MakeWayForBox() override {
        form_->FlushLog();
        if (progress_) progress_->MakeWayForBox();
    }
    void Beep(UINT SoundType) override { form_->Beep(SoundType); }
    void BeginItems(int Count) override {
        if (progress_) progress_->Begin(Count);
    }
    void ItemsDone(int Done) override {
        if (progress_) progress_->Done(Done);
    }
    void Working(const AnsiString& What, bool Long) override {
        if (progress_) progress_->Working(What, Long);
    }
    bool StopRequested() override { return progress_ && progress_->Stopped(); }

protected:
    // Sets a box's text; a long one goes in piece by piece while the
    // progress window tells it (What), so the window stays answering.
    void SetBoxText(TMemo* Box, const AnsiString& Text, const AnsiString& What);
    // The box's text (when the import reads the box, not a watched copy); a
    // long one is read a run of lines at a time, the progress window telling
    // What and answering between runs.
    AnsiString ReadBox(const TPasteBox& Box, TMemo* Memo, const AnsiString& What) const;

    TfrmMain* form_;
    std::unique_ptr<TProgressPass> progress_;
};

// A copy of the selected rows' reports to the clipboard: the window's
// commands are off while it runs, its progress window shows once it has run
// for a moment ("Busy copying...") and keeps the window painted (a popup
// menu that chose the command is not left over the grid), and closing it
// stops the copy. A row that fails or a stop is told in the log and the
// clipboard keeps what it held.
class TCopyProgress {
public:
    TCopyProgress(TfrmMain* Form, const AnsiString& Items);
    ~TCopyProgress();
    TCopyProgress(const TCopyProgress&) = delete;
    TCopyProgress& operator=(const TCopyProgress&) = delete;
    TProgressPass& Pass() { return pass_; }
    // After the last row: whether the text is whole; a stop is told.
    bool Finished();

private:
    TfrmMain* form_;
    TCommandGuard guard_;
    TProgressPass pass_;
};

