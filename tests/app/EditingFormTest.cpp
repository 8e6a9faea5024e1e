// An editing form as a clerk works it: an order form with a grid of its own order lines (New,
// then Open and Delete on that grid), the question when an edited form is closed, and the
// captions by which messages name the form's fields. Each over a real sqlite.db in a temporary
// application folder; modal forms are worked by queued calls, as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/UITest.h"
#include "tests/app/OtherUser.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kShopTables = R"([orders]
*record_count=1
-title=TEXT

[line]
-product=TEXT
_qty=INTEGER
^id_orders=orders
)";

const char* kShopForms = R"(<main>
  <frmShop Caption="Shop">
    <TdbStringGrid Name="gridOrders" dbGeneralTable="orders" dbListFields="orders.title" dbListFieldsNames="Order"
                   dbAutoExecute="True" dbSortField="orders.title" dbSortAsc="True"/>
    <TdbButton Name="bNewOrder" dbActionType="adbNewRecord" dbGeneralTable="orders" dbFormName="frmOrder"/>
    <TdbButton Name="bOpenOrder" dbActionType="adbShowRecord" dbGeneralTable="orders" dbFormName="frmOrder"
               dbResultControl="gridOrders"/>
    <TdbButton Name="bOrderForm" dbActionType="adbShowForm" dbFormName="frmOrder"/>
  </frmShop>
  <frmOrder Caption="Order" Width="420" Height="300">
    <TdbLabel Name="lbTitle" Left="8" Top="12" Caption="Title:"/>
    <TdbEdit Name="edTitle" Left="80" Top="8" Width="200" Height="21" dbTable="orders" dbField="title"/>
    <TdbStringGrid Name="gridLines" Left="8" Top="40" Width="300" Height="150" dbGeneralTable="line"
                   dbListFields="line.product,line.qty" dbListFieldsNames="Product,Qty"
                   dbAutoExecute="True" dbSortField="line.product" dbSortAsc="True"/>
    <TdbStringGrid Name="gridLinesPlain" Left="8" Top="200" Width="300" Height="60" dbGeneralTable="line"
                   dbListFields="line.product" dbListFieldsNames="Product"/>
    <TdbButton Name="bNewLine" dbActionType="adbNewRecord" dbGeneralTable="line" dbFormName="frmLine"/>
    <TdbButton Name="bOpenLine" dbActionType="adbShowRecord" dbGeneralTable="line" dbFormName="frmLine"
               dbResultControl="gridLines"/>
    <TdbButton Name="bDeleteLine" dbActionType="adbDelete" dbGeneralTable="line" dbResultControl="gridLines"
               dbConfirmDelete="True"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="orders" dbListControls="edTitle"/>
    <TdbButton Name="bClose" dbActionType="adbCloseForm"/>
  </frmOrder>
  <frmLine Caption="Line" Width="300" Height="160">
    <TdbLabel Name="lbProduct" Left="8" Top="12" Caption="&amp;Product"/>
    <TdbEdit Name="edProduct" Left="80" Top="8" Width="200" Height="21" dbTable="line" dbField="product"/>
    <TdbLabel Name="lbFar" Left="8" Top="62" Caption="Far left"/>
    <TdbLabel Name="lbQty" Left="40" Top="62" Caption="Quantity :"/>
    <TdbEdit Name="edQty" Left="80" Top="58" Width="60" Height="21" dbTable="line" dbField="qty"/>
    <TdbLabel Name="lbNote" Left="160" Top="40" Caption="Note"/>
    <TdbEdit Name="edNote" Left="150" Top="58" Width="100" Height="21" dbTable="line" dbField="note"/>
    <TdbEdit Name="edBare" Left="150" Top="100" Width="100" Height="21" dbTable="line" dbField="bare"/>
    <TdbCheckBox Name="chGift" Caption="Gift:" Left="8" Top="100" Width="60" Height="17" dbTable="line"
                 dbField="gift"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="line" dbListControls="edProduct,edQty"/>
    <TdbButton Name="bClose" dbActionType="adbCloseForm"/>
  </frmLine>
</main>)";

