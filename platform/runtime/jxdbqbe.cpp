/*
 * Builds a SELECT from a dataset's own statement plus added conditions and orders, then reopens
 * the dataset with it. Inicializar captures the base statement and must come first.
 * QbeAddCondition checks a condition and renders it to SQL at once; compose later places the
 * company filter and the condition lines before the base's GROUP BY or ORDER BY tail. The base is
 * analysed again on each of these operations, so no parsed state has to be kept in step. QbeRun
 * uses the stored conditions and orders, while Vquery leaves them aside and takes its extra text
 * from the caller.
 */
#include "platform/runtime/jxdbqbe.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/sql_text.h"

namespace runtime {

namespace {

constexpr size_t npos = std::string::npos;

// One driver is shared by all the controls. As a function-local static it is constructed on first
// use, so it can be set even during another file's static initialisation.
TQbeDialogDriver& dialogDriver() {
    static TQbeDialogDriver driver;
    return driver;
}

// The dot is left out, so code that reads qualified names adds it itself. The cast matters because
// isalnum is undefined for negative char values, which accented bytes can be.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

bool isIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!isWordChar(c)) return false;
    return true;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Capitals outside quoted literals, so that a literal inside a column expression keeps its value.
std::string upperOutsideQuotes(const std::string& s) {
    // For example, nvl(p.tipo, 'a') becomes NVL(P.TIPO, 'a').
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        if (sql::SkipQuotedLiteral(s, i)) {
            out += s.substr(start, i - start);
            continue;
        }
        while (i < s.size() && s[i] != '\'' && s[i] != '"')
            ++i;
        out += rtl::UpperCase(std::string_view(s).substr(start, i - start));
    }
    return out;
}

