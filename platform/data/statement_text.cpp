/*
 * Changes made through Lines() are found only when the text or the parameters are next asked for,
 * by comparing with snapshots.
 */
#include "platform/data/statement_text.h"

namespace data {

void StatementText::sync() const {
    std::string now = lines_.Text();
    if (now != linesSnapshot_) {
        text_ = now;
        linesSnapshot_ = std::move(now);
    }
    if (text_ != parsedText_) {
        params_.ParseSQL(text_);
        parsedText_ = text_;
    }
}

std::string StatementText::Text() const {
    sync();
    return text_;
}

void StatementText::SetText(const std::string& text) {
    lines_.SetText(text);
    // Without this snapshot sync would overwrite the given text with the joined lines.
    linesSnapshot_ = lines_.Text();
    text_ = text;
    sync();
}

TParams& StatementText::Params() {
    sync();
    return params_;
}

const TParams& StatementText::Params() const {
    sync();
    return params_;
}

} // namespace data
