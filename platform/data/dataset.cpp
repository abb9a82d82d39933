#include "platform/data/dataset.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/data/statement_scan.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace data {

namespace {
rtl::Variant fitToField(const TField& field, const rtl::Variant& value) {
    rtl::Variant v = ConvertToFieldType(value, field.DataType);
    if (field.Size > 0 && v.IsString() && field.DataType != TFieldType::Memo) {
        const std::string& s = v.AsBlob();
        if (rtl::Utf8Length(s) > field.Size) return rtl::Variant(rtl::Utf8Left(s, field.Size));
    }
    return v;
}
} // namespace

// ================================================================ filter expressions

class FilterExpression {
public:
    FilterExpression(const TDataSet& ds, const std::string& text) : ds_(ds), text_(text) {
        tokenize();
        root_ = parseOr();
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
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '\'') {
                size_t end = QuotedEnd(s, i);
                if (end == std::string::npos) fail("comilla sin cerrar");
                tokens_.push_back(
                    {Tok::String, rtl::AnsiDequotedStr(std::string_view(s).substr(i, end - i), '\'')});
                i = end;
            } else if (c == '[') {
                auto end = s.find(']', i);
                if (end == std::string::npos) fail("corchete sin cerrar");
                tokens_.push_back({Tok::Name, s.substr(i + 1, end - i - 1)});
                i = end + 1;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '.') && i + 1 < s.size() &&
                        (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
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
    const Token& take() { return tokens_[pos_++]; }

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
        const Token& t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Name: {
            TField* f = ds_.FindField(t.text);
            if (!f) fail("campo '" + t.text + "' no existe");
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
        if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return false;
        const TField* fa = n.a.field >= 0 ? &ds_.Fields(n.a.field) : nullptr;
        const TField* fb = n.b.field >= 0 ? &ds_.Fields(n.b.field) : nullptr;
        int c;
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
            if (!TryParseIsoDateTime(t, dt) && !rtl::TryStrToDateTime(t, dt)) fail("fecha '" + t + "'");
            double x = fv.AsDateTime();
            return x < dt ? -1 : (x > dt ? 1 : 0);
        }
        if (IsNumericType(f.DataType) || f.DataType == TFieldType::Boolean) {
            double x = fv.AsDouble();
            double y;
            if (lit.IsString()) {
                if (!rtl::TryStrToFloat(rtl::Trim(lit.AsString()), y, rtl::TFormatSettings::Defaults()) &&
                    !rtl::TryStrToFloat(rtl::Trim(lit.AsString()), y))
                    return 1;
            } else {
                y = lit.AsDouble();
            }
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        std::string x = fv.AsString(), y = lit.IsString() ? lit.AsString() : lit.AsString();
        int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

// ================================================================ TDataSet

TDataSet::TDataSet(std::string name) : Name(std::move(name)) {}

TDataSet::~TDataSet() = default;

void DatabaseError(const std::string& message, const std::string& componentName) {
    throw rtl::EDatabaseError(componentName.empty() ? message : componentName + ": " + message);
}

void TDataSet::databaseError(const std::string& message) const {
    DatabaseError(message, Name);
}

void TDataSet::checkActive() const {
    if (!Active()) databaseError("No se puede realizar esta operación con el conjunto de datos cerrado");
}

void TDataSet::notify(TDataEvent event) {
    if (disableCount_ > 0) return;
    auto links = links_;
    for (auto& [id, fn] : links)
        if (fn) fn(*this, event);
}

void TDataSet::EnableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0) notify(TDataEvent::DataSetChange);
}

int TDataSet::AddDataLink(std::function<void(TDataSet&, TDataEvent)> listener) {
    links_.emplace_back(nextLinkId_, std::move(listener));
    return nextLinkId_++;
}

void TDataSet::RemoveDataLink(int id) {
    links_.erase(std::remove_if(links_.begin(), links_.end(), [&](auto& l) { return l.first == id; }),
                 links_.end());
}

// ---------------------------------------------------------------- fields

TField& TDataSet::Fields(int index) const {
    rtl::CheckListIndex(index, FieldCount());
    return *fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
    for (auto& f : fields_)
        if (rtl::SameText(f->FieldName, name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) databaseError("No se encontró el campo '" + name + "'");
    return *f;
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size,
                           const std::string& displayLabel, const std::string& displayFormat,
                           TFieldKind kind) {
    if (Active()) databaseError("No se puede realizar esta operación con el conjunto de datos abierto");
    if (FindField(name)) databaseError("Nombre de campo repetido '" + name + "'");
    auto f = std::make_unique<TField>(this, name, type, size, kind);
    f->SetDisplayLabel(displayLabel);
    f->DisplayFormat = displayFormat;
    if (type == TFieldType::AutoInc) f->ReadOnly = true;
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
    persistentFields_ = true;
    return *fields_.back();
}

void TDataSet::ClearFields() {
    if (Active()) databaseError("No se puede realizar esta operación con el conjunto de datos abierto");
    fields_.clear();
    persistentFields_ = false;
}

const TDataSet::Row* TDataSet::currentRow() const {
    if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
    return &rows_[view_[static_cast<size_t>(cur_)]];
}

TDataSet::Row* TDataSet::currentRowMutable() {
    return const_cast<Row*>(currentRow());
}

// ---------------------------------------------------------------- row values

void TDataSet::rowValues(const Row& row, std::vector<rtl::Variant>& out) const {
    thread_local std::vector<rtl::Variant> columns;
    values_.decode(row.at, columns);
    out.assign(fields_.size(), rtl::Variant::Null());
    for (size_t f = 0; f < fields_.size(); ++f) {
        const int c = column_[f];
        if (c >= 0 && static_cast<size_t>(c) < columns.size()) out[f] = std::move(columns[static_cast<size_t>(c)]);
    }
}

rtl::Variant TDataSet::rowValue(const Row& row, int field) const {
    const int c = field >= 0 && field < static_cast<int>(column_.size()) ? column_[static_cast<size_t>(field)] : -1;
    return c < 0 ? rtl::Variant::Null() : values_.value(row.at, static_cast<size_t>(c));
}

uint64_t TDataSet::storeRow(const std::vector<rtl::Variant>& fieldValues, const Row* replacing) {
    std::vector<rtl::Variant> columns;
    if (replacing) values_.decode(replacing->at, columns);
    columns.resize(std::max(columns.size(), columns_), rtl::Variant::Null());
    for (size_t f = 0; f < fields_.size() && f < fieldValues.size(); ++f)
        if (column_[f] >= 0) columns[static_cast<size_t>(column_[f])] = fieldValues[f];
    if (replacing) garbage_ += values_.rowSize(replacing->at);
    return values_.append(columns);
}

void TDataSet::dropRowValues(const Row& row) {
    garbage_ += values_.rowSize(row.at);
}

void TDataSet::compactValues() {
    constexpr size_t kSmall = 1 << 20;
    if (garbage_ < kSmall || garbage_ * 2 < values_.bytes()) return;
    std::vector<uint64_t> at;
    at.reserve(rows_.size());
    for (const Row& r : rows_)
        at.push_back(r.at);
    values_ = values_.compacted(at);
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].at = at[i];
    garbage_ = 0;
}

bool TDataSet::holds(const Row* row) const {
    return currentId_ == (row ? row->id : 0) && currentAt_ == (row ? row->at : 0) &&
           current_.size() == fields_.size();
}

void TDataSet::holdCurrent(const Row* row) const {
    if (holds(row)) return;
    const int64_t id = row ? row->id : 0;
    const uint64_t at = row ? row->at : 0;
    current_.resize(fields_.size());
    currentRead_.assign(fields_.size(), 0);
    currentPos_.clear();
    currentId_ = id;
    currentAt_ = at;
}

const rtl::Variant& TDataSet::currentValue(size_t field) const {
    return currentValue(field, currentRow());
}

const rtl::Variant& TDataSet::currentValue(size_t field, const Row* row) const {
    holdCurrent(row);
    if (!currentRead_[field]) {
        const int c = column_[field];
        if (c >= 0 && row && currentPos_.size() <= static_cast<size_t>(c))
            values_.positions(row->at, currentPos_, static_cast<size_t>(c) + 1);
        current_[field] = c >= 0 && row && static_cast<size_t>(c) < currentPos_.size()
                              ? values_.valueAt(row->at, currentPos_[static_cast<size_t>(c)])
                              : rtl::Variant::Null();
        currentRead_[field] = 1;
    }
    return current_[field];
}

const std::vector<rtl::Variant>& TDataSet::currentValues() const {
    for (size_t f = 0; f < fields_.size(); ++f)
        currentValue(f);
    return current_;
}

void TDataSet::clearRows() {
    rows_.clear();
    rows_.shrink_to_fit();
    view_.clear();
    view_.shrink_to_fit();
    values_.clear();
    garbage_ = 0;
    current_.clear();
    currentRead_.clear();
    currentPos_.clear();
    forgetCurrent();
}

const rtl::Variant& TDataSet::fieldValue(int fieldIndex) const {
    static const rtl::Variant null = rtl::Variant::Null();
    if (fieldIndex < 0) return null;
    const auto f = static_cast<size_t>(fieldIndex);
    if (editRow_) return f < editRow_->values.size() ? editRow_->values[f] : null;
    const Row* row = currentRow();
    if (!row || f >= fields_.size()) return null;
    if (calcPending_ && fields_[f]->IsCalculated()) const_cast<TDataSet*>(this)->runCalcFields();
    return currentValue(f, row);
}

void TDataSet::setFieldValue(TField& field, const rtl::Variant& value) {
    int index = field.Index();
    if (index < 0) databaseError("No se encontró el campo '" + field.FieldName + "'");
    std::vector<rtl::Variant>* row = nullptr;
    if (state_ == TDataSetState::CalcFields) {
        if (!field.IsCalculated()) databaseError("El campo '" + field.DisplayLabel() + "' no se puede modificar");
        if (!currentRow()) return;
        holdCurrent();
        row = &current_;
    } else if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        if (field.ReadOnly && !field.IsCalculated())
            databaseError("El campo '" + field.DisplayLabel() + "' no se puede modificar");
        row = &editRow_->values;
        modified_ = true;
    } else {
        databaseError("El conjunto de datos no está en edición ni en inserción");
    }
    (*row)[static_cast<size_t>(index)] = fitToField(field, value);
    if (row == &current_) currentRead_[static_cast<size_t>(index)] = 1;
}

