/*
 * A scripted event source and an offscreen frame sink for the desktop host without a display.
 * ScriptedSource hands back queued events in the order they were added and records each wake call
 * and each text input area it is given, while PictureSink paints every frame into a new context
 * and keeps the last image and a frame count.
 */
#pragma once
#include <atomic>
#include <deque>
#include <optional>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/EventSource.h"

// An event source and a frame sink for the desktop host without a display.
namespace host_test {

struct ScriptedSource : ui::EventSource {
    std::deque<ui::HostEvent> events;
    std::atomic<int> wakes{0};
    std::vector<std::optional<gfx::Rect>> areas;

    void add(const ui::HostEvent& e) { events.push_back(e); }
    // Never waits: the timeout is ignored, and an empty queue returns false at once.
    bool nextEvent(ui::HostEvent& e, double) override {
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
    void wake() override { ++wakes; }
    // Every call is kept in order, nullopt included.
    void setTextInputArea(const std::optional<gfx::Rect>& area) override { areas.push_back(area); }
};

struct PictureSink : ui::FrameSink {
    gfx::Size size{375, 667};
    int frames = 0;
    gfx::Image last;
    void drawFrame(const std::function<void(gfx::Context&)>& paint) override {
        // A new context at scale 1 for each frame, so last holds only this frame's painting.
        auto context = gfx::Context::create(size, 1, true);
        paint(*context);
        last = context->makeImage();
        ++frames;
    }
};

}  // namespace host_test
