#pragma once
// TStringList with the runtime's Text, CommaText, DelimitedText and name=value rules.
#include <functional>
#include <string>
#include <vector>

namespace rtl {

enum class TDuplicates { Ignore, Accept, Error };

class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    // Index out of range raises EStringListError ("List index out of bounds (%d)").
    const std::string& operator[](int index) const;
    std::string& operator[](int index);
    const std::string& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, const std::string& s);
    void* Objects(int index) const;
    void SetObjects(int index, void* obj);

    int Add(const std::string& s);
    int AddObject(const std::string& s, void* obj);
    void AddStrings(const TStringList& other);
    void Append(const std::string& s) { Add(s); }
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    int IndexOf(const std::string& s) const; // ignores case unless CaseSensitive
    bool Find(const std::string& s, int& index) const; // sorted lists
    void Assign(const TStringList& other);

    // Lines joined, each followed by "\n" (the runtime's line break here); setting splits on
    // CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    // Items separated by Delimiter; an item holding a blank, the delimiter, a quote or a control
    // character is quoted with QuoteChar (inner quotes doubled). Reading: outside quotes a blank also
    // separates items when StrictDelimiter is false.
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    std::string CommaText() const; // DelimitedText with ',' and '"', StrictDelimiter off
    void SetCommaText(const std::string& text);

    // name=value pairs
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value);
    int IndexOfName(const std::string& name) const;

    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    bool Sorted = false; // when set before adding, Add inserts in order
    TDuplicates Duplicates = TDuplicates::Ignore;
    bool CaseSensitive = false;
    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
    bool StrictDelimiter = false;

    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
    std::vector<void*> objects_;
    int compareStrings(const std::string& a, const std::string& b) const;
};

} // namespace rtl
