#pragma once
// TJxFecha: the date-picker button. A click shows a calendar; afterwards Fecha() holds the picked
// date as text in the short date format, or "Unknown" when no date was picked. Without a screen the
// calendar is answered by the host through vcl::IDatePickTarget::PickDate; a click with no answer
// picks nothing.
#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/user_targets.h"

namespace runtime {

inline constexpr const char* kFechaDesconocida = "Unknown";

class TJxFecha : public vcl::TSpeedButton, public vcl::IDatePickTarget {
    VCL_CLASS(TJxFecha, vcl::TSpeedButton)
    explicit TJxFecha(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}

    // The last pick's date text, or "Unknown". Starts as "Unknown".
    const std::string& Fecha() const { return fecha_; }

    // The calendar answers `dateText` ("Unknown", or a date in the short date format, which is then
    // written back in that format) and the click runs. A text that is not a date raises
    // rtl::EConvertError with a Spanish message and changes nothing.
    void PickDate(const std::string& dateText) override;

    // Shows the calendar (no answer: "Unknown"), then OnClick.
    void Click() override;

private:
    std::string fecha_ = kFechaDesconocida;
    bool answered_ = false;
    std::string answer_;
};

} // namespace runtime

using runtime::TJxFecha;
