/*
 * Drives the sample application through its own forms as a user would, and counts what happens.
 * RunAppUser repeats reads or writes for a given time, while RunAppChange makes a single described
 * change; both start the application in a TAppUser that lives as long as the call. Opening a form
 * blocks until it closes, so the steps to take inside it are queued before the click that opens
 * it. Errors and dialog texts end up in one TAppUserCounts, which can be added to others, written
 * as key=value lines and parsed back.
 */
#include "tests/tools/app-users/AppUsers.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"

namespace {

using TClock = std::chrono::steady_clock;

// The steady clock is not moved when the system time is set, so a duration cannot turn negative.
double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

TCustomForm* FormNamed(const char16_t* Name) {
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Name() == Name) return Screen->Forms(i);
  return nullptr;
}

// A null form, a missing control and a control of another type all end in the same exception, so
// callers use the result without a check.
template <class T>
T* On(TComponent* Form, const char16_t* Name) {
  auto* c = Form ? dynamic_cast<T*>(Form->FindComponent(Name)) : nullptr;
  if (!c) throw Exception(u"The sample application has no " + String(Name));
  return c;
}

// One user's program: the application started as its Run does, every dialog answered and
// recorded (the question about another user's change with Overwrite, the question on closing
// a form whose save was refused with Discard, the others with their default button). The
// message that a new record's card number was taken by another user meanwhile is counted, not
// recorded as an error.
class TAppUser {
 public:
  // The dialog handler is installed before the forms are created, so a dialog shown while they
  // start is answered too. Counts is kept by reference and must outlive this object.
  TAppUser(const std::string& Folder, TAppUserCounts& Counts) : C(Counts) {
    SetAppFolder(Utf8ToString(Folder));
    Application->Initialize();
    Dialogs.OnDialog = [this](const TDialogRequest& R, TDialogResponse& A) {
      // The question about another user's change is recognised by its buttons, Ignore together
      // with Retry, and not by its text. Returning true applies A.Result; returning false leaves
      // the dialog to its default button.
      if (R.Buttons.Contains(mbIgnore) && R.Buttons.Contains(mbRetry)) {
        ++C.Conflicts;
        A.Result = mrIgnore;
        return true;
      }
      if (R.Text == TLang.Save_the_changes) {
        A.Result = mrNo;
        return true;
      }
      // Only the part before the first '%' is compared, because the number filled in there differs
      // each time. Without a '%' the whole text is used. The text must not begin with '%', or the
      // empty prefix would match each dialog that gets this far.
      const String renumbered = TLang.Saved_as_counter_taken.substr(0, TLang.Saved_as_counter_taken.find(u'%'));
      if (R.Text.compare(0, renumbered.size(), renumbered) == 0) {
        ++C.Renumbered;
        return false;
      }
      C.Messages.push_back(StringToUtf8(R.Text));
      // Lets Read notice an error that the application reported in a dialog instead of raising it.
      ++Told;
      return false;
    };
    CreateFixedForms();
    frmMainFenwic->Show();
    Application->ProcessMessages();
    Main = frmMainFenwic;
    Person = FormNamed(u"frmPerson");
    if (!Person) throw Exception(u"The sample application did not start");
  }
  ~TAppUser() { FreeFixedForms(); }

  // "New person": the form opened, a name and a city, Save (clicked again, up to three times,
  // while the form stays open, as a user would).
  void NewPerson(const std::string& Name) {
    // The queued call writes these by reference. It has to run before this method returns, which
    // the ProcessMessages after the click sees to.
    bool opened = false, saved = false;
    auto* countries = On<TdbComboBox>(Person, u"cbCountry");
    auto* cities = On<TdbComboBox>(Person, u"cbCity");
    Application->QueueCall([&] {
      // If the click did not open the form, the call runs later from ProcessMessages, finds the
      // form hidden and leaves opened false, which is counted as a refused "New".
      if (!Person->Visible()) return;
      opened = true;
      try {
        On<TdbEdit>(Person, u"edName")->SetText(Utf8ToString(Name));
        // A country (after the empty entry), which fills the cities, then one of its cities.
        if (countries->Items()->Count() > 1) {
          // Skips the empty entry at index 0: with four entries, 1 + Random() % 3 gives 1 to 3.
          // The change handler is then called directly, because it fills the list of cities the
          // next step picks from.
          countries->SetItemIndex(1 + static_cast<Integer>(Random() % static_cast<unsigned>(countries->Items()->Count() - 1)));
          frmMainFenwic->OnComboChange(countries);
        }
        if (cities->Items()->Count() > 0)
          cities->SetItemIndex(static_cast<Integer>(Random() % static_cast<unsigned>(cities->Items()->Count())));
      } catch (const Exception& e) {
        // The cities could not be read: the user saves all the same (and is told why not).
        ++C.FailedReads;
        C.Messages.push_back(StringToUtf8(e.Message()));
      }
      saved = ClickSave();
    });
    try {
      On<TdbButton>(Main, u"bNew")->Click();
    } catch (const Exception& e) {
      C.Messages.push_back(StringToUtf8(e.Message()));
    }
    Application->ProcessMessages();
    // A form that never opened is only counted. One that opened but could not be saved also leaves
    // its name, so that the caller knows which person is not to be expected in the data.
    if (!opened) ++C.NewRefused;
    else if (!saved) C.RefusedNames.push_back(Name);
  }

