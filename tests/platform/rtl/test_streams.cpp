#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/rtl/MessageOf.h"

namespace {

// A fresh folder under the temporary folder, removed with its files at the end.
class TempDir {
 public:
  TempDir() {
    String f = GetTempFileName(String(), u"strm");
    DeleteFile(f);
    CreateDir(f);
    FPath = IncludeTrailingPathDelimiter(f);
  }
  ~TempDir() {
    TSearchRec sr;
    std::vector<String> names;
    if (FindFirst(FPath + u"*", faAnyFile, sr) == 0) do names.push_back(sr.Name); while (FindNext(sr) == 0);
    for (auto& n : names) DeleteFile(FPath + n);
    RemoveDir(FPath);
  }
  String operator()(const String& name) const { return FPath + name; }

 private:
  String FPath;
};
}  // namespace

TEST(TMemoryStreamTest, ReadWriteSeekAndSize) {
  TMemoryStream ms;
  ms.WriteBytes("hello world");
  EXPECT_EQ(ms.Position(), 11);
  EXPECT_EQ(ms.Size(), 11);
  EXPECT_EQ(ms.Seek(-5, soFromEnd), 6);
  char buf[16] = {};
  EXPECT_EQ(ms.Read(buf, 100), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(ms.Read(buf, 1), 0);
  EXPECT_EQ(ms.Seek(-6, soCurrent), 5);
  EXPECT_EQ(ms.Seek(2, soFromBeginning), 2);

  // Writing past the end fills the gap with zeros.
  ms.SetPosition(13);
  ms.WriteBytes("!");
  EXPECT_EQ(ms.Bytes(), std::string("hello world\0\0!", 14));

  // Shrinking moves the position back to the end.
  ms.SetSize(5);
  EXPECT_EQ(ms.Position(), 5);
  EXPECT_EQ(ms.Bytes(), "hello");
  ms.Clear();
  EXPECT_EQ(ms.Size(), 0);
  EXPECT_EQ(ms.Position(), 0);

  // Sizes no memory can hold raise a stream error instead of failing somewhere else.
  EXPECT_THROW(ms.SetSize(INT64_MAX), EStreamError);
  ms.SetPosition(INT64_MAX - 1);
  EXPECT_THROW(ms.WriteBytes("abc"), EStreamError);
  EXPECT_EQ(ms.Size(), 0);
}

// Writes that end past the stream's end: the part inside is overwritten, the rest appended,
// and a gap (also over bytes cut off by a smaller size before) reads as zeros.
TEST(TMemoryStreamTest, WritesPastTheEndKeepEveryByteInPlace) {
  struct {
    const char* Name;
    Int64 CutTo, Position;
    const char* Data;
    std::string Expected;
  } cases[] = {
      {"overlapping the end", 11, 8, "RLD!!", "hello woRLD!!"},
      {"at the end", 11, 11, "!", "hello world!"},
      {"past a cut end", 5, 8, "X", std::string("hello\0\0\0X", 9)},
      {"inside after a cut", 5, 2, "LLO!", "heLLO!"},
  };
  for (const auto& k : cases) {
    TMemoryStream ms;
    ms.WriteBytes("hello world");
    ms.SetSize(k.CutTo);
    ms.SetPosition(k.Position);
    ms.WriteBytes(k.Data);
    EXPECT_EQ(ms.Bytes(), k.Expected) << k.Name;
    EXPECT_EQ(ms.Position(), k.Position + Int64(std::strlen(k.Data))) << k.Name;
    EXPECT_EQ(ms.Size(), Int64(k.Expected.size())) << k.Name;
    EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size())), k.Expected) << k.Name;
  }
  // Many small writes: every byte where it was written, however often the storage grew.
  TMemoryStream ms;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    ms.WriteBytes(piece);
    expected += piece;
  }
  EXPECT_EQ(ms.Bytes(), expected);
}

TEST(TMemoryStreamTest, ReadBufferAndWriteBufferRaiseOnShortTransfers) {
  TMemoryStream ms;
  ms.WriteBytes("abc");
  ms.SetPosition(1);
  char buf[8];
  EXPECT_EQ(MessageOf<EReadError>([&] { ms.ReadBuffer(buf, 3); }), u"Stream read error");
  // A negative position reads nothing.
  ms.SetPosition(-4);
  EXPECT_EQ(ms.Read(buf, 2), 0);

  // A fixed block of memory cannot grow.
  class Fixed : public TCustomMemoryStream {
   public:
    explicit Fixed(char* p) { SetPointer(p, 3); }
  };
  char data[3] = {'x', 'y', 'z'};
  Fixed f(data);
  EXPECT_EQ(f.Read(buf, 3), 3);
  EXPECT_EQ(MessageOf<EWriteError>([&] { f.WriteBuffer("q", 1); }), u"Stream write error");
}

TEST(TMemoryStreamTest, CopyFromCountAndWholeSource) {
  TMemoryStream src;
  src.WriteBytes("0123456789");
  src.SetPosition(4);
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
  EXPECT_EQ(dst.Bytes(), "456");
  // Count 0 (or less) copies the whole source from its start, whatever its position.
  EXPECT_EQ(dst.CopyFrom(&src, 0), 10);
  EXPECT_EQ(dst.Bytes(), "4560123456789");
  src.SetPosition(8);
  EXPECT_EQ(dst.CopyFrom(&src, -1), 10);
  // More than the source holds is a read error.
  src.SetPosition(8);
  EXPECT_THROW(dst.CopyFrom(&src, 5), EReadError);
}

