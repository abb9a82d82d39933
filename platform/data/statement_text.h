#pragma once
// A statement kept both as lines and as one text. Setting the text replaces the lines; any change of
// the lines rewrites the text as the lines joined, each followed by a line break. The parameter list
// is rebuilt from the markers whenever the text changes, keeping the values of same-named parameters.
#include <string>

#include "platform/data/params.h"
#include "platform/rtl/classes.h"

namespace data {

class StatementText {
public:
    rtl::TStringList& Lines() { return lines_; }
    const rtl::TStringList& Lines() const { return lines_; }
    std::string Text() const;
    void SetText(const std::string& text);
    TParams& Params();
    const TParams& Params() const;

private:
    rtl::TStringList lines_;
    mutable std::string text_;
    mutable std::string linesSnapshot_; // lines_.Text() when text_ was last taken from or given to them
    mutable std::string parsedText_;
    mutable TParams params_;
    void sync() const;
};

} // namespace data
