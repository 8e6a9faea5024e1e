// The picture control of a record (hover tool bar, placeholder, open, save and delete) and
// the picture viewer. Dialogs are answered by the test responder.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/frm_FenwicImageViewer.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/Checksum.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/TestFolder.h"

namespace {

// A small picture with a few colours.
std::unique_ptr<TBitmap> SampleBitmap(Integer W, Integer H) {
  // The yellow ground must come first: the blue fill then covers the top left quarter. For the
  // default 40 x 30 that quarter is 20 x 15 pixels.
  auto b = std::make_unique<TBitmap>(W, H, pf24bit);
  b->Canvas()->Brush()->SetColor(clYellow);
  b->Canvas()->FillRect(Rect(0, 0, W, H));
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect(Rect(0, 0, W / 2, H / 2));
  return b;
}

// The bytes of the sample picture in a format ("bmp", "png", "gif", "jpg").
std::string PictureBytes(const std::string& format, Integer W = 40, Integer H = 30) {
  auto bitmap = SampleBitmap(W, H);
  std::unique_ptr<TGraphic> g;
  // A format name other than png, gif or jpg ends in the bitmap branch without an error, so a
  // misspelt name in a test would quietly give BMP bytes.
  if (format == "png") g = std::make_unique<TPngImage>();
  else if (format == "gif") g = std::make_unique<TGIFImage>();
  else if (format == "jpg") g = std::make_unique<TJPEGImage>();
  else g = std::make_unique<TBitmap>();
  // Assigning the bitmap moves its pixels into the chosen class; SaveToStream then writes them in
  // the format of that class.
  g->Assign(bitmap.get());
  TMemoryStream ms;
  g->SaveToStream(&ms);
  // The string is built from pointer and size because picture data holds zero bytes, which would
  // end a plain C string early. It is a copy, as the stream dies on return.
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.Size()));
}

// ColorToRGB turns system colours such as clBtnFace into plain RGB values, so a pixel can be
// compared with a colour converted the same way.
TColorRef Px(TBitmap* b, Integer x, Integer y) { return ColorToRGB(b->Canvas()->Pixel(x, y)); }

// Gives a test one control of 200 x 150 at (40, 30) on a form of 400 x 300. The expected
// positions, margins and placeholder sizes in the tests are worked out from these numbers, so
// changing the bounds means changing them too.
class PictureControl : public ::testing::Test {
 protected:
  // The fixed forms are built before the control because its tool bar uses the image list of
  // frmMainFenwic. Freeing them first clears away what an earlier test may have left.
  void SetUp() override {
    Application->Initialize();
    FreeFixedForms();
    CreateFixedForms();
    TLang = EnglishTexts();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
    // The form owns the control and frees it, so Image is a plain pointer that must not be deleted
    // and is no longer valid once Form is reset.
    Image = new TdbImageDataBase(Form.get());
    Image->SetParent(Form.get());
    Image->SetBounds(40, 30, 200, 150);
  }
  // The form goes first, while the image list its tool bar points to still exists. The screen size
  // and TLang are global, so they are put back for the tests that follow.
  void TearDown() override {
    Form.reset();
    FreeFixedForms();
    SetScreenSizeForTesting(0, 0);
    TLang = TLangTexts();
  }
  // Gives the control a picture file as the record loader or the open command would.
  void LoadSample(const std::string& name, const std::string& format) {
    // Loading and naming are two steps, and dbImageIsChanged is left alone. Tests can therefore
    // expect the flag to be false after this call and put a later change down to the command they
    // run.
    Dir.Write(name, PictureBytes(format));
    Image->LoadPictureFromFile(Dir.File(name));
    Image->dbFileName = Dir.File(name);
  }
  TTestFolder Dir;
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  TdbImageDataBase* Image = nullptr;
};

