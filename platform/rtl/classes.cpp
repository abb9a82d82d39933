/*
 * Implements a list of strings, each paired with an untyped pointer, with optional sorting and a
 * policy for duplicates. Two parallel vectors hold the data and must change together. Bulk loaders
 * such as SetText, Assign and SetDelimitedText go through Add, so sorting and the duplicates
 * policy apply to them too. Searching and ordering both rest on compareStrings, and Find is valid
 * only while the items are in that order. The pointers are merely stored: removing an item does
 * not free what its pointer refers to.
 */
#include "platform/rtl/classes.h"

#include <unicode/ucol.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

[[noreturn]] void indexError(int index) {
    throw EStringListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
}

// Linguistic comparison as the runtime's ANSI compare: accents count, case counts only when asked.
// Collators are opened once; comparing through one from several threads is safe.
UCollator* collator(bool caseSensitive) {
    // The static is initialised once, even with several threads. If opening fails, the null
    // pointer is kept and compareStrings uses its fallback from then on.
    static UCollator* withCase = [] {
        UErrorCode st = U_ZERO_ERROR;
        UCollator* c = ucol_open("es", &st);
        if (U_FAILURE(st)) return static_cast<UCollator*>(nullptr);
        ucol_setStrength(c, UCOL_TERTIARY);
        return c;
    }();
    static UCollator* noCase = [] {
        UErrorCode st = U_ZERO_ERROR;
        UCollator* c = ucol_open("es", &st);
        if (U_FAILURE(st)) return static_cast<UCollator*>(nullptr);
        // At this strength "Casa" equals "casa", but "papa" and "papá" still differ.
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    return caseSensitive ? withCase : noCase;
}

} // namespace

int TStringList::compareStrings(const std::string& a, const std::string& b) const {
    UCollator* c = collator(CaseSensitive);
    if (c) {
        UErrorCode st = U_ZERO_ERROR;
        UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                              static_cast<int32_t>(b.size()), &st);
        if (U_SUCCESS(st)) {
            if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
            // Texts the collator cannot tell apart but that differ in case-sensitive mode keep an order.
            if (!CaseSensitive || a == b) return 0;
            return a < b ? -1 : 1;
        }
    }
    // Reached when there is no collator or the comparison failed. The result is reduced to -1, 0
    // or 1, as in the branch above.
    int r = CaseSensitive ? a.compare(b) : CompareText(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count()) indexError(index);
    return items_[static_cast<size_t>(index)];
}

std::string& TStringList::operator[](int index) {
    if (index < 0 || index >= Count()) indexError(index);
    return items_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
    // Replacing a text in place could break the order that Find's binary search needs.
    if (Sorted) throw EStringListError("Operación no permitida en una lista ordenada");
    (*this)[index] = s;
}

void* TStringList::Objects(int index) const {
    if (index < 0 || index >= Count()) indexError(index);
    return objects_[static_cast<size_t>(index)];
}

void TStringList::SetObjects(int index, void* obj) {
    if (index < 0 || index >= Count()) indexError(index);
    objects_[static_cast<size_t>(index)] = obj;
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, void* obj) {
    int index = Count();
    if (Sorted) {
        if (Find(s, index)) {
            // Returns the position of the text already present; the new object pointer is dropped
            // and the old one stays.
            if (Duplicates == TDuplicates::Ignore) return index;
            if (Duplicates == TDuplicates::Error) throw EStringListError("La lista no admite textos repetidos");
        }
    }
    // Unsorted lists append, since index is still Count(). Sorted ones insert where Find pointed,
    // which for an accepted duplicate is before the first equal item.
    items_.insert(items_.begin() + index, s);
    objects_.insert(objects_.begin() + index, obj);
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    if (&other == this) {
        // Adding a list to itself would never end, because Count() grows with every item added.
        // The copy fixes what is to be added.
        TStringList copy;
        copy.items_ = other.items_;
        copy.objects_ = other.objects_;
        AddStrings(copy);
        return;
    }
    for (int i = 0; i < other.Count(); ++i) AddObject(other.items_[static_cast<size_t>(i)], other.objects_[static_cast<size_t>(i)]);
}

