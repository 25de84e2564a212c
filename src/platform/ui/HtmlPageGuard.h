#pragma once
#include <memory>
#include <string_view>

#include "platform/ui/HtmlLimits.h"

namespace litehtml {
class document;
class element;
}  // namespace litehtml

namespace ui {

namespace html_detail {
struct PageGuard;
}

// The limits of one page while the engine styles and lays it out: the document container
// makes every element through makeElement, which gives the engine its own element class
// wrapped in a guard (see HtmlPageGuard.cpp). One thread at a time, like the page.
class HtmlPageGuard {
public:
    // `stop`, when given, outlives the guard: once it is set, nothing more is styled, laid out
    // or drawn, and no more style text is handed to the engine.
    explicit HtmlPageGuard(const HtmlLimits& limits, const HtmlStop* stop = nullptr);
    ~HtmlPageGuard();
    HtmlPageGuard(const HtmlPageGuard&) = delete;
    HtmlPageGuard& operator=(const HtmlPageGuard&) = delete;

    // Budgets start afresh for styling (the engine matches selectors at parse and when the
    // media change) and for each layout (which may style again).
    void beginMatching();
    void beginLayout();
    const HtmlWork& work() const;
    bool stopped() const;

    // The element the engine would make for `tag`, guarded; nullptr leaves it to the engine.
    std::shared_ptr<litehtml::element> makeElement(std::string_view tag, const std::shared_ptr<litehtml::document>& doc);

private:
    std::unique_ptr<html_detail::PageGuard> guard_;
};

}  // namespace ui
