#pragma once
// The design surface the designer window creates: the workspace with the tools, page guides
// and the move that follows a paste. This part holds what needs no designer window: the
// owner kept as the designer, the tool and guide settings, and SimulateMove.
#include "report/designer/frxDesgnWorkspace.h"

// The tool of the design surface.
enum TfrxDesignTool { dtSelect, dtHand, dtZoom, dtText, dtFormat };

class TDesignerWorkspace : public TfrxDesignerWorkspace {
  FENWIC_CLASS(TDesignerWorkspace, TfrxDesignerWorkspace)
 public:
  // AOwner is the designer window.
  explicit TDesignerWorkspace(TComponent* AOwner);

  TComponent* Designer() const { return FDesigner; }
  TfrxDesignTool Tool() const { return FTool; }
  void SetTool(TfrxDesignTool Value) { FTool = Value; }
  bool ShowGuides() const { return FShowGuides; }
  void SetShowGuides(bool Value);

  // Starts a move of the selection without a pressed button: the following mouse moves drag
  // it until the next release (the paste command places pasted objects this way).
  void SimulateMove();
  bool SimulatingMove() const { return FSimulateMove; }

  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 protected:
  TComponent* FDesigner = nullptr;
  bool FShowGuides = false;
  bool FSimulateMove = false;
  TfrxDesignTool FTool = dtSelect;
};
