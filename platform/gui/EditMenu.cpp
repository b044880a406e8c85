// The desktop's edit menu for the platform's text boxes.
#include "platform/gui/EditMenu.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Controls_p.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// The menu's words, the one place they are kept, and the message each item
// sends; a message of 0 is a line.
struct TEditCommand {
    const char* Caption;
    UINT Msg;
};
constexpr TEditCommand kEditCommands[] = {
    {"&Undo", WM_UNDO},   {"-", 0},
    {"Cu&t", WM_CUT},     {"&Copy", WM_COPY},
    {"&Paste", WM_PASTE}, {"&Delete", WM_CLEAR},
    {"-", 0},             {"Select &All", EM_SETSEL},
};

// What each command may do now, from the box's answers.
bool CanRun(UINT Msg, TWinControl* Edit, TEditMenuState State) {
    DWORD start = 0, end = 0;
    Edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool selected = end > start;
    switch (Msg) {
        case WM_UNDO: return !State.ReadOnly && Edit->Perform(EM_CANUNDO, 0, 0) != 0;
        case WM_CUT: return selected && !State.ReadOnly && !State.Concealed;
        case WM_COPY: return selected && !State.Concealed;
        case WM_PASTE: return !State.ReadOnly && Clipboard()->HasFormat(CF_TEXT);
        case WM_CLEAR: return selected && !State.ReadOnly;
        case EM_SETSEL: {
            const auto length = static_cast<DWORD>(Edit->Perform(WM_GETTEXTLENGTH, 0, 0));
            return start != 0 || end != length;
        }
        default: return false;
    }
}

// Sends the chosen item's message to the box the menu was opened on, unless
// that box is gone by then.
class TEditMenuCommands {
public:
    explicit TEditMenuCommands(TPopupMenu* Menu) : menu_(Menu) {}
    void Click(TObject* Sender) {
        auto* edit = dynamic_cast<TControl*>(menu_->PopupComponent());
        auto* item = static_cast<TMenuItem*>(Sender);
        if (!edit) return;
        const auto msg = static_cast<UINT>(item->Tag());
        if (msg == EM_SETSEL) edit->Perform(EM_SETSEL, 0, -1);
        else edit->Perform(msg, 0, 0);
    }

private:
    TPopupMenu* menu_;
};

void ShowEditMenu(TWinControl* Edit, TPoint ScreenPos, TEditMenuState State) {
    auto* menu = new TPopupMenu(nullptr);
    TScopeGuard freeMenu([menu] { FreeObject(menu); });
    TEditMenuCommands commands(menu);
    for (const TEditCommand& c : kEditCommands) {
        if (c.Msg == 0) {
            menu->Items()->Add(NewLine());
            continue;
        }
        TMenuItem* item = NewItem(c.Caption, 0, false, CanRun(c.Msg, Edit, State),
                                  MakeEvent(&commands, &TEditMenuCommands::Click), 0, AnsiString());
        item->SetTag(static_cast<intptr_t>(c.Msg));
        menu->Items()->Add(item);
    }
    menu->SetPopupComponent(Edit);
    menu->Popup(ScreenPos.X, ScreenPos.Y);
}

}  // namespace

void EditContextMenu(TWinControl* Edit, TMessage& Message, TEditMenuState State) {
    if (TWinControl* parent = Edit->Parent()) {
        Message.Result = parent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
        if (Message.Result) return;
    }
    TPoint pos = MessagePoint(Message);
    if (pos.X == -1 && pos.Y == -1) pos = Edit->ClientToScreen(TPoint(Edit->ClientWidth() / 2, Edit->ClientHeight() / 2));
    ShowEditMenu(Edit, pos, State);
    Message.Result = 1;
}
