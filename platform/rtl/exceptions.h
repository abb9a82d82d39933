/*
 * Gives runtime errors a class tree under one base that holds the message text and a help context
 * number. Code that throws picks a class and passes a message. Code that catches can go by C++
 * type or ask by name through the virtual name queries, which answer for the real class even
 * through a base reference. The derived classes add no state and come from one macro, so their
 * names and parent links cannot drift from the declarations.
 */
#pragma once
// The runtime's exception hierarchy. Every class carries its own class name so the error display can
// show it as the original runtime did ("EConvertError", ...).
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    ~Exception() override = default;
    // The pointer belongs to message_, so it holds only until SetMessage or the end of the
    // exception object.
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    void SetMessage(std::string m) { message_ = std::move(m); }
    virtual const char* ClassName() const { return "Exception"; }
    // Tells whether this object is of the named class or derives from it.
    virtual bool InheritsFrom(const std::string& className) const { return className == "Exception"; }
    int HelpContext = 0;

private:
    std::string message_;
};

// Name is turned into text for the name queries, and the inherited constructors let each class be
// built from a message alone. InheritsFrom compares its own name, then climbs by a qualified call
// to Base: for EOutOfResources it tries "EOutOfResources", "EOutOfMemory", then "Exception", and
// gives false if none match. The comparison is case sensitive.
#define RTL_DECLARE_EXCEPTION(Name, Base)                                                                    \
    class Name : public Base {                                                                              \
    public:                                                                                                 \
        using Base::Base;                                                                                   \
        const char* ClassName() const override { return #Name; }                                            \
        bool InheritsFrom(const std::string& className) const override {                                    \
            return className == #Name || Base::InheritsFrom(className);                                     \
        }                                                                                                   \
    };

// Each use expands to a full class definition, so a base must stand above the classes that derive
// from it, as EIntError does above EDivByZero. A handler for the base also catches those, so the
// narrower handler has to come first.
RTL_DECLARE_EXCEPTION(EAbort, Exception)
RTL_DECLARE_EXCEPTION(EConvertError, Exception)
RTL_DECLARE_EXCEPTION(EDatabaseError, Exception)
RTL_DECLARE_EXCEPTION(EOutOfMemory, Exception)
RTL_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory)
RTL_DECLARE_EXCEPTION(EListError, Exception)
RTL_DECLARE_EXCEPTION(EStringListError, EListError)
RTL_DECLARE_EXCEPTION(EVariantError, Exception)
RTL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
RTL_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
RTL_DECLARE_EXCEPTION(EInOutError, Exception)
RTL_DECLARE_EXCEPTION(EFOpenError, Exception)
RTL_DECLARE_EXCEPTION(EFCreateError, Exception)
RTL_DECLARE_EXCEPTION(EResNotFound, Exception)
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
RTL_DECLARE_EXCEPTION(EInvalidPointer, Exception)
RTL_DECLARE_EXCEPTION(EAccessViolation, Exception)
RTL_DECLARE_EXCEPTION(EIntError, Exception)
RTL_DECLARE_EXCEPTION(EDivByZero, EIntError)
RTL_DECLARE_EXCEPTION(ERangeError, EIntError)
RTL_DECLARE_EXCEPTION(EIntOverflow, EIntError)
RTL_DECLARE_EXCEPTION(EMathError, Exception)
RTL_DECLARE_EXCEPTION(EZeroDivide, EMathError)
RTL_DECLARE_EXCEPTION(EOverflow, EMathError)
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError)
RTL_DECLARE_EXCEPTION(EOleError, Exception)
RTL_DECLARE_EXCEPTION(EOleException, EOleError)
RTL_DECLARE_EXCEPTION(EOSError, Exception)
RTL_DECLARE_EXCEPTION(EComponentError, Exception)
RTL_DECLARE_EXCEPTION(EPropertyError, Exception)

// Raises EAbort, the silent exception ("Operation aborted").
[[noreturn]] void Abort();

// Raises EListError "List index out of bounds (N)" unless 0 <= index < count.
void CheckListIndex(int index, int count);

} // namespace rtl
