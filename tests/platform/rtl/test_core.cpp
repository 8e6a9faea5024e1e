#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
  const std::string text = "A\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, Cyrillic Zhe, euro, emoji
  String s = Utf8ToString(text);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[1], u'\u0416');
  EXPECT_EQ(StringToUtf8(s), text);
  EXPECT_EQ(Utf8ToString("\xC0\x80z"), String(u"\uFFFDz"));  // overlong NUL
  EXPECT_EQ(Utf8ToString("a\xE2\x82"), String(u"a\uFFFD"));        // truncated at the end
  EXPECT_EQ(StringToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

namespace {
class TSample : public TObject {
  FENWIC_CLASS(TSample, TObject)
};
FENWIC_IMPLEMENT_CLASS(TSample, TObject)
}  // namespace

TEST(ObjectHandles, ConvertBackOnlyWhileAliveAndToCompatibleClass) {
  auto* o = new TSample;
  THandle32 h = o->Handle();
  EXPECT_NE(h, 0u);
  EXPECT_EQ(TObject::FromHandleAs<TSample>(h), o);
  EXPECT_EQ(TObject::FromHandleAs<TObject>(h), o);
  EXPECT_EQ(o->ClassName(), u"TSample");
  EXPECT_TRUE(o->InheritsFrom(TObject::StaticClass()));
  auto* plain = new TObject;
  EXPECT_THROW(TObject::FromHandleAs<TSample>(plain->Handle()), EInvalidCast);
  delete plain;
  delete o;
  EXPECT_EQ(TObject::FromHandle(h), nullptr);
  EXPECT_THROW(TObject::FromHandleAs<TSample>(h), EInvalidCast);
  EXPECT_EQ(TObject::FromHandleAs<TSample>(0), nullptr);
}

// Many objects made and freed in a mixed order (the table grows, entries move back when
// others leave): every live object is found by its handle, every freed one is not, and the
// count follows.
TEST(ObjectHandles, EveryLiveObjectIsFoundAfterManyMixedFrees) {
  const std::size_t before = TObject::LiveObjectCount();
  std::vector<std::unique_ptr<TObject>> live;
  std::vector<THandle32> freed;
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 20000; ++round) {
    if (live.empty() || next() % 3 != 0) {
      live.push_back(std::make_unique<TObject>());
    } else {
      const std::size_t k = next() % live.size();
      freed.push_back(live[k]->Handle());
      live[k] = std::move(live.back());
      live.pop_back();
    }
  }
  EXPECT_EQ(TObject::LiveObjectCount(), before + live.size());
  for (const auto& o : live) ASSERT_EQ(TObject::FromHandle(o->Handle()), o.get());
  for (THandle32 h : freed) ASSERT_EQ(TObject::FromHandle(h), nullptr);
  live.clear();
  EXPECT_EQ(TObject::LiveObjectCount(), before);
}
