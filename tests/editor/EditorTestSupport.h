/*
 * Test helpers shared by the editor panel tests: a square single-colour picture maker and
 * PanelHost, a view controller that hosts a panel and acts as the delegate of the filter, Rahmen
 * and text-dialog panels. PanelHost turns every delegate callback into a short string in calls, so
 * tests compare the exact order of notifications with one vector.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/CameraFilterPictureVC.h"
#include "editor/CameraRahmenVC.h"
#include "editor/CameraTextDialogVC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ViewController.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace editor_test {

// The result is side × side pixels, so a panel test can check that an output keeps its input size.
inline gfx::Image solid(int side, const gfx::Color& color) { return gfx::Image::filled(side, side, color); }

// Hosts one panel at the bottom of its view and records what the panel tells it.
class PanelHost : public ui::ViewController,
                  public CameraFilterDelegate,
                  public CameraRahmenDelegate,
                  public CameraTextDialogDelegate {
public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::black()); }

    // Follows the child-controller order: the panel is adopted first, then its view is added, then
    // it is told its move is done. A panel that animates or reports on appearance expects its
    // parent to be set before its view is in the hierarchy.
    void place(const std::shared_ptr<ui::ViewController>& panel) {
        addChildViewController(panel);
        view()->addSubview(panel->view());
        panel->didMoveToParentViewController(this);
    }

    // Each callback appends one entry; the panel's row or style number is written in decimal after
    // a fixed prefix, e.g. row 2 gives "filter 2".
    void CameraDidSelectedFilter(int64_t row) override { calls.push_back("filter " + std::to_string(row)); }
    void CameraFilterVCFinish() override { calls.push_back("filter finish"); }
    void CameraDidSelectedRahmen(int64_t row, const std::string& name) override {
        calls.push_back("frame " + std::to_string(row) + " " + name);
    }
    void CameraRahmenVCFinish() override { calls.push_back("frame finish"); }
    void CameraDidSelectedTextDialog(int64_t style) override { calls.push_back("bubble " + std::to_string(style)); }
    void CameraTextDialogVCFinish() override { calls.push_back("bubble finish"); }

    // Every callback appends here in arrival order and nothing clears it, so an empty vector means
    // no delegate call has been made since the host was made.
    std::vector<std::string> calls;
};

}  // namespace editor_test
