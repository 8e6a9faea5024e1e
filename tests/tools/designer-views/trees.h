#pragma once
// The trees and watch modes of designer-views (argv[1] is "trees" or "watch").
int DesignerViewsTrees(int argc, char** argv);
