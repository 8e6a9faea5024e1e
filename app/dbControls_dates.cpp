// Date-time pickers and month calendars: their values as the stored date-time text.
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "platform/rtl/SysUtils.h"

String DbDateTimeText(TDateTime Value) {
  return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.000", Value, DbFormatSettings());
}

TDateTime DbTextToDateTime(const String& Text) { return StrToDateTime(Text, DbFormatSettings()); }

TdbDateTimePicker::TdbDateTimePicker(TComponent* AOwner) : TDateTimePicker(AOwner) {
  SetShowCheckbox(true);
}

String TdbDateTimePicker::dbStringDateTime() const { return DbDateTimeText(DateTime()); }

void TdbDateTimePicker::SetdbStringDateTime(const String& Value) { SetDateTime(DbTextToDateTime(Value)); }

String TdbDateTimePicker::dbGetDate() const { return DbDateTimeText(Date()); }

String TdbDateTimePicker::dbGetTime() const { return DbDateTimeText(Time()); }

String TdbMonthCalendar::dbStringDateTime() const {
  return FormatDateTime(u"yyyy-mm-dd 00:00:00.000", Date(), DbFormatSettings());
}

void TdbMonthCalendar::SetdbStringDateTime(const String& Value) {
  TDateTime value = 0;
  if (!TryStrToDateTime(Value, value, DbFormatSettings())) value = 0;
  SetDate(value);
}

String TdbMonthCalendar::dbGetDate() const { return DbDateTimeText(Date()); }
