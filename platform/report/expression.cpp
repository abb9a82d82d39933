/*
 * Parses report expressions and text templates once into trees, then evaluates them against an
 * EvalContext that supplies identifiers, fields, band counts and further functions. Parser turns
 * text into ExprNode trees, and evalNode() walks a tree recursively, with truth(), compare() and
 * arith() setting the rules for mixed and empty values. TextTemplate cuts a text into literals and
 * bracketed expressions, and expand() joins them again, passing each result through formatValue().
 * Nodes are immutable after parsing, so they can be shared. Errors in syntax or evaluation are
 * raised as exceptions.
 */
#include "platform/report/expression.h"

#include <cctype>
#include <cmath>

#include "platform/report/data_link.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace report {

// A display text given with the value wins over the default text of its type.
std::string Value::text() const {
    return hasDisplay ? display : defaultDisplayText(v);
}

enum class Op {
    Literal,
    Ident,
    Field,
    Call,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or
};

// What is filled depends on op: Literal uses literal; Ident uses name; Field uses name for the
// link and field for its column; Call uses name and args; operators use args alone, one for Neg
// and Not and two for the others.
struct ExprNode {
    Op op = Op::Literal;
    rtl::Variant literal;
    std::string name, field;
    std::vector<std::shared_ptr<const ExprNode>> args;
};

namespace {

using NodePtr = std::shared_ptr<const ExprNode>;

// Recursive descent with one method per precedence level, each calling the next tighter one: or,
// and, not, comparison, sums, products, sign, primary. "1 + 2 * 3 = 7" becomes Eq(Add(1, Mul(2,
// 3)), 7).
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    NodePtr parseAll() {
        NodePtr n = parseOr();
        skip();
        // Without this test "1 2" would be taken as 1 and the rest silently dropped.
        if (p_ != s_.size()) error("texto inesperado");
        return n;
    }

private:
    std::string_view s_;
    size_t p_ = 0;

