#pragma once
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// What the engine did for a page: counted, so limits can be checked without timing.
struct HtmlWork {
    size_t rulesDropped = 0;       // style rules over the limits, left out of their sheet
    size_t stylesDropped = 0;      // style attributes over the limits, left out
    size_t styleBytes = 0;         // style text handed to the engine's CSS parser (sheets and attributes)
    size_t spansClamped = 0;       // colspan / rowspan values given the engine otherwise than written
    size_t tableCells = 0;         // grid positions of the tables laid out as tables
    size_t tablesAsBlocks = 0;     // tables too deep or too large, laid out as blocks
    size_t inlinesAsBlocks = 0;    // inline elements too deep, laid out as blocks
    size_t matchSteps = 0;         // selector matches tried (long ones count more), styling and look-ups together
    size_t selectorsIgnored = 0;   // selectors too long or too costly
    bool matchingCut = false;      // the matching budget ran out
    bool stylesCut = false;        // the budget of declarations read into elements ran out
    bool variablesCut = false;     // the budget of var() text ran out
    bool generatedTextCut = false; // ::before / ::after text over its allowance was left out
    size_t layoutSteps = 0;        // layout work done by the last layout (at most maxLayoutWork)
    bool layoutCut = false;        // the last layout ran out of budget and left the rest out
};

// Stops the work on one page from any thread (a web view whose page was left): the parse,
// layout or drawing under way ends at its next step (an element made, styled, laid out or
// drawn), leaving the rest undone, and the page is only fit to be let go.
class HtmlStop {
public:
    void stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stopped_{false};
};

// What the page's style sheets have taken so far of the allowances shared by all of them.
struct HtmlStyleBudget {
    size_t selectors = 0;
    size_t declarationCopies = 0;  // bytes
};

// What one page may cost. Pages are outside input, and the engine (litehtml 0.6, called, never
// patched) has no limits of its own, so every cost it would run into is bounded in one of
// three places; a page over a limit is refused whole only before parsing, otherwise the part
// over it is left out and the rest shows.
//
// Before parsing, on the raw text (HtmlLimits.cpp):
//   the page: size, tag nesting, element count, text pieces, nested text (checkPage);
//   each style sheet and style attribute, rule by rule, before the engine's CSS parser sees it
//   (filterStyleSheet, filterStyleAttribute): selector length, steps, bracket nesting and
//   count per rule, declarations per rule, @media nesting, selectors and declaration copies
//   of all the page's sheets together. A rule over them is dropped whole.
// While the engine styles the page (HtmlPageGuard.cpp, around each element it makes):
//   selector steps, matching work per selector and per page, declarations read into
//   elements, var() text, ::before/::after text, spans.
// While it lays the page out (HtmlPageGuard.cpp):
//   table depth and grid cells, inline depth, layout steps.
// Pictures kept for the page (HtmlDocument.cpp): each at most the size it is shown at, all
//   of them within a memory cap; a repeated background drawn as one pattern over what shows of
//   its box, however small its tiles and large its box.
struct HtmlLimits {
    size_t maxBytes = size_t{2} << 20;
    // Nesting as the page's tags open and close (void elements and the tags a browser closes
    // by itself, such as a <p> before the next <p>, do not nest).
    int maxDepth = 256;
    size_t maxElements = 20000;
    // Words, runs of blanks, other white space characters and CJK characters: each becomes an
    // object of its own (a few hundred bytes each).
    size_t maxTextPieces = 200000;
    // Text pieces, each counted once for every element around it: the engine looks inherited
    // styles up through them all for every piece.
    size_t maxNestedText = 5000000;
    // Distinct picture addresses fetched; further ones stay empty.
    size_t maxPictures = 200;
    // Memory of the pictures the page keeps, each kept at the size it is shown at (device
    // pixels); past it a picture shows as an empty box of its size.
    size_t maxPictureBytes = size_t{64} << 20;

    // Style rules, checked on their text (the engine splits a selector again for each of its
    // steps and parses each @media level again, so their cost grows with the square of their
    // length). One selector: its bytes, and brackets inside brackets (":not(:not(a))" is 2).
    size_t maxSelectorBytes = 1024;
    int maxSelectorNesting = 4;
    // Selectors in one rule ("a, b, c" has three): the engine keeps a copy of the rule's
    // declarations for each.
    size_t maxSelectorsPerRule = 256;
    // A rule's declarations, or one style attribute.
    size_t maxDeclarationBytes = 16384;
    // @media blocks inside one another.
    int maxMediaNesting = 4;
    // All the page's sheets together: selectors, and the bytes of the declarations the engine
    // copies for them (a rule's declarations once for each of its selectors).
    size_t maxSheetSelectors = 10000;
    size_t maxDeclarationCopies = size_t{8} << 20;

    // The engine's own costs, bounded while it styles and lays the page out (a page over them
    // shows what fits):
    // Spans clamped as browsers clamp them (the engine makes a grid position for each).
    int maxColspan = 1000;
    int maxRowspan = 65534;
    // Tables inside tables: a table measures its cells several times, so the work multiplies
    // with each level. Deeper tables are laid out as plain blocks.
    int maxTableDepth = 4;
    // Inline elements inside inline elements: the engine walks up through them for every word
    // it places or draws. Deeper ones are laid out as blocks.
    int maxInlineDepth = 8;
    // Grid positions of all the page's tables together (each table: rows × its widest row); a
    // table that would go past is laid out as plain blocks.
    size_t maxTableCells = 200000;
    // Compound selectors in one CSS selector ("div p > a" has three): a longer rule is dropped
    // from its sheet, and one that reaches the engine otherwise is ignored while matching.
    int maxSelectorSteps = 16;
    // Ancestors and siblings tried while matching one selector against one element; a
    // selector that costs more is ignored for the rest of the page (descendant selectors over
    // deep nesting try every chain of ancestors).
    size_t maxMatchStepsPerSelector = 20000;
    // Selector matches for the whole page while it is styled (and for each look-up); past it
    // nothing more matches, and the elements not yet styled are not offered the sheet at all
    // (the engine would try every selector on each). A compound with long arguments
    // (":not(…)", which the engine parses again at every match) counts one more for every 8
    // bytes of them.
    size_t maxMatchWork = 20000000;
    // Declarations read into elements while the page is styled: the engine parses a rule's
    // declarations again for every element it matches. Past it nothing more matches, and
    // styling stops as it does past maxMatchWork.
    size_t maxDeclarationBytesApplied = size_t{16} << 20;
    // Text that var() puts in place while the page is styled: each custom property may use
    // others twice over, so the text can double at every step. Past it var() gives nothing.
    size_t maxVariableBytes = size_t{4} << 20;
    // Element layouts and placements in one layout; past it the rest of the page is left out
    // (not placed, not drawn).
    size_t maxLayoutWork = 1000000;

    // The checks before parsing: a reason, or nothing when the page is within them.
    std::optional<std::string> checkPage(std::string_view html) const;
    // A style sheet as the engine may read it: the rules within the limits as they came, minus
    // comments, one a line; @media blocks kept around the rules they keep; other at-rules
    // (which the engine does not use) left out. `used` carries the allowances shared by the
    // page's sheets; dropped rules are counted in `work`. Linear in the sheet's length.
    std::string filterStyleSheet(std::string_view css, HtmlStyleBudget& used, HtmlWork& work) const;
    // A style attribute without its comments, or nothing when it is over the limits.
    std::optional<std::string> filterStyleAttribute(std::string_view css, HtmlWork& work) const;
};

}  // namespace ui
