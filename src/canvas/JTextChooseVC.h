#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

// What the first-generation editor hears from its text-style chooser; each adds a text
// frame of its style (2, 1, 3 and 4).
class JTextChooseVCProtocol {
public:
    virtual ~JTextChooseVCProtocol() = default;
    virtual void clickNoneModelText() = 0;
    virtual void clickNormalModelText() = 0;
    virtual void clickPinkCornerModelText() = 0;
    virtual void clickPicCornerModelText() = 0;
};

// The text-style chooser of the first-generation editor ("cameraTool" / "sbTextChooseVC"): a
// panel with four style buttons. It only reports the choice; the editor adds the frame and
// closes the chooser.
class JTextChooseVC : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "sbTextChooseVC";
    // The panel's height, as the editor slides it in.
    static constexpr double kPanelHeight = 150;

    JTextChooseVC();
    ~JTextChooseVC() override;

    // The panel as laid out in the storyboard: the four buttons on a white panel.
    void loadView() override;
    // Connects the buttons and draws the two rule lines along the panel's edges.
    void viewDidLoad() override;

    void tipNoneModel(ui::Control& sender);
    void tipNormalModel(ui::Control& sender);
    void tipPinkCornerModel(ui::Control& sender);
    void tipPicCornerModel(ui::Control& sender);

    std::shared_ptr<JTextChooseVCProtocol> myDelegate() const { return myDelegate_.lock(); }
    void setMyDelegate(std::weak_ptr<JTextChooseVCProtocol> delegate) { myDelegate_ = std::move(delegate); }
    const std::shared_ptr<ui::Button>& clickNoneModel() const { return clickNoneModel_; }
    const std::shared_ptr<ui::Button>& clickNormalModel() const { return clickNormalModel_; }
    const std::shared_ptr<ui::Button>& picCornerBtn() const { return picCornerBtn_; }
    const std::shared_ptr<ui::Button>& pinkCornerBtn() const { return pinkCornerBtn_; }
    const std::shared_ptr<ui::View>& myTapCancelView() const { return myTapCancelView_; }
    const std::shared_ptr<ui::View>& myShowTextView() const { return myShowTextView_; }

    const char* typeName() const override { return "JTextChooseVC"; }

private:
    std::weak_ptr<JTextChooseVCProtocol> myDelegate_;
    std::shared_ptr<ui::Button> clickNoneModel_;
    std::shared_ptr<ui::Button> clickNormalModel_;
    std::shared_ptr<ui::Button> picCornerBtn_;
    std::shared_ptr<ui::Button> pinkCornerBtn_;
    std::shared_ptr<ui::View> myTapCancelView_;
    std::shared_ptr<ui::View> myShowTextView_;
};
