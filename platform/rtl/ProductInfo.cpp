// The product's name, version, web page and mail addresses.
#include "platform/rtl/ProductInfo.h"

#include "platform/rtl/SysUtils.h"

#ifndef FENWIC_VERSION
#error "the build defines FENWIC_VERSION for this file"
#endif

const String FenwicProductName = u"fenwic";
const String FenwicVersion = Utf8ToString(FENWIC_VERSION);
const String FenwicWebPage = u"https://fenwic.org";
const String FenwicSalesMail = u"sales@fenwic.org";
const String FenwicSupportMail = u"support@fenwic.org";
