#pragma once
// Where the books live when nothing on the command line says: beside the program when its
// folder can hold them, else the user's data folder.
#include <string>

// $XDG_DATA_HOME/tallywick/CHKFILES, by default ~/.local/share/tallywick/CHKFILES; empty
// when the user has no home to put it in.
std::string UserDataDir();

// The data directory of a program file: CHKFILES beside it when that folder exists, or when
// the program's folder is one the user can write (a copy of one's own) other than a bin
// folder of an install layout; else UserDataDir() (a program installed for all users, in a
// folder only root writes, or one installed into ~/.local/bin).
std::string ChooseDataDir(const std::string& programPath);
