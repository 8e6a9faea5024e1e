#pragma once
// designer-views design: the design surface's tools, guides and drags (see design_tools.cpp).
#include <string>

class TfrxDesignerForm;

// Takes the option Arg ("--geometry"); False when it is not one of these.
bool DesignToolsOption(const std::string& Arg);
// After the window shows: the geometry lines, with --geometry.
void DesignToolsShown(TfrxDesignerForm* Form);
// Runs Act when it is one of these actions (tool=, guides=, drag=); Error is set when it is
// malformed or cannot run. False for another action.
bool DesignToolsAction(TfrxDesignerForm* Form, const std::string& Act, std::string& Error);
// After the actions: with --geometry the window stays until Ctrl+Q, then "scale=S".
void DesignToolsFinish(TfrxDesignerForm* Form);