TEST_F(PictureControl, ConstructedWithAHiddenToolBarOfThreeButtons) {
  EXPECT_TRUE(Image->Center());
  EXPECT_EQ(Image->Cursor(), crHandPoint);
  EXPECT_FALSE(Image->dbImageIsChanged);
  ASSERT_NE(Image->ToolBar, nullptr);
  EXPECT_FALSE(Image->ToolBar->Visible());
  EXPECT_FALSE(Image->ToolBar->Wrapable());
  EXPECT_TRUE(Image->ToolBar->ShowHint());
  // The bar is owned by the form and not by the control, so its lifetime is that of the form.
  EXPECT_EQ(Image->ToolBar->Owner(), Form.get());
  EXPECT_EQ(Image->ToolBar->Images(), frmMainFenwic->ImageListImageDataBase);
  ASSERT_EQ(Image->ToolBar->ButtonCount(), 3);
  // The array order is the order on the bar and also the image index: Open 0, Save 1, Delete 2.
  const TToolButton* buttons[] = {Image->ToolButtonOpen, Image->ToolButtonSave, Image->ToolButtonDelete};
  const char16_t* hints[] = {u"Select image to be save in the database", u"Save image from the database",
                             u"Delete the image from the database"};
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(Image->ToolBar->Buttons(i), buttons[i]);
    EXPECT_EQ(buttons[i]->ImageIndex(), i);
    EXPECT_EQ(buttons[i]->Hint(), hints[i]);
  }
}

// Controls of one size show the same placeholder, each in a bitmap of its own, also when the
// size comes back after others.
TEST_F(PictureControl, PlaceholderOfASizeIsTheSameForEveryControlAndItsOwn) {
  auto* other = new TdbImageDataBase(Form.get());
  other->SetParent(Form.get());
  auto placeholder = [](TdbImageDataBase* i) { return ObjectAs<TBitmap>(i->Picture()->Graphic()); };
  const TColorRef face = ColorToRGB(clBtnFace);
  // 200 x 150, 61 x 41 and 30 x 20 come twice with other sizes between. Since the first round
  // paints a red centre pixel on one bitmap, a stored bitmap handed out again without copying
  // would show up as a wrong centre in the second round.
  for (const auto& [w, h] : {std::pair{200, 150}, std::pair{61, 41}, std::pair{30, 20}, std::pair{200, 150},
                             std::pair{90, 10}, std::pair{12, 12}, std::pair{61, 41}, std::pair{30, 20}}) {
    Image->SetBounds(40, 30, w, h);
    other->SetBounds(10, 10, w, h);
    TBitmap* a = placeholder(Image);
    TBitmap* b = placeholder(other);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    ASSERT_EQ(b->Width(), w);
    ASSERT_EQ(b->Height(), h);
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) ASSERT_EQ(Px(a, x, y), Px(b, x, y)) << x << "," << y;
    EXPECT_EQ(Px(b, w / 2, h / 2), face);
    EXPECT_EQ(Px(b, 0, 0), 0u);
    // Drawing on one control's bitmap leaves the other's as it is.
    a->Canvas()->SetPixel(w / 2, h / 2, clRed);
    EXPECT_EQ(Px(b, w / 2, h / 2), face);
  }
}

TEST_F(PictureControl, PlaceholderAfterEveryResizeWhileThereIsNoPicture) {
  // One size is even and one odd, so that the far edges are tested at both parities: the last
  // column is 199 and then 60.
  for (const auto& [w, h] : {std::pair{200, 150}, std::pair{61, 41}}) {
    Image->SetBounds(40, 30, w, h);
    TBitmap* b = ObjectAs<TBitmap>(Image->Picture()->Graphic());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Width(), w);
    ASSERT_EQ(b->Height(), h);
    const TColorRef face = ColorToRGB(clBtnFace);
    EXPECT_EQ(Px(b, w / 2, h / 2), face);
    // One step in from the corner the colour is already that of the face, so the frame is a single
    // pixel wide here. For 61 x 41 the opposite check reads (59, 39).
    EXPECT_EQ(Px(b, 1, 1), face);
    EXPECT_EQ(Px(b, w - 2, h - 2), face);
    // The dotted frame runs along all four outer edges: black dots with face-coloured gaps.
    for (const auto& edge : {std::vector<TPoint>{Point(0, 0), Point(w - 1, 0)},  // top
                             std::vector<TPoint>{Point(0, h - 1), Point(w - 1, h - 1)},
                             std::vector<TPoint>{Point(0, 0), Point(0, h - 1)},
                             std::vector<TPoint>{Point(w - 1, 0), Point(w - 1, h - 1)}}) {
      Integer black = 0, gaps = 0;
      // An edge is given by its two end points, so one of the loops runs just once and the same
      // code walks rows and columns. Pixels of a third colour count for neither side, and the
      // limits prove a dotted pattern without fixing its spacing.
      for (Integer x = edge[0].X; x <= edge[1].X; ++x)
        for (Integer y = edge[0].Y; y <= edge[1].Y; ++y) {
          const TColorRef c = Px(b, x, y);
          if (c == 0) ++black;
          else if (c == face) ++gaps;
        }
      EXPECT_GT(black, 3);
      EXPECT_GT(gaps, 3);
    }
  }
  // With a picture, a resize leaves the picture.
  LoadSample("a.png", "png");
  Image->SetBounds(40, 30, 100, 100);
  EXPECT_NE(ObjectAs<TPngImage>(Image->Picture()->Graphic()), nullptr);
  // A control of no size draws nothing.
  Image->dbFileName.clear();
  // With the file name cleared the control counts as having no picture although the PNG is still
  // in it. That the PNG survives this resize is therefore due to the zero size and not to a loaded
  // picture.
  Image->SetBounds(40, 30, 0, 0);
  EXPECT_NE(ObjectAs<TPngImage>(Image->Picture()->Graphic()), nullptr);
}