// Splits on commas outside quotes and parentheses.
std::vector<std::string> splitTopLevel(std::string_view s) {
    // Parts come back untrimmed: "a, nvl(b, 0) x" gives "a" and " nvl(b, 0) x". An empty text
    // gives one empty part, and a stray closing parenthesis does not take the depth below zero.
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = 0, i = 0;
    while (i < s.size()) {
        if (sql::SkipQuotedLiteral(s, i)) continue;
        char c = s[i];
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            parts.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.emplace_back(s.substr(start, i - start));
    return parts;
}

// A column of the base's select list: the name it is seen by and the expression that computes it.
struct SelectColumn {
    std::string name; // "" for a wildcard
    std::string expression;
    std::string wildcardPrefix; // "p." for "p.*", "" for "*"
    bool wildcard = false;
};

// Words that can end or join an expression and so must not be taken for an alias, such as the END
// that closes a CASE.
bool isReservedWord(std::string_view w) {
    static const char* const words[] = {"END",      "NULL",   "AND", "OR", "NOT",  "THEN", "ELSE",
                                        "DISTINCT", "SELECT", "AS",  "IS", "TRUE", "FALSE"};
    for (const char* k : words)
        if (rtl::SameText(w, k)) return true;
    return false;
}

// Tries a wildcard, then "AS name", then a trailing bare name, and last the column's own name.
// "nvl(x, 0) total" gives the name total, while "a + b" keeps its whole text as expression with an
// empty name, so it is not listed among the offered fields.
SelectColumn parseSelectItem(std::string item) {
    SelectColumn col;
    item = rtl::Trim(item);
    if (item == "*" ||
        (item.size() > 2 && item.ends_with(".*") && isIdentifier(item.substr(0, item.size() - 2)))) {
        col.wildcard = true;
        // The dot stays in the prefix, so that "p.*" and the field codigo join to "p.codigo".
        col.wildcardPrefix = item == "*" ? "" : item.substr(0, item.size() - 1);
        return col;
    }
    // "expr AS name" or "expr name": the last top-level word after a blank.
    size_t asPos = sql::FindTopLevelKeyword(item, "AS", 0, true);
    if (asPos != npos) {
        std::string alias = rtl::Trim(item.substr(asPos + 2));
        if (alias.size() >= 2 && alias.front() == '"' && alias.back() == '"')
            alias = alias.substr(1, alias.size() - 2);
        // A quoted alias with a blank in it is no identifier; such an item falls through and ends
        // without a name.
        if (isIdentifier(alias)) {
            col.name = alias;
            col.expression = rtl::Trim(item.substr(0, asPos));
            return col;
        }
    }
    size_t end = item.size();
    size_t start = end;
    while (start > 0 && isWordChar(item[start - 1]))
        --start;
    if (start > 0 && start < end && std::isspace(static_cast<unsigned char>(item[start - 1]))) {
        std::string alias = item.substr(start);
        std::string expr = rtl::Trim(item.substr(0, start));
        char lastOfExpr = expr.empty() ? ' ' : expr.back();
        // After an operator the last word is an operand: in "a + b", b is not an alias.
        bool exprEndsInOperator = std::string_view("+-*/|,(=<>").find(lastOfExpr) != std::string_view::npos;
        if (isIdentifier(alias) && !isReservedWord(alias) && !expr.empty() && !exprEndsInOperator) {
            // Only a real alias when what precedes is a complete operand (not "CASE ... WHEN x").
            size_t wstart = expr.size();
            while (wstart > 0 && isWordChar(expr[wstart - 1]))
                --wstart;
            std::string prevWord = expr.substr(wstart);
            // A keyword just before the last word also makes it an operand: "NOT activo" stays
            // whole.
            static const char* const joiners[] = {"CASE", "WHEN", "THEN", "ELSE", "AND",     "OR",
                                                  "NOT",  "IS",   "LIKE", "IN",   "BETWEEN", "DISTINCT"};
            bool joined = false;
            for (const char* k : joiners)
                if (rtl::SameText(prevWord, k)) joined = true;
            if (!joined) {
                col.name = alias;
                col.expression = expr;
                return col;
            }
        }
    }
    col.expression = item;
    // The text after the last dot names a plain column: "p.codigo" gives codigo. For
    // "sum(p.total)" the tail is "total)", which is no identifier, so the name stays empty.
    size_t dot = item.rfind('.');
    std::string tail = dot == npos ? item : item.substr(dot + 1);
    if (isIdentifier(tail)) col.name = tail;
    return col;
}

// What the other methods need to know of the base statement. Positions are offsets into the text
// given to analyse and hold for that text alone.
struct BaseShape {
    std::vector<SelectColumn> columns;
    std::string firstAlias; // alias (or name) of the first table of the FROM
    bool hasWhere = false;
    size_t insertAt = npos; // where conditions go (npos: at the end)
    bool tailIsOrderBy = false;
};

// Without a top-level SELECT and FROM the columns and alias stay empty: no field can be matched,
// and the company column is written unqualified.
BaseShape analyse(const std::string& base) {
    BaseShape shape;
    size_t sel = sql::FindTopLevelKeyword(base, "SELECT");
    size_t from = sel == npos ? npos : sql::FindTopLevelKeyword(base, "FROM", sel + 6);
    if (sel != npos && from != npos) {
        std::string list = base.substr(sel + 6, from - sel - 6);
        std::string trimmed = rtl::Trim(list);
        // DISTINCT has 8 letters; the character after it is checked so that a column whose name
        // merely starts with those letters is not cut.
        if (rtl::StartsText("DISTINCT", trimmed) && trimmed.size() > 8 && !isWordChar(trimmed[8]))
            list = trimmed.substr(8);
        for (const std::string& item : splitTopLevel(list))
            shape.columns.push_back(parseSelectItem(item));
        // The first table: "name [AS] alias".
        size_t i = from + 4;
        auto skipBlanks = [&] {
            while (i < base.size() && std::isspace(static_cast<unsigned char>(base[i])))
                ++i;
        };
        // Dots are taken as part of the word, so a table with its schema is read whole.
        auto word = [&] {
            size_t s = i;
            while (i < base.size() && (isWordChar(base[i]) || base[i] == '.'))
                ++i;
            return base.substr(s, i - s);
        };
        skipBlanks();
        std::string table = word();
        skipBlanks();
        std::string next = word();
        if (rtl::SameText(next, "AS")) {
            skipBlanks();
            next = word();
        }
        // With no alias, the next word belongs to the following clause: in "FROM clientes WHERE"
        // it is WHERE, and the table name is used instead.
        static const char* const notAliases[] = {"WHERE", "JOIN",  "INNER", "LEFT",   "RIGHT",
                                                 "FULL",  "CROSS", "ORDER", "GROUP",  "HAVING",
                                                 "UNION", "ON",    "LIMIT", "NATURAL"};
        bool isAlias = isIdentifier(next);
        for (const char* k : notAliases)
            if (rtl::SameText(next, k)) isAlias = false;
        shape.firstAlias = isAlias ? next : table;
        size_t dot = shape.firstAlias.rfind('.');
        // "FROM gn.clientes" gives clientes, the name by which its columns can be qualified.
        if (!isAlias && dot != npos) shape.firstAlias = shape.firstAlias.substr(dot + 1);
    }
    size_t searchFrom = from == npos ? 0 : from;
    shape.hasWhere = sql::FindTopLevelKeyword(base, "WHERE", searchFrom) != npos;
    // The earliest of these clauses wins, because a condition must stand before all of them.
    for (const char* k : {"GROUP", "HAVING", "UNION", "LIMIT"}) {
        size_t p = sql::FindTopLevelKeyword(base, k, searchFrom);
        if (p != npos && p < shape.insertAt) shape.insertAt = p;
    }
    size_t order = sql::FindFinalOrderBy(base);
    // The ordering counts as the tail only when no other tail clause precedes it; compose may then
    // drop the tail whole in favour of new orders.
    if (order != npos && order < shape.insertAt) {
        shape.insertAt = order;
        shape.tailIsOrderBy = true;
    }
    return shape;
}

// The expression that computes output column `name`, if the select list shows it.
std::optional<std::string> columnExpression(const BaseShape& shape, const std::string& name) {
    // Named columns are tried before wildcards, so a computed column keeps its expression even
    // beside a "*".
    for (const SelectColumn& c : shape.columns)
        if (!c.wildcard && rtl::SameText(c.name, name)) return c.expression;
    // A wildcard accepts any identifier without knowing whether the table has it, and the first
    // one wins: with "a.*, b.*", codigo gives a.codigo. The identifier test matters because the
    // name is joined into SQL as it stands.
    for (const SelectColumn& c : shape.columns)
        if (c.wildcard && isIdentifier(name)) return c.wildcardPrefix + name;
    return std::nullopt;
}

// The result goes into the statement unquoted, so just the listed operators pass. Runs of blanks
// shrink to one: "is   not null" becomes IS NOT NULL, but "< =" matches nothing and is refused.
std::string normaliseOperator(const std::string& op) {
    std::string out;
    bool blank = false;
    for (char c : rtl::Trim(op)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    out = rtl::UpperCase(out);
    static const char* const ops[] = {
        "=", "<>", "<", "<=", ">", ">=", "LIKE", "IN", "BETWEEN", "IS NULL", "IS NOT NULL"};
    for (const char* k : ops)
        if (out == k) return out;
    throw rtl::Exception("Operador no válido: " + quoted(rtl::Trim(op)) +
                         ". Use =, <>, <, <=, >, >=, LIKE, IN, BETWEEN, IS NULL o IS NOT NULL");
}

enum class ValueKind { Text, Integer, Float, Boolean, DateTime, Time };

// Time is tested before the date-time group, so that a time field gets a literal without a date.
// Types that match no test are treated as text and quoted.
ValueKind kindOf(data::TFieldType t) {
    using data::TFieldType;
    if (t == TFieldType::Boolean) return ValueKind::Boolean;
    if (data::IsIntegerType(t)) return ValueKind::Integer;
    if (data::IsFloatType(t)) return ValueKind::Float;
    if (t == TFieldType::Time) return ValueKind::Time;
    if (data::IsDateTimeType(t)) return ValueKind::DateTime;
    return ValueKind::Text;
}

// Removes one matching outer pair and undoubles the quotes inside: 'd''or' becomes d'or. QuotedStr
// can then quote the plain value without doubling it twice. Unmatched quotes stay as part of the
// value.
std::string stripQuotes(const std::string& item) {
    if (item.size() >= 2 && (item.front() == '\'' || item.front() == '"') && item.back() == item.front()) {
        char q = item.front();
        std::string inner = item.substr(1, item.size() - 2);
        std::string doubled(2, q);
        return rtl::StringReplace(inner, doubled, std::string(1, q), rtl::rfReplaceAll);
    }
    return item;
}

void requireDataSet(const YClientDataSet* dataset) {
    if (!dataset) throw rtl::Exception("El control de selección no tiene un conjunto de datos asignado");
}

// An empty base means that Inicializar has not run or that the dataset had no statement when it
// did.
void requireInitialised(const std::string& base) {
    if (base.empty()) throw rtl::Exception("El control de selección no ha sido inicializado");
}

} // namespace

// Hands back the previous driver so that the caller can restore it later.
TQbeDialogDriver SetQbeDialogDriver(TQbeDialogDriver driver) {
    TQbeDialogDriver old = std::move(dialogDriver());
    dialogDriver() = std::move(driver);
    return old;
}

TJXDBQbe::TJXDBQbe(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}

void TJXDBQbe::Inicializar(bool administrador) {
    requireDataSet(dataset_);
    administrador_ = administrador;
    // Running a selection replaces the dataset's CommandText, so calling Inicializar after a run
    // takes the filtered statement as the new base unless the original text is put back first.
    base_ = dataset_->CommandText();
    conditions_.clear();
    orders_.clear();
}

std::vector<std::string> TJXDBQbe::CamposOfrecidos() const {
    std::vector<std::string> out;
    BaseShape shape = analyse(base_);
    // Both sources of names pass through this filter. Capitals are applied last, to the name
    // handed out.
    auto offer = [&](const std::string& name) {
        if (excluirCampos_.IndexOf(name) >= 0) return;
        if (!columnExpression(shape, name)) return;
        out.push_back(Mayusculas ? rtl::UpperCase(name) : name);
    };
    // The dataset's fields are preferred because they also name the columns behind a wildcard.
    // From the select list alone those cannot be listed, although QbeAddCondition would still
    // accept them.
    if (dataset_ && dataset_->FieldCount() > 0) {
        for (int i = 0; i < dataset_->FieldCount(); ++i) {
            const data::TField& f = dataset_->Fields(i);
            if (f.FieldKind == data::TFieldKind::Data) offer(f.FieldName);
        }
    } else {
        for (const SelectColumn& c : shape.columns)
            if (!c.wildcard && !c.name.empty()) offer(c.name);
    }
    return out;
}

std::string TJXDBQbe::offeredText() const {
    std::string list;
    for (const std::string& name : CamposOfrecidos())
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? std::string() : "; los campos son: " + list;
}

// The condition is stored in the last step, after the checks, so a refusal raises and leaves the
// list as it was. With "p.importe" in the select list and a float field, importe, > and 1500
// render as "p.importe > 1500".
void TJXDBQbe::QbeAddCondition(const std::string& fieldIn, const std::string& opIn,
                               const std::string& value) {
    requireInitialised(base_);
    const std::string field = rtl::Trim(fieldIn);
    BaseShape shape = analyse(base_);

    // The field must be offered: a data field of the dataset (when it has fields), shown by the
    // select list and not excluded.
    std::optional<std::string> expr;
    // While the dataset has no fields the type is unknown and values are quoted as text: 15 is
    // written '15'.
    ValueKind kind = ValueKind::Text;
    std::string fieldName = field;
    bool offered = excluirCampos_.IndexOf(field) < 0;
    if (offered && dataset_ && dataset_->FieldCount() > 0) {
        data::TField* f = dataset_->FindField(field);
        offered = f && f->FieldKind == data::TFieldKind::Data;
        if (offered) {
            kind = kindOf(f->DataType);
            fieldName = f->FieldName;
        }
    }
    // The condition uses the expression behind the column, since a WHERE clause in standard SQL
    // cannot refer to a select-list alias.
    if (offered) expr = columnExpression(shape, fieldName);
    if (!offered || !expr)
        throw rtl::Exception("El campo " + quoted(field) + " no está disponible en la selección" + offeredText());
    if (Mayusculas) *expr = upperOutsideQuotes(*expr);

    const std::string op = normaliseOperator(opIn);
    // Line breaks are among the refused characters, so the value cannot spread a condition over
    // several lines. The cast keeps accented bytes, negative in a signed char, from counting as
    // control characters.
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            throw rtl::EConvertError("El valor para el campo " + fieldName +
                                     " contiene caracteres no válidos");

    // A copy, so FormatoFecha affects the reading of this condition and not the program's global
    // settings.
    rtl::TFormatSettings fs = rtl::FormatSettings();
    if (!FormatoFecha.empty()) fs.ShortDateFormat = FormatoFecha;

    // One value written as a literal of the field's kind.
    auto literal = [&](const std::string& raw) -> std::string {
        // Blanks can be significant in text, so just the other kinds are trimmed.
        std::string v = kind == ValueKind::Text ? raw : rtl::Trim(raw);
        // Declared to return a string so that it can stand in a return statement, but it leaves by
        // throwing.
        auto refuse = [&](const std::string& what) -> std::string {
            throw rtl::EConvertError(quoted(v) + " no es " + what + " válido para el campo " + fieldName);
        };
        switch (kind) {
        case ValueKind::Text:
            return rtl::QuotedStr(v);
        case ValueKind::Integer: {
            int64_t n = 0;
            if (v.empty() || !rtl::TryStrToInt64(v, n)) refuse("un número entero");
            // Written from the parsed number, not from the typed text: 007 becomes 7.
            return std::to_string(n);
        }
        case ValueKind::Float: {
            double d = 0;
            rtl::TFormatSettings dot = fs;
            dot.DecimalSeparator = '.';
            dot.ThousandSeparator = '\0';
            // The user's own format is tried first, then one with a decimal point; with a comma as
            // local separator, both 12,5 and 12.5 are read as twelve and a half. Infinity and NaN
            // are refused because they have no numeric literal.
            if (v.empty() || !(rtl::TryStrToFloat(v, d, fs) || rtl::TryStrToFloat(v, d, dot)) ||
                !std::isfinite(d))
                refuse("un número");
            char buf[64];
            // to_chars ignores the locale and writes a point, in the shortest form that reads back
            // as the same value.
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            return std::string(buf, r.ptr);
        }
        case ValueKind::Boolean: {
            std::string u = rtl::UpperCase(v);
            if (u == "1" || u == "S" || u == "SI" || u == "SÍ" || u == "TRUE" || u == "VERDADERO") return "1";
            if (u == "0" || u == "N" || u == "NO" || u == "FALSE" || u == "FALSO") return "0";
            return refuse("un valor lógico");
        }
        case ValueKind::DateTime: {
            rtl::TDateTime dt = 0;
            // The configured date format has priority and ISO text is the fallback, while the
            // literal is written in ISO form whichever of them matched.
            if (v.empty() || !(rtl::TryStrToDateTime(v, dt, fs) || data::TryParseIsoDateTime(v, dt))) {
                throw rtl::EConvertError(quoted(v) + " no es una fecha válida para el campo " + fieldName +
                                         " (formato " + fs.ShortDateFormat + ")");
            }
            return "'" + data::IsoDateTimeText(dt) + "'";
        }
        case ValueKind::Time: {
            rtl::TDateTime t = 0;
            if (v.empty() || !rtl::TryStrToTime(v, t)) refuse("una hora");
            // In this format nn stands for minutes.
            return "'" + rtl::FormatDateTime("hh:nn:ss", t) + "'";
        }
        }
        return {};
    };

    std::string rendered;
    if (op == "IS NULL" || op == "IS NOT NULL") {
        if (!rtl::Trim(value).empty()) throw rtl::Exception("El operador " + op + " no lleva valor");
        rendered = *expr + " " + op;
    } else if (op == "LIKE") {
        if (kind != ValueKind::Text)
            throw rtl::Exception("El operador LIKE solo se aplica a campos de texto; " + fieldName +
                                 " no lo es");
        // The value is not altered beyond quoting, so % and _ work as the user's wildcards.
        rendered = *expr + " LIKE " + literal(value);
    } else if (op == "IN") {
        std::string list = rtl::Trim(value);
        // One semicolon makes commas part of the items, which leaves room for decimal commas:
        // "1,5; 2,5" gives two numbers.
        char sep = list.find(';') != npos ? ';' : ',';
        std::vector<std::string> items;
        size_t start = 0;
        // Runs one step past the end so that the last item is closed like the others. Empty items
        // are dropped, so "1,,2," gives 1 and 2; a quoted empty text is kept as a value.
        for (size_t i = 0; i <= list.size(); ++i) {
            if (i < list.size() && (list[i] == '\'' || list[i] == '"')) {
                // An unclosed quote ends the list; what follows it is not taken.
                size_t end = sql::QuotedEnd(list, i);
                if (end == npos) break;
                // The loop's own increment then resumes at end, so separators inside the quotes do
                // not split the item.
                i = end - 1;
                continue;
            }
            if (i == list.size() || list[i] == sep) {
                std::string item = rtl::Trim(list.substr(start, i - start));
                if (!item.empty()) items.push_back(stripQuotes(item));
                start = i + 1;
            }
        }
        if (items.empty())
            throw rtl::Exception("El operador IN necesita al menos un valor para el campo " + fieldName);
        rendered = *expr + " IN (";
        for (size_t i = 0; i < items.size(); ++i)
            rendered += (i ? ", " : "") + literal(items[i]);
        rendered += ")";
    } else if (op == "BETWEEN") {
        // Accepts "10 AND 20", "10;20" and "10 20", tried in that order. The blank form needs
        // exactly two words, so values with blanks inside, such as a date with its time, need one
        // of the first two forms.
        std::string v = rtl::Trim(value);
        std::string first, second;
        // Used for the search alone; the position is applied to v, so capitalising must not change
        // the length of the text.
        std::string upper = rtl::UpperCase(v);
        size_t andPos = upper.find(" AND ");
        if (andPos != npos) {
            first = v.substr(0, andPos);
            second = v.substr(andPos + 5);
        } else if (v.find(';') != npos) {
            first = v.substr(0, v.find(';'));
            second = v.substr(v.find(';') + 1);
        } else {
            size_t blank = v.find_first_of(" \t");
            if (blank != npos && rtl::Trim(v.substr(blank)).find_first_of(" \t") == npos) {
                first = v.substr(0, blank);
                second = v.substr(blank + 1);
            }
        }
        first = stripQuotes(rtl::Trim(first));
        second = stripQuotes(rtl::Trim(second));
        if (first.empty() || second.empty())
            throw rtl::Exception("El operador BETWEEN necesita dos valores separados por AND para el campo " +
                                 fieldName);
        rendered = *expr + " BETWEEN " + literal(first) + " AND " + literal(second);
    } else {
        // An empty value is legitimate for text, where it compares with the empty string; the
        // other kinds have no literal for it.
        if (kind != ValueKind::Text && rtl::Trim(value).empty())
            throw rtl::EConvertError("Falta el valor para el campo " + fieldName);
        rendered = *expr + " " + op + " " + literal(kind == ValueKind::Text ? stripQuotes(value) : value);
    }
    // The SQL is fixed at this point: changing Mayusculas or FormatoFecha later does not alter
    // stored conditions. The value is kept as typed beside it.
    conditions_.push_back(
        QbeCondition{Mayusculas ? rtl::UpperCase(fieldName) : fieldName, op, value, rendered});
}

// Orders are written by output name rather than by expression, so the name must be a plain
// identifier that the select list shows.
void TJXDBQbe::QbeAddOrder(const std::string& fieldIn, bool descending) {
    requireInitialised(base_);
    std::string field = rtl::Trim(fieldIn);
    BaseShape shape = analyse(base_);
    std::string name = field;
    bool known = isIdentifier(field);
    if (known && dataset_ && dataset_->FieldCount() > 0) {
        data::TField* f = dataset_->FindField(field);
        known = f && f->FieldKind == data::TFieldKind::Data;
        if (known) name = f->FieldName;
    }
    if (!known || !columnExpression(shape, name))
        throw rtl::Exception("El campo " + quoted(field) + " no es una columna de la selección" + offeredText());
    if (Mayusculas) name = rtl::UpperCase(name);
    // A repeated field changes direction but keeps its place: a, b and then a descending gives "a
    // DESC, b".
    for (QbeOrder& o : orders_)
        if (rtl::SameText(o.Field, name)) {
            o.Descending = descending;
            return;
        }
    orders_.push_back(QbeOrder{name, descending});
}

void TJXDBQbe::QbeClear() {
    conditions_.clear();
    orders_.clear();
}

// An index out of range is ignored.
void TJXDBQbe::QbeRemoveCondition(int index) {
    if (index >= 0 && index < static_cast<int>(conditions_.size()))
        conditions_.erase(conditions_.begin() + index);
}

// For base "SELECT c.codigo FROM clientes c ORDER BY c.codigo", company 3 and the line " AND
// c.codigo = '5'", the result is the SELECT up to the alias c, then "WHERE c.cod_empr = 3", then
// the given line, then the base's ORDER BY.
std::string TJXDBQbe::compose(const std::vector<std::string>& lines,
                              const std::vector<QbeOrder>& orders) const {
    requireInitialised(base_);
    std::string empresa = rtl::Trim(Empresa);
    int64_t company = 0;
    if (empresa.empty()) throw rtl::Exception("No se ha indicado la empresa de la selección");
    // The statement receives the parsed number, not the text of Empresa.
    if (!rtl::TryStrToInt64(empresa, company))
        throw rtl::Exception("La empresa de la selección no es válida: " + quoted(empresa));

    BaseShape shape = analyse(base_);
    std::string body = shape.insertAt == npos ? base_ : base_.substr(0, shape.insertAt);
    std::string tail = shape.insertAt == npos ? std::string() : base_.substr(shape.insertAt);
    // New orders replace the base's ordering, since a statement takes a single ORDER BY; without
    // new ones the base's own stays.
    if (shape.tailIsOrderBy && !orders.empty()) tail.clear();
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\r'))
        body.pop_back();
    if (!body.empty() && body.back() != '\n') body += "\n";

    std::string column = (shape.firstAlias.empty() ? std::string() : shape.firstAlias + ".") + "cod_empr";
    if (Mayusculas) column = rtl::UpperCase(column);
    std::string out = body;
    // This condition is written even when there are no others, and it supplies the WHERE if the
    // base has none. That is why the lines after it can start with AND.
    out += std::string(shape.hasWhere ? " AND " : "WHERE ") + column + " = " + std::to_string(company) + "\n";
    for (const std::string& line : lines)
        out += line + "\n";
    if (!tail.empty()) {
        out += tail;
        if (out.back() != '\n') out += "\n";
    }
    if (!orders.empty()) {
        out += "ORDER BY ";
        for (size_t i = 0; i < orders.size(); ++i)
            out += (i ? ", " : "") + orders[i].Field + (orders[i].Descending ? " DESC" : "");
        out += "\n";
    }
    return out;
}

std::string TJXDBQbe::SentenciaSeleccion() const {
    std::vector<std::string> lines;
    for (const QbeCondition& c : conditions_)
        lines.push_back(" AND " + c.Sql);
    return compose(lines, orders_);
}

// The extra text is inserted as given, after the company condition, so it must bring its own
// leading AND. The empty order list keeps the base's ordering.
std::string TJXDBQbe::SentenciaVquery(const std::string& extra) const {
    std::vector<std::string> lines;
    if (!rtl::Trim(extra).empty()) lines.push_back(extra);
    return compose(lines, {});
}

// Both callers compose the statement before entering here, so a composing error, such as a missing
// company, leaves the dataset open and unchanged.
void TJXDBQbe::open(const std::string& statement) {
    requireDataSet(dataset_);
    dataset_->Close();
    dataset_->SetCommandText(statement);
    // Runs between setting the text and opening, the point where the handler can give values to
    // the parameters of the new statement.
    if (OnSetupParametros) OnSetupParametros(this);
    dataset_->Open();
}

void TJXDBQbe::Vquery(const std::string& extra) {
    open(SentenciaVquery(extra));
}

void TJXDBQbe::QbeRun() {
    open(SentenciaSeleccion());
}

void TJXDBQbe::Click() {
    // Counts clicks, including those made while no driver is set.
    ++dialogs_;
    if (const TQbeDialogDriver& driver = dialogDriver(); driver) {
        // The copy keeps the running function alive even if it installs another driver meanwhile.
        // A false result skips the query, but the inherited click below still runs.
        TQbeDialogDriver copy = driver;
        if (copy(*this)) QbeRun();
    }
    vcl::TSpeedButton::Click();
}

} // namespace runtime
