/*
 * Keeps one dialog service and one system service in function-local statics, starting with the
 * scripted and recording ones, and routes the program's message-box, beep and browser calls
 * through whichever is installed. MessageDlg and MessageBox each build a TMessageDlgRequest (text
 * cut to a readable length, caption, icon type, button set, default and cancel buttons), cancel
 * any mouse capture, then hand the request to DialogService(). Setting a service to null installs
 * a fresh scripted or recording one, so DialogService() and SystemService() never dereference a
 * null pointer.
 */
#include "platform/gui/Services.h"

#include <string_view>

#include "platform/gui/Forms.h"

namespace {

std::shared_ptr<IDialogService>& DialogSlot() {
    static std::shared_ptr<IDialogService> service = std::make_shared<TScriptedDialogService>();
    return service;
}

std::shared_ptr<ISystemService>& SystemSlot() {
    static std::shared_ptr<ISystemService> service = std::make_shared<TRecordingSystemService>();
    return service;
}

// The button Enter answers with: OK if shown, else Yes, else Retry; mbAbortRetryIgnore, for one,
// has neither OK nor Yes and gets mbRetry.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
    if (HasButton(buttons, mbOK)) return mbOK;
    if (HasButton(buttons, mbYes)) return mbYes;
    return mbRetry;
}

// The button the box answers with when closed: Cancel, else No, else OK; mbYesNo gives mbNo, and
// mbAbortRetryIgnore, having neither, gives mbOK.
TMsgDlgBtn CancelButtonOf(TMsgDlgButtons buttons) {
    if (HasButton(buttons, mbCancel)) return mbCancel;
    if (HasButton(buttons, mbNo)) return mbNo;
    return mbOK;
}

}  // namespace

// Help, like any value outside the listed buttons, maps to 0.
int ModalResultOfButton(TMsgDlgBtn Button) {
    switch (Button) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        default: return 0;
    }
}