TEST(TMemoryStreamTest, LoadAndSaveThroughStreamsAndFiles) {
  TempDir dir;
  TMemoryStream a;
  a.WriteBytes(std::string("\x00\x01\xFF binary", 10));
  a.SaveToFile(dir(u"a.bin"));
  TMemoryStream b;
  b.WriteBytes("junk that is replaced");
  b.LoadFromFile(dir(u"a.bin"));
  EXPECT_EQ(b.Bytes(), a.Bytes());
  EXPECT_EQ(b.Position(), 0);
  TMemoryStream c;
  b.SaveToStream(&c);
  EXPECT_EQ(c.Bytes(), a.Bytes());
  TMemoryStream d;
  c.SetPosition(5);
  d.LoadFromStream(&c);  // all of the source, from its start
  EXPECT_EQ(d.Bytes(), a.Bytes());
  EXPECT_THROW(d.LoadFromFile(dir(u"missing.bin")), EFOpenError);
}

TEST(TStringStreamTest, KeepsTextAsUtf8) {
  TStringStream s(String(u"Привет, world"));
  EXPECT_EQ(s.Size(), 19);
  EXPECT_EQ(s.DataString(), u"Привет, world");
  EXPECT_EQ(s.ReadString(12), u"Привет");
  s.Seek(0, soFromEnd);
  s.WriteString(u"!");
  EXPECT_EQ(s.DataString(), u"Привет, world!");
  TStringStream raw(AnsiString("\xCF\xF0"));
  EXPECT_EQ(raw.DataBytes(), "\xCF\xF0");
  TBytesStream bs(TBytes{1, 2, 3});
  EXPECT_EQ(bs.Bytes(), (TBytes{1, 2, 3}));
}

TEST(TFileStreamTest, CreateWriteReopenAndRead) {
  TempDir dir;
  String name = dir(u"f.dat");
  {
    TFileStream f(name, fmCreate);
    f.WriteBytes("abcdef");
    EXPECT_EQ(f.Size(), 6);
    f.SetSize(4);
    EXPECT_EQ(f.Position(), 4);
  }
  {
    TFileStream f(name, fmOpenReadWrite);
    f.Seek(0, soFromEnd);
    f.WriteBytes("XY");
  }
  TFileStream f(name, fmOpenRead);
  EXPECT_EQ(f.ReadAllBytes(), "abcdXY");
  EXPECT_EQ(f.FileName(), name);
  EXPECT_EQ(f.Write("z", 1), 0);  // opened for reading only
}

TEST(TFileStreamTest, SeekBeyondFourGigabytes) {
  TempDir dir;
  TFileStream f(dir(u"big.dat"), fmCreate);
  const Int64 five = 5LL * 1024 * 1024 * 1024;
  f.SetSize(five);  // sparse: takes no space
  EXPECT_EQ(f.Size(), five);
  EXPECT_EQ(f.Seek(-1, soFromEnd), five - 1);
  f.WriteBytes("!");
  EXPECT_EQ(f.Position(), five);
  f.SetSize(0);
}

TEST(TFileStreamTest, OpenAndCreateErrorsNameTheFileAndTheCause) {
  TempDir dir;
  String missing = dir(u"nothing.txt");
  String m = MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); });
  EXPECT_EQ(m, u"Cannot open file \"" + missing + u"\". No such file or directory");
  String bad = dir(u"no/such/folder/x.txt");
  m = MessageOf<EFCreateError>([&] { TFileStream f(bad, fmCreate); });
  EXPECT_EQ(m.rfind(u"Cannot create file \"" + bad + u"\". ", 0), 0u) << StringToUtf8(m);
  // A folder is not a file.
  EXPECT_THROW(TFileStream(dir(u""), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(String(), fmOpenRead), EFOpenError);
}

TEST(TFileStreamTest, ShareModesBetweenOpenStreams) {
  TempDir dir;
  String name = dir(u"s.dat");
  WriteFileBytes(name, "data");
  struct Case {
    Word first, second;
    bool allowed;
  } cases[] = {
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
      {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
      {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
      {fmOpenRead | fmShareDenyNone, fmOpenRead | fmShareExclusive, false},
      {fmOpenWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},
      {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
      {fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenRead, fmOpenRead, false},  // compatibility mode shares nothing
  };
  for (auto& c : cases) {
    TFileStream a(name, c.first);
    bool ok = true;
    try {
      TFileStream b(name, c.second);
    } catch (const EFOpenError&) {
      ok = false;
    }
    EXPECT_EQ(ok, c.allowed) << std::hex << c.first << " then " << c.second;
  }
  // A refused create leaves the file as it was.
  {
    TFileStream a(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
  }
  EXPECT_EQ(ReadFileBytes(name), "data");
  // Once closed, the file opens again.
  TFileStream again(name, fmOpenReadWrite | fmShareExclusive);
}