    [[noreturn]] void error(const std::string& what) const {
        throw rtl::Exception("Expresión inválida '" + std::string(s_) + "': " + what);
    }
    void skip() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_])))
            ++p_;
    }
    bool peekChar(char c) {
        skip();
        return p_ < s_.size() && s_[p_] == c;
    }
    // Skips blanks even when it does not match, which is harmless because every token may have
    // blanks before it. p_ stays within the text, as substr requires.
    bool acceptStr(std::string_view t) {
        skip();
        if (s_.substr(p_, t.size()) == t) {
            p_ += t.size();
            return true;
        }
        return false;
    }
    static bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    // "#" may appear inside a name but not begin one.
    static bool identChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
    }
    // A keyword operator (and, or, not, div, mod) as a whole word.
    bool acceptWord(std::string_view w) {
        skip();
        if (p_ + w.size() > s_.size()) return false;
        if (!rtl::SameText(s_.substr(p_, w.size()), w)) return false;
        // Keeps a longer name from being split: "order" must not read as "or" followed by "der".
        if (p_ + w.size() < s_.size() && identChar(s_[p_ + w.size()])) return false;
        p_ += w.size();
        return true;
    }
    static NodePtr make(Op op, NodePtr a, NodePtr b = nullptr) {
        auto n = std::make_shared<ExprNode>();
        n->op = op;
        n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }

    NodePtr parseOr() {
        NodePtr l = parseAnd();
        // The loop nests to the left: the tree built so far becomes the left operand of the next
        // one.
        while (acceptWord("or"))
            l = make(Op::Or, l, parseAnd());
        return l;
    }
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (acceptWord("and"))
            l = make(Op::And, l, parseNot());
        return l;
    }
    NodePtr parseNot() {
        // "not" binds looser than a comparison, so "not a = b" means not (a = b). The recursion
        // allows "not not a".
        if (acceptWord("not")) return make(Op::Not, parseNot());
        return parseCmp();
    }
    NodePtr parseCmp() {
        NodePtr l = parseAdd();
        // The two-character operators are tried first; otherwise "<=" would match "<" and leave a
        // stray "=". Comparisons do not chain: in "1 < 2 < 3" the second "<" is left over and ends
        // in an error.
        if (acceptStr("<>")) return make(Op::Ne, l, parseAdd());
        if (acceptStr("<=")) return make(Op::Le, l, parseAdd());
        if (acceptStr(">=")) return make(Op::Ge, l, parseAdd());
        if (acceptStr("=")) return make(Op::Eq, l, parseAdd());
        if (acceptStr("<")) return make(Op::Lt, l, parseAdd());
        if (acceptStr(">")) return make(Op::Gt, l, parseAdd());
        return l;
    }
    NodePtr parseAdd() {
        NodePtr l = parseMul();
        // Equal precedence groups to the left: "10 - 3 - 2" is (10 - 3) - 2 = 5.
        for (;;) {
            if (acceptStr("+"))
                l = make(Op::Add, l, parseMul());
            else if (acceptStr("-"))
                l = make(Op::Sub, l, parseMul());
            else
                return l;
        }
    }
    NodePtr parseMul() {
        NodePtr l = parseUnary();
        for (;;) {
            if (acceptStr("*"))
                l = make(Op::Mul, l, parseUnary());
            else if (acceptStr("/"))
                l = make(Op::Div, l, parseUnary());
            else if (acceptWord("div"))
                l = make(Op::IntDiv, l, parseUnary());
            else if (acceptWord("mod"))
                l = make(Op::Mod, l, parseUnary());
            else
                return l;
        }
    }
    NodePtr parseUnary() {
        // The sign binds tighter than a product, so "-2 * 3" is (-2) * 3, and "2 * -3" needs no
        // parentheses.
        if (acceptStr("-")) return make(Op::Neg, parseUnary());
        if (acceptStr("+")) return parseUnary();
        return parsePrimary();
    }
    std::string identifier() {
        skip();
        if (p_ >= s_.size() || !identStart(s_[p_])) error("se esperaba un nombre");
        size_t b = p_;
        while (p_ < s_.size() && identChar(s_[p_]))
            ++p_;
        return std::string(s_.substr(b, p_ - b));
    }
    // Name, or Link."FIELD".
    NodePtr reference() {
        auto n = std::make_shared<ExprNode>();
        n->name = identifier();
        skip();
        // The dot and the opening quote must be adjacent. The field name runs to the next quote,
        // so it may hold blanks or signs but no double quote.
        if (p_ + 1 < s_.size() && s_[p_] == '.' && s_[p_ + 1] == '"') {
            p_ += 2;
            size_t e = s_.find('"', p_);
            if (e == std::string_view::npos) error("falta cerrar el nombre del campo");
            n->op = Op::Field;
            n->field = std::string(s_.substr(p_, e - p_));
            p_ = e + 1;
        } else {
            n->op = Op::Ident;
        }
        return n;
    }
    NodePtr parsePrimary() {
        skip();
        if (p_ >= s_.size()) error("expresión incompleta");
        char c = s_[p_];
        if (c == '(') {
            ++p_;
            NodePtr n = parseOr();
            if (!acceptStr(")")) error("falta ')'");
            return n;
        }
        // Here an operand is expected, so "<" opens a bracketed reference such as <Link."FIELD">.
        // The less-than sign is read by parseCmp() after an operand, so the two do not clash. No
        // node is made for the brackets.
        if (c == '<') {
            ++p_;
            NodePtr n = reference();
            if (!acceptStr(">")) error("falta '>'");
            return n;
        }
        if (c == '\'') {
            std::string out;
            ++p_;
            for (;;) {
                if (p_ >= s_.size()) error("texto sin cerrar");
                if (s_[p_] == '\'') {
                    // A doubled quote stands for one quote: 'it''s' gives it's.
                    if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
                        out += '\'';
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                out += s_[p_++];
            }
            auto n = std::make_shared<ExprNode>();
            n->literal = rtl::Variant(out);
            return n;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t b = p_;
            bool real = false;
            while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) {
                real = real || s_[p_] == '.';
                ++p_;
            }
            std::string num(s_.substr(b, p_ - b));
            auto n = std::make_shared<ExprNode>();
            if (real) {
                // The decimal point in an expression is "." whatever separator the default
                // settings use.
                rtl::TFormatSettings fs = rtl::TFormatSettings::Defaults();
                fs.DecimalSeparator = '.';
                n->literal = rtl::Variant(rtl::StrToFloat(num, fs));
            } else {
                // A number without a point stays an integer, which arith() relies on to keep
                // integer results.
                n->literal = rtl::Variant(static_cast<long long>(rtl::StrToInt64(num)));
            }
            return n;
        }
        NodePtr ref = reference();
        // Only a plain name can be called; a blank before the parenthesis is allowed.
        if (ref->op == Op::Ident && peekChar('(')) {
            ++p_;
            auto n = std::make_shared<ExprNode>();
            n->op = Op::Call;
            n->name = ref->name;
            if (!acceptStr(")")) {
                do
                    n->args.push_back(parseOr());
                while (acceptStr(","));
                if (!acceptStr(")")) error("falta ')'");
            }
            return n;
        }
        // true and false become literals here, so the context is not asked for them.
        if (ref->op == Op::Ident) {
            if (rtl::SameText(ref->name, "true") || rtl::SameText(ref->name, "false")) {
                auto n = std::make_shared<ExprNode>();
                n->literal = rtl::Variant(rtl::SameText(ref->name, "true"));
                return n;
            }
        }
        return ref;
    }
};

