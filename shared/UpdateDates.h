#pragma once
// Update dates as the update programs compare them: every date is brought to "yyyy/mm/dd" text first, so
// that dates written with other separators or without leading zeros compare as dates.

#include "platform/core/CString.h"

// A date as "yyyy/mm/dd" text ("2011-1-5", "2011/01/05 10:00:00" and "2011年1月5日" all give
// "2011/01/05"); empty when the text does not start with a four-digit year, a month and a day.
CString NormaliseDate(const CString& date);
