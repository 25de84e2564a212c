#pragma once
#include <memory>
#include <optional>
#include <string>

#include "model/HuaTiShouYeCellData.h"
#include "platform/base/Error.h"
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

// The message of a failed publication, saying what happened: the service refused it (with its
// own message when it gave one, or the 4xx status it answered with), it failed (a 5xx status),
// the network failed, the reply could not be read, or a picture was too large to be prepared.
// `error` absent: a refusal without a record.
inline constexpr const char* kNetworkFailureText = "网络原因导致上传失败";
inline constexpr const char* kRefusedText = "服务器拒绝了这次发表";
inline constexpr const char* kServerFaultText = "服务器出错了，请稍后再试";
inline constexpr const char* kUnreadableReplyText = "服务器的回复无法识别，请稍后再试";
inline constexpr const char* kPictureTooLargeText = "图片太大，无法发表，请换一张试试";
std::string uploadFailureMessage(const std::optional<base::Error>& error);

// The spinner overlay over `view` while a request runs.
void showProgress(ui::View& view);
void hideProgress(ui::View& view);

// The topic chooser made by name with its three inputs (page type 2 when the form has a topic,
// else 3), pushed on the form's navigation controller.
void pushTopicChooser(ui::ViewController& form, const std::shared_ptr<HuaTiShouYeCellData>& topic);

// The console line and the trimmed text of a description.
std::string trimmedDescription(const std::string& text);

}  // namespace publish
