#pragma once
// The report model's shared vocabulary: forward declarations of its classes, its errors and
// small shared routines (rounding, finite checks, report units), the enumerations and the
// named event types of report objects and datasets, and the library's cursor ids.
#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/WindowTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AbstractError.h"
#include "platform/rtl/Lists.h"
#include "report/model/frxClassHooks.h"
#include "report/model/frxGraphicUtils.h"
#include "report/model/frxUnicodeUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxVariables.h"
#include "report/model/frxXML.h"

class TfrxReport;
class TfrxPage;
class TfrxReportPage;
class TfrxDialogPage;
class TfrxDataSet;
class TfrxDBDataset;
class TfrxView;
class TfrxBand;
class TfrxCustomEngine;
class TfrxCustomOutline;
class TfrxCustomPreviewPages;
// The windows of the engine and the designer (report/engine/frxServiceWindows.h), which
// the model knows only through the interfaces they implement.
class TfrxCustomPreview;
class TfrxCustomPreviewForm;
class TfrxCustomDesigner;
class IfrxPreview;
class IfrxPreviewForm;
class IfrxDesigner;
class TfrxCustomExportFilter;
class TfsCustomVariable;
class TfsScript;
class TfsMethodHelper;
class TfrxExpressionCache;
class TTimer;
class TfrxXMLSerializer;
class TfrxStyleItem;

// ---------------------------------------------------------------------------------------
// Errors and small shared routines

// Two report objects with one name (the string table's "prDupl").
FENWIC_EXCEPTION(EDuplicateName, EComponentError);
// A slot of a service base called without an implementation raises EAbstractError.
// Raises EAbstractError "Abstract error: <class>.<operation>".
[[noreturn]] void frxAbstractError(const TObject* Obj, const char* Operation);

// X rounded to 8 decimal places (half away from zero).
Extended RoundTo8Digits(Extended X);
// True when |A - B| > 0.0001 (inline: prepared objects ask it for every property compared).
inline bool FloatsDiffer(Extended A, Extended B) { return __builtin_fabsl(A - B) > 0.0001L; }
// The low byte of a shift-state set, as scripts receive it.
Integer PackShiftState(TShiftState Shift);
// Rounds to the nearest integer, halves to the even neighbour (device pixels of views).
Integer frxRound(Extended X);
// X itself; raises EInvalidOp for NaN or an infinity (lengths a setter is about to store).
Extended frxCheckFinite(Extended X);

// Report units are pixels at 96 dots per inch: fr01cm of them to the millimetre; a
// dot-matrix character cell is fr1CharX wide and fr1CharY high.
constexpr Extended fr01cm = 3.77953L;
constexpr Extended fr1CharX = 9.6L;
constexpr Extended fr1CharY = 17;

// ---------------------------------------------------------------------------------------
// Enumerations and type descriptors

FENWIC_ENUM(TfrxRestriction, rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit);
FENWIC_SET(TfrxRestrictions, TfrxRestriction);
FENWIC_ENUM(TfrxComponentStyleItem, csContainer, csPreviewVisible, csDefaultDiff);
FENWIC_SET(TfrxComponentStyle, TfrxComponentStyleItem);
FENWIC_ENUM(TfrxAlign, baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient);
FENWIC_ENUM(TfrxRangeBegin, rbFirst, rbCurrent);
FENWIC_ENUM(TfrxRangeEnd, reLast, reCurrent, reCount);
FENWIC_ENUM(TfrxFieldType, fftNumeric, fftString, fftBoolean);
FENWIC_ENUM(TfrxAddPageAction, apWriteOver, apAdd);
FENWIC_ENUM(TfrxProgressType, ptRunning, ptExporting, ptPrinting);

// Script events of report objects are strings naming a script procedure; their named type
// descriptors ("Tfrx...Event") make the property-editor registry treat them as events.
FENWIC_STRING_TYPE(TfrxNotifyEvent)
FENWIC_STRING_TYPE(TfrxPreviewClickEvent)
FENWIC_STRING_TYPE(TfrxKeyEvent)
FENWIC_STRING_TYPE(TfrxKeyPressEvent)
FENWIC_STRING_TYPE(TfrxMouseEvent)
FENWIC_STRING_TYPE(TfrxMouseMoveEvent)
FENWIC_STRING_TYPE(TfrxRunDialogsEvent)
FENWIC_STRING_TYPE(TfrxCloseQueryEvent)

// Host events of datasets.
using TfrxCheckEOFEvent = std::function<void(TObject* Sender, bool& Eof)>;
using TfrxGetValueEvent = std::function<void(const String& VarName, Variant& Value)>;
using TfrxNewGetValueEvent = std::function<void(TObject* Sender, const String& VarName, Variant& Value)>;
using TfrxLoadEvent = std::function<bool(TfrxReport* Sender, TStream* Stream)>;
using TfrxGetScriptValueEvent = std::function<Variant(Variant& Params)>;
using TfrxRunDialogEvent = std::function<void(TfrxDialogPage* Page)>;

// Cursor ids of the report library's own cursors.
constexpr TCursor crHand = 150, crZoom = 151, crFormat = 152;
