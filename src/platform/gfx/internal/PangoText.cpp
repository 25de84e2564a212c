#include "platform/gfx/internal/PangoText.h"

#include <algorithm>
#include <cmath>

namespace gfx::detail {

namespace {

bool pangoModeTruncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

guint16 pangoColorChannel(float v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

void preparePangoContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
}

PangoFontDescription* pangoFontDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    const std::string families = font.families();
    pango_font_description_set_family(desc, families.c_str());
    // Absolute size: one font point is one unit of user space, whatever the resolution.
    const double size = font.size() > 0 && std::isfinite(font.size()) ? std::min(font.size(), 2000.0) : 1.0;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return desc;
}

void configurePangoLayout(PangoLayout* layout, const AttributedString& text, double width, int maxLines,
                          bool withColors) {
    const std::string& s = text.text();
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));

    const auto runs = text.runs();
    // The first font also sets the height of empty lines.
    const Font baseFont = runs.empty() ? text.fontAt(0) : runs.front().font;
    PangoFontDescription* baseDesc = pangoFontDescription(baseFont);
    pango_layout_set_font_description(layout, baseDesc);
    pango_font_description_free(baseDesc);

    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& run : runs) {
        const auto start = static_cast<guint>(run.begin);
        const auto end = static_cast<guint>(run.end);
        auto insert = [&](PangoAttribute* attr) {
            attr->start_index = start;
            attr->end_index = end;
            pango_attr_list_insert(attrs, attr);
        };
        PangoFontDescription* desc = pangoFontDescription(run.font);
        insert(pango_attr_font_desc_new(desc));
        pango_font_description_free(desc);
        if (withColors) {
            insert(pango_attr_foreground_new(pangoColorChannel(run.color.r), pangoColorChannel(run.color.g),
                                             pangoColorChannel(run.color.b)));
            insert(pango_attr_foreground_alpha_new(std::max<guint16>(1, pangoColorChannel(run.color.a))));
            if (run.background && run.background->a > 0) {
                insert(pango_attr_background_new(pangoColorChannel(run.background->r),
                                                 pangoColorChannel(run.background->g),
                                                 pangoColorChannel(run.background->b)));
                insert(pango_attr_background_alpha_new(std::max<guint16>(1, pangoColorChannel(run.background->a))));
            }
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    const ParagraphStyle& style = text.paragraphStyle();
    switch (style.alignment) {
        case TextAlignment::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout, TRUE);
            break;
    }
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_spacing(layout, static_cast<int>(std::lround(std::max(0.0, style.lineSpacing) * PANGO_SCALE)));

    if (std::isfinite(width)) {
        const double w = std::clamp(width, 0.0, 1e6);
        pango_layout_set_width(layout, static_cast<int>(std::lround(w * PANGO_SCALE)));
        pango_layout_set_wrap(layout,
                              style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }

    if (maxLines > 0 && pangoModeTruncates(style.lineBreakMode) && std::isfinite(width)) {
        switch (style.lineBreakMode) {
            case LineBreakMode::TruncateHead: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
            case LineBreakMode::TruncateMiddle: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
            default: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
        }
        pango_layout_set_height(layout, -maxLines);
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(layout, -1);
    }
}

TextMetrics pangoLayoutMetrics(PangoLayout* layout, int maxLines) {
    TextMetrics m;
    if (pango_layout_get_character_count(layout) == 0) return m;
    const int lines = pango_layout_get_line_count(layout);
    const bool ellipsized = pango_layout_is_ellipsized(layout);
    if (maxLines <= 0 || lines <= maxLines) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        m.size = {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
        m.lineCount = lines;
        m.truncated = ellipsized;
        return m;
    }
    // Only the first maxLines lines count.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    int width = 0;
    int bottom = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        width = std::max(width, logical.width);
        bottom = logical.y + logical.height;  // the line itself, without the spacing below it
        ++index;
    } while (index < maxLines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    m.size = {static_cast<double>(width) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
    m.lineCount = index;
    m.truncated = true;
    return m;
}

}  // namespace gfx::detail

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, pango and glib keep process-lifetime caches (font sets, language tables, type
// registrations) that are never freed by design; LeakSanitizer would report them in every
// program that measures or draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfreetype.so\n"
           "leak:libcairo.so\n";
}
#endif
