#pragma once
// Drives something that runs a loop of the desktop's own (a shown menu, a
// message box, a file dialog) from inside that loop. The poll's timer and its
// connection live in the caller's frame, so nothing of them can act once the
// call has returned, however soon or late the loop ended: a test never leaves
// a callback that fires in a later test.
#include <QObject>
#include <QTimer>
#include <functional>

// Runs Open; while it runs, inside any loop it enters, Poll is called every
// few milliseconds until it answers true. After Polls calls without that
// answer, Late is called in its place on every tick (to close what is still
// open), so a test never waits for a user. The limit counts the poll's turns,
// not time: while a slow machine is still building the window no turn comes.
inline void PollWhileRunning(const std::function<bool()>& Poll, const std::function<void()>& Open,
                             const std::function<void()>& Late = nullptr, int Polls = 2000) {
    QTimer poll;
    int turns = 0;
    bool busy = false;  // a step that runs a loop of its own is not polled again from inside it
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (busy) return;
        busy = true;
        if (turns++ < Polls) {
            if (Poll()) poll.stop();
        } else if (Late) {
            Late();
        }
        busy = false;
    });
    poll.start(5);
    Open();
}