// Dates count as numbers, so they compare and add by their day value.
bool numeric(const rtl::Variant& v) {
    return v.IsNumeric() || v.Type() == rtl::VarType::Date;
}
// Booleans are left out, so they do not take the integer path in arith().
bool integral(const rtl::Variant& v) {
    return v.IsOrdinal() && v.Type() != rtl::VarType::Boolean;
}

Value evalNode(const ExprNode& n, EvalContext& ctx);

// Empty and Null are false, numbers are true unless 0, and other values are true when their text
// is not empty; the text 'False' is therefore true.
bool truth(const Value& v) {
    if (v.v.IsEmptyOrNull()) return false;
    if (v.v.Type() == rtl::VarType::Boolean) return v.v.AsBoolean();
    if (numeric(v.v)) return v.v.AsDouble() != 0;
    return !v.v.AsString().empty();
}

// Two numbers compare by value. Otherwise the texts are compared character by character, so the
// number 10 sorts before the text '9', and a Null without display text equals ''.
int compare(const Value& a, const Value& b) {
    if (numeric(a.v) && numeric(b.v)) {
        double x = a.v.AsDouble(), y = b.v.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = a.text(), y = b.text();
    return x < y ? -1 : (x > y ? 1 : 0);
}

Value arith(Op op, const Value& a, const Value& b) {
    // "+" joins texts unless both sides are numbers: 'A' + 1 gives "A1". An empty side next to a
    // number returns the other operand whole, with its display text; the other operators count
    // empty as 0.
    if (op == Op::Add && !(numeric(a.v) && numeric(b.v))) {
        if (a.v.IsEmptyOrNull() && numeric(b.v)) return b;
        if (b.v.IsEmptyOrNull() && numeric(a.v)) return a;
        return Value{rtl::Variant(a.text() + b.text()), {}, false};
    }
    auto num = [](const Value& v) { return v.v.IsEmptyOrNull() ? 0.0 : v.v.AsDouble(); };
    bool ints = (integral(a.v) || a.v.IsEmptyOrNull()) && (integral(b.v) || b.v.IsEmptyOrNull());
    if (op == Op::IntDiv || op == Op::Mod) {
        int64_t x = a.v.IsEmptyOrNull() ? 0 : a.v.AsInt64(), y = b.v.IsEmptyOrNull() ? 0 : b.v.AsInt64();
        // An empty divisor counts as 0 and raises this too. Both results truncate toward zero: -7
        // div 2 is -3 and -7 mod 2 is -1.
        if (y == 0) throw rtl::EDivByZero("División por cero");
        return Value{rtl::Variant(static_cast<long long>(op == Op::Mod ? x % y : x / y)), {}, false};
    }
    // "/" is kept out of the integer path so that 7 / 2 gives 3.5.
    if (ints && op != Op::Div) {
        int64_t x = a.v.IsEmptyOrNull() ? 0 : a.v.AsInt64(), y = b.v.IsEmptyOrNull() ? 0 : b.v.AsInt64();
        int64_t r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        return Value{rtl::Variant(static_cast<long long>(r)), {}, false};
    }
    double x = num(a), y = num(b), r = 0;
    switch (op) {
    case Op::Add:
        r = x + y;
        break;
    case Op::Sub:
        r = x - y;
        break;
    case Op::Mul:
        r = x * y;
        break;
    // Only Div gets here: IntDiv and Mod have returned above, and the other three have their own
    // cases.
    default:
        if (y == 0) throw rtl::EZeroDivide("División de punto flotante por cero");
        r = x / y;
    }
    return Value{rtl::Variant(r), {}, false};
}

Value evalNode(const ExprNode& n, EvalContext& ctx) {
    switch (n.op) {
    case Op::Literal:
        return Value{n.literal, {}, false};
    case Op::Ident:
        return ctx.identifier(n.name);
    case Op::Field:
        return ctx.field(n.name, n.field);
    case Op::Call: {
        // Handled before the arguments are evaluated, because the argument is a band's name and
        // not a value to look up in the context.
        if (rtl::SameText(n.name, "COUNT")) {
            if (n.args.size() != 1 || n.args[0]->op != Op::Ident)
                throw rtl::Exception("COUNT espera el nombre de una banda");
            return ctx.count(n.args[0]->name);
        }
        // All arguments are evaluated before the function is chosen. IIF therefore evaluates both
        // of its branches, and an error in the one not taken is still raised.
        std::vector<Value> args;
        for (auto& a : n.args)
            args.push_back(evalNode(*a, ctx));
        if (rtl::SameText(n.name, "Trim")) {
            if (args.size() != 1) throw rtl::Exception("Trim espera un argumento");
            return Value{rtl::Variant(rtl::Trim(args[0].text())), {}, false};
        }
        if (rtl::SameText(n.name, "UpperCase")) {
            if (args.size() != 1) throw rtl::Exception("UpperCase espera un argumento");
            return Value{rtl::Variant(rtl::AnsiUpperCase(args[0].text())), {}, false};
        }
        if (rtl::SameText(n.name, "IIF")) {
            if (args.size() != 3) throw rtl::Exception("IIF espera tres argumentos");
            // The chosen Value is passed on whole, so its display text survives.
            return truth(args[0]) ? args[1] : args[2];
        }
        // Names not built in are left to the context.
        return ctx.call(n.name, args);
    }
    case Op::Neg: {
        Value v = evalNode(*n.args[0], ctx);
        if (integral(v.v)) return Value{rtl::Variant(static_cast<long long>(-v.v.AsInt64())), {}, false};
        // The negative of an empty value is 0, as in arith().
        return Value{rtl::Variant(v.v.IsEmptyOrNull() ? 0.0 : -v.v.AsDouble()), {}, false};
    }
    case Op::Not:
        return Value{rtl::Variant(!truth(evalNode(*n.args[0], ctx))), {}, false};
    case Op::And:
        // The right side is evaluated only when the left is true, so the left can guard it: "n <>
        // 0 and 10 / n > 2" does not divide when n is 0. Op::Or likewise stops at a true left
        // side.
        return Value{
            rtl::Variant(truth(evalNode(*n.args[0], ctx)) && truth(evalNode(*n.args[1], ctx))), {}, false};
    case Op::Or:
        return Value{
            rtl::Variant(truth(evalNode(*n.args[0], ctx)) || truth(evalNode(*n.args[1], ctx))), {}, false};
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        int c = compare(evalNode(*n.args[0], ctx), evalNode(*n.args[1], ctx));
        bool r = n.op == Op::Eq   ? c == 0
                 : n.op == Op::Ne ? c != 0
                 : n.op == Op::Lt ? c < 0
                 : n.op == Op::Gt ? c > 0
                 : n.op == Op::Le ? c <= 0
                                  : c >= 0;
        return Value{rtl::Variant(r), {}, false};
    }
    default:
        return arith(n.op, evalNode(*n.args[0], ctx), evalNode(*n.args[1], ctx));
    }
}

