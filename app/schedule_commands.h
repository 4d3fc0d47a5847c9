#pragma once
// `tallywick schedule list`, `tallywick schedule post` (enters the due entries of the
// schedules that are entered by themselves: for a timer or cron; refused while the screens
// run, which hold the undo history) and `tallywick upcoming [--days N]` (the projection).
// Added to the command line at start (cli/extra_commands.h).
void AddScheduleCommands();
