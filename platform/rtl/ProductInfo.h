#pragma once
// The product's name, version, web page and mail addresses, for the about boxes of the
// application and of its report library.
#include "platform/rtl/Types.h"

extern const String FenwicProductName;
// The project's version ("major.minor").
extern const String FenwicVersion;
// The product's web page.
extern const String FenwicWebPage;
// Where questions about buying and about using the product go.
extern const String FenwicSalesMail;
extern const String FenwicSupportMail;