// ---------------------------------------------------------------- open and close

void TDataSet::openImpl(const std::function<DataPacket()>& fetch) {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    state_ = TDataSetState::Opening;
    try {
        loadPacket(fetch());
    } catch (...) {
        state_ = TDataSetState::Inactive;
        clearRows();
        if (!persistentFields_) fields_.clear();
        throw;
    }
    state_ = TDataSetState::Browse;
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::ActiveChange);
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Open() {
    openImpl([this] { return fetchPacket(); });
}

void TDataSet::openWithPacket(const DataPacket& packet) {
    openImpl([&packet] { return packet; });
}

void TDataSet::loadPacket(DataPacket&& packet) {
    std::vector<int> column; // packet column of each field, -1 for none
    if (!persistentFields_) {
        fields_.clear();
        for (const auto& def : packet.fields) {
            auto f = std::make_unique<TField>(this, def.name, def.type, def.size, TFieldKind::Data);
            f->Required = def.required;
            if (def.type == TFieldType::AutoInc) f->ReadOnly = true;
            f->index_ = static_cast<int>(fields_.size());
            fields_.push_back(std::move(f));
            column.push_back(static_cast<int>(column.size()));
        }
    } else {
        for (auto& f : fields_) {
            int col = -1;
            if (!f->IsCalculated()) {
                for (size_t i = 0; i < packet.fields.size(); ++i)
                    if (rtl::SameText(packet.fields[i].name, f->FieldName)) {
                        col = static_cast<int>(i);
                        break;
                    }
                if (col < 0) databaseError("No se encontró el campo '" + f->FieldName + "'");
            }
            column.push_back(col);
        }
    }
    calculated_.clear();
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f]->IsCalculated()) calculated_.push_back(f);
    fieldDefs_ = packet.fields;
    filterExpr_.reset(); // bound to the fields of an earlier open
    clearRows();
    column_ = std::move(column);
    columns_ = packet.fields.size();
    // The packet's values become the dataset's; a row is written anew only when a value needs
    // converting to the kind its field keeps.
    std::vector<uint64_t> offsets;
    values_ = packet.rows.takeBuffer(offsets);
    rows_.reserve(offsets.size());
    // The fields whose column may hold a value of another kind than the one the field keeps (the
    // packet knows its columns' kinds). Rows are looked at only when there is one.
    std::vector<size_t> suspect;
    const std::vector<uint16_t>& columnKinds = values_.columnKinds();
    for (size_t f = 0; f < fields_.size(); ++f) {
        const int c = column_[f];
        if (c < 0) continue;
        if (static_cast<size_t>(c) >= columnKinds.size()) continue;
        uint16_t seen = columnKinds[static_cast<size_t>(c)];
        seen &= static_cast<uint16_t>(~(1u << static_cast<unsigned>(rtl::VarType::Null)));
        for (unsigned k = 0; seen; ++k, seen >>= 1)
            if ((seen & 1) && !IsStoredKind(static_cast<rtl::VarType>(k), fields_[f]->DataType)) {
                suspect.push_back(f);
                break;
            }
    }
    std::vector<rtl::VarType> kinds;
    std::vector<rtl::Variant> columns;
    for (uint64_t at : offsets) {
        bool convert = false;
        if (!suspect.empty()) {
            values_.kinds(at, kinds);
            for (size_t i = 0; i < suspect.size() && !convert; ++i) {
                const size_t f = suspect[i];
                const auto c = static_cast<size_t>(column_[f]);
                convert = c < kinds.size() && kinds[c] != rtl::VarType::Null &&
                          !IsStoredKind(kinds[c], fields_[f]->DataType);
            }
        }
        if (convert) {
            values_.decode(at, columns);
            bool changed = false;
            for (size_t f = 0; f < fields_.size(); ++f) {
                const int c = column_[f];
                if (c < 0 || static_cast<size_t>(c) >= columns.size()) continue;
                rtl::Variant& v = columns[static_cast<size_t>(c)];
                rtl::Variant converted = ConvertToFieldType(v, fields_[f]->DataType);
                if (converted.Type() != v.Type() || converted != v) {
                    v = std::move(converted);
                    changed = true;
                }
            }
            if (changed) {
                garbage_ += values_.rowSize(at);
                at = values_.append(columns);
            }
        }
        rows_.push_back({nextId_++, at, TUpdateStatus::Unmodified});
    }
    compactValues();
}

