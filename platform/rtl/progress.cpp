#include "platform/rtl/progress.h"

#include <utility>

namespace rtl {

namespace {
ProgressHook& hook() {
    static ProgressHook h;
    return h;
}
void notify(const ProgressState& s) {
    if (hook()) hook()(s);
}
} // namespace

ProgressHook SetProgressHook(ProgressHook h) {
    ProgressHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

Progress::Progress(std::string what, int total) {
    state_.what = std::move(what);
    state_.total = total;
    notify(state_);
}

Progress::~Progress() {
    state_.phase = ProgressState::Phase::End;
    try {
        notify(state_);
    } catch (...) { // a hook that fails at the end changes nothing of the work's outcome
    }
}

void Progress::Step(int done) {
    state_.phase = ProgressState::Phase::Step;
    state_.done = done;
    notify(state_);
}

} // namespace rtl
