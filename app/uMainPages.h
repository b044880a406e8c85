#pragma once
// What the sources of the main form's pages share: each page's published
// members (a run of the form's builder, in the page's source), the rows of
// captions and hints its controls take from the language file, and the
// placing of the label bars.
#include <initializer_list>

#include "app/uImportHost.h"
#include "app/uMain.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPowerPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TSolarSystemPageMembers);
TESK_PUBLISHED_RUN_DECL(TfrmMain, TSpyPastePageMembers);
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
void LabelAllianceAndPlayerFields(TMyIniFile& Ini);

// An import's host in the window: the log pane and the sounds.
class TWindowImportHost : public virtual IImportHost {
public:
    explicit TWindowImportHost(TfrmMain* Form) : form_(Form) {}
    void AddToLog(const AnsiString& Line) override { form_->AddToLog(Line); }
    void ShowHeldLog() override { form_->FlushLog(); }
    void Beep(UINT SoundType) override { form_->Beep(SoundType); }

protected:
    TfrmMain* form_;
};