// Looks at identifiers and function names, including a band named inside COUNT, but not at the
// link or column of a field reference.
bool mentionsNode(const ExprNode& n, std::string_view name) {
    if ((n.op == Op::Ident || n.op == Op::Call) && rtl::SameText(n.name, name)) return true;
    for (auto& a : n.args)
        if (mentionsNode(*a, name)) return true;
    return false;
}

} // namespace

Expression Expression::parse(std::string_view text) {
    Expression e;
    e.root_ = Parser(text).parseAll();
    return e;
}

// The expression must come from parse(), which sets root_.
Value Expression::eval(EvalContext& ctx) const {
    return evalNode(*root_, ctx);
}
bool Expression::evalBoolean(EvalContext& ctx) const {
    return truth(eval(ctx));
}

// True just for a lone reference; parentheses or "<...>" around it do not matter, since they leave
// no node. Either pointer may be null, and on false neither target is touched.
bool Expression::isFieldReference(std::string* link, std::string* field) const {
    if (root_->op != Op::Field) return false;
    if (link) *link = root_->name;
    if (field) *field = root_->field;
    return true;
}

// Cuts the text into segments in order: "Total: [a + b] EUR" gives the literal "Total: ", the
// expression a + b and the literal " EUR". A syntax error inside the brackets raises an exception
// from Expression::parse().
TextTemplate TextTemplate::parse(std::string_view text) {
    TextTemplate t;
    std::string lit;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            lit += text[i++];
            continue;
        }
        // Find the matching ']' past nested brackets and quoted names.
        size_t j = i + 1;
        int depth = 1;
        char quote = 0;
        for (; j < text.size(); ++j) {
            char c = text[j];
            // Inside quotes brackets do not count, so ['a]b'] is one expression.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                break;
            }
        }
        if (j >= text.size() || j == i + 1) { // unmatched or empty: literal
            // Only the "[" itself is taken as text and the scan resumes right after it, so a later
            // pair still works: in "a [b [c]" the part [c] is an expression.
            lit += text[i++];
            continue;
        }
        if (!lit.empty()) t.segments_.push_back({std::move(lit), nullptr, {}});
        // A moved-from string has no guaranteed content, so it is cleared before reuse.
        lit.clear();
        std::string src(text.substr(i + 1, j - i - 1));
        t.segments_.push_back({{}, std::make_shared<Expression>(Expression::parse(src)), src});
        i = j + 1;
    }
    if (!lit.empty()) t.segments_.push_back({std::move(lit), nullptr, {}});
    return t;
}

