// The printing service over CUPS (libcups): the queues, the default queue, a queue's
// capabilities and its jobs.
#include <cups/cups.h>
#include <cups/ppd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/print/Printers.h"

namespace {

// A null pointer becomes an empty string, so the result of an optional lookup such as
// cupsGetOption can be passed straight in.
String FromUtf8(const char* s) { return s ? Utf8ToString(s) : String(); }

// The text belongs to the most recent libcups request, so callers take it right after the failing
// call, before any cleanup or further request can replace it.
String LastError() {
  const char* s = cupsLastErrorString();
  return s && *s ? Utf8ToString(s) : String(u"The print service did not answer");
}

// A keyword (or name) attribute's first value, "" when absent or of another kind.
std::string Keyword(ipp_attribute_t* attr) {
  // Of an attribute with several values only the first counts. The tag is checked because a value
  // may be of a kind that has no string, such as a collection, and that also gives "".
  if (!attr || ippGetCount(attr) < 1) return {};
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_TEXT:
    case IPP_TAG_TEXTLANG: {
      const char* s = ippGetString(attr, 0, nullptr);
      return s ? s : "";
    }
    default: return {};
  }
}

// A paper's name in a printer's own words and its size (hundredths of a millimetre).
struct TNamedSize {
  // Capabilities compares this with the PPD name of a standard medium to pick among several names
  // of one size.
  std::string Keyword;  // the description's own keyword ("Letter")
  String Name;
  Integer Width = 0, Length = 0;
};

// Whether a localized media text is only the size the service made up for want of a name
// ("210 x 297 mm (Borderless)", "8.5 x 11\""): names start with a letter.
bool IsSizeText(const String& Text) { return Text.empty() || (Text[0] >= u'0' && Text[0] <= u'9'); }

// A text of a driver description in its encoding (UTF-8 or, as most are, ISO 8859-1).
String PpdText(const char* Text, bool Utf8) {
  if (!Text) return {};
  if (Utf8) return Utf8ToString(Text);
  String r;
  // ISO 8859-1 codes equal the first 256 Unicode code points, so each byte widens directly. The
  // cast keeps bytes above 127 from turning negative where char is signed: 0xE9 must become
  // U+00E9, not U+FFE9.
  for (const char* p = Text; *p; ++p) r += char16_t(static_cast<unsigned char>(*p));
  return r;
}

