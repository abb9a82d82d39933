// Filtering: the Filter text parsed to an expression over the dataset's fields (comparisons with
// fields and literals, IS [NOT] NULL, AND, OR, NOT, parentheses) and the view of the rows it lets pass.
#include <cctype>
#include <memory>

#include "platform/data/dataset.h"
#include "platform/data/statement_scan.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace data {

// ================================================================ filter expressions

class FilterExpression {
public:
    // The text is split into tokens first, then one recursive descent builds the tree, each level
    // calling the one that binds tighter: parseOr, parseAnd, parseNot, parsePrimary. Bad syntax or
    // an unknown field name raises EDatabaseError from here, so an expression that exists has a
    // complete tree. The dataset is held by reference and must outlive the expression.
    FilterExpression(const TDataSet& ds, const std::string& text) : ds_(ds), text_(text) {
        tokenize();
        root_ = parseOr();
        // parseOr stops at the first token it cannot use: "A = 1 B" yields a tree for A = 1 and
        // leaves B, which is refused here.
        if (peek().kind != Tok::End) fail("texto sobrante");
    }

    // `values`: one per field of the dataset.
    bool Evaluate(const std::vector<rtl::Variant>& values) const { return eval(*root_, values); }

private:
    enum class Tok { End, Name, String, Number, Op, LParen, RParen, And, Or, Not, Is, Null };
    struct Token {
        Tok kind;
        std::string text;
    };
    enum class NodeKind { Or, And, Not, Compare, IsNull };
    struct Operand {
        int field = -1;       // field index, or -1 for a literal
        rtl::Variant literal; // Null for NULL
        bool isString = false;
    };
    // Or and And use both children, Not only the left one, Compare uses op, a and b, IsNull uses a
    // and negate. The kind has no default, so whoever creates a node must set it.
    struct Node {
        NodeKind kind;
        std::string op;
        std::unique_ptr<Node> left, right;
        Operand a, b;
        bool negate = false;
    };

    const TDataSet& ds_;
    std::string text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::unique_ptr<Node> root_;

    [[noreturn]] void fail(const std::string& why) const {
        throw rtl::EDatabaseError("Expresión de filtro no válida (" + why + "): " + text_);
    }

    void tokenize() {
        const std::string& s = text_;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            // The cast matters for bytes above 127, as in UTF-8 text: where char is signed they
            // are negative, which the cctype functions do not accept.
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '\'') {
                // The end found is one past the closing quote, so the piece to dequote still has
                // both its quotes. A doubled quote inside comes out single: 'O''Hara' gives
                // O'Hara.
                size_t end = QuotedEnd(s, i);
                if (end == std::string::npos) fail("comilla sin cerrar");
                tokens_.push_back(
                    {Tok::String, rtl::AnsiDequotedStr(std::string_view(s).substr(i, end - i), '\'')});
                i = end;
            } else if (c == '[') {
                auto end = s.find(']', i);
                if (end == std::string::npos) fail("corchete sin cerrar");
                // The name is taken verbatim up to the bracket, so it may hold spaces or be a
                // keyword: [Order Date], [NOT].
                tokens_.push_back({Tok::Name, s.substr(i + 1, end - i - 1)});
                i = end + 1;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '.') && i + 1 < s.size() &&
                        (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
                // A minus starts a number only with a digit or point after it; the grammar has no
                // subtraction. Digits and points are collected unchecked, so "1.2.3" becomes one
                // token that parseOperand refuses.
                size_t j = i + 1;
                while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                    ++j;
                tokens_.push_back({Tok::Number, s.substr(i, j - i)});
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t j = i + 1;
                while (j < s.size() &&
                       (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.'))
                    ++j;
                std::string w = s.substr(i, j - i);
                // Keywords match in either case, but the token keeps the spelling of the text,
                // which is what FindField receives. A point is part of a word, so T.NAME is one
                // name.
                std::string u = rtl::UpperCase(w);
                Tok k = u == "AND"    ? Tok::And
                        : u == "OR"   ? Tok::Or
                        : u == "NOT"  ? Tok::Not
                        : u == "IS"   ? Tok::Is
                        : u == "NULL" ? Tok::Null
                                      : Tok::Name;
                tokens_.push_back({k, w});
                i = j;
            } else if (c == '(') {
                tokens_.push_back({Tok::LParen, "("});
                ++i;
            } else if (c == ')') {
                tokens_.push_back({Tok::RParen, ")"});
                ++i;
            } else if (c == '=' || c == '<' || c == '>' || c == '!') {
                std::string op(1, c);
                if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
                if (op == "!") fail("operador desconocido");
                // Both spellings of "not equal" become one here, so eval tests only "<>".
                if (op == "!=") op = "<>";
                tokens_.push_back({Tok::Op, op});
                i += op.size() == 2 || s.compare(i, 2, "!=") == 0 ? 2 : 1;
            } else {
                fail(std::string("carácter inesperado '") + c + "'");
            }
        }
        tokens_.push_back({Tok::End, ""});
    }

