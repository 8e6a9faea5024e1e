// A record's picture: a 4000 x 3000 JPEG file loaded into a 120 x 150 proportional picture
// control and painted, against the toolkit's own reader and a smooth scaling of the same file
// to the same size (and against its reader decoding at the reduced size itself), in the same
// run. Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>

#include "app/dbControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

// A photograph-like 4000 x 3000 JPEG (gradients and shapes, quality 90), made once.
const TBytes& BigJpeg() {
  static const TBytes bytes = [] {
    TBitmap b(4000, 3000, pf24bit);
    for (Integer y = 0; y < b.Height(); ++y) {
      Byte* row = b.ScanLine(y);
      for (Integer x = 0; x < b.Width(); ++x) {
        row[x * 3] = static_cast<Byte>((x * 255) / 4000);
        row[x * 3 + 1] = static_cast<Byte>((y * 255) / 3000);
        row[x * 3 + 2] = static_cast<Byte>(((x ^ y) >> 3) & 0xFF);
      }
    }
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->Ellipse(800, 600, 2400, 2200);
    TJPEGImage jpeg;
    jpeg.Assign(&b);
    jpeg.SetCompressionQuality(90);
    jpeg.Compress();
    TMemoryStream ms;
    jpeg.SaveToStream(&ms);
    const Byte* p = static_cast<const Byte*>(ms.Memory());
    return TBytes(p, p + ms.Size());
  }();
  return bytes;
}

struct TPictureForm {
  TPictureForm() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(200);
    Form->SetClientHeight(200);
    Image = new TdbImageDataBase(Form.get());
    Image->SetParent(Form.get());
    Image->SetBounds(10, 10, 120, 150);
    Image->SetProportional(true);
    Form->Show();
    ProcessPendingEvents();
  }
  std::unique_ptr<TForm> Form;
  TdbImageDataBase* Image;
};

TPictureForm& PictureForm() {
  static TPictureForm f;
  return f;
}

// Load the file into the control and paint the control.
void BM_ControlLoadAndPaint(benchmark::State& state) {
  const TBytes& jpeg = BigJpeg();
  TPictureForm& f = PictureForm();
  TBitmap shown;
  for (auto _ : state) {
    TBytesStream s(jpeg);
    f.Image->LoadPictureFromStream(&s, u"photo.jpg");
    f.Image->Invalidate();
    GrabControl(f.Image, &shown);
    benchmark::DoNotOptimize(shown.Width());
  }
}
BENCHMARK(BM_ControlLoadAndPaint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The toolkit: read the file, scale it smoothly into the same box, paint it. With
// ScaledRead the reader decodes at a reduced size itself (its JPEG reader scales in the
// decoder too) before the smooth scaling: the toolkit at its fastest.
void QtReadAndPaint(benchmark::State& state, bool ScaledRead) {
  const TBytes& jpeg = BigJpeg();
  const QByteArray data(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
  QImage target(120, 150, QImage::Format_RGB32);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPEG");
    if (ScaledRead) reader.setScaledSize(reader.size().scaled(120, 150, Qt::KeepAspectRatio));
    QImage image = reader.read();
    QImage scaled = ScaledRead ? image : image.scaled(120, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::white);
    p.drawImage((120 - scaled.width()) / 2, (150 - scaled.height()) / 2, scaled);
    p.end();
    benchmark::DoNotOptimize(target.bits());
  }
}

void BM_QtReadScaleAndPaint(benchmark::State& state) { QtReadAndPaint(state, false); }
BENCHMARK(BM_QtReadScaleAndPaint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_QtScaledReadAndPaint(benchmark::State& state) { QtReadAndPaint(state, true); }
BENCHMARK(BM_QtScaledReadAndPaint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
