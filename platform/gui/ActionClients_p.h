#pragma once
// What the controls that can be linked to an action share: making and
// dropping the link, and the properties they take from the action.
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"

// Links Client to Value through Link, made by MakeLink when there is none
// yet; a null Value drops the link. Answers whether Client has an action now.
template <class TMakeLink>
bool LinkClientToAction(TControl* Client, TControlActionLink*& Link, TBasicAction* Value, TMakeLink MakeLink) {
    if (!Value) {
        delete Link;
        Link = nullptr;
        return false;
    }
    if (!Link) Link = MakeLink();
    Link->SetAction(Value);
    Value->FreeNotification(Client);
    return true;
}

// The caption, enabled state, hint and visibility Client takes from Action;
// with CheckDefaults only those still at their defaults.
inline void TakeActionProperties(TControl* Client, TCustomAction* Action, bool CheckDefaults) {
    if (!CheckDefaults || Client->Caption().empty()) Client->SetCaption(Action->Caption());
    if (!CheckDefaults || Client->Enabled()) Client->SetEnabled(Action->Enabled());
    if (!CheckDefaults || Client->Hint().empty()) Client->SetHint(Action->Hint());
    if (!CheckDefaults || Client->Visible()) Client->SetVisible(Action->Visible());
}

// The action Link points at, if any.
inline TBasicAction* LinkedAction(const TControlActionLink* Link) { return Link ? Link->Action() : nullptr; }
