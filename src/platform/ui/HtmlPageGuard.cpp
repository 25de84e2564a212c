#include "platform/ui/HtmlPageGuard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <type_traits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <strings.h>

#include <litehtml/litehtml.h>
// The engine's element classes, made through the guard (their headers are not in litehtml.h).
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include "platform/ui/HtmlText.h"

namespace ui {
namespace html_detail {

// The engine (litehtml 0.6) has no limits of its own: a table grid follows the spans it is
// given, a table measures its cells several times (so nested tables multiply), descendant
// selectors are matched by trying every chain of ancestors, and a numbered list item counts
// its earlier siblings. Our document container makes every element the engine would make,
// as the same engine class wrapped in GuardedElement, which clamps spans, counts and bounds
// matching and layout work, lays too deep or too large tables out as plain blocks, and
// numbers list items in one pass.

bool htmlIsTableDisplay(litehtml::style_display d) {
    return d == litehtml::display_table || d == litehtml::display_inline_table;
}

bool htmlIsTablePartDisplay(litehtml::style_display d) {
    switch (d) {
        case litehtml::display_table_caption:
        case litehtml::display_table_cell:
        case litehtml::display_table_column:
        case litehtml::display_table_column_group:
        case litehtml::display_table_footer_group:
        case litehtml::display_table_header_group:
        case litehtml::display_table_row:
        case litehtml::display_table_row_group:
            return true;
        default:
            return false;
    }
}

// The display of any element the engine made (anonymous table boxes included): html_tag
// keeps it in a protected member, reached through a member pointer taken in a subclass.
struct HtmlDisplayAccess : litehtml::html_tag {
    static constexpr litehtml::style_display litehtml::html_tag::*display = &HtmlDisplayAccess::m_display;
};

void htmlSetDisplay(litehtml::element& el, litehtml::style_display display) {
    if (auto* tag = dynamic_cast<litehtml::html_tag*>(&el)) tag->*HtmlDisplayAccess::display = display;
}

// What a span attribute says, read as browsers read a number that cannot be negative (leading
// blanks, a sign, digits; "-0" is 0), without overflowing: nothing when it is no such number.
std::optional<long long> htmlSpanValue(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\f' || *text == '\r') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (*text < '0' || *text > '9') return std::nullopt;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min<long long>(value * 10 + (*text - '0'), 1LL << 40);
    if (negative && value != 0) return std::nullopt;
    return value;
}

// The span the engine is given, always a number from 1 to `most` in plain digits: the engine
// reads it with atoi and indexes its grid with the cell's position plus the span minus one, so
// a 0 (also what atoi makes of a word) or a negative span reads before its arrays. As in
// browsers, what is not a number, or is negative, is 1, and so is a colspan of 0; a rowspan
// of 0 (which reaches to the end of the cell's row group) is 1 until its table is checked.
long long htmlEngineSpan(const char* text, int most) {
    return std::clamp<long long>(htmlSpanValue(text).value_or(1), 1, std::max(1, most));
}

// An identifier an element has for selectors (its tag, its id, each of its classes), hashed in
// ASCII lower case: the engine compares all three without case.
uint32_t htmlIdentifierHash(char kind, std::string_view text) {
    uint32_t h = 2166136261u;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 16777619u;
    };
    add(static_cast<unsigned char>(kind));
    for (unsigned char c : text) add(static_cast<unsigned char>(std::tolower(c)));
    return h;
}

// The identifiers of the elements around the one being styled, as counts in a small table
// (each identifier at two places): an identifier a selector needs of an ancestor that is not
// there makes the selector fail without the engine walking up the ancestors. A place may be
// shared (a selector is then matched in full), never missed.
class HtmlAncestorFilter {
public:
    static constexpr uint32_t kPlaces = 1u << 12;

