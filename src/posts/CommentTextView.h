#pragma once
#include "platform/ext/EmojiTextView.h"

// The comment field: its edit menu's Select, Copy and Cut work on the emoji-aware plain-text
// form, so that copied comment text keeps its emoji codes.
class CommentTextView : public ext::EmojiTextView {
public:
    using ext::EmojiTextView::EmojiTextView;

    // One character: the one after the caret, or the last one with the caret at the end;
    // nothing on an empty text.
    void select() override;
    void copy() override;
    // Copies, removes the selection (the text set again from its plain-text form without it),
    // leaves the caret where the selection began and tells the delegate of the change.
    void cut() override;

    const char* typeName() const override { return "CommentTextView"; }
};
