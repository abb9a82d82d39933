#pragma once
// Expressions inside memo texts: "[QryNmRpren."cod_conc"]", "[Trim(<QryNmRpren."NOM_CONC">)]",
// "[COUNT(MasterData1)]", "[PAGE#]", "(<LINE> MOD 2)<>0", literals, + for sums and concatenation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/layout.h"
#include "platform/rtl/variant.h"

namespace report {

// A value with, for a dataset field, the text the field displays.
struct Value {
    rtl::Variant v;
    std::string display;
    bool hasDisplay = false;
    std::string text() const; // the display text, or the value's own text
};

// What the names in an expression mean; the engine answers.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value identifier(const std::string& name) = 0;
    virtual Value field(const std::string& link, const std::string& field) = 0;
    virtual Value count(const std::string& bandName) = 0;
    // Any other function: the layout's registered functions.
    virtual Value call(const std::string& name, const std::vector<Value>& args) = 0;
};

struct ExprNode;

class Expression {
public:
    // Raises rtl::Exception on a syntax error.
    static Expression parse(std::string_view text);
    Value eval(EvalContext& ctx) const;
    bool evalBoolean(EvalContext& ctx) const;
    // The field it reads when the expression is a plain field reference (group conditions).
    bool isFieldReference(std::string* link, std::string* field) const;

private:
    friend class TextTemplate;
    std::shared_ptr<const ExprNode> root_;
};

// A memo text split into literal pieces and bracketed expressions.
class TextTemplate {
public:
    static TextTemplate parse(std::string_view text);
    std::string expand(EvalContext& ctx, const DisplayFormat& format) const;
    bool hasExpressions() const;
    bool mentions(std::string_view name) const; // an identifier that occurs in any expression, case ignored

private:
    struct Segment {
        std::string literal;
        std::shared_ptr<Expression> expr;
        std::string source;
    };
    std::vector<Segment> segments_;
};

// The printed text of a bracket's value under the memo's display format.
std::string formatValue(const Value& value, const DisplayFormat& format);

} // namespace report
