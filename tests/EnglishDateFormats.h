#pragma once
// The process's date and time formats of an English (United States) locale, for tests that
// compare dates and times as the locale shows them; put back as they were when the scope ends.
#include "platform/rtl/SysUtils.h"

struct TEnglishDateFormats {
  TFormatSettings Saved = FormatSettings;
  TEnglishDateFormats() {
    FormatSettings.DateSeparator = u'/';
    FormatSettings.TimeSeparator = u':';
    FormatSettings.ShortDateFormat = u"M/d/yyyy";
    FormatSettings.LongTimeFormat = u"h:mm:ss AMPM";
    FormatSettings.TimeAMString = u"AM";
    FormatSettings.TimePMString = u"PM";
  }
  ~TEnglishDateFormats() { FormatSettings = Saved; }
  TEnglishDateFormats(const TEnglishDateFormats&) = delete;
  TEnglishDateFormats& operator=(const TEnglishDateFormats&) = delete;
};
