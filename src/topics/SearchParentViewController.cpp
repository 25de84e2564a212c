#include "topics/SearchParentViewController.h"

#include <utility>

void SearchParentViewController::searchTextDidChange(const std::string& text) {
    if (bIsLoading) {
        textWhileLoading_ = text;
        return;
    }
    textWhileLoading_.reset();
    applySearchText(text);
}

void SearchParentViewController::searchDidEnd() {
    if (bIsLoading || !textWhileLoading_) return;
    const std::string text = *std::exchange(textWhileLoading_, std::nullopt);
    // Keys typed and taken back while the search ran leave its results as they are.
    if (text == searchedText()) return;
    applySearchText(text);
}