    // Makes the table hold the ancestors of `el`. Elements are styled parent first, so this is
    // mostly one step: the same parent as the last, or its first child.
    void enter(const litehtml::element& el) {
        const litehtml::element* parent = el.parent().get();
        if (!chain_.empty() && chain_.back() == parent) return;
        if (parent && !chain_.empty() && chain_.back() == parent->parent().get()) {
            push(*parent);
            return;
        }
        scratch_.clear();
        for (auto p = el.parent(); p; p = p->parent()) scratch_.push_back(p.get());
        std::reverse(scratch_.begin(), scratch_.end());
        size_t common = 0;
        while (common < chain_.size() && common < scratch_.size() && chain_[common] == scratch_[common]) ++common;
        while (chain_.size() > common) pop();
        for (size_t i = common; i < scratch_.size(); ++i) push(*scratch_[i]);
    }
    void clear() {
        while (!chain_.empty()) pop();
    }
    // Whether every identifier may be among the ancestors.
    bool mayHold(const std::vector<uint32_t>& identifiers) const {
        for (uint32_t h : identifiers) {
            if (counts_[h % kPlaces] == 0 || counts_[(h >> 16) % kPlaces] == 0) return false;
        }
        return true;
    }

private:
    void push(const litehtml::element& el) {
        chain_.push_back(&el);
        pushed_.push_back(held_.size());
        auto add = [this](uint32_t h) {
            held_.push_back(h);
            ++counts_[h % kPlaces];
            ++counts_[(h >> 16) % kPlaces];
        };
        if (const char* tag = el.get_tagName(); tag && *tag) add(htmlIdentifierHash('t', tag));
        if (const char* id = el.get_attr("id"); id && *id) add(htmlIdentifierHash('#', id));
        if (const char* classes = el.get_attr("class")) {
            const std::string_view all(classes);
            size_t at = 0;
            while (at < all.size()) {
                const size_t end = std::min(all.find(' ', at), all.size());
                if (end > at) add(htmlIdentifierHash('.', all.substr(at, end - at)));
                at = end + 1;
            }
        }
    }
    void pop() {
        for (size_t i = pushed_.back(); i < held_.size(); ++i) {
            --counts_[held_[i] % kPlaces];
            --counts_[(held_[i] >> 16) % kPlaces];
        }
        held_.resize(pushed_.back());
        pushed_.pop_back();
        chain_.pop_back();
    }

    std::vector<const litehtml::element*> chain_;  // root first
    std::vector<size_t> pushed_;                    // where each chain element's identifiers start in held_
    std::vector<uint32_t> held_;
    std::vector<const litehtml::element*> scratch_;
    std::array<uint32_t, kPlaces> counts_{};
};

struct PageGuard {
    PageGuard(const HtmlLimits& l, const HtmlStop* s) : limits(l), stop(s) {}

    HtmlLimits limits;
    const HtmlStop* stop;
    HtmlWork work;
    size_t matchLeft = 0;
    size_t layoutLeft = 0;
    size_t generatedLeft = 0;
    size_t declarationsLeft = 0;
    size_t variablesLeft = 0;
    // What the page's style sheets have taken of the allowances they share.
    HtmlStyleBudget styleBudget;
    // Custom property look-ups under way (the engine asks each parent in turn).
    int variableLookups = 0;
    // The selector being matched against one element, and the ancestor and sibling matches
    // it has cost so far.
    int matchDepth = 0;
    size_t matchStepsNow = 0;
    bool matchOver = false;
    std::unordered_set<const litehtml::css_selector*> ignoredSelectors;
    // What styling needs to know of each selector offered: worked out once a styling, since
    // the engine offers every selector to every element (walking a selector's compounds,
    // scattered in memory, each time costs more than the match). Forgotten at each styling (a
    // look-up's selectors live only as long as it). The engine offers them in the same order
    // to each element, so the next one is looked for after the last first.
    struct SelectorFacts {
        const litehtml::css_selector* selector = nullptr;
        size_t cost = 1;
        bool ignored = false;
        // Identifiers that ancestors of a matching element have (the compounds a child or
        // descendant combinator leads to).
        std::vector<uint32_t> ancestors;
    };
    std::vector<SelectorFacts> facts;
    std::unordered_map<const litehtml::css_selector*, size_t> factIndex;
    size_t factCursor = 0;
    // The element being styled, and the identifiers of its ancestors.
    const litehtml::element* styling = nullptr;
    HtmlAncestorFilter ancestors;
    // Parents whose list items are numbered.
    std::unordered_set<const litehtml::element*> numberedLists;
    // Cells with a rowspan of 0 not yet given the rows to the end of their row group.
    size_t rowspansToGroupEnd = 0;

    // The page was left: what is under way ends at its next step.
    bool stopped() const { return stop && stop->stopped(); }

    void beginMatching() {
        facts.clear();
        factIndex.clear();
        factCursor = 0;
        styling = nullptr;
        ancestors.clear();
        matchLeft = limits.maxMatchWork;
        generatedLeft = limits.maxTextPieces;
        declarationsLeft = limits.maxDeclarationBytesApplied;
        variablesLeft = limits.maxVariableBytes;
    }

