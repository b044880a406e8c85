/*
 * Reads the language files and puts their words on the dialogs and boxes. Each applier builds one
 * TDialogTexts for its form. That reader reads every key from one section, sets captions and hints
 * on controls found by name, and ends its write-backs when the applier returns. ListLanguages and
 * LanguageFileName map between file names and language names. The message builders return the text
 * of a box about a language file, and the missing-key and not-a-file messages end with the same
 * termination notice. TfrmLanguage lists the files and hands the picked name back through its
 * Language field.
 */
#include "app/uLanguage.h"

#include <algorithm>
#include <filesystem>

#include "app/uCaptionFit.h"
#include "data/uDatamodule.h"
#include "data/uIniFiles.h"
#include "data/uSelectDB.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ValEdit.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Resources.h"
#include "text/UtFileUtils.h"

namespace {

// Every dialog key is looked up under this section, exactly as written here.
constexpr const char* Interfase = "Interfase";

// rfind from position 0 only tests a match at the start, so nothing further is scanned. "ihLangOk"
// with "ih" gives 0, which is true.
bool StartsWith(const AnsiString& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The language shipped with the program, whose words a dialog shows while
// no language is chosen.
constexpr const char* ShippedLanguage = "English";

// A dialog's reader: opens the file, applies and closes it; what is missing
// is written back, in one write when the reader goes, and forgotten. With no
// language chosen yet it reads the shipped language's file as it is and
// writes nothing anywhere; nor does it into a file that is no text.
class TDialogTexts {
public:
    // An empty Language opens the shipped file but makes the reader read-only.
    TDialogTexts(TForm* Form, const AnsiString& Language)
        : form_(Form),
          ini_(LanguageFileName(Language.empty() ? AnsiString(ShippedLanguage) : Language)),
          readOnly_(Language.empty()) {
        // This is set before HoldsText and any read, so a UTF-8 file is judged and read as UTF-8.
        ini_.SetDetectUtf8(true);
        // A file that is no text gets no write-backs even when a language is chosen.
        readOnly_ = readOnly_ || !ini_.HoldsText();
        // Begun only when writing. The destructor pairs it with EndWriteBacks, so the missing keys
        // go out in one write.
        if (!readOnly_) ini_.BeginUpdate();
    }
    ~TDialogTexts() {
        // Ends only what the constructor began, because a read-only reader never began an update.
        if (!readOnly_) ini_.EndWriteBacks();
    }
    // A copy would run EndWriteBacks a second time for the one BeginUpdate.
    TDialogTexts(const TDialogTexts&) = delete;
    TDialogTexts& operator=(const TDialogTexts&) = delete;

    // The writing path uses TMyIniFile::ReadString. The read-only path calls the base
    // TIniFile::ReadString by name with "" and substitutes Default itself, so an empty value also
    // gives Default. For example, "iLangOk" absent from the shipped file reads as "Ok".
    AnsiString Read(const char* Key, const char* Default = "") {
        if (!readOnly_) return ini_.ReadString(Interfase, Key, Default);
        AnsiString text = ini_.TIniFile::ReadString(Interfase, Key, "");
        return text.empty() ? AnsiString(Default) : text;
    }
    // The hint key has no default, so a missing hint leaves the hint empty.
    void FormCaption(const char* Key, const char* Default, const char* HintKey) {
        form_->SetCaption(Read(Key, Default));
        form_->SetHint(Read(HintKey));
    }
    // A control (or action) found by name: its caption, then its hint.
    void Caption(const char* Name, const char* Key, const char* Default) {
        // The key is read whether or not the form holds the control. A component that is not a
        // TControl gets nothing.
        AnsiString text = Read(Key, Default);
        if (auto* c = dynamic_cast<TControl*>(form_->FindComponent(Name))) c->SetCaption(text);
    }
    void Hint(const char* Name, const char* Key, const char* Default = "") {
        AnsiString text = Read(Key, Default);
        if (auto* c = dynamic_cast<TControl*>(form_->FindComponent(Name))) c->SetHint(text);
    }
    template <class T>
    T* Find(const char* Name) {
        // Null when no component has that name or it is not a T.
        return dynamic_cast<T*>(form_->FindComponent(Name));
    }

private:
    // The form the texts go to. The reader only uses it.
    TForm* form_;
    TMyIniFile ini_;
    // True for the shipped file read without a choice, or for a file that is no text.
    bool readOnly_;
};

}  // namespace

// The program folder, the title and the "lng" extension.
AnsiString LanguageFileName(const AnsiString& Language) { return FileOfTitle(ProgramFolder(), Language, "lng"); }

void ListLanguages(TStrings* Names) {
    std::vector<AnsiString> found;
    std::error_code ec;
    // Errors go to ec, so an unreadable folder ends the loop and lists nothing instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder().c_str(), ec)) {
        // Folders and other non-regular entries are skipped.
        if (!entry.is_regular_file(ec)) continue;
        AnsiString name = entry.path().filename().string();
        // A file named ".lng" alone names no language.
        if (name.size() > 4 && SameText(name.substr(name.size() - 4), ".lng"))
            found.push_back(name.substr(0, name.size() - 4));
    }
    // The folder's own order differs between file systems; name order is stable.
    std::sort(found.begin(), found.end());
    // Names are appended to whatever Names already holds. "Deutsch.LNG" is added as "Deutsch".
    for (const AnsiString& n : found) Names->Add(FileNameAsText(n));
}

