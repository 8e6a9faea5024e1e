#pragma once
// designer-views design: see design.cpp.
int DesignerViewsDesign(int argc, char** argv);
