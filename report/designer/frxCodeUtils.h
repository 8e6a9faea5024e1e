#pragma once
// Line-based helpers that find and write script event handlers for the four script dialects
// without parsing them. A dialect table in the string table names, per dialect, the words that
// open a procedure ("proc"), open and close its body ("begin", "end"), close the main block
// ("lastend", empty when the dialect has none) and open and close a comment ("openquote",
// "closequote"); an event table gives, per event type and dialect, the parameter list text.
// Scripts are string lists; line numbers are indexes from 0.
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Lists.h"

// Adds the four dialect entries and the eight event entries to the report library's string
// table (a later addition under the same key replaces the text). The designer window calls it
// each time it is created.
void AddCodeDialects();

// Whether a property of this type holds the name of a script procedure (an event of a report
// object: a text type named "Tfrx...Event").
bool IsScriptEventType(PTypeInfo Type);

// Empties every event of Root and of the objects under it that names a script procedure:
// the names that pointed into a script that is gone. Answers how many it emptied.
Integer ClearEventHandlerNames(TComponent* Root);

// One word of a dialect ("proc", "begin", "end", "lastend", "openquote", "closequote"); empty
// when the dialect or the word is unknown.
String GetDialectWord(const String& Language, const String& Name);

// The parameter list text of an event type (named by its type information) in a dialect;
// empty when the event type has no entry or the dialect no line in it.
String GetEventParams(PTypeInfo EventType, const String& Language);

// Clears List and adds the name of every procedure of Code (outside comments) whose parameter
// list is the event type's.
void ListEventHandlers(TStrings* Code, const String& Language, PTypeInfo EventType, TStrings* List);

// The line of the head of the procedure Name (outside comments), -1 when there is none.
Integer FindEventHandler(TStrings* Code, const String& Language, const String& Name);

// The line before which a new handler goes: the main block's opening line, or for a dialect
// without a closing word of the main block the last line; -1 when there is no such place.
Integer FindHandlerPlace(TStrings* Code, const String& Language);

// Inserts an empty handler Name of the event type before FindHandlerPlace's line (five lines:
// head, begin word, empty body line, end word, empty line). Answers that line + 3 (the body
// line counted from 1, for the caret), or -1 with nothing inserted when there is no place.
Integer AddEventHandler(TStrings* Code, const String& Language, PTypeInfo EventType, const String& Name);

// The body line (counted from 1, for the caret) of handler Name: an existing one's, or that of
// one added by AddEventHandler, the script taking the new text in one change. -1 with the
// script untouched when there is no place for it.
Integer EnsureEventHandler(TStrings* Code, const String& Language, PTypeInfo EventType, const String& Name);

// Replaces Code by the dialect's empty main block (begin word, empty line, closing word), or
// by nothing when the dialect has no closing word of the main block.
void EmptyScript(TStrings* Code, const String& Language);