  // "Open" on a row of the list, another phone, Save.
  void EditPerson() {
    auto* grid = On<TdbStringGridEx>(Main, u"gridPeople");
    // With no rows there is nothing to edit, and the modulo below would divide by zero. Nothing is
    // counted in that case.
    if (grid->RowCount() == 0) return;
    grid->SelectCell(2, static_cast<Integer>(Random() % static_cast<unsigned>(grid->RowCount())));
    bool opened = false;
    Application->QueueCall([&] {
      if (!Person->Visible()) return;
      opened = true;
      // The number is not padded, so 42 gives "555-42".
      On<TdbEdit>(Person, u"edPhone")->SetText(u"555-" + IntToStr(static_cast<Integer>(Random() % 10000)));
      ClickSave();
    });
    try {
      On<TdbButton>(Main, u"bShow")->Click();
    } catch (const Exception& e) {
      C.Messages.push_back(StringToUtf8(e.Message()));
    }
    Application->ProcessMessages();
    if (!opened) ++C.OpenRefused;
  }

  // One of the reader's four reads; answers whether it went without an error.
  void Read(int Kind) {
    ++C.Reads;
    // A read can fail by an exception or by a message to the user. The exception sets failed, and
    // the message shows as a Told that has moved since this point.
    const long told = Told;
    bool failed = false;
    try {
      // The caller passes a running number, so the four reads take turns: 1 is the city filter, 2
      // the members, 3 the report, 4 the name search.
      switch (Kind % 4) {
        case 0: {
          static const char16_t* kNames[] = {u"", u"A", u"W", u"E", u"O"};
          On<TdbEdit>(Main, u"edSearchName")->SetText(kNames[Random() % 5]);
          break;
        }
        case 1: {
          auto* combo = On<TdbComboBox>(Main, u"cbSearchCity");
          if (combo->Items()->Count() > 0)
            combo->SetItemIndex(static_cast<Integer>(Random() % static_cast<unsigned>(combo->Items()->Count())));
          frmMainFenwic->OnComboChange(combo);
          break;
        }
        case 2: On<TdbButton>(Main, u"bMembers")->Click(); break;
        default:
          frmMainFenwic->BindReportData(
              u"SELECT p.name, strftime('%d.%m.%Y', p.born) AS born, p.phone, c.name || IFNULL(', ' || co.name, '') "
              u"AS city FROM person p LEFT JOIN city c ON c.id = p.id_city LEFT JOIN country co ON co.id = "
              u"c.id_country ORDER BY p.name");
          break;
      }
    } catch (const Exception& e) {
      C.Messages.push_back(StringToUtf8(e.Message()));
      failed = true;
    }
    // Work the read left in the queue runs before Told is compared, so a message it brings up
    // still counts against this read.
    Application->ProcessMessages();
    if (failed || Told != told) ++C.FailedReads;
  }

  unsigned Random() { return static_cast<unsigned>(Rng()); }