TEST_F(PictureControl, ToolBarShowsCentredAndHidesNearTheEdges) {
  // The form has to be on screen before the mouse steps, which convert between client and screen
  // coordinates.
  Form->Show();
  ProcessPendingEvents();
  SimulateMouseEnter(Image);
  TToolBar* bar = Image->ToolBar;
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Parent(), Form.get());
  EXPECT_EQ(bar->Width(), 3 * bar->ButtonWidth());
  // The bar is a child of the form, so its position is in form coordinates: the control's left 40
  // plus half its width 100, less half the bar. A bar 69 wide would start at 140 - 34 = 106. The
  // top is the control's 30 plus 1.
  EXPECT_EQ(bar->Left(), 40 + 100 - bar->Width() / 2);
  EXPECT_EQ(bar->Top(), 31);
  // No picture: only Open is available.
  EXPECT_TRUE(Image->ToolButtonOpen->Enabled());
  EXPECT_FALSE(Image->ToolButtonSave->Enabled());
  EXPECT_FALSE(Image->ToolButtonDelete->Enabled());

  struct Case {
    Integer x, y;
    bool staysVisible;
  };
  // Points are in the control's own coordinates. The bar stays while the pointer is at least 5
  // pixels inside, limits included: 5 to 195 across (200 - 5) and 5 to 145 down (150 - 5). The
  // cases sit on both sides of these limits, then well outside.
  const Case cases[] = {
      {100, 75, true},   {5, 75, true},     {4, 75, false},   {195, 75, true}, {196, 75, false},
      {100, 5, true},    {100, 4, false},   {100, 145, true}, {100, 146, false},
      {-10, 75, false},  {250, 75, false},  {100, 400, false},
      {100, 20, true},   // over the tool bar, inside the picture
  };
  for (const Case& c : cases) {
    // The case before may have hidden the bar, so it is brought back before the pointer moves.
    SimulateMouseEnter(Image);
    ASSERT_TRUE(bar->Visible());
    Mouse_SetCursorPos(Image->ClientToScreen(Point(c.x, c.y)));
    ProcessPendingEvents();
    // Handling the pointer move may itself have made the control see a leave, so it is entered
    // once more to start from a known state.
    SimulateMouseEnter(Image);
    // The leave handler's answer depends on the real pointer position, so a pointer that did not
    // arrive makes the case meaningless and stops the test.
    ASSERT_EQ(Image->ScreenToClient(Mouse_CursorPos()), Point(c.x, c.y));
    // What the leave handler decided: with the real cursor still over the picture, the
    // toolkit may announce the mouse entering again right after the bar hides.
    bool visibleAfterLeave = true;
    // The control's own handler is kept and called first inside the wrapper, so the visibility
    // recorded is the one it has just decided.
    TNotifyEvent handler = Image->OnMouseLeave;
    Image->OnMouseLeave = [&](TObject* s) {
      handler(s);
      visibleAfterLeave = bar->Visible();
    };
    SimulateMouseLeave(Image);
    // The wrapper refers to locals of this loop pass, so the original handler must be back before
    // they go out of scope.
    Image->OnMouseLeave = handler;
    EXPECT_EQ(visibleAfterLeave, c.staysVisible) << c.x << "," << c.y;
  }

  // With a picture, Save and Delete are available.
  LoadSample("a.bmp", "bmp");
  SimulateMouseEnter(Image);
  EXPECT_TRUE(Image->ToolButtonSave->Enabled());
  EXPECT_TRUE(Image->ToolButtonDelete->Enabled());
}

