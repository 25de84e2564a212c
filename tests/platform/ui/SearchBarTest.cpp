/*
 * Tests how SearchBar wires its text field to its delegate. The fixture places a bar in a visible
 * key window, with a fixed text measurer, a reset keyboard and a cleared pasteboard. BarDelegate
 * records every replacement it is asked about, every whole text it is told, and begin and search
 * calls; refuse turns each ask into a veto. The tests type, paste and delete through the field and
 * compare those logs, with one case covering a field that outlives its bar.
 */
#include <gtest/gtest.h>

#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace search_bar_test {

struct BarDelegate : ui::SearchBarDelegate {
    std::vector<std::string> asked;    // replacements asked about
    std::vector<std::string> changed;  // whole texts told
    std::vector<std::string> calls;
    bool refuse = false;
    // Records the replacement before answering, so refused edits still appear in asked.
    bool shouldChangeTextInRange(ui::SearchBar&, gfx::TextRange, const std::string& replacement) override {
        asked.push_back(replacement);
        return !refuse;
    }
    void textDidChange(ui::SearchBar&, const std::string& text) override { changed.push_back(text); }
    void searchButtonClicked(ui::SearchBar&) override { calls.push_back("search"); }
    void textDidBeginEditing(ui::SearchBar&) override { calls.push_back("begin"); }
};

struct SearchBarScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<ui::SearchBar> bar = std::make_shared<ui::SearchBar>(gfx::Rect(0, 20, 375, 44));
    std::shared_ptr<BarDelegate> delegate = std::make_shared<BarDelegate>();
    void SetUp() override {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        // The shared keyboard and pasteboard are reset, so one test's state does not leak into the
        // next.
        ui::Keyboard::shared().reset();
        ui::Pasteboard::general().clear();
        window->makeKeyAndVisible();
        window->addSubview(bar);
        bar->setDelegate(delegate);
    }
    void TearDown() override {
        window->endEditing(true);
        gfx::TextMeasurer::setCurrent(nullptr);
        ui::Keyboard::shared().reset();
    }
};

TEST_F(SearchBarScreen, HoldsASearchFieldWithPlaceholderMagnifierAndSearchKey) {
    bar->setPlaceholder("搜索话题");
    auto& field = *bar->textField();
    EXPECT_EQ(field.placeholder(), "搜索话题");
    EXPECT_EQ(field.returnKeyType(), ui::ReturnKeyType::Search);
    ASSERT_TRUE(field.leftView());
    EXPECT_EQ(field.leftViewMode(), ui::TextFieldViewMode::Always);
    EXPECT_EQ(field.superview().get(), bar.get());
    // The field takes most of the 375-point width of the bar.
    EXPECT_GT(field.frame().width(), 300);
}

TEST_F(SearchBarScreen, ARefusingDelegateKeepsTheTextTypedPastedOrDeleted) {
    ASSERT_TRUE(bar->becomeFirstResponder());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"begin"});
    bar->textField()->insertText("漫");
    EXPECT_EQ(bar->text(), "漫");
    delegate->refuse = true;
    bar->textField()->insertText("画");
    ui::Pasteboard::general().setString("粘贴");
    bar->textField()->paste();
    bar->textField()->deleteBackward();
    EXPECT_EQ(bar->text(), "漫");
    // A deletion is asked about with an empty replacement, and the paste is asked about as one
    // replacement.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"漫", "画", "粘贴", ""}));
    // Only the first accepted edit is told; refused edits send no change.
    EXPECT_EQ(delegate->changed, std::vector<std::string>{"漫"});
}

TEST_F(SearchBarScreen, DidChangeComesOncePerAcceptedEditWithTheWholeText) {
    bar->becomeFirstResponder();
    bar->textField()->insertText("a");
    bar->textField()->insertText("b");
    ui::Pasteboard::general().setString("cd");
    bar->textField()->paste();
    bar->textField()->deleteBackward();
    // The paste "cd" counts as one edit giving "abcd", and the deletion removes one character.
    EXPECT_EQ(delegate->changed, (std::vector<std::string>{"a", "ab", "abcd", "abc"}));
    // Text set in code tells nobody and asks nobody.
    const size_t asked = delegate->asked.size();
    bar->setText("话题");
    EXPECT_EQ(bar->text(), "话题");
    EXPECT_EQ(delegate->asked.size(), asked);
    EXPECT_EQ(delegate->changed.size(), 4u);
}

TEST_F(SearchBarScreen, TheSearchKeyTellsTheDelegateAndResigningHidesTheFocus) {
    bar->becomeFirstResponder();
    EXPECT_TRUE(bar->isEditing());
    bar->textField()->insertText("x");
    // Inserting "\n" acts as the search key and reports search to the delegate.
    bar->textField()->insertText("\n");
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "search"}));
    bar->resignFirstResponder();
    EXPECT_FALSE(bar->isEditing());
}

TEST_F(SearchBarScreen, ABarFreedBeforeItsFieldTellsNobody) {
    // The local pointer keeps the field alive after the bar has been freed.
    auto field = bar->textField();
    field->removeFromSuperview();
    bar->removeFromSuperview();
    std::weak_ptr<ui::SearchBar> gone = bar;
    bar.reset();
    ASSERT_TRUE(gone.expired());
    // Edits to the orphaned field must not reach the delegate through the freed bar.
    field->setText("");
    field->insertText("z");
    EXPECT_TRUE(delegate->changed.empty());
}

}  // namespace search_bar_test