  // One change through the forms (see RunAppChange); answers whether the steps could be taken.
  bool Change(const std::vector<std::string>& Args) {
    // The first argument names the kind and the rest depend on it, as in {"edit", "Ann",
    // "edPhone=555-1"}, {"new", name, city}, {"country", name} or {"city", name, country}. An
    // unknown kind or a wrong number of arguments changes nothing and answers false.
    const std::string kind = Args.empty() ? std::string() : Args[0];
    bool done = false;
    if (kind == "edit" && Args.size() >= 2) {
      auto* grid = On<TdbStringGridEx>(Main, u"gridPeople");
      // Column 2 is compared with the wanted name, and of several equal names the last row wins.
      Integer row = -1;
      for (Integer r = 0; r < grid->RowCount(); ++r)
        if (StringToUtf8(grid->Cells(2, r)) == Args[1]) row = r;
      if (row < 0) return false;
      grid->SelectCell(2, row);
      Application->QueueCall([&] {
        if (!Person->Visible()) return;
        for (size_t i = 2; i < Args.size(); ++i) {
          // Only the first '=' separates the control's name from its text, so the text may contain
          // more of them.
          const size_t eq = Args[i].find('=');
          if (eq == std::string::npos) return;
          On<TdbEdit>(Person, Utf8ToString(Args[i].substr(0, eq)).c_str())->SetText(Utf8ToString(Args[i].substr(eq + 1)));
        }
        done = ClickSave();
      });
      Run(Main, u"bShow");
    } else if (kind == "new" && Args.size() == 3) {
      Application->QueueCall([&] {
        if (!Person->Visible()) return;
        On<TdbEdit>(Person, u"edName")->SetText(Utf8ToString(Args[1]));
        // The country whose cities hold the city, then the city.
        auto* countries = On<TdbComboBox>(Person, u"cbCountry");
        auto* cities = On<TdbComboBox>(Person, u"cbCity");
        // Each country is selected in turn and its cities loaded by the handler until one list
        // holds the wanted city. IndexOf gives -1 for a list without it, which keeps the loop
        // going; after the last country a negative index means that no save is tried.
        for (Integer i = 0; i < countries->Items()->Count() && cities->ItemIndex() < 0; ++i) {
          countries->SetItemIndex(i);
          frmMainFenwic->OnComboChange(countries);
          cities->SetItemIndex(cities->Items()->IndexOf(Utf8ToString(Args[2])));
        }
        done = cities->ItemIndex() >= 0 && ClickSave();
      });
      Run(Main, u"bNew");
    } else if (kind == "country" && Args.size() == 2) {
      TCustomForm* country = FormNamed(u"frmCountry");
      Application->QueueCall([&] {
        if (!country || !country->Visible()) return;
        On<TdbEdit>(country, u"edName")->SetText(Utf8ToString(Args[1]));
        Run(country, u"bSave");
        // There is no direct answer from the save, so success is read from the form: it is hidden,
        // or has a modal result and is about to close.
        done = !country->Visible() || country->ModalResult() != mrNone;
      });
      Run(Main, u"bCountries");
    } else if (kind == "city" && Args.size() == 3) {
      TCustomForm* cities = FormNamed(u"frmCities");
      TCustomForm* city = FormNamed(u"frmCity");
      Application->QueueCall([&] {
        if (!cities || !city || !cities->Visible()) return;
        // Two forms open one inside the other here. The outer call runs in the list of cities and
        // must queue the steps for the city form before it clicks bNewCity, because that click
        // returns only when the city form is done. Only then can the list itself be closed.
        Application->QueueCall([&] {
          if (!city->Visible()) return;
          On<TdbEdit>(city, u"edName")->SetText(Utf8ToString(Args[1]));
          auto* country = On<TdbComboBox>(city, u"cbCountry");
          country->SetItemIndex(country->Items()->IndexOf(Utf8ToString(Args[2])));
          Run(city, u"bSave");
          // A country that is not in the list gives index -1, and the change then does not count
          // as done even if the form closed.
          done = country->ItemIndex() >= 0 && (!city->Visible() || city->ModalResult() != mrNone);
        });
        Run(cities, u"bNewCity");
        Run(cities, u"bCloseCities");
      });
      Run(Main, u"bCities");
    }
    // A queued call that has not run yet refers to done and Args, so it must be worked off while
    // they still exist.
    Application->ProcessMessages();
    return done;
  }

 private:
  // Save, clicked until the form closes (three times at most); answers whether it closed.
  bool ClickSave() {
    auto* save = On<TdbButton>(Person, u"bSave");
    // Closing is asked before each click, so a form that has accepted the save is not clicked
    // again.
    for (int attempt = 0; attempt < 3 && !Closing(); ++attempt) {
      ++C.Saves;
      const TClock::time_point start = TClock::now();
      try {
        save->Click();
      } catch (const Exception& e) {
        C.Messages.push_back(StringToUtf8(e.Message()));
      }
      // Refused clicks and clicks that raised are timed as well, so there is one entry for each
      // save counted.
      C.SaveMs.push_back(MsSince(start));
      if (!Closing()) ++C.RefusedSaves;
    }
    const bool saved = Closing();
    // The form must not stay open, or the click that opened it would not return. The question
    // about unsaved changes that closing can bring up is answered with No by the dialog handler.
    if (!saved) Person->Close();
    return saved;
  }
  // A modal form that closes ends its loop once the click's handler has returned.
  bool Closing() const { return !Person->Visible() || Person->ModalResult() != mrNone; }
  // A click on a button of Form; what it raises is recorded as the message the user reads.
  void Run(TCustomForm* Form, const char16_t* Button) {
    try {
      On<TdbButton>(Form, Button)->Click();
    } catch (const Exception& e) {
      C.Messages.push_back(StringToUtf8(e.Message()));
    }
  }