bool IsOptionalLanguageKey(const AnsiString& Key) {
    // Checked before the prefixes because "ahImportData" starts with "ah".
    if (Key == "ahImportData") return false;
    if (StartsWith(Key, "ih") || StartsWith(Key, "mh") || StartsWith(Key, "ah")) return true;
    // Only three-letter keys count here: "m3h" is optional, while "m7h" and "m3hx" are not.
    return Key.size() == 3 && Key[0] == 'm' && Key[1] >= '1' && Key[1] <= '6' && Key[2] == 'h';
}

AnsiString ReadLanguageKey(TMyIniFile& Ini, const AnsiString& Section, const AnsiString& Key,
                           const AnsiString& Default) {
    // Optional keys go through ReadOptionalString, required ones through ReadString, both with the
    // same Default.
    return IsOptionalLanguageKey(Key) ? Ini.ReadOptionalString(Section, Key, Default)
                                      : Ini.ReadString(Section, Key, Default);
}

AnsiString LostLettersMessage(TIniFile& Ini) {
    // Only the file's name, with no folder, goes into the message.
    const AnsiString file = FileNameAsText(std::filesystem::path(Ini.FileName().c_str()).filename().string());
    // Bytes of the code page behind a UTF-8 mark read as "?" everywhere:
    // what is wrong is the file's encoding, not the code page.
    if (const int line = Ini.FirstLineNotUtf8(); line > 0)
        return Format("%s is not valid UTF-8, though it starts with the UTF-8 mark: line %d is the first that is not",
                      {file, line});
    // Filled by the reader with the "[Section] Key" of each value that lost letters.
    TStringList keys;
    Ini.ReadKeysWithLostLetters(&keys);
    // An empty result means the file needs no box.
    if (keys.Count() == 0) return "";
    AnsiString text = Format("%s holds letters that code page %d cannot show; they read as \"?\" in",
                             {file, CodePage::Active().Number()});
    // The keys are joined with ", " after one blank, so keys A and B end the text "... in A, B".
    for (int i = 0; i < keys.Count(); ++i) text += (i == 0 ? " " : ", ") + keys[i];
    return text;
}

namespace {

AnsiString LanguageFileTitle(TIniFile& Ini) {
    return FileNameAsText(std::filesystem::path(Ini.FileName().c_str()).filename().string());
}

// Each "\r" starts a new line in the box that shows the text.
AnsiString TerminationNotice(TIniFile& Ini) {
    return "\rPlease download the latest version of " + LanguageFileTitle(Ini) +
           "\ror translate the missing strings yourself.\r\rTesk will now be terminated";
}

}  // namespace

AnsiString MissingLanguageKeysMessage(TMyIniFile& Ini) {
    // Nothing missing gives an empty text, which callers can take as "no box".
    if (Ini.GetMissingCount() == 0) return "";
    AnsiString text;
    TStrings* missing = Ini.GetMissingList();
    // Each missing entry gets its own line before the notice.
    for (int i = 0; i < missing->Count(); ++i) text += missing->Strings(i) + "\r";
    return text + TerminationNotice(Ini);
}

AnsiString NotALanguageFileMessage(TIniFile& Ini) {
    // Names the code page that was tried along with UTF-8.
    return Format("%s holds no words: it is not text, neither in UTF-8 nor in code page %d\r",
                  {LanguageFileTitle(Ini), CodePage::Active().Number()}) +
           TerminationNotice(Ini);
}