    // A custom property's value for var(), through `lookUp` (the engine's own look-up, which
    // asks the parents in turn): its text counts against the page's var() allowance, and past
    // it the property is not found. The engine puts the value in place and reads the result
    // again, so a property using another twice doubles at every step without this.
    template <class LookUp>
    const char* variable(const char* fallback, LookUp&& lookUp) {
        if (variableLookups > 0) return lookUp();
        ++variableLookups;
        const char* value = lookUp();
        --variableLookups;
        if (!value || value == fallback) return value;
        const size_t bytes = std::strlen(value);
        if (bytes > variablesLeft) {
            variablesLeft = 0;
            work.variablesCut = true;
            return fallback;
        }
        variablesLeft -= bytes;
        return value;
    }

    // Text that ::before and ::after rules add: each element they match gets the rule's words
    // (and with attr(), the element's attribute text) as engine objects of its own, so all of
    // it together is held to as many pieces as the page's own text may have. `attributePieces`
    // counts the element's attribute text.
    template <class AttributePieces>
    bool generatedTextFits(const litehtml::css_selector& selector, AttributePieces&& attributePieces) {
        size_t pieces = htmlCountPieces(selector.m_style);
        if (selector.m_style.find("attr(") != std::string::npos) pieces += attributePieces();
        if (pieces > generatedLeft) {
            generatedLeft = 0;
            work.generatedTextCut = true;
            return false;
        }
        generatedLeft -= pieces;
        return true;
    }
    void beginLayout() {
        layoutLeft = limits.maxLayoutWork;
        work.layoutSteps = 0;
        work.layoutCut = false;
        beginMatching();
    }

    // `steps` of layout work (an element laid out or placed, floats looked through); false
    // once the layout's budget is spent (and the work is not done).
    bool layoutStep(size_t steps = 1) {
        if (stopped()) return false;
        if (layoutLeft < steps) {
            layoutLeft = 0;
            work.layoutCut = true;
            return false;
        }
        layoutLeft -= steps;
        work.layoutSteps += steps;
        return true;
    }

    int selectorSteps(const litehtml::css_selector& selector) const {
        int steps = 1;
        for (const litehtml::css_selector* s = selector.m_left.get(); s && steps <= limits.maxSelectorSteps;
             s = s->m_left.get()) {
            ++steps;
        }
        return steps;
    }

    // Whether this styling is over, its matching or declarations budget spent (nothing more can
    // match), which then counts as the cut it is.
    bool stylingSpent() {
        if (stopped()) return true;
        if (matchLeft == 0) work.matchingCut = true;
        if (declarationsLeft == 0) work.stylesCut = true;
        return matchLeft == 0 || declarationsLeft == 0;
    }

    void ignore(const litehtml::css_selector& selector) {
        if (ignoredSelectors.insert(&selector).second) ++work.selectorsIgnored;
    }

    SelectorFacts& factsOf(const litehtml::css_selector& selector) {
        if (factCursor + 1 < facts.size() && facts[factCursor + 1].selector == &selector) return facts[++factCursor];
        if (factCursor < facts.size() && facts[factCursor].selector == &selector) return facts[factCursor];
        if (auto it = factIndex.find(&selector); it != factIndex.end()) return facts[factCursor = it->second];
        SelectorFacts f;
        f.selector = &selector;
        f.cost = matchCost(selector);
        f.ignored = ignoredSelectors.count(&selector) > 0;
        if (!f.ignored && selectorSteps(selector) > limits.maxSelectorSteps) {
            ignore(selector);
            f.ignored = true;
        }
        for (const litehtml::css_selector* s = &selector; s->m_left; s = s->m_left.get()) {
            if (s->m_combinator != litehtml::combinator_descendant && s->m_combinator != litehtml::combinator_child) continue;
            const litehtml::css_element_selector& compound = s->m_left->m_right;
            if (!compound.m_tag.empty() && compound.m_tag != "*") f.ancestors.push_back(htmlIdentifierHash('t', compound.m_tag));
            for (const auto& attribute : compound.m_attrs) {
                if (attribute.condition != litehtml::select_equal) continue;
                if (attribute.attribute == "id") f.ancestors.push_back(htmlIdentifierHash('#', attribute.val));
                if (attribute.attribute == "class") {
                    for (const auto& name : attribute.class_val) {
                        if (!name.empty()) f.ancestors.push_back(htmlIdentifierHash('.', name));
                    }
                }
            }
        }
        factIndex.emplace(&selector, facts.size());
        factCursor = facts.size();
        facts.push_back(std::move(f));
        return facts.back();
    }