class EditingForm : public TStartUpTest {
 protected:
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const TDialogRequest& r : Dialogs.Shown())
      if (r.Kind == TDialogKind::Message) out.push_back(U8(r.Text));
    return out;
  }
  static void Click(TComponent* Form, const char16_t* Name) { ClickButton(Form, Name); }
  // A click on Button of Form that opens the modal form Target: Act runs while it is open;
  // After runs once the close sequence that Act may have started is over (a modal form closes
  // after the handler that closed it has returned, asking its question then); then the form is
  // closed if it still is open, discarding what was not saved.
  void Work(TComponent* Form, const char16_t* Button, TCustomForm* Target, const std::function<void()>& Act,
            const std::function<void()>& After = {}) {
    bool worked = false;
    Application->QueueCall([&] {
      if (!Target->Visible()) return;
      worked = true;
      Act();
      Application->QueueCall([&] {
        if (After) After();
        if (!Target->Visible() || Target->ModalResult() != mrNone) return;
        if (frmMainFenwic->FormChangedByUser(Target)) Dialogs.Answer(mrNo);
        Target->Close();
      });
    });
    Click(Form, Button);
    ProcessPendingEvents();
    EXPECT_TRUE(worked) << U8(Button);
  }
  bool Open(TCustomForm* F) { return F->Visible() && F->ModalResult() == mrNone; }
  static std::vector<std::string> Column(TdbStringGridEx* Grid, Integer Col = 0) {
    std::vector<std::string> out;
    for (Integer r = 0; r < Grid->RowCount(); ++r) out.push_back(U8(Grid->Cells(Col, r)));
    return out;
  }
  static void SelectRow(TdbStringGridEx* Grid, const char* Text) {
    for (Integer r = 0; r < Grid->RowCount(); ++r)
      if (U8(Grid->Cells(0, r)) == Text) return Grid->SelectCell(0, r);
    ADD_FAILURE() << "no row " << Text;
  }
};

// --- an order and its lines ----------------------------------------------------------------------