// ---------------------------------------------------------------- chooser
TESK_PUBLISHED(TfrmLanguage) {
    // These names must match the form resource's component names, so that ReadComponentResource in
    // the constructor can fill the fields.
    Field("cmbLanguage", &T::cmbLanguage);
    Field("btnOk", &T::btnOk);
    Field("btnCancel", &T::btnCancel);
    Field("alLanguage", &T::alLanguage);
    Field("actOk", &T::actOk);
    Field("actCancel", &T::actCancel);
    // The handler names bind the resource's action events to these methods.
    Handler("actOkExecute", &T::actOkExecute);
    Handler("actCancelExecute", &T::actCancelExecute);
}

// The fields stay null until ReadComponentResource fills them here.
TfrmLanguage::TfrmLanguage(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }

void TfrmLanguage::actOkExecute(TObject*) {
    int i = cmbLanguage->ItemIndex();
    // With nothing selected, OK leaves Language unchanged and the dialog stays open.
    if (i < 0) return;
    Language = cmbLanguage->Items()->Strings(i);
    SetModalResult(mrOk);
}

void TfrmLanguage::actCancelExecute(TObject*) { SetModalResult(mrCancel); }

void TfrmLanguage::ListChoices(const AnsiString& Current) {
    ListLanguages(cmbLanguage->Items());
    // A Current with no file makes IndexOf return -1. Nothing is then selected, and OK does
    // nothing until the user picks a language.
    cmbLanguage->SetItemIndex(cmbLanguage->Items()->IndexOf(Current.empty() ? AnsiString(ShippedLanguage) : Current));
}

// ---------------------------------------------------------------- appliers
void ApplyLanguageToLanguageForm(TfrmLanguage* Form, const AnsiString& Language) {
    // t lives until the applier returns, so its write-backs happen there.
    TDialogTexts t(Form, Language);
    t.FormCaption("ifrmLangName", "Select your language", "ihfrmLangName");
    // The actions are set directly, because TDialogTexts::Caption only finds TControls.
    Form->actCancel->SetCaption(t.Read("iLangCancel", "Cancel"));
    Form->actCancel->SetHint(t.Read("ihLangCancel"));
    Form->actOk->SetCaption(t.Read("iLangOk", "Ok"));
    Form->actOk->SetHint(t.Read("ihLangOk"));
}

void ApplyLanguageToSelectDBForm(TfrmSelectDB* Form, const AnsiString& Language) {
    TDialogTexts t(Form, Language);
    t.FormCaption("ifrmSelectDBName", "User Selected", "ihfrmSelectDBName");
    // Each entry pairs a key and its default with the field name that both the dataset field and
    // the grid column carry.
    struct { const char* Key; const char* Default; const char* Field; } labels[] = {
        {"ifrmSelectDBGN", "GroupName", "GroupName"},
        {"ifrmSelectDBGU", "UserName", "GroupUser"},
        {"ifrmSelectDBGP", "Path", "GroupPath"}};
    for (const auto& l : labels) {
        AnsiString text = t.Read(l.Key, l.Default);
        // Without dmMain only the grid titles change.
        if (dmMain)
            if (TField* f = dmMain->viewGroup->FindField(l.Field)) f->SetDisplayLabel(text);
        TDBGridColumnsGx* columns = Form->grdSelectDB->Columns();
        for (int i = 0; i < columns->Count(); ++i)
            if (SameText(columns->Items(i)->FieldName(), l.Field)) columns->Items(i)->Title()->SetCaption(text);
    }
    t.Caption("btnCancel", "ifrmSelectDBCancel", "Cancel");
    t.Hint("btnCancel", "ihfrmSelectDBCancel");
    t.Caption("btnOk", "ifrmSelectDBOk", "Ok");
    t.Hint("btnOk", "ihfrmSelectDBOk");
}

void ApplyLanguageToReportForm(TForm* Form, const AnsiString& Language) {
    TDialogTexts t(Form, Language);
    t.FormCaption("ifrmShowReportName", "Report", "ihfrmShowReportName");
    t.Caption("cbxCopyToClipboard", "ifrmShowReportClipboard", "Copy report to clipboard");
    t.Hint("cbxCopyToClipboard", "ihfrmShowReportClipBoard");
    t.Caption("btnClose", "ifrmShowReportCancel", "Cancel");
    t.Hint("btnClose", "ihfrmShowReportCancel");
    // This runs after every caption is set, so it sees the final texts.
    FitButtonCaptions(Form);
}