    const Token& peek() const { return tokens_[pos_]; }
    // Taking the End token moves past the last element. The parser does so only where it then
    // fails, so a later peek() never reads beyond the list.
    const Token& take() { return tokens_[pos_++]; }

    // Repeated operators group to the left: A OR B OR C becomes Or(Or(A, B), C). Operands come
    // from parseAnd, so AND binds tighter: A OR B AND C becomes Or(A, And(B, C)).
    std::unique_ptr<Node> parseOr() {
        auto left = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = NodeKind::Or;
            n->left = std::move(left);
            n->right = parseAnd();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (peek().kind == Tok::And) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = NodeKind::And;
            n->left = std::move(left);
            n->right = parseNot();
            left = std::move(n);
        }
        return left;
    }
    // NOT covers a whole comparison but stops before AND: NOT A = 1 AND B = 2 becomes And(Not(A =
    // 1), B = 2). The recursion allows NOT NOT.
    std::unique_ptr<Node> parseNot() {
        if (peek().kind == Tok::Not) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = NodeKind::Not;
            n->left = parseNot();
            return n;
        }
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary() {
        if (peek().kind == Tok::LParen) {
            take();
            // Parentheses start again at the loosest level, which is how they override the
            // precedence.
            auto n = parseOr();
            if (take().kind != Tok::RParen) fail("falta ')'");
            return n;
        }
        auto n = std::make_unique<Node>();
        n->a = parseOperand();
        if (peek().kind == Tok::Is) {
            take();
            n->kind = NodeKind::IsNull;
            if (peek().kind == Tok::Not) {
                take();
                n->negate = true;
            }
            if (take().kind != Tok::Null) fail("se esperaba NULL");
            return n;
        }
        if (peek().kind != Tok::Op) fail("se esperaba un operador de comparación");
        n->kind = NodeKind::Compare;
        n->op = take().text;
        n->b = parseOperand();
        return n;
    }
    Operand parseOperand() {
        // The reference stays good because the token list no longer grows once tokenize() has
        // returned.
        const Token& t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Name: {
            TField* f = ds_.FindField(t.text);
            if (!f) fail("campo '" + t.text + "' no existe");
            // The name is resolved once, here. From then on the tree knows only positions, so the
            // values given to Evaluate must be in field order.
            o.field = f->Index();
            break;
        }
        case Tok::String:
            o.literal = rtl::Variant(t.text);
            o.isString = true;
            break;
        case Tok::Number: {
            double d;
            if (!rtl::TryStrToFloat(t.text, d, rtl::TFormatSettings::Defaults()))
                fail("número '" + t.text + "'");
            o.literal = rtl::Variant(d);
            break;
        }
        case Tok::Null:
            o.literal = rtl::Variant::Null();
            break;
        default:
            fail("se esperaba un campo o un valor");
        }
        return o;
    }

    // The right side of OR and AND is evaluated only when the left one has not decided the result.
    bool eval(const Node& n, const std::vector<rtl::Variant>& row) const {
        switch (n.kind) {
        case NodeKind::Or:
            return eval(*n.left, row) || eval(*n.right, row);
        case NodeKind::And:
            return eval(*n.left, row) && eval(*n.right, row);
        case NodeKind::Not:
            return !eval(*n.left, row);
        case NodeKind::IsNull: {
            bool isNull = value(n.a, row).IsEmptyOrNull();
            return n.negate ? !isNull : isNull;
        }
        case NodeKind::Compare:
            break;
        }
        const rtl::Variant &a = value(n.a, row), &b = value(n.b, row);
        // A null on either side makes the comparison false, also for "<>", so A = NULL matches no
        // row and IS NULL must be used. The result is a plain false, not an unknown: for a row
        // where A is null, NOT (A = 1) is true.
        if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return false;
        const TField* fa = n.a.field >= 0 ? &ds_.Fields(n.a.field) : nullptr;
        const TField* fb = n.b.field >= 0 ? &ds_.Fields(n.b.field) : nullptr;
        int c;
        // compareTo wants the field first, so with the literal on the left the sides are swapped
        // and the sign turned. For 5 < N with N = 8 it compares 8 with 5, gives 1, and -1 makes
        // "<" hold. Two fields or two literals are compared as variants, without a field type to
        // guide them.
        if (fa && !fb)
            c = compareTo(*fa, a, b);
        else if (fb && !fa)
            c = -compareTo(*fb, b, a);
        else
            c = a.Compare(b);
        const std::string& op = n.op;
        if (op == "=") return c == 0;
        if (op == "<>") return c != 0;
        if (op == "<") return c < 0;
        if (op == "<=") return c <= 0;
        if (op == ">") return c > 0;
        return c >= 0;
    }

    static const rtl::Variant& value(const Operand& o, const std::vector<rtl::Variant>& row) {
        return o.field >= 0 ? row[static_cast<size_t>(o.field)] : o.literal;
    }

    // Compares a field's value with a literal, converting the literal to the field's kind.
    int compareTo(const TField& f, const rtl::Variant& fv, const rtl::Variant& lit) const {
        if (IsDateTimeType(f.DataType) && lit.IsString()) {
            rtl::TDateTime dt;
            std::string t = lit.AsString();
            // The literal is read at each comparison, not when the filter is parsed. A bad date
            // therefore raises only when a row with a non-null value reaches it, while the view is
            // being built.
            if (!TryParseIsoDateTime(t, dt) && !rtl::TryStrToDateTime(t, dt)) fail("fecha '" + t + "'");
            double x = fv.AsDateTime();
            return x < dt ? -1 : (x > dt ? 1 : 0);
        }
        if (IsNumericType(f.DataType) || f.DataType == TFieldType::Boolean) {
            double x = fv.AsDouble();
            double y;
            if (lit.IsString()) {
                // Text that is not a number leaves the field unequal to it: "=" fails and "<>"
                // holds, with no error raised.
                if (!rtl::TryStrToFloat(rtl::Trim(lit.AsString()), y, rtl::TFormatSettings::Defaults()) &&
                    !rtl::TryStrToFloat(rtl::Trim(lit.AsString()), y))
                    return 1;
            } else {
                y = lit.AsDouble();
            }
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Text is compared character by character, so case counts and '10' sorts before '9'.
        std::string x = fv.AsString(), y = lit.IsString() ? lit.AsString() : lit.AsString();
        int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

// ---------------------------------------------------------------- filter

void TDataSet::SetFilter(const std::string& filter) {
    // Parsing goes into a local, so a text that does not parse raises before a member changes and
    // the previous filter stays. On a closed dataset only the text is kept, and rebuildView parses
    // it later.
    std::shared_ptr<FilterExpression> expr;
    if (!rtl::Trim(filter).empty() && Active()) expr = std::make_shared<FilterExpression>(*this, filter);
    filterText_ = filter;
    filterExpr_ = std::move(expr);
    if (Active() && filtered_) {
        // A pending edit is ended before the view is replaced. First() must follow the rebuild,
        // because cur_ still holds a position in the old view.
        checkBrowse();
        rebuildView();
        First();
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    filtered_ = filtered;
    if (Active()) {
        checkBrowse();
        rebuildView();
        First();
    }
}

// A calculated field reads as null here: its values exist for the current row only.
bool TDataSet::rowPasses(const Row& row, std::vector<rtl::Variant>& scratch) const {
    // Without an expression each row passes, which is the case for a blank filter text. The caller
    // owns the scratch vector, so one buffer serves a whole loop over the rows.
    if (!filterExpr_) return true;
    rowValues(row, scratch);
    return filterExpr_->Evaluate(scratch);
}

void TDataSet::rebuildView() {
    // The expression binds to field positions, so it is parsed against the fields of this open.
    if (filtered_ && !rtl::Trim(filterText_).empty()) {
        // An expression that SetFilter has already parsed is reused.
        if (!filterExpr_) filterExpr_ = std::make_shared<FilterExpression>(*this, filterText_);
    } else {
        filterExpr_.reset();
    }
    // view_ holds indexes into rows_ in ascending order. If of four rows only 1 and 3 pass, it is
    // {1, 3}, and position 1 of the view is rows_[3]. cur_ is not adjusted here, so callers must
    // reposition.
    view_.clear();
    std::vector<rtl::Variant> scratch;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!filtered_ || rowPasses(rows_[i], scratch)) view_.push_back(i);
}

} // namespace data