void TStringList::Insert(int index, const std::string& s) {
    if (Sorted) throw EStringListError("Operación no permitida en una lista ordenada");
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) indexError(index);
    items_.insert(items_.begin() + index, s);
    objects_.insert(objects_.begin() + index, nullptr);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) indexError(index);
    items_.erase(items_.begin() + index);
    objects_.erase(objects_.begin() + index);
}

void TStringList::Clear() {
    items_.clear();
    objects_.clear();
}

void TStringList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) indexError(a);
    if (b < 0 || b >= Count()) indexError(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    std::swap(objects_[static_cast<size_t>(a)], objects_[static_cast<size_t>(b)]);
}

void TStringList::Move(int from, int to) {
    if (from == to) return;
    if (from < 0 || from >= Count()) indexError(from);
    if (to < 0 || to >= Count()) indexError(to);
    // `to` is the final position, counted after the removal: moving 0 to 2 in a, b, c gives b, c,
    // a.
    std::string s = items_[static_cast<size_t>(from)];
    void* o = objects_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    objects_.erase(objects_.begin() + from);
    items_.insert(items_.begin() + to, s);
    objects_.insert(objects_.begin() + to, o);
}

int TStringList::IndexOf(const std::string& s) const {
    if (Sorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    // Unsorted lists are scanned from the start, so the first equal item wins.
    for (int i = 0; i < Count(); ++i)
        if (compareStrings(items_[static_cast<size_t>(i)], s) == 0) return i;
    return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
    // Binary search; with duplicates accepted the first equal item is found.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compareStrings(items_[static_cast<size_t>(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // Dropping hi on a match makes the search go on to the left, which finds the first of
            // several equal items. When duplicates are not accepted, setting lo to mid ends the
            // loop at once.
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != TDuplicates::Accept) lo = mid;
            }
        }
    }
    // When nothing matches, this is where the text would have to be inserted: looking for d in a,
    // c, c, e ends at 3.
    index = lo;
    return found;
}

void TStringList::Assign(const TStringList& other) {
    if (&other == this) return;
    // Only texts and objects are taken over; this list keeps its own settings, and they govern the
    // additions.
    Clear();
    AddStrings(other);
}

