/*
 * Turns a click on the picker into a date text: a pending answer from the host wins, then the
 * process-wide calendar driver, and otherwise the result is the unknown marker. PickDate stores
 * its answer and runs Click itself, which consumes it.
 */
#include "platform/runtime/jxfecha.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace runtime {

namespace {

TCalendarDriver& calendarDriver() {
    static TCalendarDriver driver;
    return driver;
}

} // namespace

TCalendarDriver SetCalendarDriver(TCalendarDriver driver) {
    TCalendarDriver previous = std::move(calendarDriver());
    calendarDriver() = std::move(driver);
    return previous;
}

void TJxFecha::PickDate(const std::string& dateText) {
    std::string text = rtl::Trim(dateText);
    // The marker is accepted in any letter case but stored in the constant's own spelling, because
    // Click compares fecha_ with it exactly.
    if (rtl::SameText(text, kFechaDesconocida)) {
        text = kFechaDesconocida;
    } else {
        rtl::TDateTime dt = 0;
        if (!rtl::TryStrToDate(text, dt))
            throw rtl::EConvertError("\"" + text + "\" no es una fecha válida (formato " +
                                     rtl::FormatSettings().ShortDateFormat + ")");
        text = rtl::DateToStr(dt);
    }
    answered_ = true;
    answer_ = text;
    Click();
}

void TJxFecha::Click() {
    // The calendar: the host's answer when it gave one, otherwise the screen's calendar, else no pick.
    if (answered_) {
        fecha_ = answer_;
    } else if (calendarDriver()) {
        rtl::TDateTime start = 0;
        const bool fromEdit = EditFecha && rtl::TryStrToDate(rtl::Trim(EditFecha->Text()), start);
        if (!fromEdit && (fecha_ == kFechaDesconocida || !rtl::TryStrToDate(fecha_, start))) start = 0;
        rtl::TDateTime picked = start;
        // The copy keeps the callable alive if the driver installs another one while it runs.
        TCalendarDriver driver = calendarDriver();
        fecha_ = driver(*this, picked) ? rtl::DateToStr(picked) : std::string(kFechaDesconocida);
    } else {
        fecha_ = kFechaDesconocida;
    }
    // Cleared before the inherited Click, so a handler that clicks again does not reuse this
    // answer.
    answered_ = false;
    answer_.clear();
    vcl::TSpeedButton::Click();
}

} // namespace runtime
