#pragma once
// The one dialog service (platform/classes/DialogService.h: the requests, the answers, the
// service's interface and the test responder) with its desktop windows, which this library
// installs as the desktop service. Dialogs.h builds the requests: functions that show a
// message and return the button pressed, ask for a line of text or pick a folder, and the
// components of the file, picture, font, colour, print, printer set-up, find and replace
// dialogs.
#include "platform/classes/DialogService.h"
#include "platform/ui/UITypes.h"
