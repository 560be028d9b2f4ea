#pragma once

// The main window's document, navigation and tool routines, over the engine state and the
// window's controls as MainForm gives them.

#include <QString>

#include "draftbench/routines/enginemodule.h"
#include "draftbench/routines/interactionstate.h"
#include "draftbench/routines/mainform.h"
#include "platform/units.h"

namespace draftbench {

class MainRoutines {
  public:
    MainRoutines(EngineModule& engine, MainForm& form);

    InteractionState& state() { return state_; }
    const InteractionState& state() const { return state_; }
    EngineModule& engine() { return engine_; }

    // The initial interaction state; SavedSnapMode from the engine's snap mode.
    void ResetInteractionState();

    // Documents. DoNewFile and DoOpenFile raise the host's failures to the caller.
    void DoNewFile();
    void DoOpenFile(const QString& sFileName);
    // The File menu's commands: New and Close report failures in a message box, Open with
    // "Open file sub failed ".
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // What Open does once the file is chosen (the dialog's answer, or the command line's).
    void OpenChosenFile(const QString& sFileName);
    void mnuFileClose_Click();
    // Close without its own failure handling (for callers that drop failures).
    void CloseFile();

    // View navigation.
    void Zoom(double factor);
    void mnuViewZoom_In_Click();
    void mnuViewZoomOut_Click();
    void mnuViewZoomExtents_Click();
    void mnuViewRefresh_Click();
    void RegenAll_Click();
    void cmSpaceMode_Click();
    void picBox_Paint();

    // Tools. StartLineTool and PerformUndo raise failures to the caller; the *_Click forms
    // report them.
    void StartLineTool();
    void StartSelectTool();
    void UpdatePrompt();
    void UpdateCurMousePosition(platform::PixelPoint at);
    void PerformUndo();
    void mnuInsertLineSingle_Click();
    void mnuEditSelect_Click();
    void mnuEditUndo_Click();
    void mnuToolsSnapVertex_Click();
    void picBox_MouseDown(int Button, int Shift, platform::PixelPoint at);
    void picBox_MouseMove(int Button, int Shift, platform::PixelPoint at);

  private:
    void replaceDrawing(const QString* sFileName);
    // The three cases of a left click in the drawing area. SetFirstPoint is false when
    // snapping is on and no vertex lies within the aperture.
    bool SetFirstPoint(platform::PixelPoint at);
    void AddLineTo(platform::PixelPoint at);
    void SelectGraphicAt(platform::PixelPoint at);
    void ZoomBy(double factor);
    void reportPaintFailure(const automation::Error& failure);

    EngineModule& engine_;
    MainForm& form_;
    InteractionState state_;
    bool paintFailureShown_ = false;
};

}  // namespace draftbench
