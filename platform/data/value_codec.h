#pragma once
// The compact layout of values, shared by the rows a dataset holds (ValueBuffer) and the values the
// application server and its clients exchange. A value is its kind byte (the rtl::VarType) and then:
//   Empty, Null                          nothing
//   Boolean                              one byte, 1 or 0 (any byte but 0 reads as true)
//   SmallInt, Integer, Int64, Currency   a variable-length integer of the value zigzagged (for
//                                        currency its scaled value)
//   Double, Date                         the eight bytes of the double, little-endian
//   String, Blob                         a variable-length length, then the bytes
//   Array                                Arrays::Aside: the position of the array among those kept
//                                        beside the bytes; Arrays::Inline: the low bound zigzagged,
//                                        the count and the items
// A variable-length integer is seven bits a byte, lowest first, the high bit set on every byte but
// the last. A list of values is its count and then its values.
//
// Bytes are read in one of two modes. Trusted bytes (written by this process) are read without a
// check. Checked bytes (from outside) are checked as they are read: every length against the bytes
// left, no variable-length integer longer than ten bytes, every kind byte known, a small integer or
// an integer within its kind's range, an array's bounds (and its low bound less one) within an
// integer's and arrays at most kMaxDepth deep; a fault raises rtl::EOleException, "Valor mal formado
// recibido del servidor de aplicaciones".
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/variant.h"

namespace data::codec {

// Where an array goes.
enum class Arrays {
    Aside,  // kept beside the bytes, which hold its position (a dataset's rows)
    Inline, // in the bytes (the network)
};

inline constexpr int kMaxDepth = 16; // arrays within arrays, checked bytes

// Raises the error of malformed checked bytes.
[[noreturn]] void Malformed();

inline uint64_t Zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t Unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// ---------------------------------------------------------------- writing

inline void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

inline void PutReal(std::string& out, double d) {
    uint64_t bits = std::bit_cast<uint64_t>(d);
    if constexpr (std::endian::native != std::endian::little) bits = __builtin_bswap64(bits);
    char raw[sizeof bits];
    std::memcpy(raw, &bits, sizeof bits);
    out.append(raw, sizeof bits);
}

// Appends values to `out`; with Arrays::Aside an array goes to `arrays` and `out` holds its position.
template <Arrays A> class Writer {
public:
    explicit Writer(std::string& out)
        requires(A == Arrays::Inline)
        : out_(out) {}
    Writer(std::string& out, std::vector<rtl::Variant>& arrays)
        requires(A == Arrays::Aside)
        : out_(out), arrays_(&arrays) {}

    void Count(size_t n) { PutVarint(out_, n); }
    void List(const rtl::Variant* values, size_t n) {
        Count(n);
        for (size_t i = 0; i < n; ++i)
            Value(values[i]);
    }
    void List(const std::vector<rtl::Variant>& values) { List(values.data(), values.size()); }

    void Value(const rtl::Variant& v) {
        using rtl::VarType;
        const VarType t = v.Type();
        out_.push_back(static_cast<char>(t));
        switch (t) {
        case VarType::Empty:
        case VarType::Null:
            break;
        case VarType::Boolean:
            out_.push_back(v.AsBoolean() ? 1 : 0);
            break;
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::Int64:
            PutVarint(out_, Zigzag(v.AsInt64()));
            break;
        case VarType::Currency:
            PutVarint(out_, Zigzag(v.AsCurrency().scaled));
            break;
        case VarType::Double:
            PutReal(out_, v.AsDouble());
            break;
        case VarType::Date:
            PutReal(out_, v.AsDateTime());
            break;
        case VarType::String:
        case VarType::Blob: {
            const std::string& s = v.AsBlob();
            PutVarint(out_, s.size());
            out_.append(s);
            break;
        }
        case VarType::Array:
            if constexpr (A == Arrays::Aside) {
                PutVarint(out_, arrays_->size());
                arrays_->push_back(v);
            } else {
                PutVarint(out_, Zigzag(v.LowBound()));
                List(v.Items());
            }
            break;
        }
    }

private:
    std::string& out_;
    std::vector<rtl::Variant>* arrays_ = nullptr;
};

// ---------------------------------------------------------------- reading

// Where reading is, in bytes this process wrote.
struct Trusted {
    static constexpr bool kChecked = false;
    const char* p;
    int depth = 0;
};

// Where reading is, in bytes from outside that end at `end`.
struct Checked {
    static constexpr bool kChecked = true;
    const char* p;
    const char* end;
    int depth = 0;