std::string TStringList::Text() const {
    std::string out;
    for (const std::string& s : items_) {
        out += s;
        out.push_back('\n');
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
        // CR, LF and CR LF each end one item, so "a\r\n\r\nb" gives a, an empty item and b. A
        // break at the very end adds no further item, which lets the output of Text() be read back
        // with the same count.
        Add(text.substr(start, i - start));
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
}

std::string TStringList::DelimitedText() const {
    // A lone empty item is written as a pair of quotes, because an empty result would read back as
    // a list with no items.
    if (Count() == 1 && items_[0].empty()) return std::string(2, QuoteChar);
    std::string out;
    for (size_t k = 0; k < items_.size(); ++k) {
        const std::string& s = items_[k];
        bool quote = false;
        for (char ch : s) {
            unsigned char c = static_cast<unsigned char>(ch);
            // Unless StrictDelimiter is set, blanks separate items when read back, so texts
            // containing them have to be quoted.
            if (ch == QuoteChar || ch == Delimiter || (!StrictDelimiter && c <= ' ')) {
                quote = true;
                break;
            }
        }
        if (k) out.push_back(Delimiter);
        out += quote ? AnsiQuotedStr(s, QuoteChar) : s;
    }
    return out;
}

void TStringList::SetDelimitedText(const std::string& text) {
    Clear();
    size_t p = 0, n = text.size();
    auto isBlank = [&](size_t i) {
        return i < n && static_cast<unsigned char>(text[i]) >= 1 && static_cast<unsigned char>(text[i]) <= ' ';
    };
    if (!StrictDelimiter)
        while (isBlank(p)) ++p;
    while (p < n) {
        std::string s;
        if (text[p] == QuoteChar) {
            // Quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
            ++p;
            while (p < n) {
                if (text[p] == QuoteChar) {
                    if (p + 1 < n && text[p + 1] == QuoteChar) {
                        s.push_back(QuoteChar);
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s.push_back(text[p++]);
            }
        } else {
            size_t start = p;
            // Without StrictDelimiter a blank ends an unquoted item just as the delimiter does, so
            // "a b" is two items; with it, blanks belong to the text.
            while (p < n && text[p] != Delimiter &&
                   (StrictDelimiter || static_cast<unsigned char>(text[p]) > ' '))
                ++p;
            s = text.substr(start, p - start);
        }
        Add(s);
        if (!StrictDelimiter)
            while (isBlank(p)) ++p;
        if (p < n && text[p] == Delimiter) {
            // A delimiter as the last character stands for one more, empty item: with a comma,
            // "a," gives a and an empty text.
            if (p + 1 == n) Add("");
            do {
                ++p;
            } while (!StrictDelimiter && isBlank(p));
        }
    }
}

std::string TStringList::CommaText() const {
    // The temporary list has the default settings, so this list's own Delimiter, QuoteChar and
    // StrictDelimiter have no effect on the result.
    TStringList tmp;
    tmp.items_ = items_;
    tmp.objects_ = objects_;
    return tmp.DelimitedText();
}

void TStringList::SetCommaText(const std::string& text) {
    // Parsed apart with default settings, then added one by one under this list's own sorting and
    // duplicates rules. Parsing is finished before Clear, so the old contents go only afterwards.
    TStringList tmp;
    tmp.SetDelimitedText(text);
    Clear();
    for (const std::string& s : tmp.items_) Add(s);
}

std::string TStringList::Names(int index) const {
    const std::string& s = (*this)[index];
    size_t p = s.find(NameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = (*this)[index];
    size_t p = s.find(NameValueSeparator);
    // Splits at the first separator: with '=', "a=b=c" has the name a and the value b=c. A line
    // without one yields empty for both name and value.
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(const std::string& name) const {
    // Scans even a sorted list, since its order is that of whole lines, not names. Lines without a
    // separator are passed over.
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)];
        size_t p = s.find(NameValueSeparator);
        if (p != std::string::npos && compareStrings(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

std::string TStringList::Values(const std::string& name) const {
    int i = IndexOfName(name);
    // A missing name and a name with an empty value both give an empty string; IndexOfName tells
    // them apart.
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        // Setting an empty value removes the line, and its object pointer with it.
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = name + NameValueSeparator + value;
    if (i < 0) {
        Add(line);
    } else if (Sorted) {
        // The new line may sort elsewhere.
        void* o = objects_[static_cast<size_t>(i)];
        Delete(i);
        AddObject(line, o);
    } else {
        // Replaced in place, so the line keeps its position and its object.
        items_[static_cast<size_t>(i)] = line;
    }
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // The comparison receives positions valid only for that call, as items move between calls. It
    // must give a consistent order and 0 for an item against itself, since that is what stops the
    // two scans. Equal items may change their relative order.
    if (Count() < 2) return;
    // The runtime's quicksort, comparing by index and exchanging in place.
    std::function<void(int, int)> quick = [&](int l, int r) {
        int i, j;
        do {
            i = l;
            j = r;
            int p = (l + r) / 2;
            do {
                while (compare(*this, i, p) < 0) ++i;
                while (compare(*this, j, p) > 0) --j;
                if (i <= j) {
                    if (i != j) {
                        std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
                        std::swap(objects_[static_cast<size_t>(i)], objects_[static_cast<size_t>(j)]);
                    }
                    // The pivot is known by position, so when an exchange moves it, p has to
                    // follow; otherwise later comparisons would use another item.
                    if (p == i) p = j;
                    else if (p == j) p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recurses into the left part and loops on for the right one, which spares a second
            // recursive call.
            if (l < j) quick(l, j);
            l = i;
        } while (i < r);
    };
    quick(0, Count() - 1);
}

void TStringList::Sort() {
    // Orders the items once without setting Sorted, so later additions are still appended.
    CustomSort([](const TStringList& list, int a, int b) {
        return list.compareStrings(list.items_[static_cast<size_t>(a)], list.items_[static_cast<size_t>(b)]);
    });
}

} // namespace rtl