    // What matching one compound costs: one, and one more for every 8 bytes of its arguments
    // (the engine parses ":not(…)" again at every match).
    static size_t matchCost(const litehtml::css_selector& selector) {
        size_t bytes = selector.m_right.m_tag.size();
        for (const auto& attribute : selector.m_right.m_attrs) bytes += attribute.val.size();
        return 1 + bytes / 8;
    }

    // Matches `selector` against one element through `match` (the engine's own matching),
    // within the limits: a selector too long, or one that costs too much on one element, is
    // ignored for the rest of the page; past the page's budget nothing matches any more. A
    // match while styling reads the rule's declarations into the element, within their own
    // budget.
    // `subject` is the element matched; while it is being styled, the selector's ancestors
    // are looked for in the filter first.
    template <class Match>
    int select(const litehtml::css_selector& selector, const litehtml::element* subject, Match&& match) {
        if (stopped()) return litehtml::select_no_match;
        SelectorFacts* known = matchDepth == 0 ? &factsOf(selector) : nullptr;
        const size_t cost = known ? known->cost : matchCost(selector);
        work.matchSteps += cost;
        if (matchLeft < cost) {
            matchLeft = 0;
            work.matchingCut = true;
            return litehtml::select_no_match;
        }
        matchLeft -= cost;
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        };
        if (known) {
            if (known->ignored) return litehtml::select_no_match;
            if (subject == styling && !ancestors.mayHold(known->ancestors)) return litehtml::select_no_match;
            matchStepsNow = 0;
            matchOver = false;
            int result;
            {
                Depth depth(matchDepth);
                result = match();
            }
            if (matchOver) {
                ignore(selector);
                known->ignored = true;
                return litehtml::select_no_match;
            }
            if (result != litehtml::select_no_match) {
                if (selector.m_style.size() > declarationsLeft) {
                    declarationsLeft = 0;
                    work.stylesCut = true;
                    return litehtml::select_no_match;
                }
                declarationsLeft -= selector.m_style.size();
            }
            return result;
        }
        if (matchOver || ++matchStepsNow > limits.maxMatchStepsPerSelector) {
            matchOver = true;
            return litehtml::select_no_match;
        }
        Depth depth(matchDepth);
        return match();
    }

    // Tables enclosing `el` (the engine's anonymous ones included).
    static int tablesAround(const litehtml::element& el) {
        int n = 0;
        for (auto p = el.parent(); p; p = p->parent()) n += htmlIsTableDisplay(p->get_display());
        return n;
    }

    // The cells the engine's grid for `table` would hold (rows × the widest row, a row widened
    // by the spans in it and by cells spanning down into it), counted only up to `cap`.
    static size_t gridCells(const litehtml::element::ptr& table, size_t cap) {
        litehtml::go_inside_table inside;
        litehtml::table_rows_selector rowsOnly;
        litehtml::table_cells_selector cellsOnly;
        litehtml::elements_iterator rows(table, &inside, &rowsOnly);
        std::priority_queue<long long, std::vector<long long>, std::greater<>> spanningEnds;
        long long r = 0, widest = 0;
        for (auto row = rows.next(false); row; row = rows.next(false), ++r) {
            while (!spanningEnds.empty() && spanningEnds.top() < r) spanningEnds.pop();
            long long width = static_cast<long long>(spanningEnds.size());
            litehtml::elements_iterator cells(row, &inside, &cellsOnly);
            for (auto cell = cells.next(); cell; cell = cells.next()) {
                width += htmlSpanValue(cell->get_attr("colspan", "1")).value_or(1);
                const long long down = htmlSpanValue(cell->get_attr("rowspan", "1")).value_or(1);
                if (down > 1) spanningEnds.push(r + down - 1);
                if (static_cast<size_t>(width) > cap) return cap + 1;
            }
            widest = std::max(widest, width);
            if (static_cast<size_t>((r + 1) * widest) > cap) return cap + 1;
        }
        return static_cast<size_t>(r * widest);
    }

