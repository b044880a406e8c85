/*
 * Keeps its state in three file-scope values shared by the free functions and the guard: the
 * running flag, the close flag and the queue of deferred work. A guard's end clears both flags and
 * enables the commands again before it runs the queue in order.
 */
#include "app/uCommandGuard.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"

namespace {
bool running = false;
bool closeAwaited = false;
std::vector<std::function<void()>> waiting;
}  // namespace

bool CommandRunning() { return running; }
bool CloseAwaitsCommand() { return closeAwaited; }

void AfterCommand(std::function<void()> Work) {
    if (running)
        waiting.push_back(std::move(Work));
    else
        Work();
}

void CloseAfterCommand(std::function<void()> Save) {
    // Set only while a command runs; otherwise Save runs at once and the flag stays false.
    closeAwaited = running;
    AfterCommand(std::move(Save));
}

TCommandGuard::TCommandGuard(TActionList* Actions) {
    running = true;
    for (int i = 0; i < Actions->ActionCount(); ++i)
        if (auto* a = dynamic_cast<TCustomAction*>(Actions->Actions(i)); a && a->Enabled()) {
            a->SetEnabled(false);
            disabled_.push_back(a);
        }
    Screen->SetCursor(crHourGlass);
}

TCommandGuard::~TCommandGuard() {
    Screen->SetCursor(crDefault);
    for (TCustomAction* a : disabled_) a->SetEnabled(true);
    running = false;
    closeAwaited = false;
    std::vector<std::function<void()>> work;
    // The queue is emptied first; since running is already false, work that asks for more work
    // runs it at once.
    work.swap(waiting);
    for (auto& w : work) {
        // A destructor lets nothing escape; the work reports its own failures.
        try {
            w();
        } catch (...) {
            if (Application) Application->HandleException(nullptr);
        }
    }
}
