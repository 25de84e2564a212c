// libFuzzer target for web pages: any bytes may arrive as a page in a web view. The page is
// checked, parsed, laid out at two widths and drawn into a small surface, once more shrunk to a
// two-hundredth (where no text can be read, so none is shaped). Nothing may crash or hang; a
// refusal says why; the work the document reports stays within its limits; the page has a
// finite size at least as wide as the view; the pictures it asks for are distinct http(s)
// addresses, no more of them than allowed; the style text the engine is given stays within
// the page's size; a drawing paints no more pictures than the page has bytes (a repeated
// background is one fill, whatever its tiles). The same bytes read as a style sheet: what the
// limits keep has no comment left, and reads again the same, all of it kept.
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

// Smaller budgets than the web view's, so a slow input shows as a cut, not as a timeout, and
// an input costs milliseconds: the engine looks inherited styles up through every parent
// (quadratic in the nesting), and each layout step under the sanitizers costs microseconds.
ui::HtmlLimits htmlFuzzLimits() {
    ui::HtmlLimits limits;
    limits.maxDepth = 64;
    limits.maxPictures = 20;
    limits.maxPictureBytes = 60;  // two of the 3 × 2 pictures below; the rest show as boxes
    limits.maxMatchWork = 200000;
    limits.maxDeclarationBytesApplied = size_t{1} << 20;
    limits.maxVariableBytes = size_t{64} << 10;
    limits.maxLayoutWork = 20000;
    return limits;
}

void htmlFuzzCheckStyleSheet(std::string_view css, const ui::HtmlLimits& limits, const char* target) {
    ui::HtmlStyleBudget used;
    ui::HtmlWork work;
    const std::string kept = limits.filterStyleSheet(css, used, work);
    zgbFuzzCheck(kept.find("/*") == std::string::npos, target, "a comment left in a filtered sheet");
    ui::HtmlStyleBudget again;
    ui::HtmlWork workAgain;
    zgbFuzzCheck(limits.filterStyleSheet(kept, again, workAgain) == kept && workAgain.rulesDropped == 0, target,
                 "a filtered sheet that does not read the same again");
    zgbFuzzCheck(again.selectors == used.selectors, target, "a filtered sheet with other selectors");
}

void htmlFuzzCheckWork(const ui::HtmlDocument& page, const ui::HtmlLimits& limits, size_t pageBytes,
                       const char* target) {
    const ui::HtmlWork& work = page.work();
    // A byte that is no UTF-8 becomes U+FFFD (three bytes), a character reference at most a few
    // more than it had; the filter adds a line break a rule.
    zgbFuzzCheck(work.styleBytes <= 3 * pageBytes + 64, target, "more style text than the page holds");
    zgbFuzzCheck(work.layoutSteps <= limits.maxLayoutWork, target, "a layout past its budget");
    zgbFuzzCheck(work.tableCells <= limits.maxTableCells, target, "table grids past their cells");
}

// Draws `area` of the page: each picture painted stands for an element or a rule of the page.
void htmlFuzzDraw(ui::HtmlDocument& page, gfx::Context& context, const gfx::Rect& area, size_t pageBytes,
                  const char* target) {
    const std::uint64_t before = gfx::Context::picturesPainted();
    page.draw(context, area);
    zgbFuzzCheck(gfx::Context::picturesPainted() - before <= pageBytes, target,
                 "more pictures painted than the page has bytes");
}

void htmlFuzzLayOut(ui::HtmlDocument& page, double width, const ui::HtmlLimits& limits, size_t pageBytes,
                    const char* target) {
    const gfx::Size size = page.layout(width, 300);
    zgbFuzzCheck(std::isfinite(size.width) && std::isfinite(size.height) && size.width >= std::floor(width) &&
                     size.height >= 0,
                 target, "a page size that is not finite, narrower than the view, or negative");
    zgbFuzzCheck(page.size() == size, target, "the page's size differs from its layout");
    htmlFuzzCheckWork(page, limits, pageBytes, target);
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
    htmlFuzzCheckStyleSheet(text, limits, kTarget);
    if (page) {
        htmlFuzzCheckWork(*page, limits, size, kTarget);
        htmlFuzzLayOut(*page, 200, limits, size, kTarget);
        // A small surface: a large one costs its clearing and a fresh mapping on every input.
        auto context = gfx::Context::create(gfx::Size{100, 150});
        htmlFuzzDraw(*page, *context, gfx::Rect(0, 0, 200, 120), size, kTarget);
        // Shrunk as a page 200 times wider than the view is: text of any size (at most 512
        // points) is under 3 pixels, sketched, never shaped.
        context->save();
        context->scaleBy(0.005, 0.005);
        page->draw(*context, gfx::Rect(0, 0, 20000, 30000));
        context->restore();
        zgbFuzzCheck(page->drawWork().textRuns == 0, kTarget, "text shaped where it cannot be read");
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
        zgbFuzzCheck(page->pictureBytes() <= limits.maxPictureBytes, kTarget, "pictures past the page's memory");
        htmlFuzzLayOut(*page, 120, limits, size, kTarget);
        htmlFuzzDraw(*page, *context, gfx::Rect(0, page->size().height / 2, 120, 120), size, kTarget);
    }
    gfx::TextMeasurer::setCurrent(previous);
    return 0;
}