    // Decides, before the engine builds its grid, whether `el` (a table) is laid out as one:
    // not when it sits inside too many tables, nor when its grid would take the page past its
    // cells. Such a table and its rows and cells become plain blocks; its text still shows.
    void checkTable(litehtml::element& el) {
        if (!htmlIsTableDisplay(el.get_display())) return;
        if (tablesAround(el) < limits.maxTableDepth) {
            spanToGroupEnds(el.shared_from_this());
            const size_t left = limits.maxTableCells - std::min(limits.maxTableCells, work.tableCells);
            const size_t cells = gridCells(el.shared_from_this(), left);
            if (cells <= left) {
                work.tableCells += cells;
                return;
            }
        }
        ++work.tablesAsBlocks;
        layAsBlocks(el);
    }

    static void layAsBlocks(litehtml::element& table) {
        htmlSetDisplay(table, table.get_display() == litehtml::display_inline_table ? litehtml::display_inline_block
                                                                                    : litehtml::display_block);
        std::vector<litehtml::element*> stack{&table};
        while (!stack.empty()) {
            litehtml::element* el = stack.back();
            stack.pop_back();
            for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
                const auto child = el->get_child(static_cast<int>(i));
                const auto display = child->get_display();
                if (htmlIsTableDisplay(display)) continue;  // a table of its own, checked on its own
                if (htmlIsTablePartDisplay(display)) htmlSetDisplay(*child, litehtml::display_block);
                stack.push_back(child.get());
            }
        }
    }

    // Whether `el` has maxInlineDepth inline elements around it, one inside the other.
    bool inlineTooDeep(const litehtml::element& el) const {
        int run = 0;
        for (auto p = el.parent(); p && p->get_display() == litehtml::display_inline; p = p->parent()) {
            if (++run >= limits.maxInlineDepth) return true;
        }
        return false;
    }

    // Gives the numbered list items of `list` their numbers, as the engine's own list item
    // does but in one pass over the list instead of one per item.
    void numberList(litehtml::element& list);

    // Gives each cell of `table` whose rowspan is 0 the rows from its own to the last of its
    // row group (the rows the same thead, tbody or tfoot holds, or the engine's own group
    // around rows that have none), as browsers do; the engine has no such span.
    void spanToGroupEnds(const litehtml::element::ptr& table);
};

// Marks the elements made through the guard (the engine's anonymous boxes are not).
class GuardedMark {
public:
    virtual ~GuardedMark() = default;
    bool listNumbered = false;
    // A rowspan of 0, given to the engine as 1 until the table's rows are known.
    bool rowspanToGroupEnd = false;
};

template <class Base>
class GuardedElement final : public Base, public GuardedMark {
public:
    GuardedElement(const std::shared_ptr<litehtml::document>& doc, PageGuard* guard, bool listItem = false)
        : Base(doc), guard_(guard), listItem_(listItem) {}