// One open queue: the destination, a connection to it and the capability information fetched over
// that connection, acquired in this order by the constructor and kept until destruction. Nearly
// every method passes all three to libcups. A job runs as CreateJob, StartDocument, any number of
// WriteDocument calls, then FinishDocument, all on the same connection; FDocumentOpen guards the
// last two.
class TCupsQueue : public TPrintQueue {
 public:
  explicit TCupsQueue(const String& name) {
    std::string n = StringToUtf8(name);
    FDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.c_str(), nullptr);
    // Nothing else is held yet, so this throw needs no Release, unlike the ones below.
    if (!FDest) throw EPrinter(u"Printer \"" + name + u"\" is not available");
    // A queue of the scheduler is reached through the scheduler (its local socket when there
    // is one); a printer the service only discovered, directly.
    const char* temporary = cupsGetOption("printer-is-temporary", FDest->num_options, FDest->options);
    // A queue that does not carry the option at all counts as one of the scheduler's.
    if (temporary && std::strcmp(temporary, "true") == 0)
      FHttp = cupsConnectDest(FDest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr);
    else
      FHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!FHttp) {
      String msg = LastError();
      // The destructor does not run when a constructor throws, so what has been acquired must be
      // released by hand. The message is copied first because closing the connection may disturb
      // the last error.
      Release();
      throw EPrinter(u"Printer \"" + name + u"\" is not available: " + msg);
    }
    FInfo = cupsCopyDestInfo(FHttp, FDest);
    if (!FInfo) {
      String msg = LastError();
      Release();
      throw EPrinter(u"Printer \"" + name + u"\" is not available: " + msg);
    }
  }
  ~TCupsQueue() override { Release(); }

  // Collects the service's answers unconverted and leaves the numbering, limits and defaults to
  // MakePrinterCaps. Anything the service does not report keeps the initial value of
  // TPrintServiceCaps, which stands for "none".
  TPrinterCaps Capabilities() override {
    TPrintServiceCaps in;
    const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
    // Read once before the loop, since it fetches and parses a whole driver description.
    const std::vector<TNamedSize> own = DriverPaperNames();
    int count = cupsGetDestMediaCount(FHttp, FDest, FInfo, flags);
    // The limit applies to the media kept, not to the index, so unusable entries do not use up
    // places.
    for (int i = 0; i < count && in.Media.size() < MaxPrinterPapers; ++i) {
      cups_size_t size;
      std::memset(&size, 0, sizeof size);
      if (!cupsGetDestMediaByIndex(FHttp, FDest, FInfo, i, flags, &size)) continue;
      TPrintServiceMedia m = ToMedia(size);
      // The name the printer's description gives the size, else the service's own name of the
      // medium; a text that only tells the size is no name.
      const char* local = cupsLocalizeDestMedia(FHttp, FDest, FInfo, flags, &size);
      if (local) m.Name = Utf8ToString(local);
      // Of several names of one size ("ANSI A", "US Letter") the one the medium's standard
      // name has.
      const pwg_media_t* pwg = pwgMediaForPWG(MediaBaseName(m.Media).c_str());
      const TNamedSize* named = nullptr;
      // Sizes match within 50 hundredths, that is 0.5 mm, in both directions. The first match
      // holds until an entry with the medium's standard keyword replaces it: for 21590 x 27940,
      // "ANSI A" listed first gives way to the entry whose keyword is "Letter".
      for (const TNamedSize& n : own)
        if (std::abs(n.Width - m.Width) <= 50 && std::abs(n.Length - m.Length) <= 50)
          if (!named || (pwg && pwg->ppd && n.Keyword == pwg->ppd)) named = &n;
      if (named) m.Name = named->Name;
      if (IsSizeText(m.Name)) m.Name.clear();
      // Bad sizes are left out by MakePrinterCaps; only usable ones count towards the 256.
      if (m.Width > 0 && m.Length > 0) in.Media.push_back(std::move(m));
    }
    // The default's name comes from this attribute when it is a plain keyword or name, otherwise
    // from the default size below. The dimensions come only from that size and stay 0 when the
    // call fails.
    in.DefaultMedia.Media = Keyword(cupsFindDestDefault(FHttp, FDest, FInfo, CUPS_MEDIA));
    cups_size_t def;
    std::memset(&def, 0, sizeof def);
    if (cupsGetDestMediaDefault(FHttp, FDest, FInfo, flags, &def)) {
      TPrintServiceMedia m = ToMedia(def);
      if (in.DefaultMedia.Media.empty()) in.DefaultMedia.Media = m.Media;
      in.DefaultMedia.Width = m.Width;
      in.DefaultMedia.Length = m.Length;
    }
    if (ipp_attribute_t* a = cupsFindDestDefault(FHttp, FDest, FInfo, CUPS_ORIENTATION))
      if (ippGetValueTag(a) == IPP_TAG_ENUM && ippGetCount(a) > 0) in.DefaultOrientation = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = cupsFindDestSupported(FHttp, FDest, FInfo, CUPS_SIDES))
      for (int i = 0, n = ippGetCount(a); i < n && i < 16; ++i)
        if (const char* s = ippGetString(a, i, nullptr)) in.Sides.push_back(s);
    in.DefaultSides = Keyword(cupsFindDestDefault(FHttp, FDest, FInfo, CUPS_SIDES));
    if (ipp_attribute_t* a = cupsFindDestSupported(FHttp, FDest, FInfo, CUPS_MEDIA_SOURCE))
      if (ippGetValueTag(a) == IPP_TAG_KEYWORD || ippGetValueTag(a) == IPP_TAG_NAME)
        for (int i = 0, n = ippGetCount(a); i < n && in.Sources.size() < MaxPrinterBins; ++i) {
          const char* s = ippGetString(a, i, nullptr);
          if (!s || !*s) continue;
          // The keyword is kept beside the localized text because it is the service's own name of
          // the source; people see the text, or the keyword itself when there is no translation.
          const char* local = cupsLocalizeDestValue(FHttp, FDest, FInfo, CUPS_MEDIA_SOURCE, s);
          in.Sources.emplace_back(s, FromUtf8(local && *local ? local : s));
        }
    in.DefaultSource = Keyword(cupsFindDestDefault(FHttp, FDest, FInfo, CUPS_MEDIA_SOURCE));
    if (ipp_attribute_t* a = cupsFindDestDefault(FHttp, FDest, FInfo, "printer-resolution")) {
      if (ippGetValueTag(a) == IPP_TAG_RESOLUTION && ippGetCount(a) > 0) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        int x = ippGetResolution(a, 0, &y, &units);
        // Dots per centimetre become dots per inch, multiplying before dividing to keep the
        // precision; the result is cut to a whole number: 236 per cm gives 236 * 254 / 100 = 599.
        if (units == IPP_RES_PER_CM) {
          x = int(x * 254L / 100);
          y = int(y * 254L / 100);
        }
        in.ResolutionX = x;
        in.ResolutionY = y;
      }
    }
    return MakePrinterCaps(in);
  }

  bool MarginsForSize(double width, double height, double& left, double& top, double& right,
                      double& bottom) override {
    cups_size_t size;
    std::memset(&size, 0, sizeof size);
    // Millimetres are rounded to the nearest hundredth, as a product that falls just below a whole
    // number would otherwise lose one: 148.5 mm is 14850. When the lookup fails the output
    // arguments are left untouched.
    int w = int(width * 100 + 0.5), l = int(height * 100 + 0.5);
    if (!cupsGetDestMediaBySize(FHttp, FDest, FInfo, w, l, CUPS_MEDIA_FLAGS_DEFAULT, &size)) return false;
    left = size.left / 100.0, top = size.top / 100.0, right = size.right / 100.0, bottom = size.bottom / 100.0;
    return true;
  }

  Integer CreateJob(const String& title, const TPrintJobOptions& options) override {
    cups_option_t* opts = nullptr;
    int n = 0;
    // cupsAddOption may move the array and returns the new count, so both must be carried from
    // call to call. A repeated name replaces the earlier value instead of adding a second one.
    for (const auto& [name, value] : options) n = cupsAddOption(name.c_str(), value.c_str(), n, &opts);
    int job = 0;
    ipp_status_t st = cupsCreateDestJob(FHttp, FDest, FInfo, &job, StringToUtf8(title).c_str(), n, opts);
    // Freed before the status is checked, so that the throw below leaks nothing.
    cupsFreeOptions(n, opts);
    // Success codes run up to IPP_STATUS_OK_CONFLICTING, so a job accepted with some attributes
    // ignored or substituted still counts as created. An id that is not positive is a failure
    // whatever the status.
    if (st > IPP_STATUS_OK_CONFLICTING || job <= 0) throw EPrinter(LastError());
    return job;
  }

  void StartDocument(Integer job, const String& title, bool raw) override {
    // The final 1 marks this as the job's last document, which fits the one document per job that
    // TPrintQueue promises.
    http_status_t st = cupsStartDestDocument(FHttp, FDest, FInfo, job, StringToUtf8(title).c_str(),
                                             raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF, 0, nullptr, 1);
    // HTTP_STATUS_CONTINUE means the server is ready for the document's data. With any other
    // status the document stays closed and WriteDocument refuses.
    if (st != HTTP_STATUS_CONTINUE) throw EPrinter(LastError());
    FDocumentOpen = true;
  }

  void WriteDocument(const char* data, std::size_t size) override {
    if (!FDocumentOpen) throw EPrinter(u"Printer is not currently printing");
    while (size > 0) {
      // Data goes out in pieces of at most 65536 bytes: 150000 bytes are sent as 65536, 65536 and
      // 18928. A size of 0 sends nothing.
      std::size_t part = std::min<std::size_t>(size, 1 << 16);
      if (cupsWriteRequestData(FHttp, data, part) != HTTP_STATUS_CONTINUE) {
        // The message is saved first because finishing the document is a request of its own and
        // sets a new last error. The document is then closed, so a later FinishDocument raises
        // instead of finishing it twice.
        String msg = LastError();
        cupsFinishDestDocument(FHttp, FDest, FInfo);
        FDocumentOpen = false;
        throw EPrinter(msg);
      }
      data += part;
      size -= part;
    }
  }

  void FinishDocument() override {
    if (!FDocumentOpen) throw EPrinter(u"Printer is not currently printing");
    // Cleared before the request, so the document counts as closed even when the service refuses
    // it.
    FDocumentOpen = false;
    ipp_status_t st = cupsFinishDestDocument(FHttp, FDest, FInfo);
    if (st > IPP_STATUS_OK_CONFLICTING) throw EPrinter(LastError());
  }

  void CancelJob(Integer job) override {
    if (job > 0) cupsCancelDestJob(FHttp, FDest, job);
  }

  // Asks the service anew on each call. Only a "not found" answer makes the printer nonexistent;
  // after any other failure the initial state stands, a queue that exists and runs.
  TPrintQueueState State() override {
    TPrintQueueState state;
    const char* uri = cupsGetOption("printer-uri-supported", FDest->num_options, FDest->options);
    // Declared outside the block below because uri may point into it until the request has been
    // built.
    char local[1024];
    if (!uri || !*uri) {
      httpAssembleURIf(HTTP_URI_CODING_ALL, local, sizeof local, "ipp", nullptr, "localhost", ippPort(),
                       "/printers/%s", FDest->name);
      uri = local;
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
    // The count 3 must follow the length of the list above.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // cupsDoRequest frees the request whether or not it succeeds, so only the response is deleted
    // here.
    ipp_t* response = cupsDoRequest(FHttp, request, "/");
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
      state.Exists = false;
    } else if (response && status <= IPP_STATUS_OK_CONFLICTING) {
      ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
      state.Stopped = a && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
      if (state.Stopped) {
        // The administrator's words when there are any, else the reasons the service keeps.
        state.Reason = FromUtf8(Keyword(ippFindAttribute(response, "printer-state-message", IPP_TAG_ZERO)).c_str());
        if (state.Reason.empty())
          if (ipp_attribute_t* r = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0, n = ippGetCount(r); i < n && i < 16; ++i) {
              const char* k = ippGetString(r, i, nullptr);
              // "none" is the keyword for having no reason, so it is not shown. The others are
              // joined with commas, as in "media-empty, toner-low".
              if (!k || !std::strcmp(k, "none")) continue;
              if (!state.Reason.empty()) state.Reason += u", ";
              state.Reason += FromUtf8(k);
            }
      }
    }
    ippDelete(response);
    return state;
  }

 private:
  static TPrintServiceMedia ToMedia(const cups_size_t& s) {
    TPrintServiceMedia m;
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    m.Media.assign(s.media, strnlen(s.media, sizeof s.media));
    m.Width = s.width, m.Length = s.length;
    m.Left = s.left, m.Top = s.top, m.Right = s.right, m.Bottom = s.bottom;
    return m;
  }

  // The page sizes of the queue's driver description (PPD), when it has one, with their names
  // as the description shows them to people ("A4", "US Letter").
  std::vector<TNamedSize> DriverPaperNames() {
    // Stays empty when the queue has no description or it cannot be parsed; Capabilities then
    // relies on the service's localized names.
    std::vector<TNamedSize> out;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* file = cupsGetPPD2(FHttp, FDest->name);
    if (!file) return out;
    // Copied because the returned name lies in a buffer owned by libcups. The file itself is
    // temporary and the caller's to delete, which happens at the end even when it could not be
    // opened as a PPD.
    const std::string path = file;
    if (ppd_file_t* ppd = ppdOpenFile(path.c_str())) {
      const bool utf8 = ppd->lang_encoding && !strcasecmp(ppd->lang_encoding, "UTF-8");
      if (ppd_option_t* o = ppdFindOption(ppd, "PageSize"))
        for (int i = 0; i < o->num_choices && out.size() < MaxPrinterPapers; ++i) {
          const ppd_choice_t& c = o->choices[i];
          ppd_size_t* size = ppdPageSize(ppd, c.choice);
          const String name = PpdText(c.text[0] ? c.text : c.choice, utf8);
          // The negated comparisons reject NaN as well as zero and negative sizes. The upper bound
          // keeps the conversion below well within Integer: 100000 points are about 3.5 million
          // hundredths. For a usual size, 612 x 792 points become 21590 x 27940.
          if (!size || name.empty() || !(size->width > 0) || !(size->length > 0) || size->width > 1e5 ||
              size->length > 1e5)
            continue;
          // Points to hundredths of a millimetre.
          out.push_back({c.choice, name, Integer(std::lround(size->width * 2540.0 / 72)),
                         Integer(std::lround(size->length * 2540.0 / 72))});
        }
      ppdClose(ppd);
    }
#pragma GCC diagnostic pop
    std::remove(path.c_str());
    return out;
  }

  // Used by the destructor and by the constructor's failure paths, so each member may still be
  // null. The pointers are cleared afterwards, which makes a second call harmless.
  void Release() {
    if (FInfo) cupsFreeDestInfo(FInfo);
    if (FHttp) httpClose(FHttp);
    if (FDest) cupsFreeDests(1, FDest);
    FInfo = nullptr, FHttp = nullptr, FDest = nullptr;
  }

  cups_dest_t* FDest = nullptr;
  http_t* FHttp = nullptr;
  cups_dinfo_t* FInfo = nullptr;
  // True from a successful StartDocument until FinishDocument or a failed write.
  bool FDocumentOpen = false;
};