// The one format applies to each expression's result; literals are copied unchanged.
std::string TextTemplate::expand(EvalContext& ctx, const DisplayFormat& format) const {
    std::string out;
    for (auto& s : segments_) {
        if (s.expr)
            out += formatValue(s.expr->eval(ctx), format);
        else
            out += s.literal;
    }
    return out;
}

bool TextTemplate::hasExpressions() const {
    for (auto& s : segments_)
        if (s.expr) return true;
    return false;
}

bool TextTemplate::mentions(std::string_view name) const {
    for (auto& s : segments_)
        if (s.expr && s.expr->root_ && mentionsNode(*s.expr->root_, name)) return true;
    return false;
}

// Applies the format when its kind suits the value's type. With no format, an empty value or a
// kind that does not match, the value's own text is returned.
std::string formatValue(const Value& value, const DisplayFormat& format) {
    const rtl::Variant& v = value.v;
    if (!format.format.empty() && !v.IsEmptyOrNull()) {
        if (format.kind == DisplayFormat::Kind::Numeric && v.IsNumeric()) {
            size_t lead = format.format.find_first_not_of(' ');
            // A pattern whose first non-blank character is "%" goes to Format, and others such as
            // "0.00" go to FormatFloat.
            if (lead != std::string::npos && format.format[lead] == '%') {
                // The conversion letter decides whether the argument goes as an integer or a float.
                char conv = 0;
                // Skips width and precision to reach the letter: "%8.2f" gives 'f'.
                for (size_t i = lead + 1; i < format.format.size(); ++i)
                    if (std::isalpha(static_cast<unsigned char>(format.format[i]))) {
                        conv = static_cast<char>(std::tolower(static_cast<unsigned char>(format.format[i])));
                        break;
                    }
                // Integer conversions need an integer argument, so the value is rounded first,
                // halves away from zero: 2.5 prints as 3 with "%d".
                if (conv == 'd' || conv == 'u' || conv == 'x')
                    return rtl::Format(format.format,
                                       {rtl::Variant(static_cast<long long>(std::llround(v.AsDouble())))});
                return rtl::Format(format.format, {rtl::Variant(v.AsDouble())});
            }
            return rtl::FormatFloat(format.format, v.AsDouble());
        }
        // A plain number is accepted as a day value, which lets the numeric result of date
        // arithmetic still print as a date.
        if (format.kind == DisplayFormat::Kind::Date && (v.Type() == rtl::VarType::Date || v.IsNumeric()))
            return rtl::FormatDateTime(format.format, v.AsDateTime());
    }
    return value.text();
}

} // namespace report