    // Spans reach the engine as numbers from one to what browsers allow (the engine makes a
    // grid position for each, and indexes its grid before the cell with less than one).
    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* val) override {
        if (name && val && strcasecmp(name, "style") == 0) {
            // The engine's CSS parser reads it: without comments, and not at all when too long.
            if (guard_->stopped()) return;
            if (auto style = guard_->limits.filterStyleAttribute(val, guard_->work)) {
                guard_->work.styleBytes += style->size();
                Base::set_attr(name, style->c_str());
            }
            return;
        }
        if (name && val) {
            const bool cols = strcasecmp(name, "colspan") == 0;
            if (cols || strcasecmp(name, "rowspan") == 0) {
                const std::optional<long long> said = htmlSpanValue(val);
                const long long span = htmlEngineSpan(val, cols ? guard_->limits.maxColspan : guard_->limits.maxRowspan);
                if (span != said) ++guard_->work.spansClamped;
                if (!cols) {
                    const bool toGroupEnd = said == 0;
                    if (toGroupEnd && !this->rowspanToGroupEnd) ++guard_->rowspansToGroupEnd;
                    if (!toGroupEnd && this->rowspanToGroupEnd) --guard_->rowspansToGroupEnd;
                    this->rowspanToGroupEnd = toGroupEnd;
                }
                Base::set_attr(name, std::to_string(span).c_str());
                return;
            }
        }
        Base::set_attr(name, val);
    }

    // Custom properties asked for by var() count against the page's var() allowance.
    const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                                const litehtml::tchar_t* def) const override {
        if (!name || name[0] != '-' || name[1] != '-') return Base::get_style_property(name, inherited, def);
        return guard_->variable(def, [&] { return Base::get_style_property(name, inherited, def); });
    }

    // Styling: the engine tries every selector of a sheet on every element, each element then
    // its children. Once the budget is spent nothing matches any more, so the elements left are
    // not offered the sheet at all (the page shows with the styles matched so far): the calls
    // after the budget are at most one element's selectors and the elements left.
    void apply_stylesheet(const litehtml::css& stylesheet) override {
        if (guard_->stylingSpent()) return;
        guard_->styling = this;
        guard_->ancestors.enter(*this);
        Base::apply_stylesheet(stylesheet);
    }

    using Base::select;
    int select(const litehtml::css_selector& selector, bool applyPseudo) override {
        // A selector for another tag cannot match: the engine's own first test (both names are
        // lower case), answered before the cost of a match. Most of the default style sheet's
        // selectors name a tag, and every element is matched against all of them.
        const std::string& tag = selector.m_right.m_tag;
        if (!tag.empty() && tag != "*" && tag != this->m_tag) return litehtml::select_no_match;
        const bool styling = guard_->matchDepth == 0;
        const int result = guard_->select(selector, this, [&] { return Base::select(selector, applyPseudo); });
        // A ::before or ::after rule gives this element the rule's text, as engine objects.
        if (styling && !applyPseudo &&
            (result & (litehtml::select_match_with_before | litehtml::select_match_with_after)) &&
            !guard_->generatedTextFits(selector, [this] {
                size_t pieces = 0;
                for (const auto& [name, value] : this->m_attrs) pieces += htmlCountPieces(value);
                return pieces;
            })) {
            return litehtml::select_no_match;
        }
        return result;
    }

    void parse_styles(bool isReparse) override {
        Base::parse_styles(isReparse);
        // Styles applied again (a media query changed) must not make a table of what was
        // decided to be blocks: the engine builds grids only once.
        if (asBlock_ && htmlIsTableDisplay(this->get_display())) PageGuard::layAsBlocks(*this);
        // The engine walks up through the inline elements around each word, for every word
        // placed and drawn: too deep a run of them is broken by laying the deeper ones out as
        // blocks.
        if (this->get_display() == litehtml::display_inline && guard_->inlineTooDeep(*this)) {
            htmlSetDisplay(*this, litehtml::display_block);
            ++guard_->work.inlinesAsBlocks;
        }
    }

    void init() override {
        checkTables(*this);
        Base::init();
    }

    int place_element(const litehtml::element::ptr& el, int maxWidth) override {
        // Over the budget an element is not placed, and skipped (not drawn) until a layout
        // places it again.
        if (!guard_->layoutStep()) {
            el->skip(true);
            return 0;
        }
        el->skip(false);
        return Base::place_element(el, maxWidth);
    }

    int render(int x, int y, int maxWidth, bool secondPass) override {
        if (!guard_->layoutStep()) {
            // Over the layout's budget: left out, with no size, and not drawn.
            skipped_ = true;
            this->m_pos = litehtml::position(x, y, 0, 0);
            return 0;
        }
        skipped_ = false;
        if constexpr (std::is_same_v<Base, litehtml::html_tag>) {
            if (listItem_ && !listNumbered && this->m_list_style_type > litehtml::list_style_type_square) {
                if (auto list = this->parent()) guard_->numberList(*list);
            }
        }
        return Base::render(x, y, maxWidth, secondPass);
    }

    // Floats: the engine looks through all of a block's floats for every line, so each look
    // costs their number (one when the engine's one-line cache answers). Past the budget a
    // block takes no more floats and lines ignore them.
    int get_line_left(int y) override {
        const bool cached = this->m_cache_line_left.is_valid && this->m_cache_line_left.hash == y;
        return floatsWork(cached) ? Base::get_line_left(y) : 0;
    }
    int get_line_right(int y, int defRight) override {
        const bool cached = this->m_cache_line_right.is_valid && this->m_cache_line_right.hash == y;
        return floatsWork(cached) ? Base::get_line_right(y, defRight) : defRight;
    }
    void get_line_left_right(int y, int defRight, int& left, int& right) override {
        if (floatsWork(true)) {
            Base::get_line_left_right(y, defRight, left, right);
        } else {
            left = 0;
            right = defRight;
        }
    }
    int find_next_line_top(int top, int width, int defRight) override {
        return floatsWork(false) ? Base::find_next_line_top(top, width, defRight) : top;
    }
    int get_floats_height(litehtml::element_float which) const override {
        return floatsWork(false) ? Base::get_floats_height(which) : 0;
    }
    int get_left_floats_height() const override { return floatsWork(false) ? Base::get_left_floats_height() : 0; }
    int get_right_floats_height() const override { return floatsWork(false) ? Base::get_right_floats_height() : 0; }
    void add_float(const litehtml::element::ptr& el, int x, int y) override {
        if (floatsWork(false)) Base::add_float(el, x, y);
    }
    void update_floats(int dy, const litehtml::element::ptr& parent) override {
        if (floatsWork(false)) Base::update_floats(dy, parent);
    }

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        if (skipped_ || guard_->stopped()) return;
        // Nothing of a box above or below the area shows; the engine would still work out its
        // list marker (measuring its number) for every item of a long list.
        if (clip) {
            const int top = y + this->m_pos.top() - this->m_padding.top - this->m_borders.top;
            const int bottom = y + this->m_pos.bottom() + this->m_padding.bottom + this->m_borders.bottom;
            if (bottom < clip->top() || top > clip->bottom()) return;
        }
        Base::draw(hdc, x, y, clip);
    }
    void draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        if (!skipped_) Base::draw_background(hdc, x, y, clip);
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                       int zindex) override {
        if (!skipped_) Base::draw_children(hdc, x, y, clip, flag, zindex);
    }
    void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                               bool withPositioned) override {
        if (!skipped_) Base::draw_stacking_context(hdc, x, y, clip, withPositioned);
    }
    void calc_document_size(litehtml::size& sz, int x, int y) override {
        if (!skipped_) Base::calc_document_size(sz, x, y);
    }
    litehtml::element::ptr get_element_by_point(int x, int y, int clientX, int clientY) override {
        return skipped_ ? nullptr : Base::get_element_by_point(x, y, clientX, clientY);
    }
    litehtml::element::ptr get_child_by_point(int x, int y, int clientX, int clientY, litehtml::draw_flag flag,
                                              int zindex) override {
        return skipped_ ? nullptr : Base::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }

private:
    // Only the block holding the floats looks through them; the others ask their parent.
    bool floatsWork(bool cached) const {
        if (!this->is_floats_holder()) return true;
        return guard_->layoutStep(cached ? 1 : 1 + this->m_floats_left.size() + this->m_floats_right.size());
    }

    // This element if it is a table, then the engine's anonymous tables below it down to the
    // next guarded elements (which check their own), outer ones first.
    void checkTables(litehtml::element& self) {
        const size_t before = guard_->work.tablesAsBlocks;
        guard_->checkTable(self);
        asBlock_ = guard_->work.tablesAsBlocks != before;
        std::vector<litehtml::element::ptr> stack;
        for (size_t i = self.get_children_count(); i-- > 0;) stack.push_back(self.get_child(static_cast<int>(i)));
        while (!stack.empty()) {
            auto el = std::move(stack.back());
            stack.pop_back();
            if (dynamic_cast<GuardedMark*>(el.get())) continue;
            guard_->checkTable(*el);
            for (size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
        }
    }

    PageGuard* guard_;
    bool listItem_;
    bool skipped_ = false;
    bool asBlock_ = false;
};

void PageGuard::numberList(litehtml::element& list) {
    if (!numberedLists.insert(&list).second) return;
    const char* start = list.get_attr("start");
    long long index = start ? std::strtol(start, nullptr, 10) : 1;
    for (size_t i = 0, n = list.get_children_count(); i < n; ++i) {
        const auto child = list.get_child(static_cast<int>(i));
        const char* tag = child->get_tagName();
        if (!tag || std::strcmp(tag, "li") != 0) continue;
        if (auto* mark = dynamic_cast<GuardedMark*>(child.get())) {
            child->set_attr("list_index", std::to_string(index).c_str());
            mark->listNumbered = true;
        }
        ++index;
    }
}

void PageGuard::spanToGroupEnds(const litehtml::element::ptr& table) {
    if (rowspansToGroupEnd == 0) return;
    litehtml::go_inside_table inside;
    litehtml::table_rows_selector rowsOnly;
    litehtml::table_cells_selector cellsOnly;
    // The engine's rows are in the page's order, each group's together: a group's last row is
    // the last one with the same parent.
    std::unordered_map<const litehtml::element*, long long> lastRow;
    long long r = 0;
    litehtml::elements_iterator rows(table, &inside, &rowsOnly);
    for (auto row = rows.next(false); row; row = rows.next(false), ++r) lastRow[row->parent().get()] = r;
    r = 0;
    litehtml::elements_iterator again(table, &inside, &rowsOnly);
    for (auto row = again.next(false); row && rowspansToGroupEnd > 0; row = again.next(false), ++r) {
        litehtml::elements_iterator cells(row, &inside, &cellsOnly);
        for (auto cell = cells.next(); cell; cell = cells.next()) {
            auto* mark = dynamic_cast<GuardedMark*>(cell.get());
            if (!mark || !mark->rowspanToGroupEnd) continue;
            const long long down = std::min<long long>(lastRow[row->parent().get()] - r + 1, limits.maxRowspan);
            cell->set_attr("rowspan", std::to_string(down).c_str());
        }
    }
}