void ApplyLanguageToFindForm(TForm* Form, const AnsiString& Language) {
    TDialogTexts t(Form, Language);
    t.FormCaption("ifrmFindName", "Find", "ihfrmFindName");
    t.Caption("lblValue", "ifrmFindValue", "Value");
    t.Caption("grpField", "ifrmFindgrpField", "Field");
    const char* items[][2] = {{"ifrmFindgrpField1", "Alliance"}, {"ifrmFindgrpField2", "Player"},
                              {"ifrmFindgrpField3", "Planet"}, {"ifrmFindgrpField4", "Coordinates"}};
    auto* group = t.Find<TRadioGroup>("grpField");
    // The bound of 4 matches the table. Each item is read even when the group has fewer items, and
    // the extra texts are dropped.
    for (int i = 0; i < 4; ++i) {
        AnsiString text = t.Read(items[i][0], items[i][1]);
        if (group && i < group->Items()->Count()) group->Items()->SetStrings(i, text);
    }
    t.Caption("cbxClearFilter", "ifrmFindClearFlt", "Clear filter");
    t.Hint("cbxClearFilter", "ihfrmFindClearFlt", "Clear filter");
    t.Caption("btnCancel", "ifrmFindCancel", "Cancel");
    t.Hint("btnCancel", "ihfrmFindCancel", "Cancel");
    t.Caption("btnFind", "ifrmFindFind", "Find");
    t.Hint("btnFind", "ihfrmFindFind", "Find");
    FitButtonCaptions(Form);
}

void ApplyLanguageToFilterEditor(TForm* Form, const AnsiString& Language) {
    TDialogTexts t(Form, Language);
    t.FormCaption("ifrmFltEditName", "Edit filters", "ihfrmFltEditName");
    t.Caption("grpFields", "iFltEditgrpField", "Fields");
    t.Hint("grpFields", "ihFltEditgrpField");
    t.Caption("grpOperators", "iFltEditgrpOperators", "Operators / Variables");
    t.Hint("grpOperators", "ihFltEditgrpOperators");
    t.Caption("btnNew", "iFltEditNew", "&New");
    t.Hint("btnNew", "ihFltEditNew");
    t.Caption("btnDelete", "iFltEditDel", "&Delete");
    t.Hint("btnDelete", "ihFltEditDel");
    t.Caption("btnCopy", "iFltEditCopy", "&Copy");
    t.Hint("btnCopy", "ihFltEditCopy");
    t.Caption("btnCancel", "iFltEditCancel", "Cancel");
    t.Hint("btnCancel", "ihFltEditCancel");
    t.Caption("btnOk", "iFltEditOk", "Ok");
    t.Hint("btnOk", "ihFltEditOk");
    // The titles are read before the lists are looked up, so their keys are read even on a form
    // without them.
    AnsiString ratingTitles[2] = {t.Read("ihFltEditTitleRating1", "Description"), t.Read("ihFltEditTitleRating2", "Rating")};
    AnsiString filterTitles[2] = {t.Read("ihFltEditTitleFilter1", "Name"), t.Read("ihFltEditTitleFilter2", "Filter")};
    if (auto* ratings = t.Find<TValueListEditor>("lstRatings")) {
        // Cleared first, so applying a language again replaces the titles instead of adding more.
        ratings->TitleCaptions()->Clear();
        ratings->TitleCaptions()->Add(ratingTitles[0]);
        ratings->TitleCaptions()->Add(ratingTitles[1]);
        // The five rating names in code order, each with its code.
        static const int names[5] = {0, 1, 2, 4, 6};
        TStringList legend;
        for (int code = 0; code < 5; ++code)
            legend.Add((dmMain ? dmMain->RatingCaptions[names[code]] : AnsiString()) + "=" + std::to_string(code));
        // The legend replaces the list's contents as a whole.
        ratings->SetStrings(&legend);
    }
    if (auto* filters = t.Find<TValueListEditor>("lstFilters")) {
        // Cleared for the same reason as the rating titles.
        filters->TitleCaptions()->Clear();
        filters->TitleCaptions()->Add(filterTitles[0]);
        filters->TitleCaptions()->Add(filterTitles[1]);
    }
}