// Indexed by the enum's value, so the order of the array must follow TMsgDlgBtn's declaration; '&'
// marks the letter that answers for the button.
AnsiString ButtonCaption(TMsgDlgBtn Button) {
    static const char* const captions[] = {"&Yes", "&No",  "OK",   "Cancel",     "&Abort", "&Retry",
                                           "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
    return captions[Button];
}

AnsiString DialogTypeCaption(TMsgDlgType Type) {
    switch (Type) {
        case mtWarning: return "Warning";
        case mtError: return "Error";
        case mtInformation: return "Information";
        case mtConfirmation: return "Confirm";
        // mtCustom lands here: the application's title, or an empty caption when there is no
        // Application yet.
        default: return Application ? Application->Title() : AnsiString();
    }
}

IDialogService& DialogService() { return *DialogSlot(); }

void SetDialogService(std::shared_ptr<IDialogService> Service) {
    // A null service installs a new scripted one, so answers queued on, and requests kept by, an
    // earlier scripted service are not carried over.
    DialogSlot() = Service ? std::move(Service) : std::make_shared<TScriptedDialogService>();
}

ISystemService& SystemService() { return *SystemSlot(); }

void SetSystemService(std::shared_ptr<ISystemService> Service) {
    SystemSlot() = Service ? std::move(Service) : std::make_shared<TRecordingSystemService>();
}

// Every request is kept before it is answered; queued answers go out first in, first out, and once
// they run out the default button's modal result answers, e.g. mbOK gives mrOk.
int TScriptedDialogService::MessageDialog(const TMessageDlgRequest& Request) {
    Messages.push_back(Request);
    if (!answers_.empty()) {
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return ModalResultOfButton(Request.DefaultButton);
}

bool TScriptedDialogService::FileDialog(TFileDialogRequest& Request) {
    // The request is kept as it arrived, before the file is written into it; an exhausted queue or
    // a queued empty name cancels and leaves the request as it was.
    FileDialogs.push_back(Request);
    if (files_.empty()) return false;
    AnsiString file = files_.front();
    files_.pop_front();
    if (file.empty()) return false;
    Request.FileName = file;
    Request.Files = {file};
    return true;
}

namespace {

// A value quoted whole (a path, a setting a megabyte long) would keep the box
// laying its text out for seconds and show nothing readable.
AnsiString ReadableMessageText(const AnsiString& Text) { return CutLongRuns(Text, 100, 10000); }

}  // namespace

int MessageDlg(const AnsiString& Caption, const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    TMessageDlgRequest r;
    r.Text = ReadableMessageText(Msg);
    // An empty caption takes the dialog type's, e.g. mtError shows "Error" and mtCustom the
    // application's title.
    r.Caption = Caption.empty() ? DialogTypeCaption(DlgType) : Caption;
    r.Type = DlgType;
    r.Buttons = Buttons;
    r.DefaultButton = DefaultButtonOf(Buttons);
    r.CancelButton = CancelButtonOf(Buttons);
    // The box is modal: a mouse capture would keep the clicks from it.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    return DialogService().MessageDialog(r);
}

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    return MessageDlg(AnsiString(), Msg, DlgType, Buttons);
}

void ShowMessage(const AnsiString& Msg) {
    MessageDlg(Application ? Application->Title() : AnsiString(), Msg, mtCustom, MsgDlgButtons({mbOK}));
}

int MessageBox(HWND, const char* Text, const char* Caption, UINT Type) {
    TMessageDlgRequest r;
    // A null text shows an empty box and a null caption shows "Error"; icon bits outside the four
    // known ones give a box without an icon.
    r.Text = ReadableMessageText(Text ? Text : "");
    r.Caption = Caption ? Caption : "Error";
    switch (Type & MB_ICONMASK) {
        case MB_ICONHAND: r.Type = mtError; break;
        case MB_ICONQUESTION: r.Type = mtConfirmation; break;
        case MB_ICONEXCLAMATION: r.Type = mtWarning; break;
        case MB_ICONASTERISK: r.Type = mtInformation; break;
        default: r.Type = mtCustom; break;
    }
    std::vector<TMsgDlgBtn> order;
    switch (Type & MB_TYPEMASK) {
        case MB_OKCANCEL: order = {mbOK, mbCancel}; break;
        case MB_ABORTRETRYIGNORE: order = {mbAbort, mbRetry, mbIgnore}; break;
        case MB_YESNOCANCEL: order = {mbYes, mbNo, mbCancel}; break;
        case MB_YESNO: order = {mbYes, mbNo}; break;
        case MB_RETRYCANCEL: order = {mbRetry, mbCancel}; break;
        default: order = {mbOK}; break;
    }
    for (TMsgDlgBtn b : order) r.Buttons = static_cast<TMsgDlgButtons>(r.Buttons | (1u << b));
    // The default-button bits shifted down give an index into the shown buttons: MB_DEFBUTTON2
    // gives 1, so MB_YESNOCANCEL defaults to mbNo; an index past the last button falls back to the
    // first.
    size_t def = (Type & MB_DEFMASK) >> 8;
    r.DefaultButton = order[def < order.size() ? def : 0];
    // Cancel if shown; a lone OK answers OK; otherwise the last button, e.g. MB_YESNO closes as
    // mbNo and MB_ABORTRETRYIGNORE as mbIgnore.
    r.CancelButton = HasButton(r.Buttons, mbCancel) ? mbCancel : (order.size() == 1 ? mbOK : order.back());
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    return DialogService().MessageDialog(r);
}

BOOL MessageBeep(UINT Type) {
    // The beep type is passed on to the service, and the call reports success whatever the service
    // does.
    SystemService().Beep(Type);
    return 1;
}

intptr_t ShellExecute(HWND, const char* Operation, const char* File, const char*, const char*, int) {
    AnsiString op = Operation ? Operation : "open";
    // Only "open", an empty verb or a null one is carried out; a null file or another verb answers
    // 2, and the service's answer picks 42 (above 32, success) or 2.
    if (!File || (op != "open" && !op.empty())) return 2;  // ERROR_FILE_NOT_FOUND
    return SystemService().OpenUrl(File) ? 42 : 2;
}

bool OpenWebPage(const AnsiString& Url) { return SystemService().OpenUrl(Url); }