void TDataSet::Close() {
    if (!Active()) return;
    calcPending_ = false;
    editRow_.reset();
    state_ = TDataSetState::Inactive;
    clearRows();
    cur_ = -1;
    bof_ = eof_ = true;
    if (!persistentFields_) fields_.clear();
    notify(TDataEvent::ActiveChange);
    if (AfterClose) AfterClose(*this);
}

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const {
    return !Active() || (view_.empty() && !editRow_);
}

int TDataSet::RecordCount() const {
    return Active() ? static_cast<int>(view_.size()) : 0;
}

int TDataSet::RecNo() const {
    return currentRow() ? cur_ + 1 : 0;
}

void TDataSet::SetRecNo(int recNo) {
    checkActive();
    checkBrowse();
    if (view_.empty()) return;
    scrollTo(std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1));
}

void TDataSet::checkBrowse() {
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::calculate() {
    calcPending_ = false;
    const Row* row = currentRow();
    if (calculated_.empty() || !row) return;
    // The calculated fields start null: unread, they read as null. Another row than the one held
    // starts with every field unread when it is first read.
    if (holds(row))
        for (size_t i : calculated_)
            currentRead_[i] = 0;
    if (!OnCalcFields) return;
    if (CalcFieldsWhenRead && !editRow_) {
        calcPending_ = true;
        return;
    }
    runCalcFields();
}

void TDataSet::runCalcFields() {
    calcPending_ = false;
    TDataSetState previous = state_;
    state_ = TDataSetState::CalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = previous;
        throw;
    }
    state_ = previous;
}

