#include "script/fs_iinterpreter.h"

FENWIC_IMPLEMENT_CLASS(TfsScript, TObject)

TfsScript::TfsScript() : FLines(new TStringList), FIncludePath(new TStringList) {
  FIncludePath->Add(String());
}

TfsScript::~TfsScript() {
  delete FIncludePath;
  delete FLines;
}
