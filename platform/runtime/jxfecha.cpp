#include "platform/runtime/jxfecha.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace runtime {

void TJxFecha::PickDate(const std::string& dateText) {
    std::string text = rtl::Trim(dateText);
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
    // The calendar: the host's answer when it gave one, otherwise no pick.
    fecha_ = answered_ ? answer_ : std::string(kFechaDesconocida);
    answered_ = false;
    answer_.clear();
    vcl::TSpeedButton::Click();
}

} // namespace runtime
