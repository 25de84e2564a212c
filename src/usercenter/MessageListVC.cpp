/*
 * Titles the messages tab at construction and whites its view on load.
 */
#include "usercenter/MessageListVC.h"

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

MessageListVC::MessageListVC() { setTitle("消息"); }

void MessageListVC::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }
