#pragma once
// The application object: menu bar, status line, the program-wide commands, the numbered
// account windows, and the data directory made current for the whole run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tv/program/program.h"

// Account kinds.
enum : uint8_t { akCardTrans = 0, akCheckbook = 1 };

class TLedgerApp : public TApplication {
 public:
  // Builds the framework, shows the About box and makes the data directory current. When
  // the data directory cannot be created, the fatal box is shown and Halted() is true: the
  // caller then skips Run. So too, after a box saying why, when a data directory named by
  // --data or TALLYWICK_DATA cannot be used (it is never created).
  explicit TLedgerApp(std::unique_ptr<TDriver> driver);
  ~TLedgerApp() override;  // makes StartDir current again

  // Before a key, click or command reaches anyone, register files changed outside the
  // program are read again and the event is dropped (app/outside_changes.cpp).
  void GetEvent(TEvent& event) override;
  void HandleEvent(TEvent& event) override;
  void InitMenuBar() override;
  void InitStatusLine() override;

  void CheckDataDir();
  // What the schedules say is due, and the card payments due soon that are neither paid nor
  // scheduled (app/due_at_start.cpp).
  void OfferDueEntries();
  void OpenUndoHistory();
  // Shows the fatal box; the program then ends without (further) event processing.
  void FatalError(int16_t code);
  void ShowAbout();
  void ShowHelpNotice();
  // Every key of the program in one scrolling list (keys_box.cpp).
  void ShowKeys();
  void NewAccount(uint8_t kind);
  void OpenAccount(uint8_t kind);
  void EditCards();  // app/edit_cards.cpp
  // Money > Scheduled Transactions: the list of schedules (app/schedule_list.cpp).
  void EditSchedules();
  // Money > Card Due Dates (app/card_due_dialog.cpp).
  void EditCardDueDates();
  // Edit > Undo and Redo (app/undo.cpp): the items name the next step and are grey when
  // there is none; the idle loop keeps them so.
  void Idle() override;
  void UpdateUndoItems();
  void UndoOrRedo(bool undo);
  // In a box, what the history has to say that was not said yet: at start, what opening it
  // set aside, or why Undo is off (`code`, that of OpenHistory); from then on, what keeps it
  // from being written again. Each note is said once.
  void ReportUndoHistory(int code);
  // After an operation whose change left no undo step: a box says it cannot be undone, and why.
  void WarnUnkeptStep();

  // True once FatalError ran: the program must end.
  bool Halted() const { return halted_; }

 private:
  bool halted_ = false;
  std::size_t historyNotesTold_ = 0;  // of store::HistoryNotes, those said already
};
