#pragma once
// Interfaces through which the embedding host acts on controls whose classes live in other layers
// (the runtime package's selection control and date picker). The host finds them among a form's
// components with dynamic_cast and checks, before calling, that the control can be reached.
#include <string>

namespace vcl {

// A query-by-example control: a selection built from conditions on offered fields.
class IQbeTarget {
public:
    virtual ~IQbeTarget() = default;
    // Adds the condition FIELD OP VALUE (OP one of =, <>, <, <=, >, >=, LIKE, IN, BETWEEN, IS NULL,
    // IS NOT NULL; VALUE as the user types it). Raises rtl::Exception with a clear message when the
    // field is not offered, the operator is unknown or the value does not suit the field.
    virtual void QbeAddCondition(const std::string& field, const std::string& op,
                                 const std::string& value) = 0;
    // Adds an ordering by the field.
    virtual void QbeAddOrder(const std::string& field, bool descending) = 0;
    // Opens the selection (as the selection dialog's OK does).
    virtual void QbeRun() = 0;
    // Forgets the conditions and orderings.
    virtual void QbeClear() = 0;
};

// A date-picker button: a click shows a calendar and then holds the picked date as text, or
// "Unknown" when none was picked.
class IDatePickTarget {
public:
    virtual ~IDatePickTarget() = default;
    // The calendar is answered with `dateText` (a date in the short date format, or "Unknown"),
    // then the picker's click runs as after a real pick.
    virtual void PickDate(const std::string& dateText) = 0;
};

} // namespace vcl
