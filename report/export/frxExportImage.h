#pragma once
// The picture exports: every exported object of a page painted on a bitmap at a chosen
// resolution, one bitmap per page (SeparateFiles: name.1.ext, name.2.ext ...) or one tall
// bitmap of all the exported pages stacked (at most 30000 pixels either way), optionally
// cropped to the area the objects cover, then saved as JPEG (TfrxJPEGExport) or as TIFF by our
// own uncompressed writer (TfrxTIFFExport; MultiImage writes one image per page into one
// file).
//
// Report units are 1/96 inch, so the scale of the bitmap is Resolution / 96 whatever the
// screen's resolution.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/model/frxClass.h"

// ---------------------------------------------------------------------------------------
// The TIFF writer

// A device-independent bitmap as the TIFF writer reads it: BitCount 1, 4, 8, 16 (5-5-5), 24 or
// 32 bits per pixel, rows Stride bytes apart in memory (bottom row first when BottomUp), a
// colour table for 1, 4 and 8 bits. Any other BitCount writes nothing.
struct TfrxTIFFSource {
  Integer Width = 0, Height = 0, BitCount = 0;
  const Byte* Bits = nullptr;
  Integer Stride = 0;
  bool BottomUp = true;
  std::vector<TColorRef> ColorTable;
};

// The description of one of our bitmaps (rows top-down in its own memory; 1, 8, 24 or 32
// bits). Empty (Bits nil) for a bitmap without pixels. Valid while the bitmap is unchanged.
TfrxTIFFSource frxBitmapTIFFSource(TBitmap* Bitmap);

// Writes uncompressed little-endian TIFF images into a stream: the first image after the
// header, each further one chained through the next-IFD field of the one before. Offsets
// count from the stream position the writer started at. Per image: the resolution as two
// rationals (Resolution x 10 / 10 per inch), the Software text "DiraZezari" (with its
// terminating zero, which TIFF readers expect), the pixel rows
// from the top, then the IFD on a word boundary (14 entries for 1 bit: black is zero; 15 with
// a colour map for 4 and 8 bits; 15 with three 8-bit samples for 16, 24 and 32 bits). A width
// or height above 65535 is written as LONG.
class TfrxTIFFWriter {
 public:
  TfrxTIFFWriter(TStream* Stream, Integer Resolution);
  // False when the source has no pixels or an unsupported BitCount (nothing written).
  bool WriteImage(const TfrxTIFFSource& Source);
  Integer ImageCount() const { return FImages; }

 private:
  TStream* FStream;
  Integer FResolution;
  Int64 FBase = 0;
  Int64 FPatch = -1;  // position of the field that receives the next IFD's offset
  Integer FImages = 0;
};

// ---------------------------------------------------------------------------------------
// The exports

class TfrxCustomImageExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxCustomImageExport, TfrxCustomExportFilter)
 public:
  explicit TfrxCustomImageExport(TComponent* AOwner);
  ~TfrxCustomImageExport() override;

  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;
  // Base: sets FileSuffix; the formats write the picture.
  virtual void SaveImage();
  // Crops when asked, saves, frees the bitmap.
  virtual void FinishImage();

  Integer JPEGQuality() const { return FJPEGQuality; }
  void SetJPEGQuality(Integer V) { FJPEGQuality = V; }
  bool CropImages() const { return FCrop; }
  void SetCropImages(bool V) { FCrop = V; }
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool V) { FMonochrome = V; }
  Integer Resolution() const { return FResolution; }
  void SetResolution(Integer V) { FResolution = V; }
  bool SeparateFiles() const { return FSeparate; }
  void SetSeparateFiles(bool V) { FSeparate = V; }

  // State of a run, for the formats and tests.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  const String& FileSuffix() const { return FFileSuffix; }
  long double Div() const { return FDiv; }

 protected:
  // One page's place in the bitmap being painted, in pixels.
  struct TPageBand {
    Integer Top, Height, Width;
  };
  // The output file name of the current picture: FileName with its extension replaced by
  // FileSuffix + Ext.
  String OutputName(const String& Ext) const;
  // Creates the bitmap of a page or of the tall picture; on failure (no size, beyond the
  // bitmap limit) the error is reported and no bitmap is made.
  void NewBitmap(Integer Width, Integer Height);
  void ReportError(const Exception& E);
  // Writes one picture: into the output Stream when there is one, otherwise as a file of the
  // run's files, which take their names when the run ends well (a picture per page is all or
  // nothing).
  void WriteOutput(const String& Name, const std::function<void(TStream*)>& Write);

  std::unique_ptr<TBitmap> FBitmap;
  bool FCrop = false;
  Integer FCurrentPage = 0;
  Integer FJPEGQuality = 90;
  Integer FMaxX = 0, FMaxY = 0, FMinX = 0, FMinY = 0;
  bool FMonochrome = false;
  Integer FResolution = 96;
  Integer FCurrentRes = 96;
  bool FSeparate = true;
  Integer FYOffset = 0;
  String FFileSuffix;
  bool FFirstPage = false;
  Extended FPaperWidth = 0, FPaperHeight = 0;
  long double FDiv = 1;
  // This run writes one picture per page (SeparateFiles without an output Stream).
  bool FSeparateRun = true;
  // The size of the tall picture, from the exported pages (0 when unknown at Start).
  long double FTallWidth = 0, FTallHeight = 0;
  bool FCutReported = false;
  std::vector<TPageBand> FBands;
  TfrxExportFiles FFiles;
};

class TfrxJPEGExport : public TfrxCustomImageExport {
  FENWIC_CLASS(TfrxJPEGExport, TfrxCustomImageExport)
 public:
  explicit TfrxJPEGExport(TComponent* AOwner);
  String GetDescription() const override;
  void SaveImage() override;
};

class TfrxTIFFExport : public TfrxCustomImageExport {
  FENWIC_CLASS(TfrxTIFFExport, TfrxCustomImageExport)
 public:
  explicit TfrxTIFFExport(TComponent* AOwner);
  String GetDescription() const override;
  void SaveImage() override;
  // Writes the bitmap into Stream: one image, or with Multi one image per page of the
  // bitmap (each page at its own offset and size at the export's resolution). First: the
  // stream is new and gets the TIFF header; otherwise the images are chained to the ones
  // written before by this export.
  void WriteTIFF(TStream* Stream, TBitmap* Bitmap, bool First, bool Multi);

  bool MultiImage() const { return FMultiImage; }
  void SetMultiImage(bool V) { FMultiImage = V; }

 private:
  bool FMultiImage = false;
  std::unique_ptr<TfrxTIFFWriter> FWriter;
};

// The options dialog of the picture exports.
class TfrxIMGExportDialog : public TForm {
  FENWIC_CLASS(TfrxIMGExportDialog, TForm)
 public:
  explicit TfrxIMGExportDialog(TComponent* AOwner);
  // Loads the controls from the filter.
  void SetFilter(TfrxCustomImageExport* Filter);
  // The confirmed values into the filter (page range, quality, crop, monochrome,
  // resolution, separate files).
  void Store();
  // The check OK runs: a quality of 1 to 100 and a resolution of 1 to 2400; otherwise the
  // message names the field and the dialog stays open.
  bool ValuesValid(String& Message) const;

  TButton* OK;
  TButton* Cancel;
  TfrxPageRangeGroup Range;
  TCheckBox* SeparateCB;
  TGroupBox* GroupBox1;
  TCheckBox* Mono;
  TCheckBox* CropPage;
  TLabel* Label2;
  TEdit* Quality;
  TLabel* Label1;
  TEdit* Resolution;
  TSaveDialog* SaveDialog1;

 private:
  TfrxCustomImageExport* FFilter = nullptr;
};
