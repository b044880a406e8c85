#include "platform/gui/Platform.h"

#include <QApplication>
#include <QThread>

#include "platform/gui/ClipboardWatch.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Services.h"
#include "platform/gui/WinApi_p.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// Counts the events it is delivering on the GUI thread, so that the loop
// knows when none of its handlers is on the stack. Qt calls notify on every
// thread that delivers events; only the GUI thread's deliveries can hold our
// windows, and only that thread touches the count.
class TNativeApplication final : public QApplication {
public:
    TNativeApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* Receiver, QEvent* Event) override {
        if (QThread::currentThread() != thread()) return QApplication::notify(Receiver, Event);
        TValueRestorer<int> delivering(delivering_, delivering_ + 1);
        return QApplication::notify(Receiver, Event);
    }
    // Asked on the GUI thread only.
    bool Delivering() const { return delivering_ > 0; }

private:
    int delivering_ = 0;
};

}  // namespace

bool NativeDeliveryKnown() { return dynamic_cast<TNativeApplication*>(QCoreApplication::instance()) != nullptr; }

bool DeliveringNativeEvent() {
    auto* app = dynamic_cast<TNativeApplication*>(QCoreApplication::instance());
    return app && app->Delivering();
}

void PlatformInitialize(int& argc, char** argv) {
    if (!QCoreApplication::instance()) {
        static QApplication* app = new TNativeApplication(argc, argv);
        (void)app;
    }
    InitializeForms();
}

void PlatformUseNativeServices() {
    UseNativeServices();
    UseSystemClipboard();
}
