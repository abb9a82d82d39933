/*
 * Keeps the current widget set in one process-wide pointer, null at first; the caller retains
 * ownership.
 */
#include "platform/vcl/peer.h"

namespace vcl {

namespace {

IWidgetSet*& installed() {
    static IWidgetSet* set = nullptr;
    return set;
}

} // namespace

IWidgetSet* SetWidgetSet(IWidgetSet* widgetSet) {
    IWidgetSet* previous = installed();
    installed() = widgetSet;
    return previous;
}

IWidgetSet* WidgetSet() {
    return installed();
}

} // namespace vcl
