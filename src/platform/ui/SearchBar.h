#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {

class SearchBar;
class TextField;

// Optional answers of a search bar's delegate (empty defaults allow everything).
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    // `range` is in UTF-16 units of the current text; `replacement` is UTF-8. False refuses
    // the edit (typed, pasted or deleted) and the text stays as it was.
    virtual bool shouldChangeTextInRange(SearchBar& searchBar, gfx::TextRange range, const std::string& replacement) {
        return true;
    }
    // Once per accepted edit, with the whole new text.
    virtual void textDidChange(SearchBar& searchBar, const std::string& searchText) {}
    // The keyboard's Search key.
    virtual void searchButtonClicked(SearchBar& searchBar) {}
    virtual void textDidBeginEditing(SearchBar& searchBar) {}
};

// A search field: a text field with a magnifier on its left, a placeholder and the keyboard's
// Search key, on a light grey bar. Edits go through the delegate; text set in code asks and
// tells nobody.
class SearchBar : public View {
public:
    explicit SearchBar(const gfx::Rect& frame = {});
    ~SearchBar() override;

    const std::string& text() const;
    void setText(std::string_view text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string_view placeholder);

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // The field inside (for its font and colours).
    const std::shared_ptr<TextField>& textField() const { return field_; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The field inside has the focus.
    bool isEditing() const;

    void layoutSubviews() override;
    const char* typeName() const override { return "SearchBar"; }

private:
    class FieldAdapter;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<FieldAdapter> adapter_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
