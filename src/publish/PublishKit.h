#pragma once
#include <memory>
#include <string>

#include "model/HuaTiShouYeCellData.h"
#include "platform/gfx/Color.h"

namespace ui {
class AlertViewDelegate;
class View;
class ViewController;
}  // namespace ui

// Small pieces both publish forms share.
namespace publish {

// The accent of the publish forms' topic titles.
inline gfx::Color topicTitleColor() { return gfx::Color::fromRGB255(247, 114, 110); }

// The prompt of a form without a topic.
inline constexpr const char* kNoTopicTitle = "选个话题，给内容找个组织";

// An alert with the one button "我知道啦"; tag and delegate as given (no delegate: it only
// closes).
void showResultAlert(const std::string& title, const std::string& message, long tag,
                     std::weak_ptr<ui::AlertViewDelegate> delegate = {});

// The spinner overlay over `view` while a request runs.
void showProgress(ui::View& view);
void hideProgress(ui::View& view);

// The topic chooser made by name with its three inputs (page type 2 when the form has a topic,
// else 3), pushed on the form's navigation controller.
void pushTopicChooser(ui::ViewController& form, const std::shared_ptr<HuaTiShouYeCellData>& topic);

// The console line and the trimmed text of a description.
std::string trimmedDescription(const std::string& text);

}  // namespace publish
