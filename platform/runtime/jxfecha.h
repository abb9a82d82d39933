#pragma once
// TJxFecha: the date-picker button. A click shows a calendar; afterwards Fecha() holds the picked
// date as text in the short date format, or "Unknown" when no date was picked. Without a screen the
// calendar is answered by the host through vcl::IDatePickTarget::PickDate; a click with no answer
// picks nothing.
#include <functional>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/user_targets.h"

namespace runtime {

inline constexpr const char* kFechaDesconocida = "Unknown";

class TJxFecha;
// The calendar on screen: shows a calendar for the picker (starting at `date`, 0 for today) and
// returns true with the picked date, false when the user dismissed it.
using TCalendarDriver = std::function<bool(TJxFecha& picker, rtl::TDateTime& date)>;
// Installs a driver and returns the one it replaces (an empty function removes it).
TCalendarDriver SetCalendarDriver(TCalendarDriver driver);

class TJxFecha : public vcl::TSpeedButton, public vcl::IDatePickTarget {
    VCL_CLASS(TJxFecha, vcl::TSpeedButton)
    explicit TJxFecha(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}

    // The last pick's date text, or "Unknown". Starts as "Unknown".
    const std::string& Fecha() const { return fecha_; }

    // The edit beside the button, not owned: the calendar opens on its date when it holds one,
    // otherwise on the last pick (or today).
    vcl::TControl* EditFecha = nullptr;

    // The calendar answers `dateText` ("Unknown", or a date in the short date format, which is then
    // written back in that format) and the click runs. A text that is not a date raises
    // rtl::EConvertError with a Spanish message and changes nothing.
    void PickDate(const std::string& dateText) override;

    // Shows the calendar: the host's answer when PickDate gave one, else the calendar driver's pick,
    // else no pick ("Unknown"); then OnClick.
    void Click() override;

private:
    std::string fecha_ = kFechaDesconocida;
    bool answered_ = false;
    std::string answer_;
};

} // namespace runtime

using runtime::TJxFecha;
