#pragma once

#include <functional>

#include "automation/variant.h"
#include "draftbench/routines/mainform.h"
#include "hostrefs/objects.h"

namespace draftbench {

// Makes the host's application object; raises automation::Error when it cannot.
using EngineFactory = std::function<automation::ObjectRef()>;

// The engine created in this process by its registered name "Quillex.Application".
EngineFactory registeredEngine();

// Loads the registered engine's library without creating the engine, so that creating it
// later does not wait for the loader. Failures are left for the creation to report.
void loadRegisteredEngineLibrary();

// The engine state, one instance for the process, and the routines that set it.
class EngineModule {
  public:
    explicit EngineModule(EngineFactory factory = registeredEngine());

    host::Application EngineApp;
    host::Drawings EngineDrawings;
    host::Drawing CurrentDrawing;
    host::Views CurrentViews;
    host::View CurrentView;

    // Creates the engine and fetches its drawing collection; failures are reported.
    void StartEngine();
    // Closes the view and drawing, quits the engine; every step that fails is skipped.
    void StopEngine();
    // Binds a new view of CurrentDrawing to the picture area; failures are reported.
    void AttachView(PictureArea& picBox);

    // The graphic, or vertex, within the host's pick aperture at a window point; none if
    // nothing is. Failures pass to the caller.
    host::Graphic PickGraphic(double x, double y) const;
    host::Vertex PickVertex(double x, double y) const;

  private:
    // The first pick candidate within the aperture, or none.
    host::PickEntry pickWithinAperture(double x, double y) const;

    EngineFactory factory_;
};

}  // namespace draftbench