    Checked(const char* begin, const char* e) : p(begin), end(e) {}
    explicit Checked(std::string_view s) : p(s.data()), end(s.data() + s.size()) {}
    bool AtEnd() const { return p == end; }
};

// Checked bytes: a fault unless `ok`; at least `n` bytes left.
template <class In> inline void Expect(const In&, bool ok) {
    if constexpr (In::kChecked)
        if (!ok) Malformed();
}
template <class In> inline void Need(const In& in, uint64_t n) {
    if constexpr (In::kChecked)
        if (n > static_cast<uint64_t>(in.end - in.p)) Malformed();
}

template <class In> inline uint64_t GetVarint(In& in) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        if constexpr (In::kChecked)
            if (shift >= 64 || in.p == in.end) Malformed();
        const auto b = static_cast<unsigned char>(*in.p++);
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}

template <class In> inline double GetReal(In& in) {
    Need(in, 8);
    uint64_t bits;
    std::memcpy(&bits, in.p, sizeof bits);
    in.p += sizeof bits;
    if constexpr (std::endian::native != std::endian::little) bits = __builtin_bswap64(bits);
    return std::bit_cast<double>(bits);
}

// A count of values (checked bytes: each value takes at least one byte, so no more than are left).
template <class In> inline size_t GetCount(In& in) {
    const uint64_t n = GetVarint(in);
    Need(in, n);
    return static_cast<size_t>(n);
}

// Reads the value at `in` and hands what it holds to `to`, returning what `to` answers:
//   to.Empty() to.Null() to.Boolean(bool) to.SmallInt(int16_t) to.Integer(int32_t) to.Int64(int64_t)
//   to.Currency(int64_t) to.Double(double) to.Date(double) to.String(const char*, size_t)
//   to.Blob(const char*, size_t), and for an array to.Aside(size_t position) (Arrays::Aside) or
//   to.Array(int low, size_t count, In& in) (Arrays::Inline), which reads the items from `in`.
template <Arrays A, class In, class To> inline decltype(auto) Visit(In& in, To& to) {
    using rtl::VarType;
    Need(in, 1);
    const auto kind = static_cast<VarType>(static_cast<unsigned char>(*in.p++));
    switch (kind) {
    case VarType::Empty:
        return to.Empty();
    case VarType::Null:
        return to.Null();
    case VarType::Boolean:
        Need(in, 1);
        return to.Boolean(*in.p++ != 0);
    case VarType::SmallInt: {
        const int64_t n = Unzigzag(GetVarint(in));
        Expect(in, n >= INT16_MIN && n <= INT16_MAX);
        return to.SmallInt(static_cast<int16_t>(n));
    }
    case VarType::Integer: {
        const int64_t n = Unzigzag(GetVarint(in));
        Expect(in, n >= INT32_MIN && n <= INT32_MAX);
        return to.Integer(static_cast<int32_t>(n));
    }
    case VarType::Int64:
        return to.Int64(Unzigzag(GetVarint(in)));
    case VarType::Currency:
        return to.Currency(Unzigzag(GetVarint(in)));
    case VarType::Double:
        return to.Double(GetReal(in));
    case VarType::Date:
        return to.Date(GetReal(in));
    case VarType::String:
    case VarType::Blob: {
        const uint64_t n = GetVarint(in);
        Need(in, n);
        const char* bytes = in.p;
        in.p += n;
        return kind == VarType::Blob ? to.Blob(bytes, static_cast<size_t>(n))
                                     : to.String(bytes, static_cast<size_t>(n));
    }
    case VarType::Array:
        if constexpr (A == Arrays::Aside) {
            return to.Aside(static_cast<size_t>(GetVarint(in)));
        } else {
            Expect(in, in.depth < kMaxDepth);
            const int64_t low = Unzigzag(GetVarint(in));
            const size_t n = GetCount(in);
            // Both bounds integers, an empty array's high bound (its low bound less one) among them.
            Expect(in, low > INT32_MIN && low + static_cast<int64_t>(n) - 1 <= INT32_MAX);
            return to.Array(static_cast<int>(low), n, in);
        }
    }
    if constexpr (In::kChecked) Malformed(); // a kind byte that names no kind
    return to.Empty();
}

