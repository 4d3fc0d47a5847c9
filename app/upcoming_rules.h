#pragma once
// The balance ahead: the scheduled entries of the coming days in date order, each with its
// register's projected balance after it (a card's available credit, or its balance owed
// when it has no limit), and per register the lowest balance ahead with its date and a mark
// where a checkbook would go below zero or a card past its limit. Nothing is written.
#include <cstddef>
#include <string>
#include <vector>

#include "app/card_due_rules.h"
#include "common/date.h"
#include "common/real48.h"
#include "data/card_file.h"
#include "data/schedule_rec.h"

// A register as the projection starts from it.
struct TProjectedRegister {
  std::string Label;  // the checkbook's file name, or the card's description
  bool IsCard = false;
  int32_t CardNo = -1;
  bool HasLimit = false;  // a card with a limit: its value is the credit left
  double Start = 0;       // the balance now
  double Lowest = 0;      // the lowest ahead (Start when nothing comes)
  TDate LowestOn;         // its date (today when nothing comes)
  bool Warn = false;      // below zero at some entry (a card: past its limit)
};

struct TProjectedEntry {
  TDate Date;
  std::size_t Register = 0;  // into TProjection::Registers
  std::string Description;
  double Amount = 0;   // signed as it would be booked
  double Balance = 0;  // the register's after it
  bool Warn = false;
};

// A card with its due dates: its statement, and the credit left (or, without a limit, what
// it owes) after the scheduled entries.
struct TProjectedCard {
  TCardStatement Statement;
  bool HasLimit = false;
  double After = 0;
};

struct TProjection {
  std::vector<TProjectedRegister> Registers;
  std::vector<TProjectedEntry> Entries;
  std::vector<TProjectedCard> Cards;
};

// What the registers hold now, for the projection: read once.
struct TRegisterBalances {
  std::vector<std::pair<std::string, double>> Checkbooks;  // name, last balance
  std::vector<TCardRec> Cards;
  std::vector<double> CardValues;          // each card's running value now
  std::vector<TCardStatement> Statements;  // of the cards whose due dates are given
  std::vector<std::string> Problems;       // registers that could not be read
};
// Reads the last balance of every checkbook the schedules name and the cards' values from
// the data folder DataDir.
TRegisterBalances ReadBalances(const std::vector<TScheduleRec>& recs);

// The entries not yet dealt with up to `today` + `days` (those overdue included), at most
// `limit` of them.
TProjection Project(const std::vector<TScheduleRec>& recs, const TRegisterBalances& now,
                    const TDate& today, int days, std::size_t limit = 100000);

// The projection as the Upcoming window and `tallywick upcoming` show it: a heading, a line
// per entry (a "!" where the balance goes below zero or a card past its limit), then each
// register's lowest balance ahead with its date, then each card's statement, due date and
// credit left after the scheduled payments.
std::vector<std::string> UpcomingLines(const TProjection& p, int days);