// Holds no state: printers and the default are asked of CUPS on each call, and each queue opened
// has its own connection.
class TCupsService : public TPrintService {
 public:
  std::vector<TSystemPrinter> Printers() override {
    std::vector<TSystemPrinter> out;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n && dests; ++i) {
      const cups_dest_t& d = dests[i];
      if (!d.name || d.instance) continue;  // instances are option sets of a queue, not queues
      // The port is where the printer is, never its device URI (which may carry credentials).
      const char* port = cupsGetOption("printer-location", d.num_options, d.options);
      if (!port || !*port) port = cupsGetOption("printer-info", d.num_options, d.options);
      out.push_back({Utf8ToString(d.name), FromUtf8(port)});
    }
    // Frees the names and options too, so everything returned has been converted to String before
    // this point.
    cupsFreeDests(n, dests);
    return out;
  }

  String DefaultPrinterName() override {
    // Honours lpoptions -d, LPDEST and PRINTER before the service's default.
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    String name = d ? FromUtf8(d->name) : String();
    if (d) cupsFreeDests(1, d);
    return name;
  }

  // An exception from the constructor passes through to the caller, which is how a missing printer
  // is reported.
  std::unique_ptr<TPrintQueue> OpenQueue(const String& name) override { return std::make_unique<TCupsQueue>(name); }
};

// A local static is built on first use, so it is ready even when called during the initialization
// of other files' globals. It is returned by reference so that ReplacePrintService can change it.
std::unique_ptr<TPrintService>& Replacement() {
  static std::unique_ptr<TPrintService> service;
  return service;
}

}  // namespace

TPrintService& PrintService() {
  // The reference is valid only as long as the replacement lives; callers should not keep it
  // across ReplacePrintService unless they also keep the pointer that returns.
  if (Replacement()) return *Replacement();
  static TCupsService cups;
  return cups;
}

std::unique_ptr<TPrintService> ReplacePrintService(std::unique_ptr<TPrintService> service) {
  // Moving out leaves the holder null. The result is therefore null when CUPS was in use, and a
  // null argument brings CUPS back.
  std::unique_ptr<TPrintService> old = std::move(Replacement());
  Replacement() = std::move(service);
  return old;
}
