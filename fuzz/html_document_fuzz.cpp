// libFuzzer target for web pages: any bytes may arrive as a page in a web view. The page is
// checked, parsed, laid out at two widths and drawn into a small surface. Nothing may crash or
// hang; a refusal says why; the work the document reports stays within its limits; the page
// has a finite size at least as wide as the view; the pictures it asks for are distinct http(s)
// addresses, no more of them than allowed.
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/HtmlDocument.h"

namespace {

// Smaller budgets than the web view's, so a slow input shows as a cut, not as a timeout.
ui::HtmlLimits htmlFuzzLimits() {
    ui::HtmlLimits limits;
    limits.maxPictures = 20;
    limits.maxMatchWork = 2000000;
    limits.maxLayoutWork = 200000;
    return limits;
}

void htmlFuzzCheckWork(const ui::HtmlDocument& page, const ui::HtmlLimits& limits, const char* target) {
    const ui::HtmlWork& work = page.work();
    zgbFuzzCheck(work.layoutSteps <= limits.maxLayoutWork, target, "a layout past its budget");
    zgbFuzzCheck(work.tableCells <= limits.maxTableCells, target, "table grids past their cells");
}

void htmlFuzzLayOut(ui::HtmlDocument& page, double width, const ui::HtmlLimits& limits, const char* target) {
    const gfx::Size size = page.layout(width, 300);
    zgbFuzzCheck(std::isfinite(size.width) && std::isfinite(size.height) && size.width >= std::floor(width) &&
                     size.height >= 0,
                 target, "a page size that is not finite, narrower than the view, or negative");
    zgbFuzzCheck(page.size() == size, target, "the page's size differs from its layout");
    htmlFuzzCheckWork(page, limits, target);
}

}  // namespace

int zgbFuzzHtmlDocument(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kTarget = "html_document_fuzz";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ui::HtmlLimits limits = htmlFuzzLimits();
    // Fixed text metrics: the engine and our container are under test, not pango.
    const auto previous = gfx::TextMeasurer::current();
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());

    std::string why;
    auto page = ui::HtmlDocument::parse(text, "http://127.0.0.1:8080/webApp/vote/page.html?value=1", &why, limits);
    const bool refused = ui::HtmlDocument::checkLimits(text, limits).has_value();
    zgbFuzzCheck(page || !why.empty(), kTarget, "a refusal without a reason");
    zgbFuzzCheck(!(page && refused), kTarget, "a page over the limits was parsed");
    if (page) {
        htmlFuzzCheckWork(*page, limits, kTarget);
        htmlFuzzLayOut(*page, 200, limits, kTarget);
        auto context = gfx::Context::create(gfx::Size{200, 300});
        page->draw(*context, gfx::Rect(0, 0, 200, 300));
        (void)page->linkAt(gfx::Point{20, 20});
        (void)page->anchorTop("top");

        const auto pictures = page->takePictureRequests();
        zgbFuzzCheck(pictures.size() <= limits.maxPictures, kTarget, "more pictures than allowed");
        std::set<std::string> distinct;
        for (const auto& url : pictures) {
            zgbFuzzCheck(url.starts_with("http://") || url.starts_with("https://"), kTarget,
                         "a picture address that is not http(s)");
            zgbFuzzCheck(distinct.insert(url).second, kTarget, "a picture asked for twice");
            page->setPicture(url, gfx::Image::filled(3, 2, gfx::Color::red()));
        }
        zgbFuzzCheck(page->takePictureRequests().empty(), kTarget, "pictures asked for again");
        htmlFuzzLayOut(*page, 120, limits, kTarget);
        page->draw(*context, gfx::Rect(0, page->size().height / 2, 120, 300));
    }
    gfx::TextMeasurer::setCurrent(previous);
    return 0;
}