TEST_F(PictureControl, DeleteAsksFirst) {
  LoadSample("a.gif", "gif");
  const String name = Image->dbFileName;
  Dialogs.Answer(mrNo);
  // The click handler is called directly without a sender, so neither the bar nor the mouse has to
  // be set up.
  Image->DeleteImageClick(nullptr);
  const TDialogRequest& r = Dialogs.LastShown();
  EXPECT_EQ(r.Text, u"Are you sure you want to delete the image from the database?");
  EXPECT_EQ(r.Title, TLang.Confirm);
  EXPECT_EQ(r.DlgType, mtInformation);
  EXPECT_EQ(r.Buttons, mbYesNo);
  EXPECT_EQ(Image->dbFileName, name);
  EXPECT_FALSE(Image->dbImageIsChanged);
  EXPECT_NE(ObjectAs<TGIFImage>(Image->Picture()->Graphic()), nullptr);

  Dialogs.Answer(mrYes);
  Image->DeleteImageClick(nullptr);
  EXPECT_TRUE(Image->dbFileName.empty());
  EXPECT_TRUE(Image->dbImageIsChanged);
  TBitmap* placeholder = ObjectAs<TBitmap>(Image->Picture()->Graphic());
  ASSERT_NE(placeholder, nullptr);
  // 200 is the width of the control and not the sample's 40, so the placeholder was drawn at once,
  // without waiting for a resize.
  EXPECT_EQ(placeholder->Width(), 200);

  // Without a picture nothing is asked.
  Dialogs.ClearShown();
  Image->DeleteImageClick(nullptr);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// Unlike the delete command, which sets the flag, Clear must not touch it. It is set by hand here
// because LoadSample leaves it as it was.
TEST_F(PictureControl, ClearKeepsTheChangeFlag) {
  LoadSample("a.png", "png");
  Image->dbImageIsChanged = true;
  Image->Clear();
  EXPECT_TRUE(Image->dbFileName.empty());
  EXPECT_TRUE(Image->dbImageIsChanged);
  EXPECT_NE(ObjectAs<TBitmap>(Image->Picture()->Graphic()), nullptr);
}

TEST_F(PictureControl, OpenTakesTheExtensionInAnyCase) {
  // 64 x 48 differs from the default sample size, so the width check below shows that this very
  // file was loaded.
  Dir.Write("PHOTO.JPG", PictureBytes("jpg", 64, 48));
  Dialogs.AnswerFile(Dir.File("PHOTO.JPG"));
  // The dialog is shared through the main form and remembers its last file name. The request must
  // still arrive with an empty value, so the open command has to clear it first.
  frmMainFenwic->OpenPictureDialog->SetFileName(u"left over");
  Image->OpenImageClick(nullptr);
  const TDialogRequest& r = Dialogs.LastShown();
  EXPECT_EQ(r.Kind, TDialogKind::OpenFile);
  EXPECT_EQ(r.Value, u"");
  EXPECT_EQ(r.Filter, PictureDialogFilter);
  // The dialog belongs to the form that holds the control, although the dialog component lives on
  // frmMainFenwic.
  EXPECT_EQ(r.OwnerWindow, Form->Handle());
  auto* jpeg = ObjectAs<TJPEGImage>(Image->Picture()->Graphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Width(), 64);
  EXPECT_EQ(Image->dbFileName, Dir.File("PHOTO.JPG"));
  EXPECT_TRUE(Image->dbImageIsChanged);
  // Cancelled: nothing changes.
  Image->dbImageIsChanged = false;
  Dialogs.AnswerCancel();
  Image->OpenImageClick(nullptr);
  EXPECT_FALSE(Image->dbImageIsChanged);
}

TEST_F(PictureControl, OpenOfAFileThatIsNoPictureChangesNothing) {
  LoadSample("keep.png", "png");
  const String keptName = Image->dbFileName;
  // The pointer is kept, not just the size: a failed open must leave the very same graphic object
  // in place.
  TGraphic* kept = Image->Picture()->Graphic();
  // An extension outside the five, a missing file, and files that do not decode.
  Dir.Write("pic.tiff", PictureBytes("png"));
  // A PNG starts with an 8 byte signature and a 25 byte IHDR chunk, 33 bytes in all. Cutting at 40
  // keeps a good header and breaks off inside the next chunk.
  Dir.Write("broken.png", PictureBytes("png").substr(0, 40));
  Dir.Write("text.jpg", "this is not a picture");
  struct Case {
    std::string file;
    bool raises;
  };
  // An unknown extension or a missing file is passed over silently, while a known extension with
  // bad content raises. The name and the change flag must stay the same in both situations, so
  // they may be set only after a successful load.
  const Case cases[] = {{"pic.tiff", false}, {"missing.png", false}, {"broken.png", true}, {"text.jpg", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Dialogs.AnswerFile(Dir.File(c.file));
    if (c.raises) EXPECT_THROW(Image->OpenImageClick(nullptr), EInvalidGraphic);
    else Image->OpenImageClick(nullptr);
    EXPECT_EQ(Image->Picture()->Graphic(), kept);
    EXPECT_EQ(Image->dbFileName, keptName);
    EXPECT_FALSE(Image->dbImageIsChanged);
  }
}

TEST_F(PictureControl, BadPictureDataRaisesAndLeavesThePicture) {
  LoadSample("keep.bmp", "bmp");
  TGraphic* kept = Image->Picture()->Graphic();
  // A PNG header that claims a huge picture.
  std::string huge = PictureBytes("png");
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;  // width 100000
  huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;  // height 100000
  // The checksum covers the 4 type bytes at offset 12 and the 13 data bytes after them, 17 in all.
  // It has to be renewed, or the file could be refused for a wrong checksum before its size is
  // looked at.
  const Cardinal crc = CRC32(huge.data() + 12, 17);                    // of "IHDR" and its data
  // The checksum is stored at offsets 29 to 32, highest byte first: i = 0 shifts by 24, i = 3 by
  // 0.
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  // The name picks the decoder, so the list mixes files cut short, bare signatures, an empty
  // stream, a header filled with 0xFF and JPEG data under a PNG name. All have to end in the same
  // exception class.
  const std::pair<std::string, std::string> cases[] = {
      {"x.png", PictureBytes("png").substr(0, 30)}, {"x.png", huge},
      {"x.png", PictureBytes("jpg")},               {"x.gif", PictureBytes("gif").substr(0, 12)},
      {"x.gif", "GIF89a"},                          {"x.jpg", PictureBytes("jpg").substr(0, 100)},
      {"x.jpeg", std::string("\xFF\xD8\xFF", 3)},   {"x.bmp", PictureBytes("bmp").substr(0, 20)},
      {"x.bmp", "BM" + std::string(60, '\xFF')},    {"x.png", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name + " of " + std::to_string(bytes.size()) + " bytes");
    TBytes data(bytes.begin(), bytes.end());
    TBytesStream s(data);
    EXPECT_THROW(Image->LoadPictureFromStream(&s, Utf8ToString(name)), EInvalidGraphic);
    EXPECT_EQ(Image->Picture()->Graphic(), kept);
  }
  // Each of the five extensions loads its own format from a stream.
  const std::pair<const char16_t*, std::string> good[] = {
      {u"a.bmp", "bmp"}, {u"a.png", "png"}, {u"a.gif", "gif"}, {u"a.jpg", "jpg"}, {u"A.JPEG", "jpg"}};
  // The name given with the stream decides the format, as there is no file to look at. "A.JPEG"
  // covers both the longer extension and capitals.
  for (const auto& [name, format] : good) {
    std::string bytes = PictureBytes(format);
    TBytes data(bytes.begin(), bytes.end());
    TBytesStream s(data);
    Image->LoadPictureFromStream(&s, name);
    EXPECT_EQ(Image->Picture()->Width(), 40) << StringToUtf8(name);
  }
}

TEST_F(PictureControl, SaveWritesThePictureInItsOwnFormatUnchanged) {
  for (const std::string format : {"bmp", "png", "gif", "jpg"}) {
    SCOPED_TRACE(format);
    LoadSample("photo." + format, format);
    // The extension of the target stands for no picture format, so equal bytes show that the
    // format comes from the loaded picture and not from the name chosen.
    Dialogs.AnswerFile(Dir.File("copy.out"));
    Image->SaveImageClick(nullptr);
    const TDialogRequest& r = Dialogs.LastShown();
    EXPECT_EQ(r.Kind, TDialogKind::SaveFile);
    // The dialog proposes the bare file name, without the folder kept in dbFileName.
    EXPECT_EQ(r.Value, Utf8ToString("photo." + format));
    EXPECT_EQ(r.DefaultExt, Utf8ToString(format));
    EXPECT_EQ(r.OwnerWindow, Form->Handle());
    // Whole files are compared: decoding and encoding again could change the bytes, above all for
    // JPEG, which loses detail.
    EXPECT_EQ(Dir.Read("copy.out"), Dir.Read("photo." + format));
  }
  // Without a picture nothing is asked.
  Image->Clear();
  Dialogs.ClearShown();
  Image->SaveImageClick(nullptr);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(PictureControl, ClickShowsThePictureInTheViewer) {
  Form->Show();
  Image->ImageClick(nullptr);  // no picture: nothing
  EXPECT_FALSE(frmFenwicImageViewer->Visible());
  LoadSample("a.png", "png");
  Image->ImageClick(nullptr);
  EXPECT_TRUE(frmFenwicImageViewer->Visible());
  EXPECT_EQ(frmFenwicImageViewer->imgView->Picture()->Width(), 40);
  frmFenwicImageViewer->Close();
}

TEST_F(PictureControl, ViewerFitsThePictureToTheScreen) {
  TfrmFenwicImageViewer* v = frmFenwicImageViewer;
  // The caption is Russian even though SetUp loaded the English texts, so it does not follow
  // TLang.
  EXPECT_EQ(v->Caption(), u"Просмотр изображений");
  EXPECT_EQ(v->Color(), clBlack);
  EXPECT_EQ(v->ClientWidth(), 664);
  EXPECT_EQ(v->ClientHeight(), 481);
  EXPECT_EQ(v->Position(), poScreenCenter);
  EXPECT_TRUE(v->KeyPreview());
  EXPECT_EQ(v->imgView->Align(), alClient);
  EXPECT_TRUE(v->imgView->Center());
  EXPECT_TRUE(v->imgView->Proportional());

  SetScreenSizeForTesting(1920, 1080);
  struct Case {
    Integer w, h;
    bool maximised;
  };
  // On a screen of 1920 x 1080 a picture 10 pixels too large both ways still opens at its own
  // size, while 21 too many in one direction is enough to maximise. The small last case follows
  // maximised ones, so it also checks that stretch and window state go back.
  const Case cases[] = {{1930, 1090, false}, {1941, 1000, true}, {1000, 1101, true}, {300, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TPicture picture;
    // The picture takes over the bitmap and dies at the end of the pass while the viewer stays
    // open, so the viewer must not depend on it afterwards.
    picture.TakeGraphic(SampleBitmap(c.w, c.h));
    v->ShowImageViewer(&picture);
    EXPECT_TRUE(v->Visible());
    EXPECT_EQ(v->imgView->Picture()->Width(), c.w);
    EXPECT_EQ(v->imgView->Stretch(), c.maximised);
    EXPECT_EQ(v->WindowState(), c.maximised ? wsMaximized : wsNormal);
    // A maximised window takes its size from the screen, so the client size is compared with the
    // picture only in the normal state.
    if (!c.maximised) {
      EXPECT_EQ(v->ClientWidth(), c.w);
      EXPECT_EQ(v->ClientHeight(), c.h);
    }
  }
  // Esc (on key up) closes and drops the picture; so does a double click.
  ProcessPendingEvents();
  v->SetFocus();
  SimulateKey(v, 27);
  EXPECT_FALSE(v->Visible());
  EXPECT_EQ(v->imgView->Picture()->Graphic(), nullptr);
  TPicture picture;
  picture.TakeGraphic(SampleBitmap(50, 40));
  // Esc has closed the viewer and emptied it, so it is shown again with a new picture to give the
  // double click something to close.
  v->ShowImageViewer(&picture);
  ProcessPendingEvents();
  SimulateDblClick(v->imgView, 10, 10);
  EXPECT_FALSE(v->Visible());
  EXPECT_EQ(v->imgView->Picture()->Graphic(), nullptr);
}

}  // namespace
