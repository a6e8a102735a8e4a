// ZorForm: the zorform tool's command line and actions, apart from main so that they can be
// driven by other code too.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs zorform with Args (the arguments after the program's name), writing what the actions
// print to Out and errors to Err; gives the exit status: 0 on success, 1 when an operation
// raised an exception, 2 on a wrong command line.
int ZorFormMain(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);
