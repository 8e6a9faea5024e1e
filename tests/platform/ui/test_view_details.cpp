// Link labels, tree and list view display options, label editing, menu breaks and splitters.
#include <gtest/gtest.h>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"

namespace {

struct DetailsFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  void SetUp() override {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
};

TEST_F(DetailsFixture, LinkLabelParsesItsLinksAndKeepsTheRestPlain) {
  struct Case {
    const char* caption;
    std::vector<String> links;
  };
  const Case cases[] = {
      {"Designed By <a href=\"https://example.org/\">Product 1.0</a>", {u"https://example.org/"}},
      {"<A HREF='x'>one</A> & <a id=\"two\">second</a>, <a>third</a>", {u"x", u"two", u"third"}},
      {"no links, a < b > c", {}},
      {"unfinished <a href=\"u\"", {}},
      {"unclosed <a href=\"u\">rest of text", {u"u"}},
      {"", {}},
  };
  auto* l = new TLinkLabel(Form.get());
  l->SetParent(Form.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    l->SetCaption(Utf8ToString(c.caption));
    EXPECT_EQ(l->Caption(), Utf8ToString(c.caption));
    ASSERT_EQ(l->LinkCount(), static_cast<Integer>(c.links.size()));
    for (std::size_t i = 0; i < c.links.size(); ++i) EXPECT_EQ(l->Links(static_cast<Integer>(i)), c.links[i]);
  }
  EXPECT_THROW(l->Links(5), EListError);
}

TEST_F(DetailsFixture, ClickingTheLinkFiresOnLinkClickAndPlainTextDoesNot) {
  auto* l = new TLinkLabel(Form.get());
  l->SetParent(Form.get());
  l->SetBounds(10, 10, 300, 20);
  l->SetCaption(u"<a href=\"https://example.org/\">Product</a>                    plain text");
  std::vector<std::pair<String, TSysLinkType>> clicks;
  l->OnLinkClick = [&](TObject* Sender, const String& Link, TSysLinkType Type) {
    EXPECT_EQ(Sender, l);
    clicks.emplace_back(Link, Type);
  };
  Form->Show();
  ProcessPendingEvents();
  SimulateClick(l, 290, 10);  // on the plain text
  EXPECT_TRUE(clicks.empty());
  SimulateClick(l, 6, 10);  // on the link
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, u"https://example.org/");
  EXPECT_EQ(clicks[0].second, sltURL);
  // An id link reports its id; a handler that changes the caption is safe.
  l->SetCaption(u"<a id=\"about\">About</a>");
  l->OnLinkClick = [&](TObject*, const String& Link, TSysLinkType Type) {
    clicks.emplace_back(Link, Type);
    l->SetCaption(u"done");
  };
  SimulateClick(l, 6, 10);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].first, u"about");
  EXPECT_EQ(clicks[1].second, sltID);
  EXPECT_EQ(l->LinkCount(), 0);
}

}  // namespace
