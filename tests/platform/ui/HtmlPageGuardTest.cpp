// The page guard under the engine itself: a document made through a bare container whose
// elements come from the guard, so a test reads the attributes the engine reads.
#include <gtest/gtest.h>

#include <litehtml/litehtml.h>

#include <memory>
#include <string>

#include "platform/ui/HtmlPageGuard.h"

namespace html_page_guard_test {

// What the engine needs to style and lay out tables, and nothing more: every character is
// 10 pixels wide, every line 20 high, nothing is drawn.
class GuardedContainer final : public litehtml::document_container {
public:
    explicit GuardedContainer(const ui::HtmlLimits& limits) : guard(limits) {}
    ui::HtmlPageGuard guard;

    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                   litehtml::font_metrics* fm) override {
        if (fm) {
            fm->ascent = 16;
            fm->descent = 4;
            fm->height = 20;
            fm->x_height = 10;
            fm->draw_spaces = true;
        }
        return static_cast<litehtml::uint_ptr>(size);
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
        return 10 * static_cast<int>(std::char_traits<char>::length(text));
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    int pt_to_px(int pt) const override { return pt; }
    int get_default_font_size() const override { return 10; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override { sz = {}; }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, 400, 600); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        return guard.makeElement(tag ? tag : "", doc);
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = 400;
        media.height = media.device_height = 600;
        media.color = 8;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }
};

constexpr const char* kTableStyles =
    "html, body, div { display: block } head, style { display: none } table { display: table }"
    " thead { display: table-header-group } tbody { display: table-row-group } tfoot { display: table-footer-group }"
    " tr { display: table-row } td, th { display: table-cell }";

litehtml::element::ptr elementWithId(const litehtml::element::ptr& el, const std::string& id) {
    if (const char* own = el->get_attr("id"); own && id == own) return el;
    for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
        if (auto found = elementWithId(el->get_child(static_cast<int>(i)), id)) return found;
    }
    return nullptr;
}

// A page parsed and laid out as a web view does it, with the guard in the engine's way.
struct GuardedPage {
    explicit GuardedPage(const std::string& html, const ui::HtmlLimits& limits = {}) : container(limits) {
        context.load_master_stylesheet(kTableStyles);
        container.guard.beginMatching();
        document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
        container.guard.beginLayout();
        document->render(400);
    }
    // The span the engine reads for the element with this id, as it reads it.
    std::string attribute(const std::string& id, const char* name) {
        auto el = elementWithId(document->root(), id);
        if (!el) return "no element " + id;
        const char* value = el->get_attr(name);
        return value ? value : "none";
    }

    GuardedContainer container;
    litehtml::context context;
    litehtml::document::ptr document;
};

// The engine reads a span with atoi and indexes its grid with the cell's place plus the span
// minus one: every span reaches it as a number from 1 to what browsers allow. A colspan of 0
// counts as 1, a rowspan of 0 reaches to the end of its row group; what is not a number, or is
// negative, is 1.
TEST(HtmlPageGuard, EverySpanReachesTheEngineAsBrowsersReadIt) {
    std::string deep;  // the innermost table is too deep to be one: its cells are blocks
    for (int i = 0; i < 5; ++i) deep += "<table><tr><td>";
    deep += "<table><tr><td id=x rowspan=0>a<tr><td>b</table>";
    struct Case {
        const char* name;
        std::string html;
        const char* colspan;  // what the engine reads of the cell with id x
        const char* rowspan;
        size_t changed;       // spans the guard gave otherwise than written
    };
    const Case cases[] = {
        {"colspan 0", "<table><tr><td id=x colspan=0>a<td>b</table>", "1", "none", 1},
        {"colspan 0 with blanks and a sign", "<table><tr><td id=x colspan=' -0'>a</table>", "1", "none", 1},
        {"colspan negative", "<table><tr><td id=x colspan=-4>a</table>", "1", "none", 1},
        {"colspan huge", "<table><tr><td id=x colspan=99999999999999999999>a</table>", "1000", "none", 1},
        {"colspan not a number", "<table><tr><td id=x colspan=wide>a</table>", "1", "none", 1},
        {"colspan empty", "<table><tr><td id=x colspan=''>a</table>", "1", "none", 1},
        {"colspan with blanks, a sign and words after", "<table><tr><td id=x colspan=' +03px'>a</table>", "3", "none", 0},
        {"rowspan 0 in a group",
         "<table><thead><tr><td>h</thead><tbody><tr><td>a<tr><td id=x rowspan=0>b<tr><td>c<tr><td>d</tbody>"
         "<tfoot><tr><td>f</tfoot></table>",
         "none", "3", 1},
        {"rowspan 0 in a group ends with it",
         "<table><tbody><tr><td id=x rowspan=0>h<tr><td>i</tbody><tbody><tr><td>a<tr><td>b</tbody></table>", "none",
         "2", 1},
        {"rowspan 0 without a group", "<table><tr><td id=x rowspan=0>a<td>b<tr><td>c<tr><td>d</table>", "none", "3", 1},
        {"rowspan 0 in the last row", "<table><tr><td>a<tr><td id=x rowspan=0>b</table>", "none", "1", 1},
        {"rowspan -0", "<table><tr><td id=x rowspan=-0>a<tr><td>b</table>", "none", "2", 1},
        {"rowspan 0 in a table of a cell", "<table><tr><td><table><tr><td id=x rowspan=0>a<tr><td>b</table><tr><td>c"
                                           "<tr><td>d</table>",
         "none", "2", 1},
        {"rowspan 0 in a table laid out as blocks", deep, "none", "1", 1},
        {"rowspan negative", "<table><tr><td id=x rowspan=-2>a<tr><td>b</table>", "none", "1", 1},
        {"rowspan huge", "<table><tr><td id=x rowspan=2147483648>a<tr><td>b</table>", "none", "65534", 1},
        {"rowspan not a number", "<table><tr><td id=x rowspan=tall>a<tr><td>b</table>", "none", "1", 1},
        {"both 0", "<table><tr><td id=x colspan=0 rowspan=0>a<td>b<tr><td>c</table>", "1", "2", 2},
        {"both within", "<table><tr><td id=x colspan=2 rowspan=2>a<tr><td>b</table>", "2", "2", 0},
    };
    for (const auto& c : cases) {
        GuardedPage page(c.html);
        EXPECT_EQ(page.attribute("x", "colspan"), c.colspan) << c.name;
        EXPECT_EQ(page.attribute("x", "rowspan"), c.rowspan) << c.name;
        EXPECT_EQ(page.container.guard.work().spansClamped, c.changed) << c.name;
    }
}

}  // namespace html_page_guard_test