  TAppUserCounts& C;
  TTestDialogResponder Dialogs;
  TCustomForm* Main = nullptr;
  TCustomForm* Person = nullptr;
  long Told = 0;
  // Seeded afresh for each user, so users started together choose different rows and values, and a
  // run cannot be repeated exactly.
  std::mt19937 Rng{std::random_device{}()};
};

}  // namespace

TAppUserCounts RunAppUser(const std::string& Folder, bool Writer, const std::string& Name, double Seconds) {
  // Declared before user, so it is destroyed after the object that holds a reference to it.
  TAppUserCounts counts;
  TAppUser user(Folder, counts);
  const TClock::time_point start = TClock::now();
  long n = 0;
  // The time is looked at only between steps, so the last step may end after Seconds have passed.
  while (MsSince(start) < Seconds * 1000) {
    ++n;
    // n starts at 1, so a writer adds "Name-1", edits a row, adds "Name-3" and so on. The number
    // keeps the names of one user distinct; different users need different values of Name.
    if (!Writer) user.Read(static_cast<int>(n));
    else if (n % 2) user.NewPerson(Name + "-" + std::to_string(n));
    else user.EditPerson();
  }
  return counts;
}

// An empty result means that the change was made and the application had nothing to say. Messages
// can also come back with a change that succeeded.
std::vector<std::string> RunAppChange(const std::string& Folder, const std::vector<std::string>& Change) {
  TAppUserCounts counts;
  TAppUser user(Folder, counts);
  if (!user.Change(Change)) counts.Messages.push_back("the change could not be made through the forms");
  return counts.Messages;
}

// Numbers are summed and lists appended in the order of the calls; nothing in the total tells
// which user an entry came from.
void AddCounts(TAppUserCounts& Total, const TAppUserCounts& User) {
  Total.Saves += User.Saves;
  Total.RefusedSaves += User.RefusedSaves;
  Total.NewRefused += User.NewRefused;
  Total.OpenRefused += User.OpenRefused;
  Total.Conflicts += User.Conflicts;
  Total.Renumbered += User.Renumbered;
  Total.Reads += User.Reads;
  Total.FailedReads += User.FailedReads;
  Total.SaveMs.insert(Total.SaveMs.end(), User.SaveMs.begin(), User.SaveMs.end());
  Total.RefusedNames.insert(Total.RefusedNames.end(), User.RefusedNames.begin(), User.RefusedNames.end());
  Total.Messages.insert(Total.Messages.end(), User.Messages.begin(), User.Messages.end());
}

std::string CountsText(const TAppUserCounts& c, bool WithTimes) {
  std::ostringstream out;
  out << "saves=" << c.Saves << "\nrefused_saves=" << c.RefusedSaves << "\nnew_refused=" << c.NewRefused
      << "\nopen_refused=" << c.OpenRefused << "\nconflicts=" << c.Conflicts << "\nrenumbered=" << c.Renumbered << "\nreads=" << c.Reads
      << "\nfailed_reads=" << c.FailedReads << "\n";
  for (const std::string& n : c.RefusedNames) out << "refused_name=" << n << "\n";
  for (const std::string& m : c.Messages) {
    // ParseCounts reads line by line, so a message must stay on one line. Each line break
    // character becomes a blank: "a\r\nb" is written with two blanks between a and b.
    std::string line = m;
    for (char& ch : line)
      if (ch == '\n' || ch == '\r') ch = ' ';
    out << "message=" << line << "\n";
  }
  // Times go out with the stream's default six significant digits, so 1234.567 is written as
  // 1234.57.
  if (WithTimes)
    for (double ms : c.SaveMs) out << "save_ms=" << ms << "\n";
  return out.str();
}

// Reads what CountsText writes. Lines without '=' and unknown keys are skipped, a repeated number
// replaces the earlier one, and the list keys add an entry each time.
TAppUserCounts ParseCounts(const std::string& Text) {
  TAppUserCounts c;
  std::istringstream in(Text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first '=', so a message that contains one comes back whole.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // atol gives 0 for a value that does not start with a number, so such a line raises no error.
    auto number = [&] { return std::atol(value.c_str()); };
    if (key == "saves") c.Saves = number();
    else if (key == "refused_saves") c.RefusedSaves = number();
    else if (key == "new_refused") c.NewRefused = number();
    else if (key == "open_refused") c.OpenRefused = number();
    else if (key == "conflicts") c.Conflicts = number();
    else if (key == "renumbered") c.Renumbered = number();
    else if (key == "reads") c.Reads = number();
    else if (key == "failed_reads") c.FailedReads = number();
    else if (key == "refused_name") c.RefusedNames.push_back(value);
    else if (key == "message") c.Messages.push_back(value);
    else if (key == "save_ms") c.SaveMs.push_back(std::atof(value.c_str()));
  }
  return c;
}
