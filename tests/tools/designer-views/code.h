#pragma once
// The code mode of designer-views (argv[1] is "code"): see code.cpp.
int DesignerViewsCode(int argc, char** argv);