void TDataSet::scrollTo(int index) {
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = index;
    bof_ = view_.empty() || index == 0;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::First() {
    checkActive();
    checkBrowse();
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Last() {
    checkActive();
    checkBrowse();
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

int TDataSet::MoveBy(int distance) {
    checkActive();
    checkBrowse();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = eof_ = false;
    int moved = 0;
    const int size = static_cast<int>(view_.size());
    if (size == 0) {
        bof_ = eof_ = true;
    } else {
        int target = cur_ + distance;
        if (target >= size) {
            target = size - 1;
            eof_ = true;
        } else if (target < 0) {
            target = 0;
            bof_ = true;
        }
        moved = target - cur_;
        cur_ = target;
    }
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

// ---------------------------------------------------------------- search and bookmarks

bool TDataSet::Locate(const std::string& keyFields, const rtl::Variant& values, TLocateOptions options) {
    checkActive();
    checkBrowse();
    std::vector<TField*> keys;
    size_t start = 0;
    while (start <= keyFields.size()) {
        size_t end = keyFields.find(';', start);
        if (end == std::string::npos) end = keyFields.size();
        std::string name = rtl::Trim(keyFields.substr(start, end - start));
        if (!name.empty()) keys.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (keys.empty()) return false;
    std::vector<rtl::Variant> wanted;
    if (values.IsArray()) {
        for (const auto& v : values.Items())
            wanted.push_back(v);
    } else {
        wanted.push_back(values);
    }
    if (wanted.size() != keys.size())
        databaseError("Locate: " + std::to_string(keys.size()) + " campos y " +
                      std::to_string(wanted.size()) + " valores");
    // Keys converted once to the kinds of their fields.
    std::vector<std::string> textKeys(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        if (wanted[k].IsEmptyOrNull()) continue;
        if (IsStringType(keys[k]->DataType) || !IsNumericType(keys[k]->DataType)) {
            if (IsStringType(keys[k]->DataType) || wanted[k].IsString()) {
                textKeys[k] = wanted[k].AsString();
                if (options.CaseInsensitive) textKeys[k] = rtl::AnsiUpperCase(textKeys[k]);
            }
        }
        if (!IsStringType(keys[k]->DataType)) wanted[k] = ConvertToFieldType(wanted[k], keys[k]->DataType);
    }
    for (size_t vi = 0; vi < view_.size(); ++vi) {
        const Row& row = rows_[view_[vi]];
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k) {
            const rtl::Variant v = rowValue(row, keys[k]->Index());
            if (wanted[k].IsEmptyOrNull()) {
                all = v.IsEmptyOrNull();
            } else if (v.IsEmptyOrNull()) {
                all = false;
            } else if (IsStringType(keys[k]->DataType)) {
                std::string s = v.AsString();
                if (options.CaseInsensitive) s = rtl::AnsiUpperCase(s);
                all = options.PartialKey ? s.compare(0, textKeys[k].size(), textKeys[k]) == 0
                                         : s == textKeys[k];
            } else {
                all = v == wanted[k];
            }
        }
        if (all) {
            scrollTo(static_cast<int>(vi));
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const {
    const Row* row = currentRow();
    return row ? TBookmark{row->id} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (!bookmark.Valid()) return false;
    for (size_t i : view_)
        if (rows_[i].id == bookmark.id) return true;
    return false;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    checkActive();
    checkBrowse();
    // A bookmark is mostly of the current row or one beside it (a report steps back a row and on).
    const int size = static_cast<int>(view_.size());
    for (int vi : {cur_, cur_ - 1, cur_ + 1})
        if (vi >= 0 && vi < size && rows_[view_[static_cast<size_t>(vi)]].id == bookmark.id) {
            scrollTo(vi);
            return;
        }
    for (size_t vi = 0; vi < view_.size(); ++vi)
        if (rows_[view_[vi]].id == bookmark.id) {
            scrollTo(static_cast<int>(vi));
            return;
        }
    databaseError("No se encontró el registro");
}

// ---------------------------------------------------------------- editing

TDataSet::EditRow TDataSet::newRow() const {
    EditRow row;
    row.values.resize(fields_.size(), rtl::Variant::Null());
    row.status = TUpdateStatus::Inserted;
    return row;
}

void TDataSet::Edit() {
    checkActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
    if (view_.empty()) return Insert();
    checkModify(TUpdateKind::Modify);
    if (calcPending_) runCalcFields();
    const Row& current = *currentRow();
    editRow_ = EditRow{current.id, currentValues(), current.status};
    modified_ = false;
    state_ = TDataSetState::Edit;
    notify(TDataEvent::StateChange);
}

void TDataSet::Insert() {
    checkActive();
    checkBrowse();
    checkModify(TUpdateKind::Insert);
    editRow_ = newRow();
    insertAt_ = cur_ < 0 ? 0 : cur_;
    modified_ = false;
    state_ = TDataSetState::Insert;
    notify(TDataEvent::StateChange);
}

void TDataSet::Append() {
    checkActive();
    checkBrowse();
    checkModify(TUpdateKind::Insert);
    editRow_ = newRow();
    insertAt_ = -1;
    modified_ = false;
    state_ = TDataSetState::Insert;
    notify(TDataEvent::StateChange);
}

void TDataSet::Post() {
    checkActive();
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TField& f = *fields_[i];
        if (f.Required && !f.IsCalculated() && f.DataType != TFieldType::AutoInc &&
            editRow_->values[i].IsEmptyOrNull())
            throw rtl::EDatabaseError("El campo '" + f.DisplayLabel() + "' debe tener un valor");
    }
    EditRow edited = std::move(*editRow_);
    editRow_.reset();
    int64_t id;
    forgetCurrent();
    if (state_ == TDataSetState::Edit) {
        Row* target = currentRowMutable();
        target->at = storeRow(edited.values, target);
        if (target->status == TUpdateStatus::Unmodified) target->status = TUpdateStatus::Modified;
        id = target->id;
        compactValues();
        rebuildView();
    } else {
        Row row{nextId_++, storeRow(edited.values, nullptr), edited.status};
        id = row.id;
        if (insertAt_ >= 0 && insertAt_ < static_cast<int>(view_.size()))
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(view_[static_cast<size_t>(insertAt_)]), row);
        else
            rows_.push_back(row);
        rebuildView();
    }
    state_ = TDataSetState::Browse;
    cur_ = -1;
    for (size_t vi = 0; vi < view_.size(); ++vi)
        if (rows_[view_[vi]].id == id) cur_ = static_cast<int>(vi);
    if (cur_ < 0 && !view_.empty()) cur_ = 0; // the row left the filter
    bof_ = eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetChange);
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    editRow_.reset();
    state_ = TDataSetState::Browse;
    notify(TDataEvent::DataSetChange);
}

void TDataSet::Delete() {
    checkActive();
    if (state_ == TDataSetState::Insert) return Cancel();
    if (state_ == TDataSetState::Edit) Cancel();
    if (view_.empty()) databaseError("No se puede realizar esta operación con el conjunto de datos vacío");
    checkModify(TUpdateKind::Delete);
    if (BeforeScroll) BeforeScroll(*this);
    const size_t gone = view_[static_cast<size_t>(cur_)];
    dropRowValues(rows_[gone]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(gone));
    compactValues();
    rebuildView();
    if (view_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else {
        cur_ = std::min(cur_, static_cast<int>(view_.size()) - 1);
        bof_ = eof_ = false;
    }
    calculate();
    notify(TDataEvent::DataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::EmptyDataSet() {
    checkActive();
    editRow_.reset();
    state_ = TDataSetState::Browse;
    clearRows();
    cur_ = -1;
    bof_ = eof_ = true;
    notify(TDataEvent::DataSetChange);
}

// ---------------------------------------------------------------- filter

void TDataSet::SetFilter(const std::string& filter) {
    std::shared_ptr<FilterExpression> expr;
    if (!rtl::Trim(filter).empty() && Active()) expr = std::make_shared<FilterExpression>(*this, filter);
    filterText_ = filter;
    filterExpr_ = std::move(expr);
    if (Active() && filtered_) {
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
    if (!filterExpr_) return true;
    rowValues(row, scratch);
    return filterExpr_->Evaluate(scratch);
}

void TDataSet::rebuildView() {
    // The expression binds to field positions, so it is parsed against the fields of this open.
    if (filtered_ && !rtl::Trim(filterText_).empty()) {
        if (!filterExpr_) filterExpr_ = std::make_shared<FilterExpression>(*this, filterText_);
    } else {
        filterExpr_.reset();
    }
    view_.clear();
    std::vector<rtl::Variant> scratch;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!filtered_ || rowPasses(rows_[i], scratch)) view_.push_back(i);
}

// ---------------------------------------------------------------- packets and updates

DataPacket TDataSet::ToPacket() const {
    DataPacket p;
    std::vector<size_t> cols;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TField& f = *fields_[i];
        if (f.IsCalculated()) continue;
        p.fields.push_back({f.FieldName, f.DataType, f.Size, f.Required});
        cols.push_back(i);
    }
    p.rows.reserve(rows_.size());
    std::vector<rtl::Variant> all, values;
    for (const Row& r : rows_) {
        rowValues(r, all);
        values.clear();
        for (size_t c : cols)
            values.push_back(std::move(all[c]));
        p.rows.push_back(values);
    }
    return p;
}

std::vector<std::pair<TBookmark, std::vector<rtl::Variant>>> TDataSet::insertedRows() const {
    std::vector<std::pair<TBookmark, std::vector<rtl::Variant>>> out;
    for (const Row& r : rows_)
        if (r.status == TUpdateStatus::Inserted) {
            std::vector<rtl::Variant> values;
            rowValues(r, values);
            out.emplace_back(TBookmark{r.id}, std::move(values));
        }
    return out;
}

int TDataSet::updateCount() const {
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [](const Row& r) { return r.status != TUpdateStatus::Unmodified; }));
}

void TDataSet::clearUpdateStatus() {
    for (Row& r : rows_)
        r.status = TUpdateStatus::Unmodified;
}

void TDataSet::dropInsertedRows() {
    checkBrowse();
    for (const Row& r : rows_)
        if (r.status == TUpdateStatus::Inserted) dropRowValues(r);
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const Row& r) { return r.status == TUpdateStatus::Inserted; }),
                rows_.end());
    compactValues();
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetChange);
}

TUpdateStatus TDataSet::currentUpdateStatus() const {
    if (state_ == TDataSetState::Insert) return TUpdateStatus::Inserted;
    const Row* r = currentRow();
    return r ? r->status : TUpdateStatus::Unmodified;
}

} // namespace data
