#pragma once
// designer-views surface: see surface.cpp.
int DesignerViewsSurface(int argc, char** argv);
