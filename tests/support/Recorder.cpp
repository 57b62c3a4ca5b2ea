#include "support/Recorder.h"

namespace tgtest {

tg::Routine Recorder::Waiter() {
    note("wait");
    co_await tg::seconds(2.0);
    note("waited");
}

tg::Routine Recorder::RealWaiter() {
    note("realwait");
    co_await tg::realSeconds(1.0);
    note("realwaited");
}

void Recorder::describe(tg::Schema<Recorder>& s) {
    s.field("Label", &Recorder::Label);
    s.field("Calls", &Recorder::Calls);
    s.field("Other", &Recorder::Other);
    s.field("Others", &Recorder::Others);
    s.operation("Ping", &Recorder::Ping);
    s.operation("Count", &Recorder::Count);
    s.operation("Hit", &Recorder::Hit);
    s.routine("Waiter", &Recorder::Waiter);
    s.routine("RealWaiter", &Recorder::RealWaiter);
    s.message("OnPing", &Recorder::Ping);
    s.message("OnHit", &Recorder::Hit);
}

void Quiet::describe(tg::Schema<Quiet>& s) {
    s.field("Label", &Quiet::Label);
    s.operation("Ping", &Quiet::Ping);
}

}  // namespace tgtest