// A <style> element: the engine's own, but the sheet it hands the engine is the one the limits
// let through (the engine's CSS parser costs more than the sheet's length).
class GuardedStyle final : public litehtml::el_style {
public:
    GuardedStyle(const std::shared_ptr<litehtml::document>& doc, PageGuard* guard) : el_style(doc), guard_(guard) {}

    bool appendChild(const litehtml::element::ptr& el) override {
        if (el) text_.push_back(el);
        return el_style::appendChild(el);
    }

    void parse_attributes() override {
        // A page left while it is parsed: its sheets are not read (the engine's CSS parser
        // takes seconds over a large one).
        if (guard_->stopped()) return;
        litehtml::tstring sheet;
        for (const auto& el : text_) el->get_text(sheet);
        const std::string kept = guard_->limits.filterStyleSheet(sheet, guard_->styleBudget, guard_->work);
        guard_->work.styleBytes += kept.size();
        if (auto doc = get_document()) doc->add_stylesheet(kept.c_str(), nullptr, get_attr("media"));
    }

private:
    PageGuard* guard_;
    std::vector<litehtml::element::ptr> text_;  // the engine keeps its own list out of reach
};

// The element the engine itself would make for `tag` (its own table of tag names), guarded.
litehtml::element::ptr htmlMakeElement(std::string_view tag, const std::shared_ptr<litehtml::document>& doc,
                                       PageGuard* guard) {
    using namespace litehtml;
    if (tag == "style") return std::make_shared<GuardedStyle>(doc, guard);
    // <script> keeps no attributes and lays nothing out: the engine's own.
    if (tag == "script") return nullptr;
    if (tag == "br") return std::make_shared<GuardedElement<el_break>>(doc, guard);
    if (tag == "p") return std::make_shared<GuardedElement<el_para>>(doc, guard);
    if (tag == "img") return std::make_shared<GuardedElement<el_image>>(doc, guard);
    if (tag == "table") return std::make_shared<GuardedElement<el_table>>(doc, guard);
    if (tag == "td" || tag == "th") return std::make_shared<GuardedElement<el_td>>(doc, guard);
    if (tag == "link") return std::make_shared<GuardedElement<el_link>>(doc, guard);
    if (tag == "title") return std::make_shared<GuardedElement<el_title>>(doc, guard);
    if (tag == "a") return std::make_shared<GuardedElement<el_anchor>>(doc, guard);
    if (tag == "tr") return std::make_shared<GuardedElement<el_tr>>(doc, guard);
    if (tag == "base") return std::make_shared<GuardedElement<el_base>>(doc, guard);
    if (tag == "body") return std::make_shared<GuardedElement<el_body>>(doc, guard);
    if (tag == "div") return std::make_shared<GuardedElement<el_div>>(doc, guard);
    if (tag == "font") return std::make_shared<GuardedElement<el_font>>(doc, guard);
    // The engine's list item only adds its number, which the guard gives.
    if (tag == "li") return std::make_shared<GuardedElement<html_tag>>(doc, guard, true);
    return std::make_shared<GuardedElement<html_tag>>(doc, guard);
}

}  // namespace html_detail

HtmlPageGuard::HtmlPageGuard(const HtmlLimits& limits, const HtmlStop* stop)
    : guard_(std::make_unique<html_detail::PageGuard>(limits, stop)) {}

HtmlPageGuard::~HtmlPageGuard() = default;

void HtmlPageGuard::beginMatching() { guard_->beginMatching(); }

void HtmlPageGuard::beginLayout() { guard_->beginLayout(); }

const HtmlWork& HtmlPageGuard::work() const { return guard_->work; }

bool HtmlPageGuard::stopped() const { return guard_->stopped(); }

std::shared_ptr<litehtml::element> HtmlPageGuard::makeElement(std::string_view tag,
                                                              const std::shared_ptr<litehtml::document>& doc) {
    return html_detail::htmlMakeElement(tag, doc, guard_.get());
}

}  // namespace ui