class OrderLines : public EditingForm {
 protected:
  void SetUp() override {
    EditingForm::SetUp();
    Dir.Write("tables.ini", kShopTables);
    Dir.Write("forms.xml", kShopForms);
    StartWithoutDialogs();
    RunScript(Db(), 
        u"INSERT INTO orders (id, record_count, title) VALUES (1, 1, 'First'), (2, 2, 'Second');"
        u"INSERT INTO line (product, qty, id_orders) VALUES ('a', 1, 1), ('b', 2, 1), ('c', 3, 2)");
    Orders = On<TdbStringGridEx>(frmMainFenwic, u"gridOrders");
    Orders->dbExecute();
    Order = FormNamed(u"frmOrder");
    Line = FormNamed(u"frmLine");
    ASSERT_TRUE(Order && Line);
    Lines = On<TdbStringGridEx>(Order, u"gridLines");
    Plain = On<TdbStringGridEx>(Order, u"gridLinesPlain");
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  std::string Value(const char16_t* Sql) {
    auto q = Db()->Query(Sql);
    q->First();
    return q->IsEmpty() ? "<none>" : U8(q->Fields(0)->AsString());
  }
  // Open, then Delete on the order form's list of lines; answers the messages shown.
  std::vector<std::string> OpenAndDeleteLine() {
    Dialogs.ClearShown();
    Click(Order, u"bOpenLine");
    Click(Order, u"bDeleteLine");
    return Messages();
  }
  TdbStringGridEx* Orders = nullptr;
  TdbStringGridEx* Lines = nullptr;
  TdbStringGridEx* Plain = nullptr;
  TCustomForm* Order = nullptr;
  TCustomForm* Line = nullptr;
};

// An order opened lists its own lines. "New order" right after lists none, in the grid that
// loads itself and in the one that does not, and Open and Delete there act on nothing. Once the
// new order has an id (the save before "New line") its lines are listed, the new line selected;
// Open and Delete act on it, and the other orders' lines stay.
TEST_F(OrderLines, NewOpenAndDeleteOnTheGridOfTheOrdersLines) {
  std::vector<std::string> shownLines;
  SelectRow(Orders, "Second");
  Work(frmMainFenwic, u"bOpenOrder", Order, [&] { shownLines = Column(Lines); });
  EXPECT_EQ(shownLines, std::vector<std::string>{"c"});

  const std::vector<std::string> nothingSelected{U8(TLang.Entry_to_edit_is_no_selected),
                                                 U8(TLang.Entry_to_be_deleted_is_not_selected)};
  std::vector<std::string> onNew, plainOnNew, messagesOnNew, afterLine, lineShown, deleteQuestion, afterDelete;
  std::string selected;
  Work(frmMainFenwic, u"bNewOrder", Order, [&] {
    onNew = Column(Lines);
    plainOnNew = Column(Plain);
    EXPECT_EQ(Lines->Columns()->Count(), 3);  // Product, Qty and the hidden id
    messagesOnNew = OpenAndDeleteLine();
    On<TdbEdit>(Order, u"edTitle")->SetText(u"Third");
    Work(Order, u"bNewLine", Line, [&] {
      On<TdbEdit>(Line, u"edProduct")->SetText(u"x");
      On<TdbEdit>(Line, u"edQty")->SetText(u"2");
      Click(Line, u"bSave");
    });
    afterLine = Column(Lines);
    selected = Lines->RowCount() ? U8(Lines->Cells(0, Lines->SelectedRow())) : "";
    Work(Order, u"bOpenLine", Line, [&] { lineShown = {U8(On<TdbEdit>(Line, u"edProduct")->Text())}; });
    Dialogs.ClearShown();
    Dialogs.Answer(mrYes);
    Click(Order, u"bDeleteLine");
    deleteQuestion = Messages();
    afterDelete = Column(Lines);
  });
  EXPECT_EQ(onNew, std::vector<std::string>{});
  EXPECT_EQ(plainOnNew, std::vector<std::string>{});
  EXPECT_EQ(messagesOnNew, nothingSelected);
  EXPECT_EQ(afterLine, std::vector<std::string>{"x"});
  EXPECT_EQ(selected, "x");
  EXPECT_EQ(lineShown, std::vector<std::string>{"x"});
  EXPECT_EQ(deleteQuestion, std::vector<std::string>{"Are you sure you want to delete the record Product \"x\", Qty \"2\"?"});
  EXPECT_EQ(afterDelete, std::vector<std::string>{});
  EXPECT_EQ(Value(u"SELECT group_concat(product, ',') FROM (SELECT product FROM line ORDER BY product)"), "a,b,c");
  EXPECT_EQ(Value(u"SELECT group_concat(title, ',') FROM (SELECT title FROM orders ORDER BY id)"), "First,Second,Third");
  // The closed order form asked nothing: its title was saved before the line.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Are you sure you want to delete the record Product \"x\", Qty \"2\"?"});

  // The order form opened by the show-form action holds no record: its lines grids list
  // nothing and act on nothing.
  std::vector<std::string> onShowForm, plainOnShowForm, messagesOnShowForm;
  Work(frmMainFenwic, u"bOrderForm", Order, [&] {
    onShowForm = Column(Lines);
    plainOnShowForm = Column(Plain);
    messagesOnShowForm = OpenAndDeleteLine();
  });
  EXPECT_EQ(onShowForm, std::vector<std::string>{});
  EXPECT_EQ(plainOnShowForm, std::vector<std::string>{});
  EXPECT_EQ(messagesOnShowForm, nothingSelected);
  EXPECT_EQ(Value(u"SELECT count(*) FROM line"), "3");
}

// A line that another user moved to another order while this order's form showed it is not
// opened or deleted from this order's list.
TEST_F(OrderLines, ALineOfAnotherOrderIsNotActedOn) {
  TOtherUser other(Dir.File("sqlite.db"));
  std::vector<std::string> messages;
  SelectRow(Orders, "Second");
  Work(frmMainFenwic, u"bOpenOrder", Order, [&] {
    other.Db.ExecuteDirect(u"UPDATE line SET id_orders = 1 WHERE product = 'c'");
    SelectRow(Lines, "c");
    messages = OpenAndDeleteLine();
  });
  EXPECT_EQ(messages, (std::vector<std::string>{U8(TLang.Entry_to_edit_is_no_selected),
                                                U8(TLang.Entry_to_be_deleted_is_not_selected)}));
  EXPECT_EQ(other.Value(u"SELECT count(*) FROM line WHERE id_orders = 1"), "3");
}

// --- captions ------------------------------------------------------------------------------------

// A control is named by the label nearest to its left on its row, else by the label directly
// above it, a label with another control between naming that one; without a hot key mark or a
// trailing ":". A check box by its own caption; a control without a label by nothing (messages
// then use the field's name).
TEST_F(OrderLines, ControlsAreNamedByTheirLabels) {
  const struct {
    const char16_t* Control;
    const char* Caption;
  } cases[] = {
      {u"edProduct", "Product"},  // "&Product" on its left
      {u"edQty", "Quantity"},     // the nearer of two labels on its left, "Quantity :"
      {u"edNote", "Note"},        // the label above it ("Quantity" lies left of edQty)
      {u"edBare", ""},            // none ("Note" lies above edNote)
      {u"chGift", "Gift"},        // its own caption
  };
  for (const auto& c : cases) EXPECT_EQ(U8(ControlCaption(Line->FindComponent(c.Control))), c.Caption) << U8(c.Control);
  EXPECT_EQ(U8(ControlCaption(Order->FindComponent(u"edTitle"))), "Title");
}

// --- the close question --------------------------------------------------------------------------

class CloseQuestion : public EditingForm {
 protected:
  void SetUp() override {
    EditingForm::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    StartWithoutDialogs();
    RunScript(frmMainFenwic->SQLConnection, 
        u"INSERT INTO country (id, name) VALUES (1, 'Norway');"
        u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1);"
        u"INSERT INTO person (id, record_count, name, phone, id_city) VALUES (1, 1, 'Ann Lee', '111', 1)");
    frmMainFenwic->FillDictionaries(String());
    Main = On<TdbStringGridEx>(frmMainFenwic, u"gridPeople");
    Main->dbExecute();
    Main->SelectCell(2, 0);
    Person = FormNamed(u"frmPerson");
    ASSERT_NE(Person, nullptr);
  }
  std::string Stored() {
    TOtherUser other(Dir.File("sqlite.db"));
    return other.Value(u"SELECT group_concat(name || '|' || phone, ',') FROM (SELECT * FROM person ORDER BY id)");
  }
  TdbStringGridEx* Main = nullptr;
  TCustomForm* Person = nullptr;
};

