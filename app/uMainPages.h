#pragma once
// What the sources of the main form's pages share: each page's published
// members (a run of the form's builder, in the page's source), the rows of
// captions and hints its controls take from the language file, and the
// placing of the label bars.
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "app/uImportHost.h"
#include "app/uMain.h"
#include "data/uIniFiles.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPlanetViewPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TPowerPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TSolarSystemPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TSpyPastePageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TCombatViewPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TCombatPastePageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TAllianceViewPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TAlliancePastePageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TPlayerViewPageMembers);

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
AnsiString FieldLabel(TDataSet* DataSet, const char* Field);
void TitlesFromLabels(TDBGridGx* Grid);
// Each view's labels, in the source of its page; the player view takes some
// of the planet view's, which are read first.
void LabelPlanetViewFields(TMyIniFile& Ini);
void LabelCombatViewFields(TMyIniFile& Ini);
void LabelAllianceAndPlayerFields(TMyIniFile& Ini);

// A settings key of "Tesk.ini" read into and written from one edit or check
// box of the main form. Each page keeps its own keys, in the order of the
// file, beside its commands; uMainSettings reads and writes the pages in
// that order, with the shared keys.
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
void ReadPlanetViewSettings(TfrmMain& W, TMyIniFile& Ini);
void WritePlanetViewSettings(TfrmMain& W, TIniFile& Ini);
void ReadSolarSystemSettings(TfrmMain& W, TMyIniFile& Ini);
void WriteSolarSystemSettings(TfrmMain& W, TIniFile& Ini);
void ReadSpyPasteSettings(TfrmMain& W, TMyIniFile& Ini);
void WriteSpyPasteSettings(TfrmMain& W, TIniFile& Ini);
void ReadCombatPasteSettings(TfrmMain& W, TMyIniFile& Ini);
void WriteCombatPasteSettings(TfrmMain& W, TIniFile& Ini);
void ReadPowerSettings(TfrmMain& W, TMyIniFile& Ini);
void WritePowerSettings(TfrmMain& W, TIniFile& Ini);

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
    void AddToLog(const AnsiString& Line) override { form_->AddToLog(Line); }
    void MakeWayForBox() override { form_->FlushLog(); }
    void Beep(UINT SoundType) override { form_->Beep(SoundType); }

protected:
    TfrmMain* form_;
};
