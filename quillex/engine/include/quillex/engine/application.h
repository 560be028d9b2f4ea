#pragma once

// The application state: the open drawings (in order), the active one, the application
// properties ("Aperture": I4 5, pick aperture in window pixels; "MagnifyStep": R8 2, the
// host's zoom factor), the snap mode (8: snap to vertex), the installation path and whether it
// has quit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/engine/properties.h"

namespace quillex::engine {

class Application {
  public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // A new empty model-space drawing titled "Drawing1", "Drawing2", ...; it becomes active.
    Drawing& addDrawing();
    // Takes a drawing made elsewhere (read from a file); it becomes active.
    Drawing& adopt(std::unique_ptr<Drawing> drawing);
    // The title of the next untitled drawing ("Drawing3"), counting it.
    std::string nextUntitledTitle() { return "Drawing" + std::to_string(++untitled_); }
    // nullptr when no open drawing has that id.
    Drawing* drawing(DrawingId id) noexcept;
    std::size_t drawingCount() const noexcept { return drawings_.size(); }
    Drawing& drawingAt(std::size_t i) { return *drawings_.at(i); }
    // The drawing last added, opened or activated, or nullptr.
    Drawing* activeDrawing() noexcept { return drawing(active_); }
    void activate(DrawingId id) noexcept { active_ = id; }
    // Closes without saving.
    void close(DrawingId id);
    void closeAll();

    PropertyList& properties() noexcept { return properties_; }
    double aperture() const;
    std::int32_t snapMode() const noexcept { return snapMode_; }
    void setSnapMode(std::int32_t mode) noexcept { snapMode_ = mode; }
    const std::string& path() const noexcept { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    // Regeneration of parametric graphics in every drawing goes through this handler.
    void setRegenHandler(RegenHandler handler);

    // Closes every drawing; the application is unusable from then on.
    void quit();
    bool hasQuit() const noexcept { return quit_; }

    // Marks a stretch during which engine references are held across calls into plug-ins:
    // drawings closed meanwhile are destroyed only when the outermost stretch ends.
    class Busy {
      public:
        explicit Busy(Application& app) : app_(app) { ++app_.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        Application& app_;
    };

  private:
    std::vector<std::unique_ptr<Drawing>> drawings_;
    DrawingId active_ = {};
    std::int32_t nextDrawingId_ = 1;
    std::int32_t untitled_ = 0;
    PropertyList properties_;
    std::int32_t snapMode_ = 0;
    std::string path_;
    RegenHandler regen_;
    bool quit_ = false;
    int busy_ = 0;
    std::vector<std::unique_ptr<Drawing>> closed_;
};

}  // namespace quillex::engine