// Ann's phone changed, then the form closed by its Close button, by the title bar's close box
// and by Esc: the question (Cancel the default) keeps the form open and changes nothing on
// Cancel, closes it without saving on Discard, saves and closes on Save.
TEST_F(CloseQuestion, ClosingAnEditedFormAsks) {
  const std::function<void()> closers[] = {
      [&] { Click(Person, u"bClose"); },
      [&] { SimulateWindowClose(Person); },
      [&] { SimulateKey(On<TdbEdit>(Person, u"edPhone"), VK_ESCAPE); },
  };
  const struct {
    TModalResult Answer;
    bool OpenAfter;
    const char* Stored;
  } answers[] = {{mrCancel, true, "Ann Lee|111"}, {mrNo, false, "Ann Lee|111"}, {mrYes, false, "Ann Lee|222"}};
  for (size_t how = 0; how < 3; ++how) {
    for (const auto& a : answers) {
      SCOPED_TRACE(std::to_string(how) + " " + std::to_string(a.Answer));
      frmMainFenwic->SQLConnection->ExecuteDirect(u"UPDATE person SET phone = '111'");
      Dialogs.ClearShown();
      bool open = false;
      Work(
          frmMainFenwic, u"bShow", Person,
          [&] {
            On<TdbEdit>(Person, u"edPhone")->SetFocus();
            On<TdbEdit>(Person, u"edPhone")->SetText(u"222");
            Dialogs.Answer(a.Answer);
            closers[how]();
          },
          [&] { open = Open(Person); });
      ASSERT_GE(Dialogs.Shown().size(), 1u);
      const TDialogRequest& q = Dialogs.Shown()[0];
      EXPECT_EQ(U8(q.Text), U8(TLang.Save_the_changes));
      EXPECT_EQ(q.DefaultButton, mbCancel);
      ASSERT_EQ(q.ButtonCaptions.size(), 3u);
      EXPECT_EQ(q.ButtonCaptions[0].second, TLang.Save);
      EXPECT_EQ(q.ButtonCaptions[1].second, TLang.Discard);
      EXPECT_EQ(q.ButtonCaptions[2].second, TLang.Cancel);
      EXPECT_EQ(open, a.OpenAfter);
      EXPECT_EQ(Stored(), a.Stored);
    }
  }
}

// No question: a record opened and closed, a text typed and typed back, a new form with only
// its defaults. A Save answer whose save fails (a new person without a city) keeps the form
// open, with the field named.
TEST_F(CloseQuestion, NoQuestionWithoutAChangeAndTheFormStaysWhenTheSaveFails) {
  Work(frmMainFenwic, u"bShow", Person, [&] { Click(Person, u"bClose"); });
  Work(frmMainFenwic, u"bShow", Person, [&] {
    On<TdbEdit>(Person, u"edPhone")->SetText(u"999");
    On<TdbEdit>(Person, u"edPhone")->SetText(u"111");
    Click(Person, u"bClose");
  });
  Work(frmMainFenwic, u"bNew", Person, [&] { Click(Person, u"bClose"); });
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  bool open = false;
  Work(
      frmMainFenwic, u"bNew", Person,
      [&] {
        On<TdbEdit>(Person, u"edName")->SetText(u"Eve Ray");
        Dialogs.Answer(mrYes);
        Click(Person, u"bClose");
      },
      [&] { open = Open(Person); });
  EXPECT_TRUE(open);
  EXPECT_EQ(Messages(), (std::vector<std::string>{U8(TLang.Save_the_changes), "City must be filled in",
                                                  U8(TLang.Save_the_changes)}));
  EXPECT_EQ(Stored(), "Ann Lee|111");
}

}  // namespace