// Makes the rtl::Variant of a value; arrays aside are taken from `arrays`.
struct MakeVariant {
    const std::vector<rtl::Variant>* arrays = nullptr;

    rtl::Variant Empty() { return rtl::Variant(); }
    rtl::Variant Null() { return rtl::Variant::Null(); }
    rtl::Variant Boolean(bool b) { return rtl::Variant(b); }
    rtl::Variant SmallInt(int16_t n) { return rtl::Variant(n); }
    rtl::Variant Integer(int32_t n) { return rtl::Variant(static_cast<int>(n)); }
    rtl::Variant Int64(int64_t n) { return rtl::Variant(static_cast<long long>(n)); }
    rtl::Variant Currency(int64_t scaled) { return rtl::Variant(rtl::Currency{scaled}); }
    rtl::Variant Double(double d) { return rtl::Variant(d); }
    rtl::Variant Date(double d) { return rtl::Variant::FromDateTime(d); }
    rtl::Variant String(const char* p, size_t n) { return rtl::Variant(std::string(p, n)); }
    rtl::Variant Blob(const char* p, size_t n) { return rtl::Variant::FromBlob(std::string(p, n)); }
    rtl::Variant Aside(size_t position) { return (*arrays)[position]; }
    template <class In> rtl::Variant Array(int low, size_t n, In& in) {
        rtl::Variant a = rtl::Variant::CreateArray(low, static_cast<int>(low + static_cast<int64_t>(n) - 1));
        ++in.depth;
        for (size_t i = 0; i < n; ++i)
            a[static_cast<int>(low + static_cast<int64_t>(i))] = Visit<Arrays::Inline>(in, *this);
        --in.depth;
        return a;
    }
};

// Steps over a value (checked bytes: checking it as reading it would) and notes whether it is an
// array.
struct StepOver {
    bool array = false;

    void Empty() {}
    void Null() {}
    void Boolean(bool) {}
    void SmallInt(int16_t) {}
    void Integer(int32_t) {}
    void Int64(int64_t) {}
    void Currency(int64_t) {}
    void Double(double) {}
    void Date(double) {}
    void String(const char*, size_t) {}
    void Blob(const char*, size_t) {}
    void Aside(size_t) { array = true; }
    template <class In> void Array(int, size_t n, In& in) {
        array = true;
        ++in.depth;
        for (size_t i = 0; i < n; ++i)
            Visit<Arrays::Inline>(in, *this);
        --in.depth;
    }
};

template <Arrays A, class In>
inline rtl::Variant GetValue(In& in, const std::vector<rtl::Variant>* arrays = nullptr) {
    MakeVariant make{arrays};
    return Visit<A>(in, make);
}

// Steps over one value; true when it is an array.
template <Arrays A, class In> inline bool SkipValue(In& in) {
    StepOver step;
    Visit<A>(in, step);
    return step.array;
}

// A list of values in checked bytes with arrays inline (the network's).
inline std::vector<rtl::Variant> GetList(Checked& in) {
    std::vector<rtl::Variant> values(GetCount(in));
    for (rtl::Variant& v : values)
        v = GetValue<Arrays::Inline>(in);
    return values;
}

} // namespace data::codec
